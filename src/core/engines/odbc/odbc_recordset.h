#pragma once
// A recordset over one ODBC statement: its rows in blocks bound to buffers, a long
// streamed query read ahead on a thread of its own.

#include "engines/odbc/odbc_session.h"
#include "engines/read_ahead.h"

#include <QString>
#include <QVariant>
#include <future>
#include <memory>
#include <tuple>
#include <vector>

namespace fenwright::odbc {

class OdbcRecordset : public Recordset {
 public:
  // stream: read through a server cursor in blocks even while other queries are open.
  OdbcRecordset(std::shared_ptr<Session> session, QString sql, QVariantList values, bool stream);
  ~OdbcRecordset() override;

  bool AtEnd() const override {
    Opened();
    return atEnd_;
  }
  void MoveFirst() override;
  // The count is known without moving; the position stays.
  void MoveLast() override { RowCount(); }
  void MoveNext() override;
  qint64 RowCount() const override;
  QVariant Field(const QString& name) const override;
  void Close() override;
  int FieldIndex(const QString& name) const override;
  QVariant FieldAt(int index) const override;
  TextCell TextAt(int index, QStringView& text) const override;

 private:
  void Execute();
  // Execute in two steps: the connection and statement taken and marked busy, then
  // (after SQLExecute, here or on the opening thread) the result described and read.
  void Reserve();
  void AfterExecute(SQLRETURN rc);
  // Waits for a streamed query that is executing on its opening thread, and reads its
  // first block; the errors of its execution are thrown here.
  void Opened() const;
  void AbandonExecution();
  void Describe();
  void Bind(SQLULEN rows);
  void FetchBlock();
  void ReadWholeColumns();
  void ReleaseCursor();
  QVariant ValueAt(int column) const;
  // Throws when the current row cannot be read (closed, or past the end).
  void CheckRow() const;
  // A column's value of the current row by SQLGetData.
  QVariant Whole(int column) const;
  [[noreturn]] void FailOnStatement(const QString& what);

  // A long streamed query's blocks are fetched ahead on a thread of their own while the
  // caller works through the current one: the driver's reading and the caller's work
  // overlap. Values become QVariants on the caller's thread.
  struct Block {
    SQLULEN rows = 0;
    std::vector<std::vector<char>> data;      // per column: `width` bytes a row
    std::vector<std::vector<SQLLEN>> lengths;
    // Values longer than their column's room in the block, read again whole.
    std::vector<std::tuple<SQLULEN, int, QVariant>> longValues;
  };
  void StartReadingAhead();
  Filled FetchAhead(Block& block);
  void StopReadingAhead();
  bool NextAheadBlock();
  // The statement's current block into `block`, with its long values read again (false
  // when the driver fails; `problem` set when a long value cannot be read again).
  static bool CopyBlock(const Statement& statement, bool canReadBoundAgain, Block& block, QString* problem);
  QVariant BlockValue(int column) const;
  // A text column's value, shared with the column's previous value when the text is the
  // same: keys repeat over the rows of a joined query, and a repeat costs no allocation.
  QVariant BlockText(int column, const char* data, qsizetype units) const;

  std::shared_ptr<Session> session_;
  QString sql_;
  QVariantList values_;
  bool stream_ = false;
  Connection* connection_ = nullptr;
  std::unique_ptr<Statement> statement_;
  std::shared_ptr<const ColumnNames> names_;  // kept when the statement goes back to its connection
  bool cursorOpen_ = false;
  SQLULEN row_ = 0;             // in the block
  qint64 position_ = 0;
  bool atEnd_ = true;
  bool closed_ = false;
  mutable qint64 count_ = -1;
  std::vector<QVariant> wholeValues_;  // the current row's values of the columns read whole
  mutable std::vector<QString> lastTexts_;  // per column: the text last read from a block
  std::unique_ptr<ReadAheadQueue<Block>> ahead_;
  Block block_;  // the current block, when reading ahead
  // Written by the read-ahead thread before it finishes, read once Take gives false:
  // the driver failed (its diagnostics are on the statement), or a long value could not
  // be read again (the problem).
  bool aheadFailed_ = false;
  QString aheadProblem_;
  // A streamed query's SQLExecute, run on a thread of its own: the server works on it
  // (a large sort, say) while the caller opens its other queries.
  mutable std::future<SQLRETURN> executing_;
};

}  // namespace fenwright::odbc
