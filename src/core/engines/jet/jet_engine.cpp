#include "engines/jet/jet_engine.h"

#include "engines/jet/jet_header.h"
#include "engines/jet/jet_stream.h"
#include "engines/jet/sqlite_recordset.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <thread>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstring>
#include <sqlite3.h>

namespace fenwright {
namespace {

namespace js = jetstream;

// Access column types as the reader reports them.
enum AccessType : unsigned char {
  kBool = 0x01, kByte = 0x02, kInt = 0x03, kLong = 0x04, kMoney = 0x05, kFloat = 0x06, kDouble = 0x07,
  kDateTime = 0x08, kText = 0x0A, kMemo = 0x0C,
};

QString DeclaredType(unsigned char type) {
  switch (type) {
    case kBool: return QStringLiteral("BOOLEAN");
    case kByte: case kInt: case kLong: return QStringLiteral("INTEGER");
    case kMoney: case kFloat: case kDouble: return QStringLiteral("REAL");
    case kDateTime: return QStringLiteral("DATETIME");
    case kText: case kMemo: return QStringLiteral("TEXT COLLATE NOCASE");
    default: return QStringLiteral("BLOB");
  }
}

QString Quoted(const QString& identifier) {
  QString q = identifier;
  q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
  return QLatin1Char('"') + q + QLatin1Char('"');
}

// What the thread that watches a reader process tells the thread that stores its rows.
struct ReaderWatch {
  enum State { Running, Finished, Crashed, Stalled };
  std::atomic<int> state{Running};
};

// Reads the stream a reader process writes to its file into a table of an SQLite
// database, following the file while the reader is still writing it.
class StreamLoader {
 public:
  StreamLoader(sqlite3* db, const ReaderWatch& watch, QFile& stream) : db_(db), watch_(watch), stream_(stream) {}

  // The table's column names, in order.
  QStringList Load(const QString& table) {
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
        std::memcpy(grown.get(), buffer_.get(), static_cast<size_t>(size_));
        buffer_ = std::move(grown);
        capacity_ = capacity;
      }
      const int state = watch_.state.load();  // before reading: a finished reader has written all
      const qint64 got = stream_.read(buffer_.get() + size_, capacity_ - size_);
      if (got > 0) {
        size_ += got;
        continue;
      }
      if (got < 0) throw DatabaseError(DbErrorKind::Other, stream_.errorString(), 3051);
      switch (state) {
        case ReaderWatch::Running:
          QThread::msleep(1);
          continue;
        case ReaderWatch::Crashed:
          throw DatabaseError(DbErrorKind::NotADatabase, QStringLiteral("Unrecognized database format (the file could not be read)"));
        case ReaderWatch::Stalled:
          throw DatabaseError(DbErrorKind::NotADatabase, QStringLiteral("Unrecognized database format (reading the file did not finish)"));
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
      case js::kPathNotValid: throw DatabaseError(DbErrorKind::PathNotValid, message);
      case js::kTableMissing: throw DatabaseError(DbErrorKind::TableMissing, message);
      default: throw DatabaseError(DbErrorKind::NotADatabase, message);
    }
  }
  [[noreturn]] void Damaged() {
    throw DatabaseError(DbErrorKind::NotADatabase, QStringLiteral("Unrecognized database format (the file is damaged)"));
  }
  void Exec(const QString& sql) {
    if (sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK) SqliteFailure();
  }
  // A table that cannot be stored (no column names, the same name twice) comes from a
  // damaged file.
  [[noreturn]] void SqliteFailure() {
    throw DatabaseError(DbErrorKind::NotADatabase,
                        QStringLiteral("Unrecognized database format (%1)").arg(QString::fromUtf8(sqlite3_errmsg(db_))));
  }

  sqlite3* db_;
  const ReaderWatch& watch_;
  QFile& stream_;
  std::unique_ptr<char[]> buffer_;  // read from the stream, not yet all used
  qint64 capacity_ = 0;
  qint64 size_ = 0;
  qint64 pos_ = 0;
};

// Text compared without regard to letter case, as Access compares it: the letters A-Z
// fold to lower case. Equal runs are passed over eight bytes at a time.
int CompareNoCase(void*, int n1, const void* p1, int n2, const void* p2) {
  const auto* a = static_cast<const unsigned char*>(p1);
  const auto* b = static_cast<const unsigned char*>(p2);
  const int n = n1 < n2 ? n1 : n2;
  int i = 0;
  while (i + 8 <= n && std::memcmp(a + i, b + i, 8) == 0) i += 8;
  for (; i < n; ++i) {
    unsigned char x = a[i], y = b[i];
    if (x == y) continue;
    if (x >= 'A' && x <= 'Z') x += 32;
    if (y >= 'A' && y <= 'Z') y += 32;
    if (x != y) return x < y ? -1 : 1;
  }
  return n1 < n2 ? -1 : n1 > n2 ? 1 : 0;
}

class JetDatabase : public Database {
  // Columns compared in a query, with the table each is qualified by.
  using Compared = QList<std::pair<QString, QString>>;

 public:
  JetDatabase(QString path, QString reader, int stallSeconds)
      : path_(std::move(path)), reader_(std::move(reader)), stallSeconds_(stallSeconds) {
    // A serialized connection: a recordset reads ahead on a thread of its own while the
    // run may query on.
    sqlite3_open_v2(":memory:", &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX | SQLITE_OPEN_URI,
                    nullptr);
    sqlite3_create_collation(db_, "NOCASE", SQLITE_UTF8, nullptr, &CompareNoCase);
    // A large ORDER BY is sorted in pieces on worker threads and merged. SQLite gives
    // a sort no worker threads when its temporary data is kept in memory, so the pieces
    // go to temporary files (deleted when closed), and they are kept small (the page
    // cache bounds them) so that the workers start early.
    const QByteArray pragmas = QStringLiteral("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; PRAGMA temp_store=FILE; "
                                              "PRAGMA cache_size=-2000; PRAGMA threads=%1;")
                                   .arg(std::clamp(QThread::idealThreadCount(), 1, 8))
                                   .toUtf8();
    sqlite3_exec(db_, pragmas.constData(), nullptr, nullptr, nullptr);
  }
  ~JetDatabase() override { Close(); }

  std::unique_ptr<Recordset> Query(const QString& sql, const QVariantList& values) override {
    if (!db_) throw DatabaseError(DbErrorKind::ConnectionClosed, QStringLiteral("The database is closed."), 3420);
    const Compared compared = ComparedColumns(sql);
    LoadTables(sql, compared);
    IndexCompared(compared);
    sqlite3_stmt* s = nullptr;
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(db_, text.constData(), int(text.size()), &s, nullptr) != SQLITE_OK) {
      const QString message = QString::fromUtf8(sqlite3_errmsg(db_));
      sqlite3_finalize(s);
      if (message.startsWith(QLatin1String("no such column")))
        throw DatabaseError(DbErrorKind::FieldMissing, QStringLiteral("Too few parameters. (%1)").arg(message), 3061);
      if (message.startsWith(QLatin1String("no such table")))
        throw DatabaseError(DbErrorKind::TableMissing, message, 3078);
      throw DatabaseError(DbErrorKind::Other, QStringLiteral("Syntax error in query (%1)").arg(message), 3075);
    }
    for (int i = 0; i < values.size(); ++i) SqliteRecordset::BindTo(s, i + 1, values[i]);
    return std::make_unique<SqliteRecordset>(db_, s, QStringLiteral("SELECT COUNT(*) FROM (%1)").arg(WithoutOrder(sql)),
                                             values);
  }

  void Close() override {
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
  }

 private:
  // The query without its closing ORDER BY: counting rows needs no sorting.
  static QString WithoutOrder(const QString& sql) {
    static const QRegularExpression kOrder(QStringLiteral(R"(\border\s+by\b)"), QRegularExpression::CaseInsensitiveOption);
    qsizetype cut = -1;
    for (auto m = kOrder.globalMatch(sql); m.hasNext();) {
      const auto match = m.next();
      const QStringView before = QStringView(sql).left(match.capturedStart());
      if (before.count(QLatin1Char('(')) == before.count(QLatin1Char(')'))) cut = match.capturedStart();
    }
    if (cut < 0 || QStringView(sql).mid(cut).contains(QLatin1Char(')'))) return sql;
    return sql.left(cut);
  }

  // The tables after FROM and JOIN, read from the file once each. Every table has a
  // reader process writing a stream file and a thread storing its rows in an in-memory
  // database of its own, all side by side; the tables are then attached to the
  // connection the queries run on.
  void LoadTables(const QString& sql, const Compared& compared) {
    static const QRegularExpression kTables(QStringLiteral(R"(\b(?:from|join)\s+\(*\s*\[?([A-Za-z_][A-Za-z0-9_]*)\]?)"),
                                            QRegularExpression::CaseInsensitiveOption);
    QStringList wanted;
    for (auto m = kTables.globalMatch(sql); m.hasNext();) {
      const QString name = m.next().captured(1).toUpper();
      if (!columns_.contains(name) && !wanted.contains(name)) wanted << name;
    }
    if (wanted.isEmpty()) return;
    QTemporaryDir streams;
    if (!streams.isValid())
      throw DatabaseError(DbErrorKind::Other, QStringLiteral("No folder for temporary files: %1").arg(streams.errorString()), 3051);

    struct Load {
      QString table;
      QString uri;  // the table's in-memory database, shared with the query connection
      std::unique_ptr<QProcess> process;
      ReaderWatch watch;
      std::thread thread;
      sqlite3* db = nullptr;
      std::exception_ptr failure;
      QStringList names;
      QStringList indexed;  // columns indexed as soon as the table was stored
      qint64 lastSize = -1;
      QElapsedTimer sinceGrowth;
    };
    std::vector<std::unique_ptr<Load>> loads;
    auto finishAll = [&loads] {
      for (auto& l : loads) {
        if (l->process && l->process->state() != QProcess::NotRunning) {
          l->process->kill();
          l->process->waitForFinished(5000);
        }
        int running = ReaderWatch::Running;
        l->watch.state.compare_exchange_strong(running, ReaderWatch::Stalled);
        if (l->thread.joinable()) l->thread.join();
        if (l->db) sqlite3_close_v2(l->db);
        l->db = nullptr;
      }
    };
    static std::atomic<int> serial{0};
    for (const QString& table : wanted) {
      auto load = std::make_unique<Load>();
      load->table = table;
      load->uri = QStringLiteral("file:fenwright-%1-%2?mode=memory&cache=shared").arg(++serial).arg(table);
      load->process = std::make_unique<QProcess>();
      load->process->setProgram(reader_);
      load->process->setArguments({QDir::toNativeSeparators(path_), table});
      load->process->setStandardOutputFile(streams.filePath(table));
      load->process->setStandardErrorFile(QProcess::nullDevice());
      load->process->start(QIODevice::ReadOnly);
      if (!load->process->waitForStarted(30000)) {
        finishAll();
        throw DatabaseError(DbErrorKind::Other, QStringLiteral("The database reader %1 could not be started").arg(reader_), 3051);
      }
      load->sinceGrowth.start();
      Load* l = load.get();
      const QString stream = streams.filePath(table);
      l->thread = std::thread([l, stream, &compared] {
        try {
          QFile file(stream);
          if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
            throw DatabaseError(DbErrorKind::Other, file.errorString(), 3051);
          if (sqlite3_open_v2(l->uri.toUtf8().constData(), &l->db,
                              SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX,
                              nullptr) != SQLITE_OK)
            throw DatabaseError(DbErrorKind::Other, QStringLiteral("A database in memory cannot be made"), 3051);
          sqlite3_exec(l->db, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;", nullptr, nullptr, nullptr);
          sqlite3_create_collation(l->db, "NOCASE", SQLITE_UTF8, nullptr, &CompareNoCase);
          StreamLoader loader(l->db, l->watch, file);
          l->names = loader.Load(l->table);
          // Indexed here, beside the other tables' loading, rather than afterwards.
          QStringList upper = l->names;
          for (QString& n : upper) n = n.toUpper();
          for (const QString& column : ColumnsToIndex(compared, l->table, upper)) {
            const QString create = QStringLiteral("CREATE INDEX %1 ON %2 (%3)")
                                       .arg(Quoted(QStringLiteral("ix_%1").arg(column)), Quoted(l->table), Quoted(column));
            if (sqlite3_exec(l->db, create.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK) l->indexed << column;
          }
        } catch (...) {
          l->failure = std::current_exception();
        }
      });
      loads.push_back(std::move(load));
    }

    // Watch the readers: note how each ended, and stop one that writes nothing for too long.
    const qint64 stallMs = qint64(stallSeconds_) * 1000;
    while (true) {
      bool running = false;
      for (auto& l : loads) {
        if (l->watch.state.load() != ReaderWatch::Running) continue;
        QProcess& p = *l->process;
        if (p.state() != QProcess::NotRunning && !p.waitForFinished(10)) {
          const qint64 size = QFileInfo(streams.filePath(l->table)).size();
          if (size != l->lastSize) {
            l->lastSize = size;
            l->sinceGrowth.restart();
          } else if (l->sinceGrowth.elapsed() > stallMs) {
            p.kill();
            p.waitForFinished(5000);
            l->watch.state = ReaderWatch::Stalled;
            continue;
          }
          running = true;
          continue;
        }
        l->watch.state = p.exitStatus() == QProcess::CrashExit ? ReaderWatch::Crashed : ReaderWatch::Finished;
      }
      if (!running) break;
    }
    for (auto& l : loads) l->thread.join();
    for (auto& l : loads)
      if (l->failure) {
        finishAll();
        std::rethrow_exception(l->failure);
      }

    for (auto& l : loads) {
      sqlite3_stmt* attach = nullptr;
      const QByteArray attachSql = QStringLiteral("ATTACH DATABASE ? AS %1").arg(Quoted(SchemaOf(l->table))).toUtf8();
      sqlite3_prepare_v2(db_, attachSql.constData(), -1, &attach, nullptr);
      const QByteArray uri = l->uri.toUtf8();
      sqlite3_bind_text(attach, 1, uri.constData(), int(uri.size()), SQLITE_TRANSIENT);
      const int rc = sqlite3_step(attach);
      sqlite3_finalize(attach);
      if (rc != SQLITE_DONE) {
        const QString message = QString::fromUtf8(sqlite3_errmsg(db_));
        finishAll();
        throw DatabaseError(DbErrorKind::Other, message, 3051);
      }
      QStringList names = l->names;
      for (QString& n : names) n = n.toUpper();
      columns_.insert(l->table, names);
      for (const QString& column : l->indexed) indexed_.insert(l->table + QLatin1Char('.') + column);
    }
    finishAll();  // the attached tables stay: the query connection holds them now
  }

  static QString SchemaOf(const QString& table) { return QStringLiteral("t_") + table; }

  // The columns compared with "=" in a query, each with the table it is qualified by
  // (upper case; empty when unqualified): "[table.]column = value" (a bound value or a
  // constant), and the column on the right of "a.x = b.y", as a join needs the index of
  // the table it looks rows up in.
  static Compared ComparedColumns(const QString& sql) {
    static const QRegularExpression kLeft(
        QStringLiteral(R"((?:\b([A-Za-z_][A-Za-z0-9_]*)\.)?\b([A-Za-z_][A-Za-z0-9_]*)\s*=\s*(?=[?'0-9-]))"));
    static const QRegularExpression kRight(
        QStringLiteral(R"(=\s*(?:([A-Za-z_][A-Za-z0-9_]*)\.)?([A-Za-z_][A-Za-z0-9_]*)\b)"));
    Compared compared;
    for (const QRegularExpression* pattern : {&kLeft, &kRight})
      for (auto m = pattern->globalMatch(sql); m.hasNext();) {
        const auto match = m.next();
        compared.append({match.captured(1).toUpper(), match.captured(2).toUpper()});
      }
    return compared;
  }

  // The compared columns a table has (its column names in upper case).
  static QStringList ColumnsToIndex(const Compared& compared, const QString& table, const QStringList& columns) {
    QStringList out;
    for (const auto& [qualifier, column] : compared)
      if ((qualifier.isEmpty() || qualifier == table) && columns.contains(column) && !out.contains(column)) out << column;
    return out;
  }

  // Indexes the compared columns of tables loaded by earlier queries, so that repeated
  // lookups and joins do not scan whole tables.
  void IndexCompared(const Compared& compared) {
    for (auto t = columns_.constBegin(); t != columns_.constEnd(); ++t) {
      for (const QString& column : ColumnsToIndex(compared, t.key(), t.value())) {
        const QString key = t.key() + QLatin1Char('.') + column;
        if (indexed_.contains(key)) continue;
        indexed_.insert(key);
        const QString create = QStringLiteral("CREATE INDEX %1.%2 ON %3 (%4)")
                                   .arg(Quoted(SchemaOf(t.key())), Quoted(QStringLiteral("ix_%1").arg(column)),
                                        Quoted(t.key()), Quoted(column));
        sqlite3_exec(db_, create.toUtf8().constData(), nullptr, nullptr, nullptr);
      }
    }
  }

  QString path_;
  QString reader_;
  int stallSeconds_;
  sqlite3* db_ = nullptr;
  QHash<QString, QStringList> columns_;  // loaded tables and their column names
  QSet<QString> indexed_;
};

}  // namespace

JetEngine::JetEngine(QString readerProgram, int stallSeconds)
    : readerProgram_(std::move(readerProgram)), stallSeconds_(stallSeconds) {
  // SQLite's memory statistics take a process-wide lock on every allocation and nothing
  // here reads them. The setting must come before SQLite's first use: the first engine
  // makes it (later calls are refused by SQLite and change nothing).
  static const int configured = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
  Q_UNUSED(configured);
}

QString JetEngine::DefaultReaderProgram() {
  const QString configured = qEnvironmentVariable("FENWRIGHT_MDB_READER");
  if (!configured.isEmpty()) return configured;
#ifdef Q_OS_WIN
  const QString name = QStringLiteral("fenwright-mdb-reader.exe");
#else
  const QString name = QStringLiteral("fenwright-mdb-reader");
#endif
  return QDir(QCoreApplication::applicationDirPath()).filePath(name);
}

std::unique_ptr<Database> JetEngine::Open(const QString& path, const QString& password) {
  const QFileInfo info(path);
  if (path.isEmpty() || !info.dir().exists() || !info.exists())
    throw DatabaseError(DbErrorKind::PathNotValid, QStringLiteral("'%1' is not a valid path.").arg(path));
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    throw DatabaseError(DbErrorKind::Other, QStringLiteral("The database %1 cannot be opened (%2)").arg(path, file.errorString()), 3051);
  const auto header = ReadJetHeader(file.read(4096));
  if (!header || file.size() < 3 * header->pageSize)
    throw DatabaseError(DbErrorKind::NotADatabase, QStringLiteral("Unrecognized database format '%1'.").arg(path));
  if (!header->password.isEmpty() && header->password != password)
    throw DatabaseError(DbErrorKind::PasswordRefused, QStringLiteral("Not a valid password."));
  return std::make_unique<JetDatabase>(path, readerProgram_, stallSeconds_);
}

}  // namespace fenwright
