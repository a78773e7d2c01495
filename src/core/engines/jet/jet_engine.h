#pragma once
// The Access engine: each table a query names is read once from the database file by
// fenwright-mdb-reader (libmdb, in a process of its own) into an SQLite database in
// memory, where the query runs with its values bound. Text compares without regard to
// letter case, as in Access; the columns queries join and filter on are indexed.
#include "engines/database.h"

#include <QString>

namespace fenwright {

class JetEngine : public DatabaseEngine {
 public:
  // readerProgram: fenwright-mdb-reader (by default beside the running program, or
  // $FENWRIGHT_MDB_READER). A reader silent for stallSeconds is taken to hang.
  explicit JetEngine(QString readerProgram = DefaultReaderProgram(), int stallSeconds = 30);

  // Opens a database file read-only. Refuses a protected database unless the password
  // matches; a database without a password opens with any.
  std::unique_ptr<Database> Open(const QString& path, const QString& password) override;

  static QString DefaultReaderProgram();

 private:
  QString readerProgram_;
  int stallSeconds_;
};

}  // namespace fenwright
