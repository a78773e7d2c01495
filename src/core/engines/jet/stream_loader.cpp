#include "engines/jet/stream_loader.h"

#include "engines/database.h"
#include "engines/jet/jet_stream.h"
#include "engines/jet/sqlite_support.h"

#include <QFile>
#include <QThread>
#include <algorithm>
#include <cstring>
#include <memory>
#include <sqlite3.h>

namespace fenwright {
namespace {

namespace js = jetstream;

// Reads the stream a reader process writes to its file into a table of an SQLite
// database, following the file while the reader is still writing it.
class StreamLoader {
 public:
  StreamLoader(sqlite3* db, const ReaderWatch& watch, QFile& stream) : db_(db), watch_(watch), stream_(stream) {}

  // The table's column names, in order.
  QStringList Load(const QString& table) {
    table_ = table;
    Expect(QByteArray(js::kMagic));
    const unsigned char record = Byte();
    if (record == js::kError) ThrowError();
    if (record != js::kTable) Damaged();
    Text();  // the table's name as the file spells it; the query's spelling is kept
    const int columns = U16();
    QStringList names;
    QList<unsigned char> types;
    for (int i = 0; i < columns; ++i) {
      names << Text();
      types << Byte();
    }
    QStringList defs;
    for (int i = 0; i < columns; ++i) defs << Quoted(names[i]) + QLatin1Char(' ') + DeclaredType(types[i]);
    Exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(Quoted(table), defs.join(QStringLiteral(", "))));
    QStringList marks(columns, QStringLiteral("?"));
    sqlite3_stmt* insert = nullptr;
    const QByteArray sql = QStringLiteral("INSERT INTO %1 VALUES (%2)").arg(Quoted(table), marks.join(',')).toUtf8();
    if (sqlite3_prepare_v2(db_, sql.constData(), -1, &insert, nullptr) != SQLITE_OK) SqliteFailure();
    Exec(QStringLiteral("BEGIN"));
    try {
      while (true) {
        const unsigned char r = Byte();
        if (r == js::kEnd) {
          U64();
          break;
        }
        if (r == js::kError) ThrowError();
        if (r != js::kRow) Damaged();
        // The whole row is brought into the buffer first, so that its texts can be bound
        // where they lie, without copies.
        WholeRow(columns);
        for (int i = 0; i < columns; ++i) BindValue(insert, i + 1);
        if (sqlite3_step(insert) != SQLITE_DONE) SqliteFailure();
        sqlite3_reset(insert);
      }
    } catch (...) {
      sqlite3_finalize(insert);
      Exec(QStringLiteral("ROLLBACK"));
      throw;
    }
    sqlite3_finalize(insert);
    Exec(QStringLiteral("COMMIT"));
    return names;
  }

 private:
  void BindValue(sqlite3_stmt* s, int at) {
    switch (Byte()) {
      case js::kNull: sqlite3_bind_null(s, at); break;
      case js::kInteger: sqlite3_bind_int64(s, at, static_cast<sqlite3_int64>(U64())); break;
      case js::kReal:
      case js::kDate: sqlite3_bind_double(s, at, Double()); break;
      case js::kBool: sqlite3_bind_int(s, at, Byte() ? 1 : 0); break;
      case js::kText: {
        const quint32 n = U32();
        Need(n);
        sqlite3_bind_text(s, at, buffer_.get() + pos_, static_cast<int>(n), SQLITE_STATIC);
        pos_ += n;
        break;
      }
      default: Damaged();
    }
  }

  // Reads ahead until the buffer holds every value of the row that starts at pos_.
  void WholeRow(int columns) {
    qsizetype at = pos_;
    auto need = [&](qsizetype n) {
      const qsizetype offset = at - pos_;
      Need(offset + n);  // may move the buffer: positions are kept relative to pos_
      at = pos_ + offset;
    };
    for (int i = 0; i < columns; ++i) {
      need(1);
      const unsigned char tag = static_cast<unsigned char>(buffer_[at++]);
      switch (tag) {
        case js::kNull: break;
        case js::kBool: need(1); at += 1; break;
        case js::kInteger: case js::kReal: case js::kDate: need(8); at += 8; break;
        case js::kText: {
          need(4);
          quint32 n = 0;
          for (int k = 0; k < 4; ++k) n |= quint32(static_cast<unsigned char>(buffer_[at + k])) << (8 * k);
          at += 4;
          need(n);
          at += n;
          break;
        }
        default: Damaged();
      }
    }
  }

  // Makes n bytes available, reading what the process has written; a process that
  // writes nothing for too long, ends early or crashes makes the file unreadable.
  void Need(qint64 n) {
    while (size_ - pos_ < n) {
      // Reading happens only when the rest of the buffer is short of a row or a value,
      // so moving that rest to the front is cheap.
      if (pos_ > 0) {
        std::memmove(buffer_.get(), buffer_.get() + pos_, static_cast<size_t>(size_ - pos_));
        size_ -= pos_;
        pos_ = 0;
      }
      constexpr qint64 kReadSize = 1 << 20;
      // Grown as data arrives, never to a length a damaged stream claims.
      if (capacity_ - size_ < kReadSize) {
        const qint64 capacity = std::max(capacity_ * 2, size_ + kReadSize);
        std::unique_ptr<char[]> grown(new char[static_cast<size_t>(capacity)]);
        if (size_ > 0) std::memcpy(grown.get(), buffer_.get(), static_cast<size_t>(size_));  // none before the first read
        buffer_ = std::move(grown);
        capacity_ = capacity;
      }
      const int state = watch_.state.load();  // before reading: a finished reader has written all
      const qint64 got = stream_.read(buffer_.get() + size_, capacity_ - size_);
      if (got > 0) {
        size_ += got;
        continue;
      }
      if (got < 0) throw RunError(ErrorKind::Other, stream_.errorString(), error_number::kJetIoError);
      switch (state) {
        case ReaderWatch::Running:
          QThread::msleep(1);
          continue;
        case ReaderWatch::Crashed:
          throw RunError(ErrorKind::ReaderFailed,
                              QStringLiteral("The database reader ended unexpectedly while reading the table %1 (it "
                                             "crashed or was stopped); the database file may be damaged").arg(table_),
                              error_number::kJetIoError);
        case ReaderWatch::Stalled:
          throw RunError(ErrorKind::ReaderFailed,
                              QStringLiteral("The database reader gave nothing for too long while reading the table %1 "
                                             "and was stopped; the database file may be damaged").arg(table_),
                              error_number::kJetIoError);
        default:
          Damaged();
      }
    }
  }
  unsigned char Byte() {
    Need(1);
    return static_cast<unsigned char>(buffer_[pos_++]);
  }
  quint64 Little(int bytes) {
    Need(bytes);
    quint64 v = 0;
    for (int i = 0; i < bytes; ++i) v |= quint64(static_cast<unsigned char>(buffer_[pos_ + i])) << (8 * i);
    pos_ += bytes;
    return v;
  }
  int U16() { return static_cast<int>(Little(2)); }
  quint32 U32() { return static_cast<quint32>(Little(4)); }
  quint64 U64() { return Little(8); }
  double Double() {
    const quint64 bits = Little(8);
    double d;
    std::memcpy(&d, &bits, 8);
    return d;
  }
  QString Text() {
    const quint32 n = U32();
    Need(n);
    const QString s = QString::fromUtf8(buffer_.get() + pos_, n);
    pos_ += n;
    return s;
  }
  void Expect(const QByteArray& bytes) {
    Need(bytes.size());
    if (QByteArrayView(buffer_.get() + pos_, bytes.size()) != bytes) Damaged();
    pos_ += bytes.size();
  }
  [[noreturn]] void ThrowError() {
    const quint32 code = U32();
    const QString message = Text();
    switch (code) {
      case js::kPathNotValid: throw RunError(ErrorKind::PathNotValid, message);
      case js::kTableMissing: throw RunError(ErrorKind::TableMissing, message);
      default: throw RunError(ErrorKind::NotADatabase, message);
    }
  }
  [[noreturn]] void Damaged() {
    throw RunError(ErrorKind::NotADatabase, QStringLiteral("Unrecognized database format (the file is damaged)"));
  }
  void Exec(const QString& sql) {
    if (sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK) SqliteFailure();
  }
  // A table that cannot be stored (no column names, the same name twice) comes from a
  // damaged file.
  [[noreturn]] void SqliteFailure() {
    throw RunError(ErrorKind::NotADatabase,
                        QStringLiteral("Unrecognized database format (%1)").arg(QString::fromUtf8(sqlite3_errmsg(db_))));
  }

  sqlite3* db_;
  QString table_;
  const ReaderWatch& watch_;
  QFile& stream_;
  std::unique_ptr<char[]> buffer_;  // read from the stream, not yet all used
  qint64 capacity_ = 0;
  qint64 size_ = 0;
  qint64 pos_ = 0;
};

}  // namespace

QStringList LoadStream(sqlite3* db, const ReaderWatch& watch, QFile& stream, const QString& table) {
  return StreamLoader(db, watch, stream).Load(table);
}

}  // namespace fenwright
