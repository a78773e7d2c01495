#pragma once
// Reading tables out of an Access file: each table has a reader process
// (fenwright-mdb-reader, libmdb in a process of its own, so that a damaged file cannot
// crash or hang the program) writing a stream file, and a thread storing its rows in
// an SQLite database of its own, all side by side. The databases are files in a
// temporary folder, read through a small page cache, so that the memory taken does not
// grow with the tables; or, for comparison, databases in memory.
#include "base/feedback.h"
#include "engines/jet/jet_query.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

struct sqlite3;

namespace fenwright {

// Tables read and stored, each in a database that a query connection attaches by its
// name: a file, or a shared-cache in-memory database, which lives as long as this
// object or a connection that attached it.
class LoadedTables {
 public:
  struct Table {
    QString name;         // upper case
    QString uri;          // the database holding it: a file's path, or an in-memory database's URI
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
                                                  const struct ReaderSettings&, const QString&, bool, Feedback*);
  std::vector<sqlite3*> databases_;
};

struct ReaderSettings {
  QString program;       // fenwright-mdb-reader
  int stallSeconds = 30; // a reader that writes nothing for this long is taken to hang
};

// The page cache of each table's database, while it is stored and while queries read
// it, in KiB.
inline constexpr int kTableCacheKiB = 8192;

// Reads the tables from the file and indexes the compared columns they have. The
// reader's streams, and the tables' databases unless they are kept in memory, are
// written into `folder`; the streams are gone when this returns. Throws RunError: the
// reader's own errors (path not valid, table missing, not a database), a crash or a
// stall as "not a database", and failures to start or store. A run's feedback, when
// given, is asked while the tables load: a stop asked for ends the readers and throws
// StoppedOnRequest.
std::unique_ptr<LoadedTables> LoadTables(const QString& path, const QStringList& tables,
                                         const QList<ComparedColumn>& compared, const ReaderSettings& reader,
                                         const QString& folder, bool inMemory, Feedback* feedback = nullptr);

}  // namespace fenwright
