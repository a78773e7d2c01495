// The rows of one query, read forwards in blocks through ODBC's array fetch.
#include "engines/odbc/odbc_engine.h"
#include "engines/odbc/odbc_session.h"

#include <QDateTime>
#include <algorithm>
#include <cstring>

namespace fenwright::odbc {
namespace {

constexpr SQLINTEGER kPgUseDeclareFetch = 65539;  // psqlODBC: read through a server cursor

constexpr SQLULEN kFirstBlockRows = 16;    // enough for a lookup
constexpr size_t kBlockBytes = 1 << 20;    // a longer query's blocks hold about this much
constexpr SQLULEN kMaxBlockRows = 1024;
constexpr SQLULEN kLongText = 4000;        // texts declared longer are read whole
constexpr SQLULEN kLongBinary = 8000;
// Room for a long text in the block, where the driver can read a bound column again: most
// long texts (comments) are short or Null, and a longer one is read again whole.
constexpr SQLULEN kLongTextInBlock = 255;

// A text the driver wrote as UTF-16 code units, taken as it stands (QString::fromUtf16
// would look for a byte order mark in every value, at several times the cost of the copy).
QString TextOf(const char* data, qsizetype units) { return QString(reinterpret_cast<const QChar*>(data), units); }

QString NoCurrentRecord() {
  return QStringLiteral(
      "Either BOF or EOF is True, or the current record has been deleted. Requested operation requires a current "
      "record.");
}

// What a column of an SQL type becomes.
void Classify(Column& c, SQLSMALLINT type, SQLULEN size, SQLSMALLINT digits) {
  auto fixed = [&](Kind kind, SQLSMALLINT cType, size_t width) {
    c.kind = kind;
    c.cType = cType;
    c.width = width;
    c.whole = false;
  };
  auto text = [&](SQLULEN characters, bool isLong) {
    c.kind = Kind::Text;
    c.cType = SQL_C_WCHAR;
    c.whole = isLong || characters == 0 || characters > kLongText;
    c.width = c.whole ? 0 : (characters + 1) * sizeof(SQLWCHAR);
  };
  switch (type) {
    case SQL_CHAR: case SQL_VARCHAR: case SQL_WCHAR: case SQL_WVARCHAR:
      text(size, false);
      break;
    case SQL_LONGVARCHAR: case SQL_WLONGVARCHAR:
      text(size, true);
      break;
    case SQL_GUID:
      text(36, false);
      break;
    case SQL_BIT:
      fixed(Kind::Bit, SQL_C_BIT, sizeof(unsigned char));
      break;
    case SQL_TINYINT: case SQL_SMALLINT: case SQL_INTEGER:
      fixed(Kind::Int32, SQL_C_SLONG, sizeof(SQLINTEGER));
      break;
    case SQL_BIGINT:
      fixed(Kind::Int64, SQL_C_SBIGINT, sizeof(SQLBIGINT));
      break;
    case SQL_DECIMAL: case SQL_NUMERIC:
      if (digits == 0 && size <= 9) fixed(Kind::Int32, SQL_C_SLONG, sizeof(SQLINTEGER));
      else if (digits == 0 && size <= 18) fixed(Kind::Int64, SQL_C_SBIGINT, sizeof(SQLBIGINT));
      else fixed(Kind::Real, SQL_C_DOUBLE, sizeof(double));
      break;
    case SQL_REAL: case SQL_FLOAT: case SQL_DOUBLE:
      fixed(Kind::Real, SQL_C_DOUBLE, sizeof(double));
      break;
    case SQL_TYPE_DATE: case SQL_DATE:
      fixed(Kind::Date, SQL_C_TYPE_DATE, sizeof(SQL_DATE_STRUCT));
      break;
    case SQL_TYPE_TIME: case SQL_TIME: case -154:  // SQL Server's time
      fixed(Kind::Time, SQL_C_TYPE_TIME, sizeof(SQL_TIME_STRUCT));
      break;
    case SQL_TYPE_TIMESTAMP: case SQL_TIMESTAMP:
      fixed(Kind::Timestamp, SQL_C_TYPE_TIMESTAMP, sizeof(SQL_TIMESTAMP_STRUCT));
      break;
    case SQL_BINARY: case SQL_VARBINARY:
      c.kind = Kind::Binary;
      c.cType = SQL_C_BINARY;
      c.whole = size == 0 || size > kLongBinary;
      c.width = c.whole ? 0 : size;
      break;
    case SQL_LONGVARBINARY:
      c.kind = Kind::Binary;
      c.cType = SQL_C_BINARY;
      c.whole = true;
      c.width = 0;
      break;
    default:  // anything else comes as its text
      text(0, true);
      break;
  }
}

// A value of a fixed-size kind from its C structure.
QVariant FixedValue(Kind kind, const char* p) {
  switch (kind) {
    case Kind::Int32: {
      SQLINTEGER v;
      std::memcpy(&v, p, sizeof v);
      return QVariant(int(v));
    }
    case Kind::Int64: {
      SQLBIGINT v;
      std::memcpy(&v, p, sizeof v);
      return QVariant(qlonglong(v));
    }
    case Kind::Real: {
      double v;
      std::memcpy(&v, p, sizeof v);
      return QVariant(v);
    }
    case Kind::Bit:
      return QVariant(*reinterpret_cast<const unsigned char*>(p) != 0);
    case Kind::Timestamp: {
      SQL_TIMESTAMP_STRUCT t;
      std::memcpy(&t, p, sizeof t);
      return QDateTime(QDate(t.year, t.month, t.day), QTime(t.hour, t.minute, t.second, int(t.fraction / 1000000)),
                       Qt::UTC);
    }
    case Kind::Date: {
      SQL_DATE_STRUCT d;
      std::memcpy(&d, p, sizeof d);
      return QDateTime(QDate(d.year, d.month, d.day), QTime(0, 0), Qt::UTC);
    }
    case Kind::Time: {
      SQL_TIME_STRUCT t;
      std::memcpy(&t, p, sizeof t);
      return QDateTime(QDate(1899, 12, 30), QTime(t.hour, t.minute, t.second), Qt::UTC);
    }
    default:
      return {};
  }
}

// A column's value of the current row by SQLGetData; false when the driver fails.
bool ReadWholeValue(SQLHSTMT handle, int column, const Column& c, QVariant* out) {
  const SQLUSMALLINT number = SQLUSMALLINT(column + 1);
  if (c.kind == Kind::Text || c.kind == Kind::Binary) {
    const bool isText = c.kind == Kind::Text;
    const size_t unit = isText ? sizeof(SQLWCHAR) : 1;
    std::vector<char> buffer(16384);
    const size_t room = buffer.size() - (isText ? sizeof(SQLWCHAR) : 0);  // without the terminator
    QByteArray bytes;
    for (;;) {
      SQLLEN length = 0;
      const SQLRETURN rc = SQLGetData(handle, number, c.cType, buffer.data(), SQLLEN(buffer.size()), &length);
      if (rc == SQL_NO_DATA) break;
      if (!SQL_SUCCEEDED(rc)) return false;
      if (length == SQL_NULL_DATA) {
        *out = QVariant();
        return true;
      }
      if (length == SQL_NO_TOTAL || size_t(length) > room) {  // more follows
        bytes.append(buffer.data(), qsizetype(room / unit * unit));
        continue;
      }
      bytes.append(buffer.data(), qsizetype(length));
      break;
    }
    if (!isText) *out = bytes;
    else *out = TextOf(bytes.constData(), bytes.size() / qsizetype(unit));
    return true;
  }
  alignas(8) char value[64] = {};
  SQLLEN length = 0;
  if (!SQL_SUCCEEDED(SQLGetData(handle, number, c.cType, value, sizeof value, &length))) return false;
  *out = length == SQL_NULL_DATA ? QVariant() : FixedValue(c.kind, value);
  return true;
}

// Whether a bound text or binary value was longer than the room its column has in the
// block (psqlODBC gives 255 for a varchar without a length).
bool LongerThanRoom(const Column& c, SQLLEN length) {
  if (c.kind != Kind::Text && c.kind != Kind::Binary) return false;
  if (length == SQL_NULL_DATA) return false;
  const size_t room = c.kind == Kind::Text ? c.width - sizeof(SQLWCHAR) : c.width;
  return length == SQL_NO_TOTAL || size_t(length) > room;
}

QString LongerThanDeclared(const Column& c) {
  return QStringLiteral("The value of %1 is longer than its column's declared size.").arg(c.name);
}

// Blocks fetched ahead of the one being read.
constexpr size_t kBlocksAhead = 2;

template <typename T>
void Store(Parameter& p, const T& value) {
  p.data.resize(sizeof value);
  std::memcpy(p.data.data(), &value, sizeof value);
  p.length = sizeof value;
}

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
  BindParameters();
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

void OdbcRecordset::BindParameters() {
  Statement& s = *statement_;
  s.parameters.resize(size_t(values_.size()));
  for (qsizetype i = 0; i < values_.size(); ++i) {
    const QVariant& v = values_[i];
    Parameter& p = s.parameters[size_t(i)];
    p.digits = 0;
    const int type = v.isValid() ? v.typeId() : QMetaType::UnknownType;
    switch (type) {
      case QMetaType::UnknownType: case QMetaType::Nullptr:
        p.cType = SQL_C_WCHAR;
        p.sqlType = SQL_VARCHAR;
        p.size = 1;
        p.data.assign(sizeof(SQLWCHAR), 0);
        p.length = SQL_NULL_DATA;
        break;
      case QMetaType::Bool:
        p.cType = SQL_C_BIT;
        p.sqlType = SQL_BIT;
        p.size = 1;
        Store(p, static_cast<unsigned char>(v.toBool()));
        break;
      case QMetaType::Int: case QMetaType::UInt: case QMetaType::Short: case QMetaType::UShort:
      case QMetaType::Char: case QMetaType::SChar: case QMetaType::UChar:
        p.cType = SQL_C_SLONG;
        p.sqlType = SQL_INTEGER;
        p.size = 10;
        Store(p, static_cast<SQLINTEGER>(v.toLongLong()));
        break;
      case QMetaType::LongLong: case QMetaType::ULongLong: case QMetaType::Long: case QMetaType::ULong:
        p.cType = SQL_C_SBIGINT;
        p.sqlType = SQL_BIGINT;
        p.size = 19;
        Store(p, static_cast<SQLBIGINT>(v.toLongLong()));
        break;
      case QMetaType::Double: case QMetaType::Float:
        p.cType = SQL_C_DOUBLE;
        p.sqlType = SQL_DOUBLE;
        p.size = 15;
        Store(p, v.toDouble());
        break;
      case QMetaType::QDate: {
        const QDate d = v.toDate();
        SQL_DATE_STRUCT value{SQLSMALLINT(d.year()), SQLUSMALLINT(d.month()), SQLUSMALLINT(d.day())};
        p.cType = SQL_C_TYPE_DATE;
        p.sqlType = SQL_TYPE_DATE;
        p.size = 10;
        Store(p, value);
        break;
      }
      case QMetaType::QDateTime: {
        const QDateTime t = v.toDateTime();
        SQL_TIMESTAMP_STRUCT value{SQLSMALLINT(t.date().year()), SQLUSMALLINT(t.date().month()),
                                   SQLUSMALLINT(t.date().day()), SQLUSMALLINT(t.time().hour()),
                                   SQLUSMALLINT(t.time().minute()), SQLUSMALLINT(t.time().second()),
                                   SQLUINTEGER(t.time().msec()) * 1000000u};
        p.cType = SQL_C_TYPE_TIMESTAMP;
        p.sqlType = SQL_TYPE_TIMESTAMP;
        p.size = 23;
        p.digits = 3;
        Store(p, value);
        break;
      }
      case QMetaType::QByteArray: {
        const QByteArray bytes = v.toByteArray();
        p.cType = SQL_C_BINARY;
        p.sqlType = SQL_VARBINARY;
        p.size = std::max<SQLULEN>(1, SQLULEN(bytes.size()));
        p.data.assign(bytes.begin(), bytes.end());
        if (p.data.empty()) p.data.push_back(0);
        p.length = SQLLEN(bytes.size());
        break;
      }
      default: {
        const QString text = v.toString();
        // Plain ASCII goes as varchar, so that SQL Server compares it with char and
        // varchar key columns as they are (an nvarchar value would convert the column
        // and lose its index); other text as nvarchar.
        const bool ascii = std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
        const bool isLong = text.size() > qsizetype(kLongText);
        p.cType = SQL_C_WCHAR;
        p.sqlType = ascii ? (isLong ? SQL_LONGVARCHAR : SQL_VARCHAR) : (isLong ? SQL_WLONGVARCHAR : SQL_WVARCHAR);
        p.size = std::max<SQLULEN>(1, SQLULEN(text.size()));
        const size_t bytes = size_t(text.size()) * sizeof(SQLWCHAR);
        p.data.resize(bytes + sizeof(SQLWCHAR));
        std::memcpy(p.data.data(), text.utf16(), bytes + sizeof(SQLWCHAR));
        p.length = SQLLEN(bytes);
        break;
      }
    }
    const SQLRETURN rc = SQLBindParameter(s.handle, SQLUSMALLINT(i + 1), SQL_PARAM_INPUT, p.cType, p.sqlType, p.size,
                                          p.digits, p.data.data(), SQLLEN(p.data.size()), &p.length);
    if (!SQL_SUCCEEDED(rc)) FailOnStatement(sql_);
  }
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
  Opened();
  const int column = names_ ? names_->IndexOf(name) : -1;
  if (column < 0)
    throw RunError(ErrorKind::FieldMissing,
                        QStringLiteral("Item cannot be found in the collection corresponding to the requested name or "
                                       "ordinal. (%1)")
                            .arg(name),
                        3265);
  if (closed_)
    throw RunError(ErrorKind::ConnectionClosed, QStringLiteral("Operation is not allowed when the object is closed."),
                        error_number::kObjectClosed);
  if (atEnd_) throw RunError(ErrorKind::Other, NoCurrentRecord(), error_number::kNoCurrentRecord);
  return ValueAt(column);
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
  if (units > 0 && last.size() == units && std::memcmp(last.constData(), data, size_t(units) * sizeof(QChar)) == 0)
    return last;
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

class OdbcRecordset::ReadAhead {
 public:
  ReadAhead(Statement& statement, bool canReadBoundAgain)
      : statement_(statement), canReadBoundAgain_(canReadBoundAgain), thread_([this] { Run(); }) {}
  ~ReadAhead() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    changed_.notify_all();
    thread_.join();  // after the block being fetched, if any
  }

  // The next block in place of `current`; false at the end or when the fetch failed.
  bool Take(Block& current) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return !ready_.empty() || finished_; });
    if (ready_.empty()) return false;
    spare_.push_back(std::move(current));
    current = std::move(ready_.front());
    ready_.pop_front();
    changed_.notify_all();
    return true;
  }
  // After Take gave false: the driver failed (its diagnostics are on the statement), or
  // a value could not be read (the problem).
  bool failed() const { return failed_; }
  const QString& problem() const { return problem_; }

 private:
  void Run() {
    for (;;) {
      Block block;
      {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return stop_ || ready_.size() < kBlocksAhead; });
        if (stop_) break;
        if (!spare_.empty()) {
          block = std::move(spare_.back());
          spare_.pop_back();
        }
      }
      statement_.fetched = 0;
      const SQLRETURN rc = SQLFetch(statement_.handle);
      if (rc == SQL_NO_DATA || (SQL_SUCCEEDED(rc) && statement_.fetched == 0)) break;
      if (!SQL_SUCCEEDED(rc) || !CopyBlock(statement_, canReadBoundAgain_, block, &problem_)) {
        failed_ = problem_.isEmpty();
        break;
      }
      {
        std::lock_guard lock(mutex_);
        ready_.push_back(std::move(block));
      }
      changed_.notify_all();
    }
    {
      std::lock_guard lock(mutex_);
      finished_ = true;
    }
    changed_.notify_all();
  }

  Statement& statement_;
  const bool canReadBoundAgain_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Block> ready_;
  std::vector<Block> spare_;
  bool stop_ = false;
  bool finished_ = false;
  // Written by the thread before `finished_`, read after it.
  bool failed_ = false;
  QString problem_;
  std::thread thread_;  // last: starts once the rest is ready
};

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
  ahead_ = std::make_unique<ReadAhead>(s, connection_->canReadBoundAgain);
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
  const bool failed = ahead_->failed();
  const QString problem = ahead_->problem();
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
