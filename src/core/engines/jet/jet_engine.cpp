#include "engines/jet/jet_engine.h"

#include "base/paths.h"
#include "base/temporary_files.h"

#include "engines/jet/jet_header.h"
#include "engines/jet/jet_query.h"
#include "engines/jet/sqlite_recordset.h"
#include "engines/jet/sqlite_support.h"
#include "engines/jet/table_loader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QThread>
#include <algorithm>
#include <sqlite3.h>

namespace fenwright {
namespace {

// A database file opened read-only: each table a query names is read from the file the
// first time, then kept for every later query of the same database.
class JetDatabase : public Database {
 public:
  JetDatabase(QString path, ReaderSettings reader, bool inMemory)
      : path_(std::move(path)), reader_(std::move(reader)), inMemory_(inMemory) {
    // A serialized connection: a recordset reads ahead on a thread of its own while the
    // run may query on.
    sqlite3_open_v2(":memory:", &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX | SQLITE_OPEN_URI,
                    nullptr);
    UseAccessNoCase(db_);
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
    if (!db_) throw RunError(ErrorKind::ConnectionClosed, QStringLiteral("The database is closed."), error_number::kDatabaseClosed);
    const JetQuery query = AnalyseQuery(sql);
    LoadMissingTables(query);
    IndexCompared(query.compared);
    sqlite3_stmt* s = nullptr;
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(db_, text.constData(), int(text.size()), &s, nullptr) != SQLITE_OK) {
      const QString message = QString::fromUtf8(sqlite3_errmsg(db_));
      sqlite3_finalize(s);
      if (message.startsWith(QLatin1String("no such column")))
        throw RunError(ErrorKind::FieldMissing, QStringLiteral("Too few parameters. (%1)").arg(message), 3061);
      if (message.startsWith(QLatin1String("no such table")))
        throw RunError(ErrorKind::TableMissing, message, 3078);
      throw RunError(ErrorKind::Other, QStringLiteral("Syntax error in query (%1)").arg(message), error_number::kSyntaxError);
    }
    for (int i = 0; i < values.size(); ++i) SqliteRecordset::BindTo(s, i + 1, values[i]);
    return std::make_unique<SqliteRecordset>(db_, s, query.countSql, values);
  }

  void Close() override {
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
    folder_.reset();  // a recordset still open reads on from the files removed
  }

  void StopOnRequest(Feedback& feedback) override { feedback_ = &feedback; }

 private:
  static QString SchemaOf(const QString& table) { return QStringLiteral("t_") + table; }

  // The tables of the query not read before, read side by side and attached to the
  // connection the queries run on.
  void LoadMissingTables(const JetQuery& query) {
    QStringList wanted;
    for (const QString& table : query.tables)
      if (!columns_.contains(table)) wanted << table;
    if (wanted.isEmpty()) return;
    // The reader's streams and the tables' files go in a folder named for this process:
    // a run stopped by a signal removes it, and a later run removes those of runs gone.
    if (!folder_) {
      folder_ = std::make_unique<TemporaryFolder>();
      if (!folder_->isValid()) {
        const QString reason = folder_->errorString();
        folder_.reset();
        throw RunError(ErrorKind::Other, QStringLiteral("No folder for temporary files: %1").arg(reason),
                       error_number::kJetIoError);
      }
    }
    const std::unique_ptr<LoadedTables> loaded =
        LoadTables(path_, wanted, query.compared, reader_, folder_->path(), inMemory_, feedback_);
    for (const LoadedTables::Table& table : loaded->tables) {
      sqlite3_stmt* attach = nullptr;
      const QByteArray attachSql = QStringLiteral("ATTACH DATABASE ? AS %1").arg(Quoted(SchemaOf(table.name))).toUtf8();
      sqlite3_prepare_v2(db_, attachSql.constData(), -1, &attach, nullptr);
      const QByteArray uri = table.uri.toUtf8();
      sqlite3_bind_text(attach, 1, uri.constData(), int(uri.size()), SQLITE_TRANSIENT);
      const int rc = sqlite3_step(attach);
      sqlite3_finalize(attach);
      if (rc != SQLITE_DONE) throw RunError(ErrorKind::Other, QString::fromUtf8(sqlite3_errmsg(db_)), error_number::kJetIoError);
      if (!inMemory_) {
        // Only this connection uses the file now: no locking on each statement, and the
        // table read through a cache of fixed size.
        const QByteArray pragmas = QStringLiteral("PRAGMA %1.locking_mode=EXCLUSIVE; PRAGMA %1.cache_size=-%2;")
                                       .arg(Quoted(SchemaOf(table.name)))
                                       .arg(kTableCacheKiB)
                                       .toUtf8();
        sqlite3_exec(db_, pragmas.constData(), nullptr, nullptr, nullptr);
      }
      columns_.insert(table.name, table.columns);
      for (const QString& column : table.indexed) indexed_.insert(table.name + QLatin1Char('.') + column);
    }
    // The loading connections close here; the attached tables stay with the query connection.
  }

  // Indexes the compared columns of tables loaded by earlier queries, so that repeated
  // lookups and joins do not scan whole tables.
  void IndexCompared(const QList<ComparedColumn>& compared) {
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
  ReaderSettings reader_;
  bool inMemory_;
  std::unique_ptr<TemporaryFolder> folder_;  // made with the first table read
  Feedback* feedback_ = nullptr;  // the reading run's, asked while tables load
  sqlite3* db_ = nullptr;
  QHash<QString, QStringList> columns_;  // loaded tables and their column names
  QSet<QString> indexed_;
};

}  // namespace

JetEngine::JetEngine(QString readerProgram, int stallSeconds, TableStore store)
    : readerProgram_(std::move(readerProgram)), stallSeconds_(stallSeconds), store_(store) {
  // SQLite's memory statistics take a process-wide lock on every allocation and nothing
  // here reads them. The setting must come before SQLite's first use: the first engine
  // makes it (later calls are refused by SQLite and change nothing).
  static const int configured = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
  Q_UNUSED(configured);
}

QString JetEngine::DefaultReaderProgram() {
  const QString configured = qEnvironmentVariable("FENWRIGHT_MDB_READER");
  if (!configured.isEmpty()) return configured;
  return ReaderProgramFor(QCoreApplication::applicationDirPath());
}

QString JetEngine::ReaderProgramFor(const QString& programFolder) {
#ifdef Q_OS_WIN
  const QString name = QStringLiteral("fenwright-mdb-reader.exe");
#else
  const QString name = QStringLiteral("fenwright-mdb-reader");
#endif
  const QDir programs(programFolder);
  const QString beside = programs.filePath(name);
  if (QFileInfo(beside).isExecutable()) return beside;
  // FENWRIGHT_READER_FROM_PROGRAMS: the reader's install folder relative to the programs'.
  const QString installed =
      QDir::cleanPath(programs.filePath(QStringLiteral(FENWRIGHT_READER_FROM_PROGRAMS "/") + name));
  return QFileInfo(installed).isExecutable() ? installed : beside;
}

std::unique_ptr<Database> JetEngine::Open(const QString& path, const QString& password) {
  const QFileInfo info(path);
  if (!path.isEmpty() && !info.exists()) {
    const QString unreadable = UnreadableFolderOnPath(path);
    if (!unreadable.isEmpty()) throw RunError(ErrorKind::FileAccess, UnreadableFolderText(unreadable, path));
  }
  if (path.isEmpty() || !info.dir().exists())
    throw RunError(ErrorKind::PathNotValid, QStringLiteral("'%1' is not a valid path.").arg(path));
  if (!info.exists()) throw RunError(ErrorKind::Other, QStringLiteral("Could not find file '%1'.").arg(path), error_number::kFileNotFoundByJet);
  if (!info.isFile())
    throw RunError(ErrorKind::Other, QStringLiteral("'%1' is not a regular file.").arg(path), error_number::kJetIoError);
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    throw RunError(ErrorKind::Other, QStringLiteral("The database %1 cannot be opened (%2)").arg(path, file.errorString()), error_number::kJetIoError);
  const auto header = ReadJetHeader(file.read(4096));
  if (!header || file.size() < 3 * header->pageSize)
    throw RunError(ErrorKind::NotADatabase, QStringLiteral("Unrecognized database format '%1'.").arg(path));
  if (!header->password.isEmpty() && header->password != password)
    throw RunError(ErrorKind::PasswordRefused, QStringLiteral("Not a valid password."));
  return std::make_unique<JetDatabase>(path, ReaderSettings{readerProgram_, stallSeconds_}, store_ == TableStore::Memory);
}

}  // namespace fenwright
