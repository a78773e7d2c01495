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
  // readerProgram: fenwright-mdb-reader (by default DefaultReaderProgram()). A reader
  // silent for stallSeconds is taken to hang.
  explicit JetEngine(QString readerProgram = DefaultReaderProgram(), int stallSeconds = 30);

  // Opens a database file read-only. Refuses a protected database unless the password
  // matches; a database without a password opens with any.
  std::unique_ptr<Database> Open(const QString& path, const QString& password) override;

  // $FENWRIGHT_MDB_READER when set, else ReaderProgramFor the running program's folder.
  static QString DefaultReaderProgram();
  // The reader beside the program (the build tree, a copy of the programs in one
  // folder), else the one an installation keeps for the programs in programFolder
  // (libexec/fenwright seen from their folder, so that an installation under any prefix
  // finds its own). With neither there, the path beside the program.
  static QString ReaderProgramFor(const QString& programFolder);

 private:
  QString readerProgram_;
  int stallSeconds_;
};

}  // namespace fenwright
