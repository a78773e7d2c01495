#pragma once
// The one small interface both database engines stand behind: open a database, run a
// query with bound values, walk its rows, read fields by name. Null is kept distinct
// from the empty text (an invalid QVariant). Failures are thrown as the core's one
// error type, RunError, naming the situation and keeping the engine's number for the
// messages that show it.
#include "base/feedback.h"
#include "base/run_error.h"

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <memory>

namespace fenwright {

class Recordset {
 public:
  virtual ~Recordset() = default;
  virtual bool AtEnd() const = 0;
  virtual void MoveFirst() = 0;
  virtual void MoveLast() = 0;
  virtual void MoveNext() = 0;
  // The number of rows; valid after MoveLast.
  virtual qint64 RowCount() const = 0;
  // The current row's value of a field; throws FieldMissing for an unknown name.
  virtual QVariant Field(const QString& name) const = 0;
  virtual void Close() = 0;

  // Reading by position, for a caller that reads the same fields of many rows. The
  // position of a field, or -1 when this engine reads fields by name only (an unknown
  // name throws FieldMissing, as Field does). The position holds until the rows end.
  virtual int FieldIndex(const QString& name) const {
    Q_UNUSED(name);
    return -1;
  }
  // The current row's value of the field at a position FieldIndex gave.
  virtual QVariant FieldAt(int index) const {
    Q_UNUSED(index);
    return {};
  }
  // The current row's text at a position FieldIndex gave, in place and without a copy:
  // the view holds until the row moves. Unavailable when the engine holds the value
  // otherwise (a number, a long text): FieldAt reads it.
  enum class TextCell { Null, Text, Unavailable };
  virtual TextCell TextAt(int index, QStringView& text) const {
    Q_UNUSED(index);
    Q_UNUSED(text);
    return TextCell::Unavailable;
  }
};

class Database {
 public:
  virtual ~Database() = default;
  // Runs a query; "?" marks stand for the bound values, in order.
  virtual std::unique_ptr<Recordset> Query(const QString& sql, const QVariantList& values = {}) = 0;
  // A long query read from start to end while other queries run beside it. An engine
  // that answers a query opened inside another's loop whole, in one round trip (a
  // lookup), reads this one in blocks instead.
  virtual std::unique_ptr<Recordset> Stream(const QString& sql, const QVariantList& values = {}) {
    return Query(sql, values);
  }
  virtual void Close() = 0;
  // The feedback of the run reading this database: a long read inside one query (the
  // Access engine reads a whole table the first time a query names it) asks it and ends
  // early, throwing StoppedOnRequest, when the run is asked to stop. Engines without
  // such reads do not need it.
  virtual void StopOnRequest(Feedback& feedback) { Q_UNUSED(feedback); }
};

class DatabaseEngine {
 public:
  virtual ~DatabaseEngine() = default;
  // Opens a database file (read-only, shared) or a connection text.
  virtual std::unique_ptr<Database> Open(const QString& pathOrConnection, const QString& password) = 0;
};

// The engines a source can be read through.
enum class EngineKind {
  Jet,   // Access files
  Odbc,  // SQL Server
};

// A handle on a database that something else keeps open (Recorder 6's connection, which
// lives as long as the program): its queries go to that database, and closing or
// dropping the handle leaves the database open.
std::unique_ptr<Database> BorrowDatabase(Database& kept);

// The engines of the program, handed to every run and list: each source kind is opened
// through the engine its row in the source table names.
class EngineSet {
 public:
  EngineSet& Set(EngineKind kind, DatabaseEngine* engine) {
    (kind == EngineKind::Jet ? jet_ : odbc_) = engine;
    return *this;
  }
  // The engine of a kind; throws RunError when this program has none.
  DatabaseEngine& Engine(EngineKind kind) const;

 private:
  DatabaseEngine* jet_ = nullptr;
  DatabaseEngine* odbc_ = nullptr;
};

}  // namespace fenwright
