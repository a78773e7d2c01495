#include "engines/jet/table_loader.h"

#include "engines/database.h"
#include "engines/jet/sqlite_support.h"
#include "engines/jet/stream_loader.h"
#include "base/temporary_files.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <atomic>
#include <chrono>
#include <exception>
#include <sqlite3.h>
#include <thread>

namespace fenwright {

LoadedTables::~LoadedTables() {
  for (sqlite3* db : databases_) sqlite3_close_v2(db);
}

// One table on its way in: the reader process and the thread that stores its stream.
class TableLoad {
 public:
  TableLoad(QString table, QString uri, bool inMemory)
      : table_(std::move(table)), uri_(std::move(uri)), inMemory_(inMemory) {}
  ~TableLoad() { Stop(); }

  void Start(const QString& path, const QString& streamFile, const ReaderSettings& reader,
             const QList<ComparedColumn>& compared) {
    streamFile_ = streamFile;
    process_.setProgram(reader.program);
    process_.setArguments({QDir::toNativeSeparators(path), table_});
    process_.setStandardOutputFile(streamFile);
    process_.setStandardErrorFile(QProcess::nullDevice());
    {
      // The stream file is made as the reader starts: inside the registered folder, which
      // a program stopped meanwhile removes once the file is there.
      TemporaryFilesBeingMade making;
      process_.start(QIODevice::ReadOnly);
    }
    if (!process_.waitForStarted(30000))
      throw RunError(ErrorKind::Other, QStringLiteral("The database reader %1 could not be started").arg(reader.program),
                          error_number::kJetIoError);
    sinceGrowth_.start();
    thread_ = std::thread([this, compared] { Store(compared); });
  }

  // Notes how the reader ended, and stops one that wrote nothing for too long. True
  // while it still runs.
  bool Watch(qint64 stallMs) {
    if (watch_.state.load() != ReaderWatch::Running) return false;
    if (process_.state() != QProcess::NotRunning && !process_.waitForFinished(10)) {
      const qint64 size = QFileInfo(streamFile_).size();
      if (size != lastSize_) {
        lastSize_ = size;
        sinceGrowth_.restart();
      } else if (sinceGrowth_.elapsed() > stallMs) {
        process_.kill();
        process_.waitForFinished(5000);
        watch_.state = ReaderWatch::Stalled;
        return false;
      }
      return true;
    }
    watch_.state = process_.exitStatus() == QProcess::CrashExit ? ReaderWatch::Crashed : ReaderWatch::Finished;
    return false;
  }

  // Whether the storing thread is done (stored the table or failed).
  bool Stored() const { return stored_.load(); }

  // Waits for the storing thread; rethrows its failure.
  void Join() {
    if (thread_.joinable()) thread_.join();
    if (failure_) std::rethrow_exception(failure_);
  }

  // Hands the stored table over: an in-memory database open (it lives while a
  // connection has it), a file closed.
  LoadedTables::Table Take(std::vector<sqlite3*>& databases) {
    if (inMemory_)
      databases.push_back(db_);
    else
      sqlite3_close_v2(db_);
    db_ = nullptr;
    return {table_, uri_, columns_, indexed_};
  }

  void Stop() {
    if (process_.state() != QProcess::NotRunning) {
      process_.kill();
      process_.waitForFinished(5000);
    }
    int running = ReaderWatch::Running;
    watch_.state.compare_exchange_strong(running, ReaderWatch::Stalled);
    if (thread_.joinable()) thread_.join();
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
  }

 private:
  // On the storing thread: the stream into the table, then the compared columns
  // indexed here, beside the other tables' loading, rather than afterwards.
  void Store(const QList<ComparedColumn>& compared) {
    try {
      QFile file(streamFile_);
      if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        throw RunError(ErrorKind::Other, file.errorString(), error_number::kJetIoError);
      if (sqlite3_open_v2(uri_.toUtf8().constData(), &db_,
                          SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX,
                          nullptr) != SQLITE_OK)
        throw RunError(ErrorKind::Other,
                       QStringLiteral("A temporary database cannot be made (%1)").arg(QString::fromUtf8(sqlite3_errmsg(db_))),
                       error_number::kJetIoError);
      // Written once, by this thread alone, and thrown away after the run: no journal,
      // no waiting for the disk. The cache also bounds the sorts that build the indexes.
      const QByteArray pragmas = QStringLiteral("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; "
                                                "PRAGMA cache_size=-%1;")
                                     .arg(kTableCacheKiB)
                                     .toUtf8();
      sqlite3_exec(db_, pragmas.constData(), nullptr, nullptr, nullptr);
      UseAccessNoCase(db_);
      columns_ = LoadStream(db_, watch_, file, table_);
      // Read to its end: the disk it takes is given back before the indexes are made.
      file.close();
      QFile::remove(streamFile_);
      for (QString& n : columns_) n = n.toUpper();
      for (const QString& column : ColumnsToIndex(compared, table_, columns_)) {
        const QString create = QStringLiteral("CREATE INDEX %1 ON %2 (%3)")
                                   .arg(Quoted(QStringLiteral("ix_%1").arg(column)), Quoted(table_), Quoted(column));
        if (sqlite3_exec(db_, create.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK) indexed_ << column;
      }
    } catch (...) {
      failure_ = std::current_exception();
    }
    stored_ = true;
  }

  QString table_;
  QString uri_;
  bool inMemory_;
  QString streamFile_;
  QProcess process_;
  ReaderWatch watch_;
  std::thread thread_;
  sqlite3* db_ = nullptr;
  std::exception_ptr failure_;
  std::atomic<bool> stored_{false};
  QStringList columns_;
  QStringList indexed_;
  qint64 lastSize_ = -1;
  QElapsedTimer sinceGrowth_;
};

std::unique_ptr<LoadedTables> LoadTables(const QString& path, const QStringList& tables,
                                         const QList<ComparedColumn>& compared, const ReaderSettings& reader,
                                         const QString& folder, bool inMemory, Feedback* feedback) {
  auto loaded = std::make_unique<LoadedTables>();
  if (tables.isEmpty()) return loaded;
  // Files are named by number, whatever the tables' names hold. The streams are removed
  // when the tables are stored, and the databases too when storing failed (after the
  // loads, which close them, have ended).
  static std::atomic<int> serial{0};
  struct Files {
    QStringList streams, databases;
    bool stored = false;
    ~Files() {
      for (const QString& f : std::as_const(streams)) QFile::remove(f);
      if (!stored)
        for (const QString& f : std::as_const(databases)) QFile::remove(f);
    }
  } files;
  std::vector<std::unique_ptr<TableLoad>> loads;
  for (const QString& table : tables) {
    const int number = ++serial;
    const QString stream = QDir(folder).filePath(QStringLiteral("stream-%1").arg(number));
    QString uri;
    if (inMemory) {
      uri = QStringLiteral("file:fenwright-%1-%2?mode=memory&cache=shared").arg(number).arg(table);
    } else {
      uri = QDir(folder).filePath(QStringLiteral("table-%1.sqlite").arg(number));
      files.databases << uri;
    }
    files.streams << stream;
    loads.push_back(std::make_unique<TableLoad>(table, uri, inMemory));
    loads.back()->Start(path, stream, reader, compared);  // a failure stops those started
  }

  const qint64 stallMs = qint64(reader.stallSeconds) * 1000;
  // A stop asked for meanwhile leaves at once: the loads, going out of scope, end their
  // readers and storing threads, and the folder goes with them.
  for (bool running = true; running;) {
    if (feedback) feedback->ThrowIfStopRequested();
    running = false;
    for (auto& load : loads) running = load->Watch(stallMs) || running;
  }
  // Without a run's feedback there is nothing to ask meanwhile: the storing threads are
  // joined as they end rather than looked at every millisecond.
  for (bool storing = feedback != nullptr; storing;) {
    feedback->ThrowIfStopRequested();
    storing = false;
    for (auto& load : loads) storing = !load->Stored() || storing;
    if (storing) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  for (auto& load : loads) load->Join();
  for (auto& load : loads) loaded->tables.push_back(load->Take(loaded->databases_));
  files.stored = true;
  return loaded;
}

}  // namespace fenwright
