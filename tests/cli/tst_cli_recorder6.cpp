// fenwright-cli on a Recorder 6 database served by the PostgreSQL test server: the
// connection text from --data, the password from a file, the surveys and an export.
#include "app/settings_file.h"
#include "engines/odbc/odbc_engine.h"
#include "support/recorder6_fixture.h"
#include "support/test_files.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>

using namespace fenwright;
using namespace fenwright::test;

namespace {

// The outcome of one run of the command-line program: exitCode stays -1 when the run timed out or
// did not end normally, and out and err hold its standard output and error decoded in the local
// 8-bit encoding.
struct CliRun {
  int exitCode = -1;
  QString out, err;
};

// Starts the program named by the FENWRIGHT_CLI environment variable and waits up to two minutes;
// a run that has not finished by then gives the default CliRun, so callers see exit code -1 and
// empty texts.
CliRun RunCli(const QStringList& arguments) {
  QProcess p;
  p.start(qEnvironmentVariable("FENWRIGHT_CLI"), arguments);
  // Closing standard input at once means anything in the program that reads it meets end of file
  // instead of waiting out the timeout.
  p.closeWriteChannel();
  if (!p.waitForFinished(120000)) return {};
  return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromLocal8Bit(p.readAllStandardOutput()),
          QString::fromLocal8Bit(p.readAllStandardError())};
}

// The connection text split into the part given on the command line and its password.
struct Login {
  QString text, password;
};
// Removes the first Pwd= entry, with the semicolon before it if there is one, and returns the rest
// and the value; the match ignores case. For "Server=h;Pwd=abc;Db=d" the match is ";Pwd=abc",
// giving "Server=h;Db=d" and "abc"; with no Pwd= the text comes back whole with an empty password.
Login SplitPassword(const QString& connection) {
  static const QRegularExpression pwd(QStringLiteral(";?Pwd=([^;]*)"), QRegularExpression::CaseInsensitiveOption);
  const auto match = pwd.match(connection);
  if (!match.hasMatch()) return {connection, {}};
  QString text = connection;
  text.remove(match.capturedStart(), match.capturedLength());
  return {text, match.captured(1)};
}

}  // namespace

// Slots run in the order declared and share one temporary folder, one loaded database and the dmap
// folder, so each test that checks R2K.NAM first removes or rewrites it rather than relying on
// what an earlier test left.
class TestCliRecorder6 : public QObject {
  Q_OBJECT

  QTemporaryDir dir_;
  // Holds the Recorder 6 rows added in initTestCase; Load gives the connection text, and schema()
  // is the search path that the interrupt tests look for in its ConnSettings entry.
  Recorder6Case case_;
  Login login_;
  QString settings_;

  QString Path(const QString& name) const { return dir_.filePath(name); }
  // Every command gets the settings file, the connection text without its password and the program
  // folder; the password file is added only when named, and only export gets --dmap, whose folder
  // is where the tests read the R2K files.
  QStringList Arguments(const QString& command, const QString& passwordFile) const {
    QStringList arguments{command, "--settings", settings_, "--data", login_.text, "--program-folder", Path("program")};
    if (!passwordFile.isEmpty()) arguments << "--password-file" << passwordFile;
    if (command == "export") arguments << "--dmap" << Path("dmap/DMAPW.EXE");
    return arguments;
  }

 private slots:
  void initTestCase() {
    QString error;
    // Without the server no test can run, so the whole case fails here with the reason.
    if (TestServerConnection(&error).isEmpty()) QFAIL(qPrintable("the test server is not running: " + error));
    Recorder6Taxon bufo{.name = "Bufo bufo"}, rana{.name = "Rana temporaria"};
    const QString bufoKey = case_.AddTaxon(bufo), ranaKey = case_.AddTaxon(rana);
    // The surveys are added in the reverse of name order, so the surveys listing below shows the
    // order the program prints them in; "Bird's Nest" also carries a quote through the command
    // line.
    const QString garden = case_.AddSurvey("Garden Survey"), nest = case_.AddSurvey("Bird's Nest");
    const QString s1 = case_.AddSample({.spatialRef = "TQ 38 80", .survey = garden});
    const QString s2 = case_.AddSample({.spatialRef = "SU1234", .survey = nest});
    case_.AddDetermination(case_.AddOccurrence(s1), bufoKey, 36526);  // 01/01/2000
    // Two Rana occurrences fall in Bird's Nest, one of them undated, so that survey alone still
    // yields one name and the full export warns of exactly one undated record.
    case_.AddDetermination(case_.AddOccurrence(s2), ranaKey, 40000);
    case_.AddDetermination(case_.AddOccurrence(s2), ranaKey, QVariant());  // no date: its entry date
    const QString connection = case_.Load(&error);
    QVERIFY2(!connection.isEmpty(), qPrintable(error));
    login_ = SplitPassword(connection);
    // The later checks that the password stays out of SQLDATA.INI and the output need a password
    // to look for.
    QVERIFY2(!login_.password.isEmpty(), "the test server's connection text has a password");
    // The file ends in a newline, and the runs that read it must still connect, so the line end
    // cannot be taken as part of the password.
    test::WriteBytes(Path("password.txt"), login_.password.toUtf8() + "\n");
    test::WriteBytes(Path("wrong.txt"), "not the password\n");
    QVERIFY(QDir().mkpath(Path("dmap")) && QDir().mkpath(Path("program")));
    ExportSettings settings;
    settings.SourceType = SourceCode::Recorder6;
    settings.SymbolSource = SymbolRule::YearRange;
    settings.Year1 = "1995";
    settings.ClassCount = "4";
    settings_ = Path("project.ini");
    test::WriteBytes(settings_, SettingsFileBytes(settings));
  }

  // The surveys and an export of one of them; the connection is kept in SQLDATA.INI,
  // without the password.
  void surveysAndExport() {
    // The names come one per line in name order, not in the order initTestCase added them.
    const CliRun surveys = RunCli(Arguments("surveys", Path("password.txt")));
    QVERIFY2(surveys.exitCode == 0, qPrintable(surveys.err));
    QCOMPARE(surveys.out.split('\n', Qt::SkipEmptyParts), (QStringList{"Bird's Nest", "Garden Survey"}));

    // With no --survey every survey is exported, so both taxa reach R2K.NAM.
    const CliRun all = RunCli(Arguments("export", Path("password.txt")));
    QVERIFY2(all.exitCode == 0, qPrintable(all.err));
    QVERIFY2(all.err.contains("Warning: 1 record has a determination without a date: it is dated by its entry date"),
             qPrintable(all.err));
    const QByteArray names = ReadBytes(Path("dmap/R2K.NAM"));
    QVERIFY2(names.contains("Bufo bufo") && names.contains("Rana temporaria"), names.constData());

    // Each export rewrites R2K.NAM: after this run it holds only the Bird's Nest taxon, its two
    // occurrences giving one line ending in CR LF.
    const CliRun one = RunCli(Arguments("export", Path("password.txt")) + QStringList{"--survey", "Bird's Nest"});
    QVERIFY2(one.exitCode == 0, qPrintable(one.err));
    QCOMPARE(ReadBytes(Path("dmap/R2K.NAM")), QByteArray("  1  Rana temporaria\r\n"));

    // The run keeps the connection in the program folder; the file must exist but must not hold
    // the password, and neither may the output of the full export.
    const QByteArray saved = ReadBytes(Path("program/SQLDATA.INI"));
    QVERIFY2(!saved.isEmpty(), "the connection is kept in the program folder");
    QVERIFY(!saved.contains(login_.password.toUtf8()));
    QVERIFY(!all.out.contains(login_.password) && !all.err.contains(login_.password));
  }

  // A settings file's "Survey" lines, with "Refresh" on, select their surveys once the
  // connection is open and the list read; a survey the database lacks is named, and with
  // none left selected the run does not start.
  void surveysOfTheSettingsFile() {
    // Writes surveys.ini with the given names and Refresh setting and puts it in place of
    // project.ini in the export arguments. The number picks a survey counting from 1: with names
    // Garden Survey and Bird's Nest, 2 gives the Rana-only R2K.NAM of Bird's Nest.
    const auto write = [&](bool refresh, const QStringList& names, int chosen) {
      ExportSettings settings;
      settings.SourceType = SourceCode::Recorder6;
      settings.RefreshLists = refresh;
      settings.Surveys.SetNames(names);
      settings.Surveys.Select(0, false);
      settings.Surveys.Select(chosen);
      const QString file = Path("surveys.ini");
      test::WriteBytes(file, SettingsFileBytes(settings));
      QStringList arguments = Arguments("export", Path("password.txt"));
      arguments[arguments.indexOf("--settings") + 1] = file;
      return arguments;
    };
    // Removing the earlier R2K.NAM makes the comparison below show that this run wrote it.
    QFile::remove(Path("dmap/R2K.NAM"));
    const CliRun r = RunCli(write(true, {"Garden Survey", "Bird's Nest"}, 2));
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    QCOMPARE(ReadBytes(Path("dmap/R2K.NAM")), QByteArray("  1  Rana temporaria\r\n"));
    // Without "Refresh" no list is read, as in the window: the survey is not there to select.
    const CliRun quiet = RunCli(write(false, {"Garden Survey", "Bird's Nest"}, 2));
    // Exit code 2 is the refusal to start, as for the missing survey below, where a warning names
    // it before the same refusal.
    QCOMPARE(quiet.exitCode, 2);
    QVERIFY2(quiet.err.contains("You Have No Surveys Selected"), qPrintable(quiet.err));
    const CliRun missing = RunCli(write(true, {"Moth Trap"}, 1));
    QCOMPARE(missing.exitCode, 2);
    QVERIFY2(missing.err.contains("Warning: the source has no survey named \"Moth Trap\""), qPrintable(missing.err));
    QVERIFY2(missing.err.contains("You Have No Surveys Selected"), qPrintable(missing.err));
  }

  // A refused password ends the run with the connection message, before any file is
  // written; the password is never shown.
  void refusedPassword() {
    // R2K.NAM is removed first so its absence afterwards shows the refused run wrote nothing.
    QFile::remove(Path("dmap/R2K.NAM"));
    const CliRun r = RunCli(Arguments("export", Path("wrong.txt")));
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains("The Program Cannot Access The Sql Server Database"), qPrintable(r.err));
    QVERIFY(!QFile::exists(Path("dmap/R2K.NAM")));
    // The wrong password's text must not appear in the error output.
    QVERIFY(!r.err.contains("not the password"));
  }

  // Ctrl-C while the samples are read: the run stops after the sample in hand, writes
  // nothing, keeps the earlier DMAP files as they were, and ends with status 130. The
  // sample table is held locked so that the run is surely reading when Ctrl-C comes.
  void interruptKeepsTheEarlierFiles() {
    // Earlier DMAP files with recognisable content, to be compared byte for byte after the
    // interrupted run.
    const QByteArray earlier = "  1  Earlier species\r\n";
    test::WriteBytes(Path("dmap/R2K.NAM"), earlier);
    test::WriteBytes(Path("dmap/R2K.DIS"), " 1\r\nSU1234  1\r\n  -1\r\n");
    test::WriteBytes(Path("dmap/R2K.MPK"), "'Key to Symbols\r\n");
    // The tag becomes the run's application_name, added to the ConnSettings entry of its
    // connection text, so pg_stat_activity can find the run's session; the check below fails if
    // the entry was not in the expected form and nothing was replaced.
    const QString tag = case_.schema() + "_ctrlc";
    QStringList arguments = Arguments("export", Path("password.txt"));
    QString& data = arguments[arguments.indexOf("--data") + 1];
    data.replace("ConnSettings={SET search_path TO " + case_.schema() + "}",
                 "ConnSettings={SET search_path TO " + case_.schema() + ";SET application_name TO '" + tag + "'}");
    QVERIFY(data.contains(tag));

    // A connection of the test's own holds ACCESS EXCLUSIVE on sample inside an open transaction,
    // so the run's read of the samples blocks until the COMMIT below.
    OdbcEngine engine(10);
    auto locker = engine.Open(login_.text, login_.password);
    locker->Query("BEGIN");
    locker->Query("LOCK TABLE sample IN ACCESS EXCLUSIVE MODE");
    QProcess p;
    p.start(qEnvironmentVariable("FENWRIGHT_CLI"), arguments);
    QVERIFY(p.waitForStarted());
    // Counts sessions carrying the tag that wait on a lock, each time on a fresh connection.
    auto waitingRuns = [&] {
      auto rows = engine.Open(login_.text, login_.password)
                      ->Query("Select Count(*) As n From pg_stat_activity Where application_name = ? And "
                              "wait_event_type = 'Lock'",
                              {tag});
      return rows->Field("N").toInt();
    };
    // Waits up to a minute for the run to block on the lock; if it ended first the next check
    // fails and shows its error output.
    QTRY_VERIFY_WITH_TIMEOUT(waitingRuns() > 0 || p.state() == QProcess::NotRunning, 60000);
    // A run still going is then sent SIGINT, the signal Ctrl-C sends on POSIX systems.
    QVERIFY2(p.state() == QProcess::Running, qPrintable(QString::fromLocal8Bit(p.readAllStandardError())));
    ::kill(pid_t(p.processId()), SIGINT);
    QByteArray err;
    // readAllStandardError empties the buffer, so each poll appends to err what came since the
    // last one; the rest is added after the run ends.
    QTRY_VERIFY_WITH_TIMEOUT((err += p.readAllStandardError()).contains("Stopping after the current sample"), 30000);
    // Only once the run has acknowledged the interrupt is the lock released, letting the blocked
    // read finish so the run can stop after that sample.
    locker->Query("COMMIT");
    QVERIFY(p.waitForFinished(60000));
    err += p.readAllStandardError();
    const QString out = QString::fromLocal8Bit(p.readAllStandardOutput());
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 130);
    // The last output line names how many records were read; that count varies, so only its start
    // and end are checked.
    const QStringList lines = out.split('\n', Qt::SkipEmptyParts);
    QVERIFY2(lines.last().startsWith("Stopped after ") &&
                 lines.last().endsWith(" records: no DMAP file was written, the earlier files are as they were"),
             qPrintable(out));
    QVERIFY(!out.contains("Export Complete"));
    QCOMPARE(ReadBytes(Path("dmap/R2K.NAM")), earlier);
    // Only the three earlier files remain in dmap, so no partial or temporary file was left beside
    // them.
    QCOMPARE(QDir(Path("dmap")).entryList(QDir::Files), (QStringList{"R2K.DIS", "R2K.MPK", "R2K.NAM"}));
  }

  // The connection cut while the run waits for the samples: the run says it failed,
  // with status 1, and replaces nothing.
  void lostConnectionFailsAndKeepsTheEarlierFiles() {
    // Only R2K.NAM is rewritten here; the other DMAP files left by the interrupt test are not
    // checked.
    const QByteArray earlier = "  1  Earlier species\r\n";
    test::WriteBytes(Path("dmap/R2K.NAM"), earlier);
    const QString tag = case_.schema() + "_cut";
    QStringList arguments = Arguments("export", Path("password.txt"));
    QString& data = arguments[arguments.indexOf("--data") + 1];
    data.replace("ConnSettings={SET search_path TO " + case_.schema() + "}",
                 "ConnSettings={SET search_path TO " + case_.schema() + ";SET application_name TO '" + tag + "'}");
    OdbcEngine engine(10);
    auto locker = engine.Open(login_.text, login_.password);
    locker->Query("BEGIN");
    locker->Query("LOCK TABLE sample IN ACCESS EXCLUSIVE MODE");
    QProcess p;
    p.start(qEnvironmentVariable("FENWRIGHT_CLI"), arguments);
    QVERIFY(p.waitForStarted());
    // A third connection does the polling and the termination, leaving locker's transaction
    // untouched.
    auto other = engine.Open(login_.text, login_.password);
    auto count = [&](const QString& sql) { return other->Query(sql, {tag})->Field("N").toInt(); };
    QTRY_VERIFY_WITH_TIMEOUT(count("Select Count(*) As n From pg_stat_activity Where application_name = ? And "
                                   "wait_event_type = 'Lock'") > 0 ||
                                 p.state() == QProcess::NotRunning,
                             60000);
    // Ends every backend carrying the tag; a count of zero would mean no session was cut and the
    // test would not reach the failure path.
    QVERIFY(count("Select Count(pg_terminate_backend(pid)) As n From pg_stat_activity Where application_name = ?") > 0);
    // The lock is released after the cut so that nothing else keeps the run waiting.
    locker->Query("COMMIT");
    QVERIFY(p.waitForFinished(60000));
    const QString out = QString::fromLocal8Bit(p.readAllStandardOutput());
    const QString err = QString::fromLocal8Bit(p.readAllStandardError());
    // Status 1 and the failure line, rather than 130, tell the lost connection apart from an
    // interrupt.
    QCOMPARE(p.exitCode(), 1);
    QVERIFY2(out.split('\n', Qt::SkipEmptyParts).last() ==
                 "Export failed: no DMAP file was written, the earlier files are as they were",
             qPrintable(out + err));
    QVERIFY(!out.contains("Export Complete"));
    QCOMPARE(ReadBytes(Path("dmap/R2K.NAM")), earlier);
  }
};

QTEST_GUILESS_MAIN(TestCliRecorder6)
#include "tst_cli_recorder6.moc"
