#pragma once
// The rows of a query over tables read from an Access file into SQLite, with their
// values as Access gives them (Date/Time as dates, Yes/No as booleans, Null as Null).
#include "engines/column_names.h"
#include "engines/database.h"
#include "engines/read_ahead.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace fenwright {

// A recordset over one prepared statement. A long query is read ahead on a second
// thread in batches, values already converted, while the caller works on the rows it
// has; the connection must be a serialized one (SQLITE_OPEN_FULLMUTEX), as the reading
// thread and the caller may both use it.
class SqliteRecordset : public Recordset {
 public:
  // Takes over the statement, whose first step is made here. countSql counts the rows
  // with the same bound values.
  SqliteRecordset(sqlite3* db, sqlite3_stmt* statement, QString countSql, QVariantList values);
  ~SqliteRecordset() override;

  bool AtEnd() const override { return atEnd_; }
  void MoveFirst() override;
  // The count is known without moving; the position stays.
  void MoveLast() override { RowCount(); }
  void MoveNext() override;
  qint64 RowCount() const override;
  QVariant Field(const QString& name) const override;
  void Close() override;
  int FieldIndex(const QString& name) const override;
  QVariant FieldAt(int column) const override;
  // A short text of ASCII characters (a key, as a rule), copied to a buffer of the
  // column's own; other texts and values are read with FieldAt.
  TextCell TextAt(int column, QStringView& text) const override;

  static void BindTo(sqlite3_stmt* s, int at, const QVariant& value);

 private:
  enum class Kind : unsigned char { Plain, Boolean, DateTime, Real };
  // One value as SQLite holds it; text and blobs point into memory owned elsewhere.
  struct RawValue {
    int type = 0;  // SQLITE_NULL, SQLITE_INTEGER, ...
    qint64 integer = 0;
    double real = 0;
    const char* data = nullptr;
    int size = 0;
  };
  // Rows read ahead, copied out of SQLite as they are: converting them to QVariants is
  // left to the caller's thread, so that no allocation crosses threads. Batches are
  // handed back and forth and reused.
  struct Batch {
    struct Cell {
      int type;
      quint32 size;
      union {
        qint64 integer;
        double real;
        quint64 offset;  // of text and blobs in `bytes`
      };
    };
    std::vector<Cell> cells;  // `rows` rows of every column, one after another
    std::vector<char> bytes;
    int rows = 0;
    bool last = false;  // no rows follow this batch
    QString error;      // why reading stopped, when it failed
    void Clear() {
      cells.clear();
      bytes.clear();
      rows = 0;
      last = false;
      error.clear();
    }
  };

  // The current row's value of a column, as SQLite or the batch holds it.
  RawValue Raw(int column) const;
  QVariant Converted(const RawValue& value, int column) const;
  QString Text(const char* data, int size, int column) const;
  void Step();
  void StartReadingAhead();
  void StopReadingAhead();
  Filled FillBatch(Batch& batch);
  void NextReadAhead();

  sqlite3* db_;
  sqlite3_stmt* statement_;
  QString countSql_;
  QVariantList values_;
  ColumnNames columns_;
  // Short texts met before in each column, with their QString: most columns hold few
  // distinct values (species, methods, stages), and a repeated one is shared rather
  // than converted and allocated again.
  struct KnownText {
    std::string bytes;
    QString text;
  };
  mutable std::vector<std::array<KnownText, 16>> knownTexts_;
  mutable std::vector<std::vector<char16_t>> asciiTexts_;  // TextAt's copies, by column
  std::vector<Kind> kinds_;
  int columnCount_ = 0;
  bool atEnd_ = true;
  qint64 position_ = -1;
  mutable qint64 count_ = -1;

  // Reading ahead: a worker fills batches; the caller works through `current_`.
  std::unique_ptr<ReadAheadQueue<Batch>> ahead_;
  Batch current_;
  int currentRow_ = 0;
};

}  // namespace fenwright
