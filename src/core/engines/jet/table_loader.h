#pragma once
// Reading tables out of an Access file: each table has a reader process
// (fenwright-mdb-reader, libmdb in a process of its own, so that a damaged file cannot
// crash or hang the program) writing a stream file, and a thread storing its rows in
// an in-memory SQLite database of its own, all side by side.
#include "base/feedback.h"
#include "engines/jet/jet_query.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

struct sqlite3;

namespace fenwright {

// Tables read and stored, each in a shared-cache in-memory database that a query
// connection attaches by its URI. The databases live as long as this object or a
// connection that attached them.
class LoadedTables {
 public:
  struct Table {
    QString name;         // upper case
    QString uri;          // the in-memory database holding it
    QStringList columns;  // upper case, in order
    QStringList indexed;  // the compared columns already indexed
  };
  LoadedTables() = default;
  ~LoadedTables();
  LoadedTables(const LoadedTables&) = delete;
  LoadedTables& operator=(const LoadedTables&) = delete;

  std::vector<Table> tables;

 private:
  friend std::unique_ptr<LoadedTables> LoadTables(const QString&, const QStringList&, const QList<ComparedColumn>&,
                                                  const struct ReaderSettings&, Feedback*);
  std::vector<sqlite3*> databases_;
};

struct ReaderSettings {
  QString program;       // fenwright-mdb-reader
  int stallSeconds = 30; // a reader that writes nothing for this long is taken to hang
};

// Reads the tables from the file and indexes the compared columns they have. Throws
// RunError: the reader's own errors (path not valid, table missing, not a
// database), a crash or a stall as "not a database", and failures to start or store.
// A run's feedback, when given, is asked while the tables load: a stop asked for ends
// the readers and throws StoppedOnRequest.
std::unique_ptr<LoadedTables> LoadTables(const QString& path, const QStringList& tables,
                                         const QList<ComparedColumn>& compared, const ReaderSettings& reader,
                                         Feedback* feedback = nullptr);

}  // namespace fenwright
