// The rows of one query, read forwards in blocks through ODBC's array fetch.
#include "engines/odbc/odbc_engine.h"
#include "engines/odbc/odbc_recordset.h"
#include "engines/odbc/odbc_values.h"
#include "base/values.h"

#include <QDateTime>
#include <algorithm>
#include <cstring>

namespace fenwright::odbc {
namespace {

constexpr SQLINTEGER kPgUseDeclareFetch = 65539;  // psqlODBC: read through a server cursor

constexpr SQLULEN kFirstBlockRows = 16;    // enough for a lookup
constexpr size_t kBlockBytes = 1 << 20;    // a longer query's blocks hold about this much
constexpr SQLULEN kMaxBlockRows = 1024;

QString NoCurrentRecord() {
  return QStringLiteral(
      "Either BOF or EOF is True, or the current record has been deleted. Requested operation requires a current "
      "record.");
}

// Blocks fetched ahead of the one being read.
constexpr size_t kBlocksAhead = 2;

}  // namespace

OdbcRecordset::OdbcRecordset(std::shared_ptr<Session> session, QString sql, QVariantList values, bool stream)
    : session_(std::move(session)), sql_(std::move(sql)), values_(std::move(values)), stream_(stream) {
  if (!stream_) {
    Execute();
    return;
  }
  // Only this recordset uses the statement until the execution is waited for; the
  // connection is busy, so no other query takes it meanwhile.
  Reserve();
  const SQLHSTMT handle = statement_->handle;
  executing_ = std::async(std::launch::async, [handle] { return SQLExecute(handle); });
}

OdbcRecordset::~OdbcRecordset() {
  AbandonExecution();
  ReleaseCursor();
}

void OdbcRecordset::AbandonExecution() {
  // Waited for, not cancelled: the connection stays in a known state. Whatever the
  // execution left on the statement is closed with its cursor.
  if (!executing_.valid()) return;
  executing_.wait();
  executing_ = {};
}

void OdbcRecordset::Opened() const {
  if (!executing_.valid()) return;
  const SQLRETURN rc = executing_.get();
  const_cast<OdbcRecordset*>(this)->AfterExecute(rc);
}

void OdbcRecordset::Execute() {
  Reserve();
  AfterExecute(SQLExecute(statement_->handle));
}

void OdbcRecordset::Reserve() {
  Connection& c = session_->Free();
  connection_ = &c;
  statement_ = c.Take(sql_, *session_);
  if (!BindParameters(*statement_, values_)) FailOnStatement(sql_);
  if (c.psql) {
    // The outermost query, and any asked to stream, read through a server cursor; a query
    // opened while another is being read is a lookup and comes back whole, in one round
    // trip.
    const bool stream = stream_ || session_->openCursors == 0;
    if (stream != c.streaming) {
      SQLSetConnectAttrW(c.handle, kPgUseDeclareFetch, reinterpret_cast<SQLPOINTER>(static_cast<intptr_t>(stream)), 0);
      c.streaming = stream;
    }
  }
  c.busy = true;
  ++session_->openCursors;
  cursorOpen_ = true;
}

void OdbcRecordset::AfterExecute(SQLRETURN rc) {
  if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA) FailOnStatement(sql_);
  if (!statement_->described) Describe();
  if (statement_->blockRows == 0 && !statement_->columns.empty())
    Bind(statement_->boundCount == int(statement_->columns.size()) ? kFirstBlockRows : 1);
  names_ = statement_->names;
  position_ = 0;
  row_ = 0;
  if (statement_->columns.empty()) {  // a statement without rows
    atEnd_ = true;
    ReleaseCursor();
    return;
  }
  FetchBlock();
  // A streamed query with more than its first block, all of whose columns are bound.
  // (A first block that held every row has handed the statement back already.)
  if (!stream_ || atEnd_ || !statement_) return;
  const Statement& s = *statement_;
  if (s.boundCount == int(s.columns.size()) && s.fetched == s.blockRows) StartReadingAhead();
}

void OdbcRecordset::Describe() {
  Statement& s = *statement_;
  SQLSMALLINT count = 0;
  if (!SQL_SUCCEEDED(SQLNumResultCols(s.handle, &count))) FailOnStatement(sql_);
  s.columns.assign(size_t(std::max<SQLSMALLINT>(count, 0)), Column{});
  auto names = std::make_shared<ColumnNames>();
  s.boundCount = -1;
  for (SQLSMALLINT i = 0; i < count; ++i) {
    SQLWCHAR name[256] = {};
    SQLSMALLINT nameLength = 0, type = 0, digits = 0, nullable = 0;
    SQLULEN size = 0;
    if (!SQL_SUCCEEDED(SQLDescribeColW(s.handle, SQLUSMALLINT(i + 1), name, SQLSMALLINT(std::size(name)), &nameLength,
                                       &type, &size, &digits, &nullable)))
      FailOnStatement(sql_);
    Column& c = s.columns[size_t(i)];
    c.name = QString::fromUtf16(reinterpret_cast<const char16_t*>(name),
                                std::clamp<qsizetype>(nameLength, 0, qsizetype(std::size(name)) - 1));
    names->Append(c.name);
    Classify(c, type, size, digits);
    if (c.whole && c.kind == Kind::Text && connection_->canReadBoundAgain) {
      c.whole = false;
      c.width = (kLongTextInBlock + 1) * sizeof(SQLWCHAR);
    }
    // The columns after the first that is read whole are all read with SQLGetData, in
    // order: drivers need not read a bound column after an unbound one.
    if (c.whole && s.boundCount < 0) s.boundCount = i;
  }
  if (s.boundCount < 0) s.boundCount = count;
  for (size_t i = size_t(s.boundCount); i < s.columns.size(); ++i) s.columns[i].whole = true;
  s.names = std::move(names);
  s.described = true;
}

void OdbcRecordset::Bind(SQLULEN rows) {
  Statement& s = *statement_;
  for (int i = 0; i < s.boundCount; ++i) {
    Column& c = s.columns[size_t(i)];
    c.data.resize(rows * c.width);
    c.lengths.resize(rows);
    if (!SQL_SUCCEEDED(SQLBindCol(s.handle, SQLUSMALLINT(i + 1), c.cType, c.data.data(), SQLLEN(c.width),
                                  c.lengths.data())))
      FailOnStatement(sql_);
  }
  SQLSetStmtAttrW(s.handle, SQL_ATTR_ROW_BIND_TYPE, reinterpret_cast<SQLPOINTER>(SQL_BIND_BY_COLUMN), 0);
  SQLSetStmtAttrW(s.handle, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(rows), 0);
  SQLSetStmtAttrW(s.handle, SQL_ATTR_ROWS_FETCHED_PTR, &s.fetched, 0);
  s.blockRows = rows;
}

void OdbcRecordset::FetchBlock() {
  Statement& s = *statement_;
  s.fetched = 0;
  const SQLRETURN rc = SQLFetch(s.handle);
  if (rc != SQL_NO_DATA && !SQL_SUCCEEDED(rc)) FailOnStatement(sql_);
  if (rc == SQL_NO_DATA || s.fetched == 0) {
    atEnd_ = true;
    ReleaseCursor();  // frees the connection for other queries
    return;
  }
  row_ = 0;
  atEnd_ = false;
  if (s.boundCount < int(s.columns.size())) ReadWholeColumns();
}

void OdbcRecordset::ReadWholeColumns() {
  const Statement& s = *statement_;
  wholeValues_.resize(s.columns.size() - size_t(s.boundCount));
  for (size_t i = size_t(s.boundCount); i < s.columns.size(); ++i)
    wholeValues_[i - size_t(s.boundCount)] = Whole(int(i));
}

void OdbcRecordset::MoveNext() {
  Opened();
  if (atEnd_) return;
  ++position_;
  if (ahead_) {
    if (++row_ < block_.rows) return;
    NextAheadBlock();
    return;
  }
  if (++row_ < statement_->fetched) return;
  // A query that goes on past its first block is a long one: larger blocks from here.
  Statement& s = *statement_;
  if (s.boundCount == int(s.columns.size()) && s.blockRows < kMaxBlockRows) {
    size_t rowBytes = 0;
    for (const Column& c : s.columns) rowBytes += c.width + sizeof(SQLLEN);
    const SQLULEN rows = std::clamp<SQLULEN>(kBlockBytes / std::max<size_t>(rowBytes, 1), s.blockRows, kMaxBlockRows);
    if (rows > s.blockRows) Bind(rows);
  }
  FetchBlock();
}

void OdbcRecordset::MoveFirst() {
  Opened();
  if (closed_)
    throw RunError(ErrorKind::ConnectionClosed, QStringLiteral("Operation is not allowed when the object is closed."),
                        error_number::kObjectClosed);
  if (position_ == 0) return;  // still on the first row (or there are none)
  ReleaseCursor();
  Execute();
}

qint64 OdbcRecordset::RowCount() const {
  if (count_ >= 0) return count_;
  if (closed_)
    throw RunError(ErrorKind::ConnectionClosed, QStringLiteral("Operation is not allowed when the object is closed."),
                        error_number::kObjectClosed);
  const QString counting = OdbcCountQuery(sql_);
  if (!counting.isEmpty()) {
    try {
      OdbcRecordset counted(session_, counting, values_, false);
      if (!counted.AtEnd() && !counted.statement_->columns.empty()) {
        const QVariant n = counted.ValueAt(0);
        count_ = n.toLongLong();
        return count_;
      }
    } catch (const RunError& e) {
      if (e.kind() == ErrorKind::ConnectionClosed) throw;
      // Some queries cannot be counted that way: their rows are counted below.
    }
  }
  OdbcRecordset all(session_, sql_, values_, true);
  qint64 n = 0;
  for (; !all.AtEnd(); all.MoveNext()) ++n;
  count_ = n;
  return count_;
}

QVariant OdbcRecordset::Field(const QString& name) const {
  const int column = FieldIndex(name);
  CheckRow();
  return ValueAt(column);
}

void OdbcRecordset::CheckRow() const {
  if (closed_)
    throw RunError(ErrorKind::ConnectionClosed, QStringLiteral("Operation is not allowed when the object is closed."),
                        error_number::kObjectClosed);
  if (atEnd_) throw RunError(ErrorKind::Other, NoCurrentRecord(), error_number::kNoCurrentRecord);
}

int OdbcRecordset::FieldIndex(const QString& name) const {
  Opened();
  const int column = names_ ? names_->IndexOf(name) : -1;
  if (column < 0)
    throw RunError(ErrorKind::FieldMissing,
                        QStringLiteral("Item cannot be found in the collection corresponding to the requested name or "
                                       "ordinal. (%1)")
                            .arg(name),
                        3265);
  return column;
}

QVariant OdbcRecordset::FieldAt(int index) const {
  Opened();
  CheckRow();
  return ValueAt(index);
}

Recordset::TextCell OdbcRecordset::TextAt(int index, QStringView& text) const {
  Opened();
  if (closed_ || atEnd_ || !statement_) return TextCell::Unavailable;
  const Column& c = statement_->columns[size_t(index)];
  if (c.kind != Kind::Text || index >= statement_->boundCount) return TextCell::Unavailable;
  const SQLLEN length = ahead_ ? block_.lengths[size_t(index)][row_] : c.lengths[row_];
  if (length == SQL_NULL_DATA) return TextCell::Null;
  if (LongerThanRoom(c, length)) return TextCell::Unavailable;
  const char* p = (ahead_ ? block_.data[size_t(index)].data() : c.data.data()) + row_ * c.width;
  text = QStringView(reinterpret_cast<const QChar*>(p), qsizetype(length) / qsizetype(sizeof(SQLWCHAR)));
  return TextCell::Text;
}

QVariant OdbcRecordset::ValueAt(int column) const {
  if (ahead_) return BlockValue(column);
  const Statement& s = *statement_;
  if (column >= s.boundCount) return wholeValues_[size_t(column - s.boundCount)];
  const Column& c = s.columns[size_t(column)];
  const SQLLEN length = c.lengths[row_];
  if (length == SQL_NULL_DATA) return {};
  const char* p = c.data.data() + row_ * c.width;
  if (c.kind == Kind::Text || c.kind == Kind::Binary) {
    const size_t room = c.kind == Kind::Text ? c.width - sizeof(SQLWCHAR) : c.width;
    if (length == SQL_NO_TOTAL || size_t(length) > room) {
      // Longer than the column's declared size (psqlODBC gives 255 for a varchar
      // without a length): read the value again, whole.
      if (!connection_->canReadBoundAgain) throw RunError(ErrorKind::Other, LongerThanDeclared(c));
      if (!SQL_SUCCEEDED(SQLSetPos(s.handle, SQLSETPOSIROW(row_ + 1), SQL_POSITION, SQL_LOCK_NO_CHANGE)))
        const_cast<OdbcRecordset*>(this)->FailOnStatement(sql_);
      return Whole(column);
    }
    if (c.kind == Kind::Binary) return QByteArray(p, qsizetype(length));
    return BlockText(column, p, qsizetype(length) / qsizetype(sizeof(SQLWCHAR)));
  }
  return FixedValue(c.kind, p);
}

QVariant OdbcRecordset::BlockText(int column, const char* data, qsizetype units) const {
  if (lastTexts_.size() <= size_t(column)) lastTexts_.resize(size_t(column) + 1);
  QString& last = lastTexts_[size_t(column)];
  if (units > 0 && SameTextFromEnd(last, QStringView(reinterpret_cast<const QChar*>(data), units))) return last;
  last = TextOf(data, units);
  return last;
}

QVariant OdbcRecordset::Whole(int column) const {
  QVariant value;
  if (!ReadWholeValue(statement_->handle, column, statement_->columns[size_t(column)], &value))
    const_cast<OdbcRecordset*>(this)->FailOnStatement(sql_);
  return value;
}

// --- Reading ahead ----------------------------------------------------------------------

bool OdbcRecordset::CopyBlock(const Statement& s, bool canReadBoundAgain, Block& block, QString* problem) {
  const SQLULEN rows = s.fetched;
  block.rows = rows;
  block.data.resize(s.columns.size());
  block.lengths.resize(s.columns.size());
  block.longValues.clear();
  for (size_t i = 0; i < s.columns.size(); ++i) {
    const Column& c = s.columns[i];
    block.data[i].assign(c.data.begin(), c.data.begin() + qsizetype(rows * c.width));
    block.lengths[i].assign(c.lengths.begin(), c.lengths.begin() + qsizetype(rows));
  }
  for (SQLULEN row = 0; row < rows; ++row) {
    for (size_t i = 0; i < s.columns.size(); ++i) {
      const Column& c = s.columns[i];
      if (!LongerThanRoom(c, c.lengths[row])) continue;
      if (!canReadBoundAgain) {
        *problem = LongerThanDeclared(c);
        return false;
      }
      QVariant value;
      if (!SQL_SUCCEEDED(SQLSetPos(s.handle, SQLSETPOSIROW(row + 1), SQL_POSITION, SQL_LOCK_NO_CHANGE)) ||
          !ReadWholeValue(s.handle, int(i), c, &value))
        return false;
      block.longValues.emplace_back(row, int(i), std::move(value));
    }
  }
  return true;
}

void OdbcRecordset::StartReadingAhead() {
  Statement& s = *statement_;
  QString problem;
  if (!CopyBlock(s, connection_->canReadBoundAgain, block_, &problem)) {
    if (!problem.isEmpty()) throw RunError(ErrorKind::Other, problem);
    FailOnStatement(sql_);
  }
  // The later blocks as large as a long query's.
  size_t rowBytes = 0;
  for (const Column& c : s.columns) rowBytes += c.width + sizeof(SQLLEN);
  const SQLULEN rows = std::clamp<SQLULEN>(kBlockBytes / std::max<size_t>(rowBytes, 1), s.blockRows, kMaxBlockRows);
  if (rows > s.blockRows) Bind(rows);
  aheadFailed_ = false;
  aheadProblem_.clear();
  ahead_ = std::make_unique<ReadAheadQueue<Block>>(kBlocksAhead, [this](Block& block) { return FetchAhead(block); });
}

// On the read-ahead thread: the statement is the worker's until the queue is gone.
Filled OdbcRecordset::FetchAhead(Block& block) {
  Statement& s = *statement_;
  s.fetched = 0;
  const SQLRETURN rc = SQLFetch(s.handle);
  if (rc == SQL_NO_DATA || (SQL_SUCCEEDED(rc) && s.fetched == 0)) return Filled::Nothing;
  if (!SQL_SUCCEEDED(rc) || !CopyBlock(s, connection_->canReadBoundAgain, block, &aheadProblem_)) {
    aheadFailed_ = aheadProblem_.isEmpty();
    return Filled::Nothing;
  }
  return Filled::More;
}

void OdbcRecordset::StopReadingAhead() {
  ahead_.reset();
  block_ = Block{};
}

bool OdbcRecordset::NextAheadBlock() {
  if (ahead_->Take(block_)) {
    row_ = 0;
    return true;
  }
  const bool failed = aheadFailed_;
  const QString problem = aheadProblem_;
  StopReadingAhead();
  atEnd_ = true;
  if (failed) FailOnStatement(sql_);
  ReleaseCursor();  // frees the connection for other queries
  if (!problem.isEmpty()) throw RunError(ErrorKind::Other, problem);
  return false;
}

QVariant OdbcRecordset::BlockValue(int column) const {
  const Column& c = statement_->columns[size_t(column)];
  const SQLLEN length = block_.lengths[size_t(column)][row_];
  if (length == SQL_NULL_DATA) return {};
  if (LongerThanRoom(c, length)) {
    for (const auto& [row, longColumn, value] : block_.longValues)
      if (row == row_ && longColumn == column) return value;
    return {};
  }
  const char* p = block_.data[size_t(column)].data() + row_ * c.width;
  if (c.kind == Kind::Binary) return QByteArray(p, qsizetype(length));
  if (c.kind == Kind::Text) return BlockText(column, p, qsizetype(length) / qsizetype(sizeof(SQLWCHAR)));
  return FixedValue(c.kind, p);
}

void OdbcRecordset::ReleaseCursor() {
  StopReadingAhead();
  if (!statement_) return;
  SQLFreeStmt(statement_->handle, SQL_CLOSE);
  if (cursorOpen_) {
    connection_->busy = false;
    --session_->openCursors;
    cursorOpen_ = false;
  }
  // A statement that read a long query gives its large buffers up; they are bound
  // again, small, when it runs next.
  if (statement_->blockRows > kFirstBlockRows) {
    SQLFreeStmt(statement_->handle, SQL_UNBIND);
    for (Column& c : statement_->columns) {
      c.data = {};
      c.lengths = {};
    }
    statement_->blockRows = 0;
  }
  connection_->Give(std::move(statement_));
  connection_ = nullptr;
}

void OdbcRecordset::FailOnStatement(const QString& what) {
  StopReadingAhead();
  std::unique_ptr<Statement> failed = std::move(statement_);  // not kept for later runs
  if (cursorOpen_) {
    connection_->busy = false;
    --session_->openCursors;
    cursorOpen_ = false;
  }
  connection_ = nullptr;
  atEnd_ = true;
  session_->Fail(SQL_HANDLE_STMT, failed->handle, what);  // reads the diagnostics, then throws
}

void OdbcRecordset::Close() {
  AbandonExecution();
  ReleaseCursor();
  closed_ = true;
  atEnd_ = true;
}

}  // namespace fenwright::odbc
