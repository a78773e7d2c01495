// The export run: phases, timing, the error policy, and the text-export loop.
#include "base/input_files.h"
#include "base/paths.h"
#include "base/run_error.h"
#include "base/temporary_files.h"
#include "engines/database.h"
#include "engines/jet/jet_engine.h"
#include "export/error_policy.h"
#include "export/run.h"
#include "export/run_lock.h"
#include "export/work_file.h"
#include "sources/program_engines.h"
#include "sources/source_database.h"
#include "sources/marlpit.h"
#include "sources/text_export.h"
#include "support/fixed_clock.h"
#include "support/marlpit_fixture.h"
#include "support/memory_database.h"
#include "support/mdbtools_check.h"
#include "support/scripted_host.h"
#include "support/test_files.h"
#include "support/text_exports.h"

#include <QCoreApplication>
#include <QDir>
#include <QLockFile>
#include <QSysInfo>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>
#include <cstring>
#include <QTemporaryDir>
#include <QtTest>

using namespace fenwright;
using namespace fenwright::test;

namespace {

struct Fixture {
  QTemporaryDir dir;
  ExportSettings settings;
  test::FixedClock clock;
  JetEngine jet;
  RunEnvironment env;
  test::ScriptedHost host;

  explicit Fixture(SourceCode sourceType = SourceCode::MapMateExport) {
    settings.SourceType = sourceType;
    settings.DataPath = dir.filePath("export.txt");
    settings.DmapPath = dir.filePath("dmap/DMAPW.EXE");
    env.programFolder = dir.filePath("program");
    env.clock = &clock;
    env.engines.Set(EngineKind::Jet, &jet);
    QDir().mkpath(dir.filePath("dmap"));
  }
  void WriteData(const QByteArray& bytes) { test::WriteBytes(settings.DataPath, bytes); }
  RunResult Run() { return CreateFiles(settings, RecordFilterSet{}, host, env); }
  QString Dmap(const QString& suffix) { return dir.filePath("dmap/R2K" + suffix); }
  QString WorkFile() { return QDir(dir.filePath("program")).filePath("dataout.wrk"); }
};

// A disk whose files fail to read after a number of bytes, as a disk with a bad block
// or a lost network share would.
class FailingInputs : public InputFiles {
 public:
  explicit FailingInputs(qint64 goodBytes) : goodBytes_(goodBytes) {}
  std::unique_ptr<QIODevice> OpenRead(const QString& path) const override {
    auto file = InputFiles::Disk().OpenRead(path);
    auto device = std::make_unique<FailingDevice>(file->readAll(), goodBytes_);
    device->open(QIODevice::ReadOnly);
    return device;
  }

 private:
  class FailingDevice : public QIODevice {
   public:
    FailingDevice(QByteArray bytes, qint64 good) : bytes_(std::move(bytes)), good_(good) {}
    qint64 size() const override { return bytes_.size(); }
    bool isSequential() const override { return false; }

   protected:
    qint64 readData(char* data, qint64 max) override {
      const qint64 at = pos();
      if (at >= good_) {
        setErrorString("Input/output error");
        return -1;
      }
      const qint64 n = std::min({max, good_ - at, qint64(bytes_.size()) - at});
      std::memcpy(data, bytes_.constData() + at, size_t(n));
      return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

   private:
    QByteArray bytes_;
    qint64 good_;
  };
  qint64 goodBytes_;
};

// An extraction run over the policy alone, for the policy's own tests.
class PolicyRun : public ExtractionRun {
 public:
  explicit PolicyRun(RunErrorPolicy& policy) : policy_(policy) {}
  bool AddRecord(const Occurrence&) override { return false; }
  Feedback& feedback() override { return feedback_; }
  bool RetryAfterFailure() override {
    switch (policy_.HandleCurrentException()) {
      case RunErrorPolicy::Action::Retry: return true;
      case RunErrorPolicy::Action::GoOn: return false;
      case RunErrorPolicy::Action::WrapUp: break;
    }
    throw JumpToWrapUp{};
  }
  std::optional<QString> AskPassword(const QString& current) override {
    offered << current;
    if (answers.isEmpty()) return std::nullopt;
    return answers.takeFirst();
  }
  void DateWarning(const QString&) override {}
  void Warning(const QString&) override {}
  QStringList answers;
  QStringList offered;  // the password each prompt offered

 private:
  RunErrorPolicy& policy_;
  Feedback feedback_;
};

// Runs `work` as a user without privileges (in a child process when this one runs as
// root, who may look into any folder), and gives back the lines it returned.
QStringList AsUnprivileged(const std::function<QStringList()>& work) {
  if (::getuid() != 0) return work();
  int pipe[2];
  if (::pipe(pipe) != 0) return {"(no pipe)"};
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipe[0]);
    QByteArray text = "(cannot drop privileges)";
    if (::setgid(65534) == 0 && ::setuid(65534) == 0) text = work().join('\n').toUtf8();
    (void)!::write(pipe[1], text.constData(), size_t(text.size()));
    ::_exit(0);
  }
  ::close(pipe[1]);
  QByteArray text;
  char buffer[4096];
  for (ssize_t n; (n = ::read(pipe[0], buffer, sizeof buffer)) > 0;) text.append(buffer, n);
  ::close(pipe[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  return QString::fromUtf8(text).split('\n');
}

QList<ExportRow> NumberedRows(int count) {
  QList<ExportRow> rows;
  for (int i = 0; i < count; ++i)
    rows << ExportRow{QStringLiteral("Species %1").arg(i % 7), QStringLiteral("SU%1").arg(i % 10000, 4, 10, QLatin1Char('0')),
                      "12/05/2001", "1", "", ""};
  return rows;
}

}  // namespace

class TestRun : public QObject {
  Q_OBJECT
 private slots:
  void completionMessage_data() {
    QTest::addColumn<qint64>("species");
    QTest::addColumn<qint64>("records");
    QTest::addColumn<qint64>("seconds");
    QTest::addColumn<QString>("message");
    QTest::newRow("no records, under a second") << qint64(0) << qint64(0) << qint64(0) << "Export Complete 0 Species, 0 Species Records. (1.00 Seconds, [0 Per Second])";
    QTest::newRow("seven seconds") << qint64(12) << qint64(340) << qint64(7) << "Export Complete 12 Species, 340 Species Records. (7.00 Seconds, [48 Per Second])";
    QTest::newRow("exactly 60 seconds") << qint64(3) << qint64(600) << qint64(60) << "Export Complete 3 Species, 600 Species Records. (60.00 Seconds, [10 Per Second])";
    QTest::newRow("90 seconds in minutes") << qint64(3) << qint64(900) << qint64(90) << "Export Complete 3 Species, 900 Species Records. (1.50 Minutes, [10 Per Second])";
  }
  void completionMessage() {
    QFETCH(qint64, species);
    QFETCH(qint64, records);
    QFETCH(qint64, seconds);
    QFETCH(QString, message);
    QCOMPARE(CompletionMessage(species, records, seconds), message);
  }

  void elapsedCountsClockSecondChanges() {
    const QDateTime t0 = QDateTime::fromMSecsSinceEpoch(1'000'900);
    QCOMPARE(ElapsedSeconds(t0, t0.addMSecs(200)), 1);  // the second changed once
    QCOMPARE(ElapsedSeconds(t0, t0.addMSecs(50)), 0);
    QCOMPARE(ElapsedSeconds(t0, t0.addSecs(90)), 90);
  }

  void runTakesItsPhasesInOrder() {
    Fixture f;
    f.WriteData(test::MapMateExport(test::SampleRows()));
    const QDateTime start(QDate(2026, 3, 4), QTime(10, 0, 0));
    test::FixedClock clock(start.addSecs(90));
    clock.script = {start};  // the run starts at 10:00:00 and ends 90 seconds later
    f.env.clock = &clock;
    const RunResult r = f.Run();
    QVERIFY(r.completed);
    QVERIFY(!r.wrappedUpEarly);
    QCOMPARE(r.recordCount, 8);
    QCOMPARE(r.speciesNumber, 5);
    QCOMPARE(f.host.enables, (QList<bool>{false, true}));
    const QStringList phases = {"Creating Files", "Extracting Data", "Sorting Data", "Creating Output Files",
                                "Aglais urticae", "Bombus (Pyrobombus) pratorum", QString::fromUtf8("Bryum caespiticium Hédw."),
                                "Bufo bufo", "Salt & pepper <moth>", "Creating Symbols",
                                "Export Complete 5 Species, 8 Species Records. (1.50 Minutes, [0 Per Second])"};
    QCOMPARE(f.host.statuses, phases);
    QCOMPARE(f.host.lastRecordCount, 8);
    // The progress bar ran over the file's bytes and was hidden at the end.
    QCOMPARE(f.host.progressMaximum, QFileInfo(f.settings.DataPath).size());
    QVERIFY(f.host.progressValue > 0 && f.host.progressValue <= f.host.progressMaximum);
    QVERIFY(f.host.progressUpdates >= 8);
    QCOMPARE(f.host.progressVisible, (QList<bool>{true, false}));
    QCOMPARE(f.host.messages, QStringList{"Help: Date Warning For 1 Date That Could Not Be Read:\n\nsometime in May"});
    QVERIFY(QFile::exists(f.Dmap(".NAM")) && QFile::exists(f.Dmap(".DIS")) && QFile::exists(f.Dmap(".MPK")));
    QCOMPARE(QFileInfo(r.workFilePath).size(), 8 * 307);
  }

  // The work file is the run's own intermediate file: the next run replaces it, and
  // nothing goes to the desktop's trash or anywhere else.
  void anEarlierWorkFileIsReplaced() {
    Fixture f;
    const QByteArray home = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", f.dir.filePath("data").toUtf8());
    f.WriteData(test::MapMateExport(test::SampleRows()));
    QCOMPARE(f.Run().recordCount, 8);
    f.WriteData(test::MapMateExport(NumberedRows(2)));
    QCOMPARE(f.Run().recordCount, 2);
    qputenv("XDG_DATA_HOME", home);
    QCOMPARE(QFileInfo(f.WorkFile()).size(), 2 * 307);
    QVERIFY(!QFileInfo::exists(f.dir.filePath("data")));
    QCOMPARE(QDir(f.dir.filePath("program")).entryList(QDir::Files), QStringList{"dataout.wrk"});
  }

  // Something that is not the work file at its place is left alone: a folder, or the
  // data file itself given as the data path.
  void workFilePlaceIsChecked_data() {
    QTest::addColumn<bool>("folderThere");
    QTest::addColumn<QString>("shown");
    QTest::newRow("a folder named dataout.wrk") << true << "something other than a file is there";
    QTest::newRow("the data file is the work file") << false << "is the work file of the program folder";
  }
  void workFilePlaceIsChecked() {
    QFETCH(bool, folderThere);
    QFETCH(QString, shown);
    Fixture f;
    QDir().mkpath(f.dir.filePath("program"));
    const QByteArray data = test::MapMateExport(test::SampleRows());
    if (folderThere) {
      QDir().mkpath(f.WorkFile() + "/inside");
      f.WriteData(data);
    } else {
      f.settings.DataPath = f.WorkFile();
      f.WriteData(data);
    }
    const RunResult r = f.Run();
    QVERIFY(!r.completed);
    QCOMPARE(f.host.messages.size(), 1);
    QVERIFY2(f.host.messages.first().contains(shown), qPrintable(f.host.messages.first()));
    QVERIFY(!QFile::exists(f.Dmap(".NAM")));
    if (folderThere) QVERIFY(QFileInfo(f.WorkFile() + "/inside").isDir());
    else QCOMPARE(test::ReadBytes(f.WorkFile()), data);
  }

  void missingDataFileEndsTheRunWithoutDmapFiles() {
    Fixture f;
    const RunResult r = f.Run();
    QVERIFY(!r.completed);
    QVERIFY(r.wrappedUpEarly);
    QCOMPARE(f.host.messages.size(), 1);
    QVERIFY2(f.host.messages.first().startsWith("Help: Unexpected Error In [- MainForm:CreateFiles, Error Number 53, File not found"),
             qPrintable(f.host.messages.first()));
    QVERIFY(!QDir(f.dir.filePath("dmap")).exists() || QDir(f.dir.filePath("dmap")).isEmpty());
    // The run says that it failed, never "Export Complete".
    QCOMPARE(f.host.statuses.last(), FailedMessage());
    QCOMPARE(int(r.outcome), int(RunOutcome::Failed));
    QCOMPARE(f.host.enables, (QList<bool>{false, true}));
  }

  // Recorder 6 is read through the program's engines, whose SQL Server engine is the
  // connection the program keeps: with none open, the run says so and writes nothing.
  void recorder6WithoutAConnectionEndsTheRun() {
    Fixture f(SourceCode::Recorder6);
    f.settings.DataPath = "Provider=SQLOLEDB.1;Data Source =FENLAND;Initial Catalog=NBNDATA;User ID=sa";
    QTemporaryDir settingsFolder;
    ProgramEngines engines(settingsFolder.path(), settingsFolder.path());
    f.env.engines = engines.set();
    const RunResult r = f.Run();
    QVERIFY(!r.completed);
    QVERIFY(r.wrappedUpEarly);
    QCOMPARE(f.host.messages,
             QStringList{"Help: Unexpected Error In [- MainForm:CreateFiles, Error Number 3709, Recorder 6 is not "
                         "connected: choose its SQL Server with the \"...\" beside Path To Data]"});
    QVERIFY(!QFile::exists(f.Dmap(".NAM")));
  }

  void workFileWriteFailureEndsTheRunWithoutDmapFiles() {
    Fixture f;
    f.WriteData(test::MapMateExport(NumberedRows(50)));
    f.env.sortOptions.beforeWrite = [](qint64) { return false; };  // the disk is full
    const RunResult r = f.Run();
    QVERIFY(!r.completed);
    QVERIFY(r.wrappedUpEarly);
    QCOMPARE(f.host.messages.size(), 1);
    QVERIFY2(f.host.messages.first().contains("Error Number 61, The work file could not be written (Disk full)"),
             qPrintable(f.host.messages.first()));
    QVERIFY(!QFile::exists(f.Dmap(".NAM")));
    QCOMPARE(f.host.enables, (QList<bool>{false, true}));
  }

  void recorder2002NeedsAFolderForItsDictionary() {
    Fixture f(SourceCode::Recorder2002);
    f.settings.DataPath = "NBNDATA.MDB";
    const RunResult r = f.Run();
    QVERIFY(!r.started);
    QCOMPARE(f.host.messages, QStringList{"Help: Cannot Locate Species Dictionary"});
    QVERIFY(f.host.statuses.isEmpty());
    QVERIFY(f.host.enables.isEmpty());
  }

  void emptyRunWritesTheClosingLineAndTheKey() {
    Fixture f;
    f.WriteData(test::MapMateExport({}));
    const RunResult r = f.Run();
    QVERIFY(r.completed);
    QCOMPARE(test::ReadBytes(f.Dmap(".NAM")), QByteArray());
    QCOMPARE(test::ReadBytes(f.Dmap(".DIS")), QByteArray("  -1\r\n"));
    QVERIFY(test::ReadBytes(f.Dmap(".MPK")).startsWith("'Key to Symbols\r\n"));
    QCOMPARE(QFileInfo(r.workFilePath).size(), 0);
  }

  void first500GivesFirst501() {
    Fixture f;
    f.settings.First500Only = true;
    f.WriteData(test::MapMateExport(NumberedRows(800)));
    const RunResult cut = f.Run();
    QCOMPARE(cut.recordCount, 501);
    QCOMPARE(cut.stopReason, StopReason::RecordLimit);
    f.settings.First500Only = false;
    const RunResult whole = f.Run();
    QCOMPARE(whole.recordCount, 800);
    QCOMPARE(whole.stopReason, StopReason::None);
  }

  void finalLineRule_data() {
    QTest::addColumn<QString>("closingLine");
    QTest::addColumn<bool>("finalNewline");
    QTest::addColumn<int>("records");
    QTest::newRow("closing line left out") << "End of export" << true << 3;
    QTest::newRow("blank closing line left out") << "" << true << 3;
    QTest::newRow("last record without a closing line") << "" << false << 3;
  }
  void finalLineRule() {
    QFETCH(QString, closingLine);
    QFETCH(bool, finalNewline);
    QFETCH(int, records);
    Fixture f;
    QByteArray data = test::MapMateExport(NumberedRows(3), closingLine);
    if (closingLine.isEmpty() && finalNewline) data += "\r\n";  // an empty last line
    if (!finalNewline) data.chop(2);
    f.WriteData(data);
    QCOMPARE(f.Run().recordCount, records);
  }

  void linesWithLfOnlyAndWindows1252() {
    Fixture f;
    QByteArray data = test::MapMateExport({{QString::fromUtf8("Hédw"), "SU1234", "12/05/1998", "1", "", ""}});
    data.replace("\r\n", "\n");
    data.replace("H\xC3\xA9" "dw", "H\xE9" "dw");  // the same file in Windows-1252
    f.WriteData(data);
    QCOMPARE(f.Run().recordCount, 1);
    QCOMPARE(test::ReadBytes(f.Dmap(".NAM")), QByteArray("  1  H\xE9" "dw\r\n"));
  }

  void linesEndingInALoneCr() {
    Fixture f;
    QByteArray data = test::MapMateExport(test::SampleRows());
    data.replace("\r\n", "\r");
    f.WriteData(data);
    QCOMPARE(f.Run().recordCount, 8);
    QVERIFY(f.host.warnings.isEmpty());
  }

  // A last line that is short of columns is taken for the closing line, as an export
  // ends; when it is not blank the user is told which line was left out.
  void shortLastLineIsNamed() {
    Fixture f;
    QByteArray data = test::MapMateExport(NumberedRows(3), QString());
    data += "4\tT1\tBufo bufo\tSite\tSU1234";  // cut off, no line end
    f.WriteData(data);
    QCOMPARE(f.Run().recordCount, 3);
    QCOMPARE(f.host.warnings.size(), 1);
    QVERIFY2(f.host.warnings.first().startsWith("the last line (line 6) has 5 of the 11 columns of the header"),
             qPrintable(f.host.warnings.first()));
    QVERIFY(f.host.warnings.first().endsWith("4\tT1\tBufo bufo\tSite\tSU1234"));
  }

  void emptyRunReplacingDmapFilesWarns() {
    Fixture f;
    f.WriteData(test::MapMateExport(NumberedRows(3)));
    QCOMPARE(f.Run().recordCount, 3);
    QVERIFY(f.host.warnings.isEmpty());  // nothing replaced the first time
    f.WriteData(test::MapMateExport({}));
    QCOMPARE(f.Run().recordCount, 0);
    QCOMPARE(f.host.warnings, QStringList{QStringLiteral("the DMAP files %1 and %2, which this run replaced, now hold no species")
                                              .arg(f.Dmap(".NAM"), f.Dmap(".DIS"))});
  }

  // A read that fails half way through the export reaches the run's error report, and
  // the run ends without DMAP files rather than with part of the data.
  void readFailingMidFile() {
    Fixture f;
    f.WriteData(test::MapMateExport(NumberedRows(2000)));
    f.settings.GoogleEarthOutput = true;
    f.settings.GoogleEarthPath = f.dir.filePath("dmap/records.kml");
    QCOMPARE(int(f.Run().outcome), int(RunOutcome::Written));
    const QByteArray earlier = test::ReadBytes(f.Dmap(".DIS"));
    const QByteArray earlierNames = test::ReadBytes(f.Dmap(".NAM"));
    const QByteArray earlierKey = test::ReadBytes(f.Dmap(".MPK"));
    const QByteArray earlierMap = test::ReadBytes(f.dir.filePath("dmap/records.kml"));
    QVERIFY(earlierMap.contains("<Placemark>"));
    f.host.statuses.clear();
    const FailingInputs inputs(1 << 20 | 1000);  // beyond the first buffer
    f.WriteData(test::MapMateExport(NumberedRows(30000)));
    f.env.inputs = &inputs;
    f.host.messages.clear();
    const RunResult r = f.Run();
    QVERIFY(!r.completed);
    QVERIFY(r.wrappedUpEarly);
    QCOMPARE(f.host.messages.size(), 1);
    QVERIFY2(f.host.messages.first().startsWith("Help: Unexpected Error In [- MainForm:CreateFiles, Error Number 75, "
                                                "Input error (Input/output error)"),
             qPrintable(f.host.messages.first()));
    QCOMPARE(test::ReadBytes(f.Dmap(".DIS")), earlier);
    QCOMPARE(f.host.enables, (QList<bool>{false, true, false, true}));
    // Every output stays as it was, the map too, and the run says that it failed.
    QCOMPARE(test::ReadBytes(f.Dmap(".NAM")), earlierNames);
    QCOMPARE(test::ReadBytes(f.Dmap(".MPK")), earlierKey);
    QCOMPARE(test::ReadBytes(f.dir.filePath("dmap/records.kml")), earlierMap);
    QCOMPARE(QDir(f.dir.filePath("dmap")).entryList(QDir::Files),
             (QStringList{"R2K.DIS", "R2K.MPK", "R2K.NAM", "records.kml"}));
    QCOMPARE(int(r.outcome), int(RunOutcome::Failed));
    QCOMPARE(r.outcomeMessage, FailedMessage());
    QCOMPARE(f.host.statuses.last(), FailedMessage());
    for (const QString& status : f.host.statuses) QVERIFY(!status.startsWith("Export Complete"));
  }

  // The outputs replace the earlier ones together, at the end: a key that cannot be
  // put in place keeps the names and distribution files of the earlier run as well.
  void outputsAreReplacedTogetherOrNotAtAll() {
    Fixture f;
    f.WriteData(test::MapMateExport(NumberedRows(50)));
    test::WriteBytes(f.Dmap(".NAM"), "  1  Earlier\r\n");
    test::WriteBytes(f.Dmap(".DIS"), " 1\r\nSU1234  1\r\n  -1\r\n");
    QVERIFY(QDir().mkpath(f.Dmap(".MPK")));  // a folder where the key goes
    const RunResult r = f.Run();
    QCOMPARE(int(r.outcome), int(RunOutcome::Failed));
    QVERIFY(!r.completed);
    QCOMPARE(test::ReadBytes(f.Dmap(".NAM")), QByteArray("  1  Earlier\r\n"));
    QCOMPARE(test::ReadBytes(f.Dmap(".DIS")), QByteArray(" 1\r\nSU1234  1\r\n  -1\r\n"));
    QCOMPARE(f.host.messages.size(), 1);
    QVERIFY2(f.host.messages.first().contains(f.Dmap(".MPK") + ": something other than a file is there"),
             qPrintable(f.host.messages.first()));
    QCOMPARE(QDir(f.dir.filePath("dmap")).entryList(QDir::Files), (QStringList{"R2K.DIS", "R2K.NAM"}));
    QCOMPARE(f.host.statuses.last(), FailedMessage());
  }

  // One run at a time per program folder: a run that finds the folder held by another
  // says which run holds it and touches nothing; once the folder is free it runs, and
  // leaves no lock behind.
  void aProgramFolderInUseIsRefused() {
    Fixture f;
    f.WriteData(test::MapMateExport(NumberedRows(30)));
    QVERIFY(QDir().mkpath(f.env.programFolder));
    QLockFile held(QDir(f.env.programFolder).filePath("Fenwright.lock"));
    QVERIFY(held.tryLock(0));
    const RunResult refused = f.Run();
    QCOMPARE(int(refused.outcome), int(RunOutcome::Failed));
    QVERIFY(!refused.started);
    QCOMPARE(refused.errorsReported, 1);
    QCOMPARE(f.host.messages.size(), 1);
    const QString holder = QStringLiteral("Another Fenwright run (process %1 (%2) on ")
                               .arg(QCoreApplication::applicationPid())
                               .arg(QCoreApplication::applicationName());
    QVERIFY2(f.host.messages.first().startsWith("Help: " + holder), qPrintable(f.host.messages.first()));
    QVERIFY2(f.host.messages.first().contains(" is using the program folder " + f.env.programFolder + ";"),
             qPrintable(f.host.messages.first()));
    QCOMPARE(refused.outcomeMessage, f.host.messages.first().mid(6));
    QVERIFY(!QFile::exists(f.WorkFile()));
    QVERIFY(!QFile::exists(f.Dmap(".NAM")));
    held.unlock();
    QCOMPARE(int(f.Run().outcome), int(RunOutcome::Written));
    QVERIFY(!QFile::exists(QDir(f.env.programFolder).filePath("Fenwright.lock")));
  }

  // The lock file a run makes is one QLockFile understands: it is held while the run
  // lasts, names the run, and is taken over once the process that made it is gone.
  void theFolderLockIsOneQLockFileReads() {
    QTemporaryDir dir;
    const QString path = ProgramFolderLockPath(dir.path());
    {
      ProgramFolderLock lock(dir.path());
      QVERIFY(lock.Take(0));
      QLockFile other(path);
      QVERIFY(!other.tryLock(0));
      qint64 pid = 0;
      QString host, program;
      QVERIFY(other.getLockInfo(&pid, &host, &program));
      QCOMPARE(pid, QCoreApplication::applicationPid());
      QCOMPARE(program, QCoreApplication::applicationName());
      QCOMPARE(host, QSysInfo::machineHostName());
      ProgramFolderLock second(dir.path());
      QVERIFY(!second.Take(0));
      QCOMPARE(second.Holder(), QStringLiteral("process %1 (%2) on %3")
                                    .arg(QCoreApplication::applicationPid())
                                    .arg(QCoreApplication::applicationName(), QSysInfo::machineHostName()));
    }
    QVERIFY(!QFile::exists(path));

    // A run that ended without removing its lock file: its process is gone.
    QByteArray lines;
    {
      ProgramFolderLock earlier(dir.path());
      QVERIFY(earlier.Take(0));
      lines = test::ReadBytes(path);
    }
    QVERIFY(lines.startsWith(QByteArray::number(QCoreApplication::applicationPid()) + '\n'));
    const pid_t child = fork();
    if (child == 0) _exit(0);
    QVERIFY(child > 0);
    int status = 0;
    QCOMPARE(waitpid(child, &status, 0), child);
    test::WriteBytes(path, QByteArray::number(child) + lines.mid(lines.indexOf('\n')));
    ProgramFolderLock next(dir.path());
    QVERIFY(next.Take(0));
    QVERIFY(test::ReadBytes(path).startsWith(QByteArray::number(QCoreApplication::applicationPid()) + '\n'));
  }

  // A data file behind a folder that this user cannot look into: the message names the
  // folder and says it cannot be read, rather than that the file is not there.
  void dataBehindAnUnreadableFolder() {
    QTemporaryDir dir;
    QVERIFY(QFile::setPermissions(dir.path(), QFileDevice::Permissions(0x7755)));
    const QString locked = dir.filePath("locked");
    QVERIFY(QDir().mkpath(locked));
    test::WriteBytes(locked + "/export.txt", "x");
    test::WriteBytes(locked + "/NBNDATA.MDB", "x");
    QVERIFY(QFile::setPermissions(locked, QFileDevice::Permissions()));
    const QStringList said = AsUnprivileged([&] {
      QStringList out;
      JetEngine jet;
      for (const QString name : {"NBNDATA.MDB", "export.txt"}) {
        const QString path = locked + "/" + name;
        try {
          if (name.endsWith(".MDB")) jet.Open(path, QString());
          else InputFiles::Disk().OpenRead(path);
          out << "opened";
        } catch (const RunError& e) {
          out << QString::number(int(e.kind())) + "|" + e.message();
        }
      }
      return out;
    });
    QVERIFY(QFile::setPermissions(locked, QFileDevice::Permissions(0x7700)));
    const QString kind = QString::number(int(ErrorKind::FileAccess)) + "|";
    QCOMPARE(said, (QStringList{kind + UnreadableFolderText(locked, locked + "/NBNDATA.MDB"),
                                kind + UnreadableFolderText(locked, locked + "/export.txt")}));
    QVERIFY(said.first().contains("cannot be read") && said.first().contains(locked));
  }

  // A run that reads its whole source says so with the completion message.
  void aWrittenRunEndsWithTheCompletionMessage() {
    Fixture f;
    f.WriteData(test::MapMateExport(NumberedRows(30)));
    const RunResult r = f.Run();
    QCOMPARE(int(r.outcome), int(RunOutcome::Written));
    QCOMPARE(r.outcomeMessage, r.completionMessage);
    QVERIFY(r.outcomeMessage.startsWith("Export Complete 7 Species, 30 Species Records."));
    QCOMPARE(r.outputFiles, (QStringList{f.Dmap(".NAM"), f.Dmap(".DIS"), f.Dmap(".MPK")}));
  }

  // A disk that fills while the sorted work file is written at the end of the
  // extraction (the pieces sorted on the way fitted). The earlier work file stays as it
  // was, beside the earlier DMAP files it matches.
  void diskFullWhileTheWorkFileIsClosed() {
    Fixture f;
    f.WriteData(test::MapMateExport(NumberedRows(6000)));
    QVERIFY(QDir().mkpath(f.dir.filePath("program")));
    const QByteArray earlier = EncodeWorkRecord("A", "Earlier species", "SU1234", "2001");
    test::WriteBytes(f.WorkFile(), earlier);
    f.env.sortOptions.memoryBudget = 256 * 1024;  // sorted pieces are written during the extraction
    qint64 writtenAtClose = -1;
    f.env.sortOptions.beforeWrite = [&](qint64 written) {
      if (writtenAtClose < 0 && written > 1'000'000) writtenAtClose = written;
      return written < 1'000'000;
    };
    const RunResult r = f.Run();
    QVERIFY(!r.completed);
    QCOMPARE(f.host.messages.size(), 1);
    QVERIFY2(f.host.messages.first().contains("Error Number 61, The work file could not be written (Disk full)"),
             qPrintable(f.host.messages.first()));
    QVERIFY(!QFile::exists(f.Dmap(".NAM")));
    QCOMPARE(QDir(f.dir.filePath("program")).entryList(QDir::Files), QStringList{"dataout.wrk"});
    QCOMPARE(test::ReadBytes(f.WorkFile()), earlier);
  }

  // The DMAP files go beside the DMAP program; a folder that is not there is never
  // made, and the source is not read.
  void dmapFolderMustExist_data() {
    QTest::addColumn<QString>("dmapPath");
    QTest::addColumn<QString>("said");
    QTest::newRow("missing folder") << "missing/DMAPW.EXE" << "the DMAP folder";
    QTest::newRow("no folder at all") << "DMAPW.EXE" << "the DMAP folder DMAPW.EXE does not exist";
    QTest::newRow("unmapped drive") << "Q:\\DMAPW\\DMAPW.EXE" << "the drive Q: of Q:\\DMAPW\\ is not mapped";
    QTest::newRow("share not mounted") << "\\\\server\\share\\DMAPW\\DMAPW.EXE" << "the network share \\\\server\\share";
  }
  void dmapFolderMustExist() {
    QFETCH(QString, dmapPath);
    QFETCH(QString, said);
    Fixture f;
    f.WriteData(test::MapMateExport(test::SampleRows()));
    f.settings.DmapPath = dmapPath.startsWith("missing") ? f.dir.filePath(dmapPath) : dmapPath;
    const QStringList before = test::FilesBelow(f.dir.path());
    const QString folder = QDir::currentPath();
    QDir::setCurrent(f.dir.path());
    const RunResult r = f.Run();
    QDir::setCurrent(folder);
    QVERIFY(!r.completed);
    QCOMPARE(r.recordCount, 0);
    QCOMPARE(f.host.messages.size(), 1);
    QVERIFY2(f.host.messages.first().contains("Error Number 76, Path not found: " ) &&
                 f.host.messages.first().contains(said),
             qPrintable(f.host.messages.first()));
    QVERIFY(!QFileInfo::exists(WinePrefix() + "/dosdevices/q:"));
    QVERIFY(!QFileInfo::exists("/server"));
    // Nothing new but the work file.
    QStringList after = test::FilesBelow(f.dir.path());
    after.removeAll("program");
    after.removeAll("program/dataout.wrk");
    QCOMPARE(after, before);
  }

  // Sort files that a stopped run left beside the work file go when their run is gone;
  // those of a run still going stay.
  void leftoversOfStoppedRunsAreRemoved() {
    Fixture f;
    f.WriteData(test::MapMateExport(test::SampleRows()));
    QDir().mkpath(f.dir.filePath("program"));
    const QString dead = f.WorkFile() + ".run-999999999-Ab12Cd";
    const QString alive = f.WorkFile() + QStringLiteral(".run-%1-Ab12Cd").arg(QCoreApplication::applicationPid());
    const QString deadOutput = f.Dmap(".NAM") + ".new-999999999-Zz99Yy";
    const QString notOurs = f.WorkFile() + ".run-old";
    for (const QString& p : {dead, alive, deadOutput, notOurs}) test::WriteBytes(p, "x");
    QVERIFY(f.Run().completed);
    QVERIFY(!QFile::exists(dead));
    QVERIFY(!QFile::exists(deadOutput));
    QVERIFY(QFile::exists(alive));
    QVERIFY(QFile::exists(notOurs));
  }

  // The temporary folders of runs that are gone (named for their process) are removed;
  // those of running processes and folders of other names stay. A registered folder
  // goes with everything in it when the program is stopped.
  void leftoverTemporaryFoldersOfGoneRunsAreRemoved() {
    QTemporaryDir parent;
    const QString dead = parent.filePath(QStringLiteral("Fenwright-%1-Ab12Cd").arg(999999999));
    const QString alive = parent.filePath(QStringLiteral("Fenwright-%1-Ab12Cd").arg(QCoreApplication::applicationPid()));
    const QString otherName = parent.filePath("Other-999999999-Ab12Cd");
    const QString otherPattern = parent.filePath("Fenwright-999999999-Ab1");
    for (const QString& folder : {dead, alive, otherName, otherPattern}) {
      QVERIFY(QDir().mkpath(folder + "/inner"));
      test::WriteBytes(folder + "/inner/stream", "rows");
    }
    // Named like a gone run's folder, but a file, and a link to another folder: neither
    // is removed, nor what the link leads to.
    const QString file = parent.filePath(QStringLiteral("Fenwright-%1-Ef34Gh").arg(999999998));
    const QString link = parent.filePath(QStringLiteral("Fenwright-%1-Ij56Kl").arg(999999997));
    test::WriteBytes(file, "not a folder");
    QVERIFY(QFile::link(otherName, link));
    QCOMPARE(RemoveLeftoverTemporaryFolders(parent.path()), QStringList{dead});
    QVERIFY(!QFileInfo::exists(dead));
    for (const QString& folder : {alive, otherName, otherPattern}) QVERIFY(QFileInfo::exists(folder + "/inner/stream"));
    QCOMPARE(test::ReadBytes(file), QByteArray("not a folder"));
    QVERIFY(QFileInfo(link).isSymLink());
    QVERIFY(QFileInfo::exists(link + "/inner/stream"));
    // Two gone runs' folders are both removed, named in their names' order.
    const QString deadToo = parent.filePath(QStringLiteral("Fenwright-%1-Zz12Yy").arg(999999996));
    QVERIFY(QDir().mkpath(dead + "/inner") && QDir().mkpath(deadToo));
    QCOMPARE(RemoveLeftoverTemporaryFolders(parent.path()), (QStringList{deadToo, dead}));

    QVERIFY(TemporaryFolderTemplate().endsWith(QStringLiteral("/Fenwright-%1-XXXXXX").arg(QCoreApplication::applicationPid())));
    RegisterTemporaryFolder(alive);
    RemoveRegisteredTemporaryFiles();
    QVERIFY(!QFileInfo::exists(alive));
  }

  void dateWarningsListEachTextOnce() {
    Fixture f;
    f.WriteData(test::MapMateExport({{"A", "SU1234", "May", "1", "", ""}, {"B", "SU1234", "soon", "1", "", ""},
                                     {"C", "SU1234", "May", "1", "", ""}, {"D", "SU1234", "", "1", "", ""}}));
    const RunResult r = f.Run();
    QCOMPARE(r.dateWarnings, QStringLiteral("May; soon"));  // the record without a date is not warned of
    QCOMPARE(f.host.messages, QStringList{"Help: Date Warning For 2 Dates That Could Not Be Read:\n\nMay\nsoon"});
    // Unreadable dates take today's date.
    QVERIFY(test::ReadBytes(r.workFilePath).contains("04/03/2026"));
  }

  void buildArray_data() {
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<int>("count");
    QTest::addColumn<QByteArray>("column1");
    QTest::addColumn<QByteArray>("column19");
    QByteArrayList many(25, "x");
    many[18] = "z";
    QTest::newRow("no tab") << QByteArray("whole line") << 1 << QByteArray("whole line") << QByteArray();
    QTest::newRow("nine columns") << QByteArray("a\tb\tName\td\tSU1234\tf\t3\t12/05/1998\ti") << 9 << QByteArray("a") << QByteArray();
    QTest::newRow("25 columns keep 19") << many.join('\t') << 25 << QByteArray("x") << QByteArray("z");
    QTest::newRow("empty columns") << QByteArray("\t\t") << 3 << QByteArray() << QByteArray();
  }
  void buildArray() {
    QFETCH(QByteArray, line);
    QFETCH(int, count);
    QFETCH(QByteArray, column1);
    QFETCH(QByteArray, column19);
    ColumnViews columns;
    columns[0] = "stale";
    QCOMPARE(BuildArray(line, columns), count);
    QVERIFY(columns[0].isEmpty());
    QCOMPARE(columns[1].toByteArray(), column1);
    QCOMPARE(columns[19].toByteArray(), column19);
  }

  void mapMateColumns() {
    ColumnViews c;
    BuildArray("a\tb\tName\td\tSU1234\tf\t3\t12/05/1998\ti", c);
    const TextExportColumns m = ColumnsFor(SourceCode::MapMateExport);
    QCOMPARE(c[m.name], "Name");
    QCOMPARE(c[m.gridRef], "SU1234");
    QCOMPARE(c[m.count], "3");
    QCOMPARE(c[m.date], "12/05/1998");
  }

  void longLines() {
    Fixture f;
    const QString longName = QString(3'000'000, 'x');
    f.WriteData(test::MapMateExport({{longName, "SU1234", "12/05/1998", "1", "", ""}, {"Short", "SU1234", "12/05/1998", "1", "", ""}}));
    const RunResult r = f.Run();
    QCOMPARE(r.recordCount, 2);
    QVERIFY(test::ReadBytes(f.Dmap(".NAM")).contains("  2  " + QByteArray(255, 'x') + "\r\n"));
  }

  void passwordPromptUntilTheRightOne_data() {
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<int>("prompts");
    QTest::addColumn<bool>("completed");
    QTest::newRow("wrong, then right") << QStringList{"guess", "Marl Pit"} << 2 << true;
    QTest::newRow("empty answer ends the run quietly") << QStringList{""} << 1 << false;
  }
  void passwordPromptUntilTheRightOne() {
    QFETCH(QStringList, answers);
    QFETCH(int, prompts);
    QFETCH(bool, completed);
    Fixture f(SourceCode::Marlpit);
    f.settings.DataPath = f.dir.filePath("MARLPIT.MDB");
    MdbWriter::Options options;
    options.password = "Marl Pit";
    QVERIFY(WriteMarlpitDatabase(f.settings.DataPath, 20, GeneratedMarlpitRow, options, nullptr));
    QCOMPARE(CheckWithMdbTools(f.settings.DataPath, {{"MAIN", 20}, {"USERDATA", 20}}), QString());
    f.host.passwords = answers;
    const RunResult r = f.Run();
    QCOMPARE(r.completed, completed);
    QCOMPARE(f.host.questions.size(), prompts);
    // The first prompt offers the default password.
    QCOMPARE(f.host.questions.first(), QStringLiteral("Database Is Password Protected: Enter Password [drumlins]"));
    QCOMPARE(r.recordCount, completed ? 20 : 0);
    QVERIFY(f.host.messages.isEmpty());
    QCOMPARE(QFile::exists(f.Dmap(".NAM")), completed);
  }

  // The Marlpit loop over a database double: how it reads fields and what a missing field
  // or a Null date does.
  void marlpitFieldsAndFailures_data() {
    QTest::addColumn<bool>("withUser8");
    QTest::addColumn<bool>("nullDate");
    QTest::addColumn<int>("records");
    QTest::addColumn<int>("questions");
    QTest::addColumn<QString>("message");
    QTest::newRow("all fields") << true << false << 2 << 0 << "";
    QTest::newRow("a missing field asks about the structure") << false << false << 2 << 1 << "";
    QTest::newRow("a Null date is reported") << true << true << 2 << 0 << "Help: Unexpected Error In [- MainForm:CreateFiles, Error Number 94, Invalid use of Null]";
  }
  void marlpitFieldsAndFailures() {
    QFETCH(bool, withUser8);
    QFETCH(bool, nullDate);
    QFETCH(int, records);
    QFETCH(int, questions);
    QFETCH(QString, message);
    QStringList columns{"RECORD", "GRIDREF", "DATE", "COUNTONE", "COUNTTWO", "ASWASNAME", "MAINRECORD"};
    for (int i = 1; i <= (withUser8 ? 8 : 7); ++i) columns << QStringLiteral("USER%1").arg(i);
    auto row = [&](int record, const char* name, QVariant date) {
      QVariantList r{record, "tq3480", date, QVariant(), 4, name, record};
      for (int i = 1; i <= (withUser8 ? 8 : 7); ++i) r << QStringLiteral("u%1").arg(i);
      return r;
    };
    MemoryDatabase database;
    database.Answer(MarlpitExtraction::Query(), {},
                    {columns, {row(1, "Bufo bufo", QDateTime(QDate(2001, 5, 12), QTime(0, 0), Qt::UTC)),
                               row(2, "Rana temporaria", nullDate ? QVariant() : QVariant(QDateTime(QDate(1990, 1, 1), QTime(0, 0), Qt::UTC)))}});
    MemoryEngine engine(database);
    Fixture f(SourceCode::Marlpit);
    f.env.engines.Set(EngineKind::Jet, &engine);
    f.host.structureAnswers = {StructureAnswer::Yes};  // Yes: go on and ask no more
    const RunResult r = f.Run();
    QCOMPARE(r.recordCount, records);
    QCOMPARE(f.host.questions.size(), questions);
    QCOMPARE(f.host.messages, message.isEmpty() ? QStringList{} : QStringList{message});
    QCOMPARE(engine.opened.size(), 1);
    // The grid reference is checked as it stands: upper-cased, blanks not removed.
    QVERIFY(test::ReadBytes(f.Dmap(".DIS")).contains("TQ3480  "));
  }

  void errorPolicy_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("answer");  // structure answer
    QTest::addColumn<int>("action");
    QTest::addColumn<QString>("shown");
    using A = RunErrorPolicy::Action;
    QTest::newRow("end of input: go on") << int(ErrorKind::EndOfInput) << 0 << int(A::GoOn) << "";
    QTest::newRow("path not valid") << int(ErrorKind::PathNotValid) << 0 << int(A::WrapUp) << "Help: Cannot Find The Recorder Data";
    QTest::newRow("not a database") << int(ErrorKind::NotADatabase) << 0 << int(A::WrapUp) << "Help: Unrecognised Database Format - Please Check";
    QTest::newRow("missing field, No") << int(ErrorKind::FieldMissing) << int(StructureAnswer::No) << int(A::WrapUp) << "";
    QTest::newRow("missing field, Yes") << int(ErrorKind::FieldMissing) << int(StructureAnswer::Yes) << int(A::GoOn) << "";
    QTest::newRow("missing table, Cancel") << int(ErrorKind::TableMissing) << int(StructureAnswer::Cancel) << int(A::GoOn) << "";
    QTest::newRow("other: reported, go on") << int(ErrorKind::Other) << 0 << int(A::GoOn) << "Help: Unexpected Error In [- MainForm:CreateFiles, Error Number 3021, No current record.]";
  }
  void errorPolicy() {
    QFETCH(int, kind);
    QFETCH(int, answer);
    QFETCH(int, action);
    QFETCH(QString, shown);
    test::ScriptedHost host;
    host.structureAnswers = {StructureAnswer(answer)};
    test::FixedClock clock;
    RunErrorPolicy policy(host, clock, {}, "Marlpit");
    RunErrorPolicy::Action got;
    try {
      throw RunError(ErrorKind(kind), "No current record.", kind == int(ErrorKind::Other) ? 3021 : 0);
    } catch (...) {
      got = policy.HandleCurrentException({"GRIDREF", "Select 1"});
    }
    QCOMPARE(int(got), action);
    QCOMPARE(host.messages, shown.isEmpty() ? QStringList{} : QStringList{shown});
    if (kind == int(ErrorKind::FieldMissing) || kind == int(ErrorKind::TableMissing))
      QCOMPARE(host.questions, QStringList{"Marlpit: The Database Structure Is Not Quite What The Program Expected - "
                                           "Have You Selected The Correct Data Source (Last Field = GRIDREF, Last Query = "
                                           "Select 1, Click Cancel To Track More Errors)"});
  }

  // A refused password is asked for again as long as an answer comes; an empty answer
  // ends the run.
  void accessPasswordPrompt_data() {
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<bool>("opened");
    QTest::newRow("password given: opened with it") << QStringList{"wrong", "secret"} << true;
    QTest::newRow("no password: wrap up") << QStringList{""} << false;
  }
  void accessPasswordPrompt() {
    QFETCH(QStringList, answers);
    QFETCH(bool, opened);
    test::ScriptedHost host;
    test::FixedClock clock;
    RunErrorPolicy policy(host, clock, {}, "Marlpit");
    PolicyRun run(policy);
    run.answers = answers;
    MemoryEngine engine(MemoryDatabase{}, "secret");
    EngineSet engines;
    engines.Set(EngineKind::Jet, &engine);
    ExportSettings settings;
    settings.SourceType = SourceCode::Marlpit;
    settings.DataPath = "MARLPIT.MDB";
    QString password = "drumlins";
    bool wrappedUp = false;
    std::unique_ptr<Database> db;
    try {
      db = OpenSourceDatabase(engines, settings, password, run);
    } catch (const JumpToWrapUp&) {
      wrappedUp = true;
    }
    QCOMPARE(bool(db), opened);
    QCOMPARE(wrappedUp, !opened);
    QCOMPARE(engine.opened.size(), answers.size() + (opened ? 1 : 0));
    QCOMPARE(run.offered.first(), QStringLiteral("drumlins"));  // the first prompt offers the default
    if (opened) QCOMPARE(password, QStringLiteral("secret"));
  }

  void structureQuestionSilencedByYes() {
    test::ScriptedHost host;
    host.structureAnswers = {StructureAnswer::Yes};
    test::FixedClock clock;
    RunErrorPolicy policy(host, clock, {}, "Marlpit");
    PolicyRun run(policy);
    for (int i = 0; i < 3; ++i)
      QVERIFY(!Attempt(run, [] { throw RunError(ErrorKind::FieldMissing, "Item not found in this collection."); }));
    QCOMPARE(host.questions.size(), 1);
  }

  void retryRunsTheStepAgain() {
    test::ScriptedHost host;
    test::FixedClock clock;
    RunErrorPolicy policy(host, clock, {}, "MapMate Export");
    PolicyRun run(policy);
    int calls = 0;
    // A locking error is retried silently; an unexpected one is reported and skipped.
    QVERIFY(Attempt(run, [&] { if (++calls < 3) throw RunError(ErrorKind::Locked, "locked", 3260); }));
    QCOMPARE(calls, 3);
    QVERIFY(!Attempt(run, [] { throw RunError(ErrorKind::DiskFull, "Disk full"); }));
    QCOMPARE(policy.errorsReported(), 1);  // silent lock retries are not errors shown
    QVERIFY(host.questions.isEmpty());
  }

  // Inside a whole run: a table that stays locked past the silent retries asks the
  // user, and Retry runs the failing query again.
  void lockedQueryRetriedInARun() {
    MemoryDatabase database;
    QStringList columns{"RECORD", "GRIDREF", "DATE", "COUNTONE", "COUNTTWO", "ASWASNAME", "MAINRECORD"};
    for (int i = 1; i <= 8; ++i) columns << QStringLiteral("USER%1").arg(i);
    QVariantList row{1, "SU1234", QDateTime(QDate(2001, 5, 12), QTime(0, 0)), "3", 4, "Bufo bufo", 1};
    for (int i = 1; i <= 8; ++i) row << QString();
    database.Answer(MarlpitExtraction::Query(), {}, {columns, {row}});
    database.FailFirst(MarlpitExtraction::Query(), {}, RunError(ErrorKind::Locked, "Record is locked.", 3260), 103);
    MemoryEngine engine(database);
    Fixture f(SourceCode::Marlpit);
    f.env.engines.Set(EngineKind::Jet, &engine);
    f.host.retryAnswers = {true};  // asked once, after 101 silent retries
    const RunResult r = f.Run();
    QVERIFY(r.completed);
    QCOMPARE(r.recordCount, 1);
    QCOMPARE(f.host.questions.size(), 1);
    QVERIFY(f.host.questions.first().startsWith("The Program Is Having Trouble Accessing The Database"));
    QVERIFY(f.clock.pauses >= 100);
  }
};

QTEST_GUILESS_MAIN(TestRun)
#include "tst_run.moc"
