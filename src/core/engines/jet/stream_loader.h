#pragma once
// Storing one table that a reader process streams (see jet_stream.h) in SQLite.
#include <QString>
#include <QStringList>
#include <atomic>

class QFile;
struct sqlite3;

namespace fenwright {

// What the thread that watches a reader process tells the thread that stores its rows.
struct ReaderWatch {
  enum State { Running, Finished, Crashed, Stalled };
  std::atomic<int> state{Running};
};

// Reads the stream a reader process writes to its file into a new table of the
// database, following the file while the reader still writes it, and returns the
// table's column names in order. A reader that crashed, stalled or wrote a damaged
// stream gives RunError (not a database); the reader's own errors keep their kind.
QStringList LoadStream(sqlite3* db, const ReaderWatch& watch, QFile& stream, const QString& table);

}  // namespace fenwright
