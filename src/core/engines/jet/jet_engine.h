#pragma once
// The Access engine: each table a query names is read once from the database file by
// fenwright-mdb-reader (libmdb, in a process of its own) into an SQLite database, where
// the query runs with its values bound. Text compares without regard to letter case, as
// in Access; the columns queries join and filter on are indexed. The tables are kept in
// files in a temporary folder of the run (base/temporary_files.h) and read through a
// page cache of fixed size, so that memory does not grow with the database; the folder
// goes when the database is closed, or when the program is stopped.
#include "engines/database.h"

#include <QString>

namespace fenwright {

class JetEngine : public DatabaseEngine {
 public:
  // Where the tables read are kept: in temporary files, or all in memory (which is no
  // faster, and takes memory as large as the tables; kept to compare the two).
  enum class TableStore { TemporaryFiles, Memory };

  // readerProgram: fenwright-mdb-reader (by default DefaultReaderProgram()). A reader
  // silent for stallSeconds is taken to hang.
  explicit JetEngine(QString readerProgram = DefaultReaderProgram(), int stallSeconds = 30,
                     TableStore store = TableStore::TemporaryFiles);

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
  TableStore store_;
};

}  // namespace fenwright
