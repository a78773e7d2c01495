/*
 * Presents a prepared SQLite statement as a forward recordset, turning SQLite values into
 * QVariants according to each column's declared type (BOOLEAN, DATETIME, REAL, or anything else as
 * plain). Rows are stepped on the caller's thread at first. After kReadAheadAfter rows, a
 * ReadAheadQueue fills batches of copied cells from the same statement. While ahead_ is set, Raw
 * reads the current batch instead of the statement. MoveFirst and Close stop the read-ahead before
 * resetting or finalizing the statement. RowCount runs a separate count query with the same bound
 * values and keeps its result.
 */
#include "engines/jet/sqlite_recordset.h"

#include <QDateTime>
#include <climits>
#include <cmath>
#include <cstring>
#include <sqlite3.h>

namespace fenwright {
namespace {

// A query that has given this many rows is read ahead from then on: short lookups
// never start a thread.
constexpr qint64 kReadAheadAfter = 256;
constexpr int kBatchRows = 256;
constexpr size_t kMaxReadyBatches = 8;

// An Access Date/Time value (days since 30 December 1899, the time of day as the
// fraction) as a date and time to the second. Dates carry no time zone: they are taken
// as they were typed, so they are kept in UTC, which also spares a time-zone lookup for
// every value.
QDateTime FromAccessDate(double days) {
  // Whole days and fraction are split toward zero, because for a negative date the fraction is
  // still time after midnight: -1.25 gives the base day minus one, at 06:00.
  static const qint64 kBaseDay = QDate(1899, 12, 30).toJulianDay();
  const double whole = days < 0 ? std::ceil(days) : std::floor(days);
  const double fraction = std::fabs(days - whole);
  qint64 ms = static_cast<qint64>(std::llround(fraction * 86400000.0));
  // Rounding to the second can reach a full day; 23:59:59.6 becomes 86400000 ms, which rolls over
  // to the next day below.
  ms = (ms + 500) / 1000 * 1000;  // Access keeps whole seconds
  qint64 day = kBaseDay + static_cast<qint64>(whole);
  if (ms >= 86400000) {
    ms -= 86400000;
    ++day;
  }
  return QDateTime(QDate::fromJulianDay(day), QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms)), Qt::UTC);
}

}  // namespace

SqliteRecordset::SqliteRecordset(sqlite3* db, sqlite3_stmt* statement, QString countSql, QVariantList values)
    : db_(db), statement_(statement), countSql_(std::move(countSql)), values_(std::move(values)) {
  // Names and declared types are read once. An expression column has no declared type, which
  // QByteArray turns into an empty one, so it is Plain.
  columnCount_ = sqlite3_column_count(statement_);
  for (int i = 0; i < columnCount_; ++i) {
    columns_.Append(QString::fromUtf8(sqlite3_column_name(statement_, i)));
    const QByteArray declared = QByteArray(sqlite3_column_decltype(statement_, i)).toUpper();
    kinds_.push_back(declared == "BOOLEAN"    ? Kind::Boolean
                     : declared == "DATETIME" ? Kind::DateTime
                     : declared == "REAL"     ? Kind::Real
                                              : Kind::Plain);
  }
  // Steps once, so the first row is current right after construction, and an empty result is
  // already at its end.
  Step();
}

SqliteRecordset::~SqliteRecordset() { Close(); }

void SqliteRecordset::MoveFirst() {
  if (position_ == 0) return;  // already there: running a sorted query again is costly
  // The read-ahead steps the same statement, so it must stop before sqlite3_reset.
  StopReadingAhead();
  if (!statement_) return;
  sqlite3_reset(statement_);
  position_ = -1;
  Step();
}

void SqliteRecordset::MoveNext() {
  if (atEnd_) return;
  // The switch happens when leaving row 255, the 256th row. The statement still stands on that
  // row, the worker steps on from it, and NextReadAhead takes the first batch.
  if (!ahead_ && position_ + 1 >= kReadAheadAfter) StartReadingAhead();
  if (!ahead_) {
    Step();
    return;
  }
  ++position_;
  NextReadAhead();
}

qint64 SqliteRecordset::RowCount() const {
  if (count_ >= 0) return count_;
  sqlite3_stmt* s = nullptr;
  // count_ is set to 0 before preparing, so a count query that fails to prepare or step reports 0
  // and is not tried again.
  count_ = 0;
  if (sqlite3_prepare_v2(db_, countSql_.toUtf8().constData(), -1, &s, nullptr) == SQLITE_OK) {
    // Parameters are bound in order from 1, as for the main statement, so the count applies the
    // same filter values.
    for (int i = 0; i < values_.size(); ++i) BindTo(s, i + 1, values_[i]);
    if (sqlite3_step(s) == SQLITE_ROW) count_ = sqlite3_column_int64(s, 0);
  }
  sqlite3_finalize(s);
  return count_;
}

QVariant SqliteRecordset::Field(const QString& name) const { return FieldAt(FieldIndex(name)); }

int SqliteRecordset::FieldIndex(const QString& name) const {
  const int column = columns_.IndexOf(name);
  if (column < 0)
    throw RunError(ErrorKind::FieldMissing, QStringLiteral("Item not found in this collection."), 3265);
  return column;
}

QVariant SqliteRecordset::FieldAt(int column) const {
  // Reading a field past the end raises "No current record." rather than returning a null value.
  if (atEnd_) throw RunError(ErrorKind::Other, QStringLiteral("No current record."), error_number::kNoCurrentRecord);
  return Converted(Raw(column), column);
}

// Short ASCII texts are widened into a per-column buffer and returned as a view, which is valid
// until the next TextAt on that column. Text over 64 bytes, any other type, or any byte of 0x80 or
// above gives Unavailable, and the caller then falls back to FieldAt.
Recordset::TextCell SqliteRecordset::TextAt(int column, QStringView& text) const {
  constexpr int kShort = 64;
  if (atEnd_) return TextCell::Unavailable;
  const RawValue value = Raw(column);
  if (value.type == SQLITE_NULL) return TextCell::Null;
  if (value.type != SQLITE_TEXT || value.size > kShort) return TextCell::Unavailable;
  if (asciiTexts_.empty()) asciiTexts_.resize(size_t(columnCount_));
  std::vector<char16_t>& copy = asciiTexts_[size_t(column)];
  copy.resize(size_t(value.size));
  for (int i = 0; i < value.size; ++i) {
    const auto byte = static_cast<unsigned char>(value.data[i]);
    if (byte >= 0x80) return TextCell::Unavailable;
    copy[size_t(i)] = byte;
  }
  text = QStringView(copy.data(), qsizetype(copy.size()));
  return TextCell::Text;
}

SqliteRecordset::RawValue SqliteRecordset::Raw(int column) const {
  RawValue value;
  // Text and blob pointers taken straight from the statement stay valid only until it steps again.
  if (!ahead_) {
    value.type = sqlite3_column_type(statement_, column);
    switch (value.type) {
      case SQLITE_INTEGER: value.integer = sqlite3_column_int64(statement_, column); break;
      case SQLITE_FLOAT: value.real = sqlite3_column_double(statement_, column); break;
      case SQLITE_TEXT:
        value.data = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
        value.size = sqlite3_column_bytes(statement_, column);
        break;
      case SQLITE_BLOB:
        value.data = static_cast<const char*>(sqlite3_column_blob(statement_, column));
        value.size = sqlite3_column_bytes(statement_, column);
        break;
      default: break;
    }
    return value;
  }
  // Cells are stored row by row, columnCount_ per row. Text and blob bytes live in the batch's
  // byte buffer, starting at cell.offset.
  const Batch::Cell& cell = current_.cells[size_t(currentRow_) * size_t(columnCount_) + size_t(column)];
  value.type = cell.type;
  switch (cell.type) {
    case SQLITE_INTEGER: value.integer = cell.integer; break;
    case SQLITE_FLOAT: value.real = cell.real; break;
    case SQLITE_TEXT: case SQLITE_BLOB:
      value.data = current_.bytes.data() + cell.offset;
      value.size = int(cell.size);
      break;
    default: break;
  }
  return value;
}

void SqliteRecordset::Close() {
  // The read-ahead is stopped first because it steps the statement that is finalized next.
  StopReadingAhead();
  if (statement_) sqlite3_finalize(statement_);
  statement_ = nullptr;
  atEnd_ = true;
}

void SqliteRecordset::BindTo(sqlite3_stmt* s, int at, const QVariant& v) {
  if (!v.isValid()) {
    sqlite3_bind_null(s, at);
    return;
  }
  switch (v.typeId()) {
    case QMetaType::Int: case QMetaType::LongLong: case QMetaType::UInt: case QMetaType::Bool:
      sqlite3_bind_int64(s, at, v.toLongLong());
      break;
    case QMetaType::Double: sqlite3_bind_double(s, at, v.toDouble()); break;
    // Any other type is bound as its string form in UTF-8. SQLITE_TRANSIENT makes SQLite copy it,
    // since text is destroyed at the end of this block.
    default: {
      const QByteArray text = v.toString().toUtf8();
      sqlite3_bind_text(s, at, text.constData(), int(text.size()), SQLITE_TRANSIENT);
    }
  }
}

void SqliteRecordset::Step() {
  if (!statement_) {
    atEnd_ = true;
    return;
  }
  const int rc = sqlite3_step(statement_);
  // position_ advances even when the end is reached, so it ends one past the last row.
  atEnd_ = rc != SQLITE_ROW;
  ++position_;
  // atEnd_ is already set when a step that is neither a row nor the end raises the connection's
  // message.
  if (rc != SQLITE_ROW && rc != SQLITE_DONE)
    throw RunError(ErrorKind::Other, QString::fromUtf8(sqlite3_errmsg(db_)));
}

QVariant SqliteRecordset::Converted(const RawValue& value, int column) const {
  const Kind kind = kinds_[size_t(column)];
  // The stored SQLite type is checked first, then the declared kind. An integer in a REAL column
  // becomes a double, and an integer in a BOOLEAN column becomes true when it is nonzero.
  switch (value.type) {
    case SQLITE_INTEGER:
      switch (kind) {
        case Kind::Boolean: return QVariant(value.integer != 0);
        // A whole-day date is kept as an integer by the column's numeric affinity.
        case Kind::DateTime: return QVariant(FromAccessDate(double(value.integer)));
        case Kind::Real: return QVariant(double(value.integer));
        case Kind::Plain: break;
      }
      // A plain integer comes back as int when it fits; 3000000000 stays a 64-bit value.
      if (value.integer >= INT_MIN && value.integer <= INT_MAX) return QVariant(static_cast<int>(value.integer));
      return QVariant(value.integer);
    case SQLITE_FLOAT:
      if (kind == Kind::DateTime) return QVariant(FromAccessDate(value.real));
      return QVariant(value.real);
    case SQLITE_TEXT: return QVariant(Text(value.data, value.size, column));
    case SQLITE_BLOB: return QVariant(QByteArray(value.data, value.size));
    default: return QVariant();
  }
}

QString SqliteRecordset::Text(const char* data, int size, int column) const {
  constexpr int kShort = 48;
  // Long texts are converted on every call, while short ones are cached per column in 16 slots.
  if (size > kShort) return QString::fromUtf8(data, size);
  if (knownTexts_.empty()) knownTexts_.resize(size_t(columnCount_));
  // A slot from the length and three of the bytes: cheap, and good enough to tell the
  // few values of a column apart.
  const auto* b = reinterpret_cast<const unsigned char*>(data);
  // Example: "ab" gives 2*7 + 97 + 98*3 + 98*5 = 895, and 895 & 15 is slot 15. Every empty text
  // uses slot 0.
  const unsigned slot = size == 0 ? 0 : (unsigned(size) * 7u + b[0] + b[size / 2] * 3u + b[size - 1] * 5u) & 15u;
  KnownText& known = knownTexts_[size_t(column)][slot];
  // The isNull test stops a never-filled slot, whose bytes are empty, from answering an empty text
  // with its null QString.
  if (known.bytes.size() == size_t(size) && std::memcmp(known.bytes.data(), data, size_t(size)) == 0 &&
      !known.text.isNull())
    return known.text;
  known.bytes.assign(data, size_t(size));
  known.text = QString::fromUtf8(data, size);
  return known.text;
}

// The statement stands on the row the caller has; the worker steps on from there.
void SqliteRecordset::StartReadingAhead() {
  // current_ starts with no rows, so the first NextReadAhead finds nothing left in it and takes a
  // batch.
  current_ = Batch{};
  currentRow_ = 0;
  // The queue holds at most kMaxReadyBatches filled batches, and FillBatch reports Last for the
  // final one.
  ahead_ = std::make_unique<ReadAheadQueue<Batch>>(kMaxReadyBatches, [this](Batch& batch) { return FillBatch(batch); });
}

void SqliteRecordset::StopReadingAhead() {
  // Clearing ahead_ also sends Raw back to reading the statement directly.
  ahead_.reset();
  current_ = Batch{};
}

Filled SqliteRecordset::FillBatch(Batch& batch) {
  batch.Clear();
  sqlite3_mutex* connection = sqlite3_db_mutex(db_);
  // One hold of the connection for the whole batch instead of one per call.
  sqlite3_mutex_enter(connection);
  try {
    while (batch.rows < kBatchRows) {
      const int rc = sqlite3_step(statement_);
      if (rc != SQLITE_ROW) {
        batch.last = true;
        // The end of the rows and an error both close the stream. The error travels in the batch
        // and is raised on the caller's side by NextReadAhead.
        if (rc != SQLITE_DONE) batch.error = QString::fromUtf8(sqlite3_errmsg(db_));
        break;
      }
      for (int i = 0; i < columnCount_; ++i) {
        // Each sqlite3_column_ call takes the connection's lock again; the value
        // functions do not, and the lock is held here for the whole batch.
        sqlite3_value* v = sqlite3_column_value(statement_, i);
        Batch::Cell cell;
        cell.type = sqlite3_value_type(v);
        cell.size = 0;
        cell.integer = 0;
        switch (cell.type) {
          case SQLITE_INTEGER: cell.integer = sqlite3_value_int64(v); break;
          case SQLITE_FLOAT: cell.real = sqlite3_value_double(v); break;
          case SQLITE_TEXT: case SQLITE_BLOB: {
            const void* data = cell.type == SQLITE_TEXT ? static_cast<const void*>(sqlite3_value_text(v))
                                                        : sqlite3_value_blob(v);
            cell.size = quint32(sqlite3_value_bytes(v));
            cell.offset = batch.bytes.size();
            const char* from = static_cast<const char*>(data);
            // The bytes are copied because the pointer SQLite returns is valid only until the next
            // step.
            batch.bytes.insert(batch.bytes.end(), from, from + cell.size);
            break;
          }
          default: break;
        }
        batch.cells.push_back(cell);
      }
      ++batch.rows;
    }
  } catch (const std::bad_alloc&) {
    // On allocation failure, trimming cells to whole rows drops the partly built row, and the
    // batch ends with an error. The lock is still released below.
    batch.cells.resize(size_t(batch.rows) * size_t(columnCount_));
    batch.last = true;
    batch.error = QStringLiteral("Out of memory");
  }
  sqlite3_mutex_leave(connection);
  return batch.last ? Filled::Last : Filled::More;
}

void SqliteRecordset::NextReadAhead() {
  // Within a batch, only the row index moves.
  if (++currentRow_ < current_.rows) return;
  while (true) {
    // A batch marked last ends reading once its rows are used, and a failed Take is treated the
    // same way.
    if (current_.last || !ahead_->Take(current_)) {
      const QString error = current_.error;
      StopReadingAhead();
      atEnd_ = true;
      // The error was copied out before StopReadingAhead cleared current_.
      if (!error.isEmpty()) throw RunError(ErrorKind::Other, error);
      return;
    }
    currentRow_ = 0;
    // An empty batch, such as a final batch with no rows, loops back to take the next batch or to
    // end.
    if (current_.rows > 0) return;
  }
}

}  // namespace fenwright
