// fenwright-cli end to end on small Levana and MapMate exports.
#include "app/settings_file.h"
#include "app/version.h"
#include "support/marlpit_fixture.h"
#include "support/mdbtools_check.h"
#include "support/recorder_fixture.h"
#include "support/recorder_generator.h"
#include "support/test_files.h"
#include "support/text_exports.h"

#include <QDir>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QVersionNumber>
#include <QtTest>
#include <csignal>
#include <fcntl.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

using namespace fenwright;
using namespace fenwright::test;

namespace {

// The result of one run of the command-line program: exitCode stays -1 when the run timed out or
// did not end normally, so a test that expects status 0, 1 or 2 never takes a hang or a crash for
// a status; out and err hold standard output and standard error decoded with the local 8-bit
// codec.
struct CliRun {
  int exitCode = -1;
  QString out, err;
  // Standard output split into lines with the empty ones dropped, so a trailing newline adds no
  // blank entry and last() is the final printed line; callers check the exit status before calling
  // last(), which needs at least one line.
  QStringList outLines() const { return out.split('\n', Qt::SkipEmptyParts); }
};

// Runs the program named by the FENWRIGHT_CLI environment variable with the given arguments and
// waits for it to end; the default environment is the test's own, and tests pass a changed copy to
// set TMPDIR or FENWRIGHT_MDB_READER.
CliRun RunCli(const QStringList& arguments,
              const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) {
  QProcess p;
  p.setProcessEnvironment(environment);
  p.start(qEnvironmentVariable("FENWRIGHT_CLI"), arguments);
  // Standard input is closed before the wait, so any read from it meets end of file at once
  // instead of blocking until the timeout; the protected-database case without a password file
  // expects the message that no password was given.
  p.closeWriteChannel();
  // After 120 seconds without an end the default CliRun comes back: exit code -1 and both outputs
  // empty.
  if (!p.waitForFinished(120000)) return {};
  // Only a normal exit passes its code on; a run ended by a signal it did not handle reports -1.
  return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromLocal8Bit(p.readAllStandardOutput()),
          QString::fromLocal8Bit(p.readAllStandardError())};
}

// A Recorder database of three samples in three surveys: several species, data rows
// with qualifiers, sample types, an occurrence without a determination.
bool WriteSmallRecorder(RecorderVersion version, const QString& folder) {
  // mkpath creates missing parents and also succeeds when the folder exists, so callers may pass a
  // fresh path such as db or a folder made earlier.
  QDir().mkpath(folder);
  RecorderDatabase db(version);
  const QString bufo = db.AddTaxon("Bufo bufo");
  const QString rana = db.AddTaxon("Rana temporaria");
  const QString bombus = db.AddTaxon("Bombus (Pyrobombus) pratorum");
  // Surveys in the order the surveys command is expected to list them; the second name holds an
  // apostrophe for surveysAndSurveyOption.
  const QStringList surveys{"Garden Survey", "Bird's Nest Survey", "Pond Survey"};
  QList<QString> events;
  for (const QString& s : surveys) events << db.AddSurveyEvent(db.AddSurvey(s));
  const QString trap = db.AddSampleType("Pitfall Trap");
  const QString field = db.AddSampleType("Field Observation");
  // The garden sample gets three occurrences: a determined Bufo with two data rows under different
  // qualifiers, a Bombus with no data rows, and one with no determination; with the Rana of the
  // second survey these make the four names-file lines surveysAndSurveyOption counts.
  RecorderSample& garden = db.AddSample(events[0], "TQ 38 80", field);
  garden.AddOccurrence(QDate(1998, 5, 12)).Determine(bufo, QDate(1998, 5, 1)).AddData("3", db.Qualifier("Ad")).AddData("12", db.Qualifier("Larva"));
  garden.AddOccurrence(QDate(2003, 6, 1)).Determine(bombus, QDate(2003, 5, 30));
  garden.AddOccurrence(QDate(2004, 1, 1)).AddData("1", db.Qualifier("Ad"));
  // The three samples give their grid references in different forms (spaced, compact, lower case),
  // and the two later ones use the trap sample type while the garden uses field observation.
  db.AddSample(events[1], "SU1234", trap).AddOccurrence(QDate(2010, 4, 4)).Determine(rana, 40000).AddData("C", db.Qualifier("Ov"));
  db.AddSample(events[2], "tq3480", trap).AddOccurrence(QDate(1990, 1, 1)).Determine(bufo, QDate(1989, 3, 3));
  // Write reports a problem as text and returns an empty string on success, which is why callers
  // elsewhere compare its result with QString().
  return db.Write(folder).isEmpty();
}

// A folder with a settings file, a data file and a DMAP folder.
struct Project {
  // The project lives in a QTemporaryDir, which deletes the folder and everything in it when the
  // Project goes out of scope, so each test starts empty.
  QTemporaryDir dir;
  ExportSettings settings;

  // Fixes the settings every test shares: year 1 is 1995, four classes, a stage row mapping Larva
  // to L and a sample-method row mapping Trap to D; a test that changes settings must do so before
  // its next call to Arguments.
  Project(SourceCode sourceType, SymbolRule symbolSource) {
    QDir().mkpath(dir.filePath("dmap"));
    settings.SourceType = sourceType;
    settings.SymbolSource = symbolSource;
    settings.Year1 = "1995";
    settings.ClassCount = "4";
    settings.Stages.rows[4] = {"Larva", "L"};
    settings.SampleMethods.rows[1] = {"Trap", "D"};
  }
  QString Path(const QString& name) const { return dir.filePath(name); }
  // Writes project.ini from the settings as they are now and returns an export command line
  // ordered export, --settings FILE, --data PATH, so the data path sits at index 4, where tests
  // replace it through indexOf("--data") + 1 and surveysAndSurveyOption cuts with mid(0, 5); tests
  // running other commands call it only for the file it writes.
  QStringList Arguments(const QStringList& extra = {}) {
    test::WriteBytes(Path("project.ini"), SettingsFileBytes(settings));
    return QStringList{"export", "--settings", Path("project.ini"), "--data", Path("export.txt"), "--dmap",
                       Path("dmap/DMAPW.EXE"), "--program-folder", Path("program")} + extra;
  }
  // The DMAP outputs are read from dmap/R2K plus the suffix, such as ".NAM", in the folder of the
  // DMAPW.EXE path given with --dmap.
  QByteArray Dmap(const QString& suffix) const { return test::ReadBytes(Path("dmap/R2K" + suffix)); }
};

// Eight Marlpit rows covering what an export must cope with: the same species written with
// different case, an accented name, an ampersand, a missing grid reference, an empty first count
// and counts that are letters.
QList<MarlpitRow> MarlpitRows() {
  // Builds one row: a null grid becomes an invalid QVariant, the date gets midnight as its time,
  // user field 1 holds the method and field 2 the stage, and fields 3 to 8 hold filler text such
  // as "extra 3" that these tests never select.
  auto row = [](int record, const char* name, const char* grid, QDate date, QVariant one, QVariant two,
                const char* method, const char* stage) {
    MarlpitRow r;
    r.record = record;
    r.name = QString::fromUtf8(name);
    r.gridRef = grid ? QVariant(QString::fromLatin1(grid)) : QVariant();
    r.date = QDateTime(date, QTime(0, 0));
    r.countOne = one;
    r.countTwo = two;
    r.user[0] = QString::fromLatin1(method);
    r.user[1] = QString::fromLatin1(stage);
    for (int i = 2; i < 8; ++i) r.user[i] = QStringLiteral("extra %1").arg(i + 1);
    return r;
  };
  // Row 6 has no grid reference, row 3 an empty first count, and row 8 repeats row 3's species in
  // lower case.
  return {
      row(1, "Bufo bufo", "TQ3480", QDate(1998, 5, 12), "3", 12, "Field Observation", "Ad"),
      row(2, "Bufo bufo", "tq38", QDate(2004, 6, 1), "12", 1, "Trap", "Ov"),
      row(3, "Aglais urticae", "SU123456", QDate(2001, 1, 1), "", 41, "Field Observation", "Ex"),
      row(4, "Bryum caespiticium Hédw.", "NT2573", QDate(2005, 12, 31), "1", 6, "Light Trap", "Co"),
      row(5, "Salt & pepper moth", "tq 12 34", QDate(2006, 1, 1), "41", 3, "", "Ad"),
      row(6, "Aglais urticae", nullptr, QDate(1990, 8, 15), "6", 12, "Trap", "Larva"),
      row(7, "Bombus (Pyrobombus) pratorum", "TL45", QDate(1999, 7, 1), "B", 0, "Field Observation", "Ad"),
      row(8, "aglais urticae", "SU1234", QDate(2010, 3, 3), "A", 5, "Sweep", "Ad"),
  };
}

}  // namespace

// Each private slot is one test; a slot ending in _data supplies rows, and QTest runs the slot of
// the same name without the suffix once per row.
class TestCli : public QObject {
  Q_OBJECT
 private slots:
  // Only the exit status and two substrings of the help text are checked: the export form and the
  // password-file option.
  void help() {
    const CliRun r = RunCli({"--help"});
    QCOMPARE(r.exitCode, 0);
    QVERIFY(r.out.contains("fenwright-cli export --settings FILE"));
    QVERIFY(r.out.contains("--password-file FILE"));
  }

  // The version that the About window and the package show too: the project's.
  void version() {
    const CliRun r = RunCli({"--version"});
    QCOMPARE(r.exitCode, 0);
    // The output must be exactly the program name, a space, the version and one newline, and the
    // version must parse into three numeric parts.
    QCOMPARE(r.out, "fenwright-cli " + ProgramVersion() + "\n");
    QVERIFY(QVersionNumber::fromString(ProgramVersion()).segmentCount() == 3);
  }

  // Enum values travel as int and are cast back in goldenOutputs; each row pairs a source format
  // with a symbol rule and the base name of its golden files under cli/.
  void goldenOutputs_data() {
    QTest::addColumn<int>("sourceType");
    QTest::addColumn<int>("symbolSource");
    QTest::addColumn<QString>("golden");
    QTest::newRow("MapMate, year range") << int(SourceCode::MapMateExport) << int(SymbolRule::YearRange) << "mapmate_year";
    QTest::newRow("MapMate, numeric abundance") << int(SourceCode::MapMateExport) << int(SymbolRule::NumericAbundance) << "mapmate_numeric";
    QTest::newRow("MapMate, abundance range") << int(SourceCode::MapMateExport) << int(SymbolRule::AbundanceRange) << "mapmate_range";
    QTest::newRow("MapMate, sample method") << int(SourceCode::MapMateExport) << int(SymbolRule::SampleMethod) << "mapmate_method";
    QTest::newRow("MapMate, stage") << int(SourceCode::MapMateExport) << int(SymbolRule::Stage) << "mapmate_stage";
    QTest::newRow("Levana, year range") << int(SourceCode::Levana) << int(SymbolRule::YearRange) << "levana_year";
    QTest::newRow("Levana, numeric abundance") << int(SourceCode::Levana) << int(SymbolRule::NumericAbundance) << "levana_numeric";
    QTest::newRow("Levana, abundance range") << int(SourceCode::Levana) << int(SymbolRule::AbundanceRange) << "levana_range";
  }
  // Writes test::SampleRows as a Levana or MapMate export, runs it and compares the .NAM, .DIS and
  // .MPK files with the golden files; CompareWithGolden returns an empty string when they match.
  void goldenOutputs() {
    QFETCH(int, sourceType);
    QFETCH(int, symbolSource);
    QFETCH(QString, golden);
    Project p{SourceCode(sourceType), SymbolRule(symbolSource)};
    const auto rows = test::SampleRows();
    test::WriteBytes(p.Path("export.txt"), SourceCode(sourceType) == SourceCode::Levana ? test::LevanaExport(rows) : test::MapMateExport(rows));
    const CliRun r = RunCli(p.Arguments());
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    // A successful run ends standard output with the "Export Complete " summary line.
    QVERIFY(r.outLines().last().startsWith("Export Complete "));
    for (const QString& suffix : {".NAM", ".DIS", ".MPK"})
      QCOMPARE(test::CompareWithGolden(p.Dmap(suffix), "cli/" + golden + suffix), QString());
  }

  // countTwo is 0 or 1 and sets both NumericUseCountTwo and RangeUseCountTwo, so the two rows with
  // 1 use the second count column of MarlpitRows.
  void marlpitGoldenOutputs_data() {
    QTest::addColumn<int>("symbolSource");
    QTest::addColumn<int>("countTwo");
    QTest::addColumn<QString>("golden");
    QTest::newRow("year range") << int(SymbolRule::YearRange) << 0 << "marlpit_year";
    QTest::newRow("numeric abundance") << int(SymbolRule::NumericAbundance) << 0 << "marlpit_numeric";
    QTest::newRow("numeric abundance, count two") << int(SymbolRule::NumericAbundance) << 1 << "marlpit_numeric_count2";
    QTest::newRow("abundance range, count two") << int(SymbolRule::AbundanceRange) << 1 << "marlpit_range_count2";
    QTest::newRow("sample method, user field 1") << int(SymbolRule::SampleMethod) << 0 << "marlpit_method";
    QTest::newRow("stage, user field 2") << int(SymbolRule::Stage) << 0 << "marlpit_stage";
  }
  void marlpitGoldenOutputs() {
    QFETCH(int, symbolSource);
    QFETCH(int, countTwo);
    QFETCH(QString, golden);
    // The settings select user field 1 for the sample method and field 2 for the stage, matching
    // where MarlpitRows puts them.
    Project p(SourceCode::Marlpit, SymbolRule(symbolSource));
    p.settings.SampleUserField = 1;
    p.settings.StageUserField = 2;
    p.settings.NumericUseCountTwo = countTwo;
    p.settings.RangeUseCountTwo = countTwo;
    p.settings.AbundanceRanges.rows[3] = {"12", "T"};
    QVERIFY(WriteMarlpitDatabase(p.Path("MARLPIT.MDB"), MarlpitRows()));
    QStringList arguments = p.Arguments();
    // --data on the command line now points at the database instead of export.txt; project.ini was
    // already written with the changed settings.
    arguments[arguments.indexOf("--data") + 1] = p.Path("MARLPIT.MDB");
    const CliRun r = RunCli(arguments);
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    for (const QString& suffix : {".NAM", ".DIS", ".MPK"})
      QCOMPARE(test::CompareWithGolden(p.Dmap(suffix), "cli/" + golden + suffix), QString());
  }

  // 2000 generated rows are written and confirmed with mdbtools in MAIN and USERDATA before the
  // export reads them; with --first-500 the summary counts 501 species records, the same count
  // first500 expects from 800 rows.
  void marlpitFirst500Of2000() {
    Project p(SourceCode::Marlpit, SymbolRule::YearRange);
    QVERIFY(WriteMarlpitDatabase(p.Path("MARLPIT.MDB"), 2000, GeneratedMarlpitRow, {}, nullptr));
    QCOMPARE(CheckWithMdbTools(p.Path("MARLPIT.MDB"), {{"MAIN", 2000}, {"USERDATA", 2000}}), QString());
    QStringList arguments = p.Arguments({"--first-500"});
    arguments[arguments.indexOf("--data") + 1] = p.Path("MARLPIT.MDB");
    const CliRun r = RunCli(arguments);
    QCOMPARE(r.exitCode, 0);
    QVERIFY2(r.outLines().last().contains(", 501 Species Records."), qPrintable(r.out));
  }

  // A small Recorder database of each version, exported with a rule that goes through
  // the lookups.
  void recorderGoldenOutputs_data() {
    QTest::addColumn<int>("version");
    QTest::addColumn<int>("symbolSource");
    QTest::addColumn<QString>("golden");
    QTest::newRow("Recorder 2002, stage") << int(RecorderVersion::Recorder2002) << int(SymbolRule::Stage) << "recorder2002_stage";
    QTest::newRow("Recorder 2000, sample method") << int(RecorderVersion::Recorder2000) << int(SymbolRule::SampleMethod) << "recorder2000_method";
  }
  void recorderGoldenOutputs() {
    QFETCH(int, version);
    QFETCH(int, symbolSource);
    QFETCH(QString, golden);
    // The source code is picked by comparing the version with 0, so this pairing holds only while
    // RecorderVersion::Recorder2002 has the value 0.
    Project p{version == 0 ? SourceCode::Recorder2002 : SourceCode::Recorder2000, SymbolRule(symbolSource)};
    QVERIFY(WriteSmallRecorder(RecorderVersion(version), p.Path("db")));
    QStringList arguments = p.Arguments();
    // WriteSmallRecorder leaves NBNDATA.MDB in the db folder, and --data names that file.
    arguments[arguments.indexOf("--data") + 1] = p.Path("db/NBNDATA.MDB");
    const CliRun r = RunCli(arguments);
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    for (const QString suffix : {".NAM", ".DIS", ".MPK"})
      QCOMPARE(test::CompareWithGolden(p.Dmap(suffix), "cli/" + golden + suffix), QString());
  }

  // The surveys a database holds, and an export of chosen ones (a name with an
  // apostrophe among them: names are bound, never pasted into a query).
  void surveysAndSurveyOption() {
    Project p{SourceCode::Recorder2002, SymbolRule::YearRange};
    QVERIFY(WriteSmallRecorder(RecorderVersion::Recorder2002, p.Path("db")));
    QStringList arguments = p.Arguments();
    arguments[arguments.indexOf("--data") + 1] = p.Path("db/NBNDATA.MDB");
    // The first five arguments are export --settings FILE --data PATH; renaming the command turns
    // them into a survey listing of the same database.
    QStringList listing = arguments.mid(0, 5);  // export --settings FILE --data PATH
    listing[0] = "surveys";
    const CliRun surveys = RunCli(listing);
    QCOMPARE(surveys.exitCode, 0);
    // Surveys come out in the order they were added, one per line.
    QCOMPARE(surveys.outLines(), (QStringList{"Garden Survey", "Bird's Nest Survey", "Pond Survey"}));
    const CliRun one = RunCli(arguments + QStringList{"--survey", "Bird's Nest Survey"});
    QVERIFY2(one.exitCode == 0, qPrintable(one.err));
    // Only the Bird's Nest Survey is exported, so the names file holds one line, the Rana of that
    // survey's sample.
    QCOMPARE(p.Dmap(".NAM"), QByteArray("  1  Rana temporaria\r\n"));
    const CliRun two = RunCli(arguments + QStringList{"--survey", "Garden Survey", "--survey", "Bird's Nest Survey"});
    QCOMPARE(two.exitCode, 0);
    QCOMPARE(p.Dmap(".NAM").count("\r\n"), 4);  // Bufo, Bombus and a nameless record in the garden, Rana
    // Survey names are matched with their case: the lower-case name finds no survey and the
    // command ends with status 2, quoting the name.
    const CliRun unknown = RunCli(arguments + QStringList{"--survey", "garden survey"});
    QCOMPARE(unknown.exitCode, 2);
    QVERIFY2(unknown.err.contains("the source has no survey named \"garden survey\""), qPrintable(unknown.err));
  }

  // An empty passwordFile means no --password-file option; the message is searched for in standard
  // error, and the empty message matches any text.
  void protectedDatabase_data() {
    QTest::addColumn<QString>("passwordFile");  // empty: none given
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    // The right password holds a non-ASCII letter, so the file's UTF-8 text must reach the
    // database as the same password.
    QTest::newRow("right password from the file") << "Marl Pit é" << 0 << "";
    QTest::newRow("wrong password from the file") << "drumlins" << 1 << "The password was refused";
    QTest::newRow("no password and no terminal") << "" << 1 << "No password was given";
  }
  void protectedDatabase() {
    QFETCH(QString, passwordFile);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    Project p(SourceCode::Marlpit, SymbolRule::YearRange);
    MdbWriter::Options options;
    options.password = QString::fromUtf8("Marl Pit é");
    QVERIFY(WriteMarlpitDatabase(p.Path("MARLPIT.MDB"), MarlpitRows(), options));
    QStringList arguments = p.Arguments();
    arguments[arguments.indexOf("--data") + 1] = p.Path("MARLPIT.MDB");
    if (!passwordFile.isEmpty()) {
      // The file ends in a newline; the right-password row passes only if that line ending is not
      // taken as part of the password.
      test::WriteBytes(p.Path("password.txt"), passwordFile.toUtf8() + "\n");
      arguments << "--password-file" << p.Path("password.txt");
    }
    const CliRun r = RunCli(arguments);
    QCOMPARE(r.exitCode, exitCode);
    QVERIFY2(r.err.contains(message), qPrintable(r.err));
    // The names file exists exactly when the run succeeded, so a refused or missing password
    // writes no output.
    QCOMPARE(QFile::exists(p.Path("dmap/R2K.NAM")), exitCode == 0);
    // The password is never shown.
    QVERIFY(!r.out.contains(QString::fromUtf8("Marl Pit é")) && !r.err.contains(QString::fromUtf8("Marl Pit é")));
  }

  // A database cut to a length that is not a whole number of 4096-byte blocks must be refused as
  // an unrecognised format with status 1 and no names file.
  void damagedDatabase() {
    Project p(SourceCode::Marlpit, SymbolRule::YearRange);
    QVERIFY(WriteMarlpitDatabase(p.Path("MARLPIT.MDB"), MarlpitRows()));
    QByteArray bytes = test::ReadBytes(p.Path("MARLPIT.MDB"));
    bytes.truncate(3 * 4096 + 100);
    test::WriteBytes(p.Path("MARLPIT.MDB"), bytes);
    QStringList arguments = p.Arguments();
    arguments[arguments.indexOf("--data") + 1] = p.Path("MARLPIT.MDB");
    const CliRun r = RunCli(arguments);
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains("Unrecognised Database Format - Please Check"), qPrintable(r.err));
    QVERIFY(!QFile::exists(p.Path("dmap/R2K.NAM")));
  }

  // "lists" ends in status 1 when the source could not be read (the message on standard
  // error), and prints what it read otherwise.
  void listsOfAnUnreadableSource_data() {
    // The readable row expects status 0 and the stage listing; every fault row expects status 1
    // and its message on standard error.
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("said");
    QTest::newRow("readable") << "" << 0 << "";
    QTest::newRow("not a database") << "not a database" << 1 << "Database Format - Please Check";
    QTest::newRow("no reader") << "no reader" << 1 << "could not be started";
    QTest::newRow("refused password") << "refused password" << 1 << "The password was refused";
    QTest::newRow("no such table") << "no such table" << 1 << "Database Format - Please Check";
  }
  void listsOfAnUnreadableSource() {
    QFETCH(QString, fault);
    QFETCH(int, exitCode);
    QFETCH(QString, said);
    Project p(SourceCode::Marlpit, SymbolRule::Stage);
    p.settings.StageUserField = 2;
    // The lists command gets no --data option, so the database path comes from DataPath, written
    // to project.ini by the Arguments call below.
    p.settings.DataPath = p.Path("MARLPIT.MDB");
    QVERIFY(WriteMarlpitDatabase(p.Path("MARLPIT.MDB"), MarlpitRows()));
    // The database is overwritten with bytes that are all 'x', leaving a file of the same name
    // that opens as no database.
    if (fault == "not a database") test::WriteBytes(p.Path("MARLPIT.MDB"), QByteArray(5 * 4096, 'x'));
    QStringList extra;
    if (fault == "refused password") {
      MdbWriter::Options options;
      options.password = "Marl Pit";
      // The database is written again with a password, and the password file holds a different
      // one.
      QVERIFY(WriteMarlpitDatabase(p.Path("MARLPIT.MDB"), MarlpitRows(), options));
      test::WriteBytes(p.Path("password.txt"), "drumlins\n");
      extra << "--password-file" << p.Path("password.txt");
    }
    if (fault == "no such table") {  // an Access database of another program
      // A Recorder database copied under the Marlpit name is a readable Access file without the
      // tables the Marlpit source reads, and the run reports a format problem.
      QVERIFY(WriteSmallRecorder(RecorderVersion::Recorder2000, p.Path("other")));
      QVERIFY(QFile::remove(p.Path("MARLPIT.MDB")));
      QVERIFY(QFile::copy(p.Path("other/NBNDATA.MDB"), p.Path("MARLPIT.MDB")));
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // FENWRIGHT_MDB_READER points at a path with no program, so starting the reader fails.
    if (fault == "no reader") environment.insert("FENWRIGHT_MDB_READER", p.Path("no-such-reader"));
    p.Arguments();  // writes project.ini
    const CliRun r = RunCli(QStringList{"lists", "--settings", p.Path("project.ini"), "stages"} + extra, environment);
    QVERIFY2(r.exitCode == exitCode, qPrintable(r.err));
    if (exitCode == 0) {
      // The distinct stages of MarlpitRows (Ad, Ov, Ex, Co, Ad, Larva, Ad, Ad) in sorted order:
      // Ad, Co, Ex, Larva, Ov.
      QCOMPARE(r.outLines(), QStringList({"Ad", "Co", "Ex", "Larva", "Ov"}));
    } else {
      QVERIFY2(r.err.contains(said), qPrintable(r.err));
    }
  }

  // 800 rows cycle through nine species names (i % 9), so the summary reports 9 species while
  // --first-500 limits the records to 501.
  void first500() {
    Project p(SourceCode::MapMateExport, SymbolRule::YearRange);
    QList<ExportRow> rows;
    for (int i = 0; i < 800; ++i) rows << ExportRow{QStringLiteral("Species %1").arg(i % 9), "SU1234", "12/05/2001", "1", "", ""};
    test::WriteBytes(p.Path("export.txt"), test::MapMateExport(rows));
    const CliRun r = RunCli(p.Arguments({"--first-500"}));
    QCOMPARE(r.exitCode, 0);
    QVERIFY2(r.outLines().last().startsWith("Export Complete 9 Species, 501 Species Records."), qPrintable(r.out));
  }

  // "May" appears twice and "soon" once; the warning counts distinct unreadable dates, so it says
  // 2, lists each once, and the whole block appears only once in standard error.
  void dateWarningsOnce() {
    Project p(SourceCode::MapMateExport, SymbolRule::YearRange);
    test::WriteBytes(p.Path("export.txt"), test::MapMateExport({{"A", "SU1234", "May", "1", "", ""}, {"B", "SU1234", "soon", "1", "", ""},
                                                                {"C", "SU1234", "May", "1", "", ""}}));
    const CliRun r = RunCli(p.Arguments());
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.err.count("Date Warning For 2 Dates That Could Not Be Read:\n\nMay\nsoon\n"), 1);
  }

  // Each row adds an optional closing line after two records and may chop two bytes off the end;
  // all three expect 2 records: a closing text line is not counted, a last record line without its
  // ending still is, and a shortened line with too few fields is dropped.
  void finalLine_data() {
    QTest::addColumn<QString>("closingLine");
    QTest::addColumn<bool>("chopNewline");
    QTest::addColumn<int>("records");
    QTest::newRow("a closing line is not a record") << "End of export" << false << 2;
    QTest::newRow("a complete last line is a record") << "" << true << 2;
    QTest::newRow("a short last line is not") << "9\tT1\tPartial" << true << 2;
  }
  void finalLine() {
    QFETCH(QString, closingLine);
    QFETCH(bool, chopNewline);
    QFETCH(int, records);
    Project p(SourceCode::Levana, SymbolRule::YearRange);
    QByteArray data = test::LevanaExport({{"A", "SU1234", "01/01/2001", "1", "", ""}, {"B", "SU1234", "01/01/2001", "1", "", ""}}, closingLine);
    if (chopNewline) data.chop(2);
    test::WriteBytes(p.Path("export.txt"), data);
    const CliRun r = RunCli(p.Arguments());
    QCOMPARE(r.exitCode, 0);
    QVERIFY2(r.outLines().last().contains(QStringLiteral(", %1 Species Records.").arg(records)), qPrintable(r.out));
  }

  // No export.txt is written, so the data file is missing: status 1, its path in the error, and a
  // closing line saying nothing was written.
  void missingDataFile() {
    Project p(SourceCode::MapMateExport, SymbolRule::YearRange);
    const CliRun r = RunCli(p.Arguments());
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains("File not found: " + p.Path("export.txt")), qPrintable(r.err));
    // A run that failed says so last, never "Export Complete".
    QCOMPARE(r.outLines().last(), QStringLiteral("Export failed: no DMAP file was written, the earlier files are as they were"));
    QVERIFY(!r.out.contains("Export Complete"));
    // The dmap folder made by the Project constructor stays without files.
    QVERIFY(QDir(p.Path("dmap")).entryList(QDir::Files).isEmpty());
  }

  // Year 2 of 1990 is earlier than the 1995 year 1 from the Project constructor, so the settings
  // are refused with status 2 and exactly this message, and no names file appears.
  void invalidSettings() {
    Project p(SourceCode::MapMateExport, SymbolRule::YearRange);
    p.settings.Year2 = "1990";
    test::WriteBytes(p.Path("export.txt"), test::MapMateExport(test::SampleRows()));
    const CliRun r = RunCli(p.Arguments());
    QCOMPARE(r.exitCode, 2);
    QCOMPARE(r.err.trimmed(), QStringLiteral("Year Range: Year 2 Cannot Be Earlier Than Year 1"));
    QVERIFY(!QFile::exists(p.Path("dmap/R2K.NAM")));
  }

  // Every row must end with status 2 and its message; "x" is a settings path that is never
  // created, and those rows expect the option's message rather than a settings-file error.
  void badCommandLines_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    QTest::newRow("no settings") << QStringList{"export"} << "export needs --settings FILE";
    QTest::newRow("unknown command") << QStringList{"import"} << "Unknown command \"import\"";
    QTest::newRow("missing settings file") << QStringList{"export", "--settings", "/nonexistent.ini"} << "Cannot read the settings file /nonexistent.ini";
    QTest::newRow("kml and html") << QStringList{"export", "--settings", "x", "--kml", "a", "--html", "b"} << "Choose one of --kml, --html and --web-map";
    QTest::newRow("html and web map") << QStringList{"export", "--settings", "x", "--html", "a", "--web-map", "b"} << "Choose one of --kml, --html and --web-map";
    QTest::newRow("kml and web map") << QStringList{"export", "--settings", "x", "--kml", "a", "--web-map", "b"} << "Choose one of --kml, --html and --web-map";
    QTest::newRow("unknown option") << QStringList{"export", "--frobnicate"} << "Unknown option 'frobnicate'; see fenwright-cli --help";
    // Paths that would write where nothing should be written.
    QTest::newRow("--dmap naming a folder") << QStringList{"export", "--settings", "x", "--dmap", QDir::tempPath()}
                                            << "--dmap " + QDir::tempPath() + " names a folder; give the DMAP program in it";
    // An empty value counts as no path and gets its own message.
    QTest::newRow("--dmap empty") << QStringList{"export", "--settings", "x", "--dmap", ""} << "--dmap needs the DMAP program's path";
    QTest::newRow("--kml empty") << QStringList{"export", "--settings", "x", "--kml", ""} << "--kml needs a file name";
    // The page's folder is checked before the export, and the message names /nonexistent/maps as
    // missing.
    QTest::newRow("--html in a missing folder") << QStringList{"export", "--settings", "x", "--html", "/nonexistent/maps/page"}
                                                << "--html /nonexistent/maps/page: the folder /nonexistent/maps does not exist";
    QTest::newRow("--data empty") << QStringList{"export", "--settings", "x", "--data", ""} << "--data needs a path";
  }
  void badCommandLines() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    const CliRun r = RunCli(arguments);
    QCOMPARE(r.exitCode, 2);
    QVERIFY2(r.err.contains(message), qPrintable(r.err));
  }

  // Bad inputs a careful tester tried: each gets a clear message and loses nothing.
  void emptyPasswordFileIsSaidToBeEmpty() {
    // A password file holding only a newline counts as empty and ends with status 2; no data file
    // exists here, and the message is still about the password file.
    Project p(SourceCode::Marlpit, SymbolRule::YearRange);
    test::WriteBytes(p.Path("password.txt"), "\n");
    const CliRun r = RunCli(p.Arguments({"--password-file", p.Path("password.txt")}));
    QCOMPARE(r.exitCode, 2);
    QVERIFY2(r.err.contains("The password file " + p.Path("password.txt") + " is empty"), qPrintable(r.err));
  }

  // The surveys of a source that cannot be read end in status 1 with the reason.
  void surveysOfAnUnreadableSource_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("said");
    QTest::newRow("refused password") << "refused password" << "The password was refused";
    QTest::newRow("no such table") << "no such table" << "Database Format - Please Check";
  }
  void surveysOfAnUnreadableSource() {
    QFETCH(QString, fault);
    QFETCH(QString, said);
    Project p(SourceCode::Recorder2002, SymbolRule::YearRange);
    // surveys gets no --data here, so the path comes from DataPath; project.ini is written by the
    // Arguments call further down, after the database.
    p.settings.DataPath = p.Path("data/NBNDATA.MDB");
    QDir().mkpath(p.Path("data"));
    QStringList arguments{"surveys", "--settings", p.Path("project.ini")};
    if (fault == "refused password") {
      RecorderDatabase db(RecorderVersion::Recorder2002);
      db.password = "Fen Ditch";
      db.AddSample(db.AddSurveyEvent(db.AddSurvey("Garden Survey")), "SU1234");
      QCOMPARE(db.Write(p.Path("data")), QString());
      test::WriteBytes(p.Path("password.txt"), "drumlins\n");
      arguments << "--password-file" << p.Path("password.txt");
    } else {
      // A Marlpit database under the Recorder file name: an Access file without the Recorder
      // tables.
      QVERIFY(WriteMarlpitDatabase(p.Path("data/NBNDATA.MDB"), MarlpitRows()));
    }
    p.Arguments();  // writes project.ini
    const CliRun r = RunCli(arguments);
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains(said), qPrintable(r.err));
    // Nothing reaches standard output, not even part of a listing.
    QCOMPARE(r.out, QString());
  }

  // A program folder that another run is using: the command waits for it (as long as
  // --lock-wait allows), names the run that holds it, and gives up with status 1,
  // touching nothing.
  void programFolderInUse() {
    Project p(SourceCode::MapMateExport, SymbolRule::YearRange);
    test::WriteBytes(p.Path("export.txt"), test::MapMateExport(test::SampleRows()));
    QVERIFY(QDir().mkpath(p.Path("program")));
    // This test process holds the lock file in the program folder as another run would; tryLock(0)
    // takes it without waiting.
    QLockFile held(p.Path("program/Fenwright.lock"));
    QVERIFY(held.tryLock(0));
    // The expected holder text names this process's id and application name; what follows "on " is
    // not checked.
    const QString holder = QStringLiteral("(process %1 (%2) on ")
                               .arg(QCoreApplication::applicationPid())
                               .arg(QCoreApplication::applicationName());
    // With --lock-wait 0 the command refuses at once and prints no waiting notice; with 1 it
    // waits, says so, and still fails while the lock is held.
    const CliRun refused = RunCli(p.Arguments({"--lock-wait", "0"}));
    QCOMPARE(refused.exitCode, 1);
    QVERIFY2(refused.err.contains("Another Fenwright run " + holder), qPrintable(refused.err));
    QVERIFY2(refused.err.contains("is using the program folder " + p.Path("program")), qPrintable(refused.err));
    QVERIFY(!refused.err.contains("Waiting"));
    const CliRun waited = RunCli(p.Arguments({"--lock-wait", "1"}));
    QCOMPARE(waited.exitCode, 1);
    QVERIFY2(waited.err.contains("Waiting for the Fenwright run " + holder), qPrintable(waited.err));
    // Neither refused run wrote the names file or the work file dataout.wrk.
    QVERIFY(!QFile::exists(p.Path("dmap/R2K.NAM")));
    QVERIFY(!QFile::exists(p.Path("program/dataout.wrk")));
    held.unlock();
    // Once the lock is released the same command runs through and writes the names file.
    QCOMPARE(RunCli(p.Arguments({"--lock-wait", "0"})).exitCode, 0);
    QVERIFY(QFile::exists(p.Path("dmap/R2K.NAM")));
  }

  void missingPasswordFileIsSaidToBeMissing() {
    Project p(SourceCode::Marlpit, SymbolRule::YearRange);
    // The message ends in "not found" and no generic unknown-error text appears.
    const CliRun r = RunCli(p.Arguments({"--password-file", p.Path("no-such-password.txt")}));
    QCOMPARE(r.exitCode, 2);
    QVERIFY2(r.err.contains("Cannot read the password file " + p.Path("no-such-password.txt") + ": not found"),
             qPrintable(r.err));
    QVERIFY(!r.err.contains("Unknown error"));
  }

  void dataThatIsNotARegularFile() {
    Project p(SourceCode::MapMateExport, SymbolRule::YearRange);
    // A FIFO sits at the data path; opening it for reading would wait for a writer, so the run
    // must see it is not a regular file and end with status 1 rather than hang or call it missing.
    QCOMPARE(QProcess::execute("mkfifo", {p.Path("export.txt")}), 0);
    const CliRun r = RunCli(p.Arguments());
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains(p.Path("export.txt") + " is not a regular file"), qPrintable(r.err));
    QVERIFY(!r.err.contains("File not found"));
  }

  void unknownDataSourceIsNamed() {
    Project p(SourceCode::MapMateExport, SymbolRule::YearRange);
    test::WriteBytes(p.Path("export.txt"), test::MapMateExport(test::SampleRows()));
    QStringList arguments = p.Arguments();  // writes project.ini
    // The data-source line of project.ini is given a value that names no source; the run warns
    // with the line's number and its text.
    test::WriteBytes(p.Path("project.ini"), test::ReadBytes(p.Path("project.ini")).replace("Data Sour:=:5", "Data Sour:=:12"));
    const CliRun r = RunCli(arguments);
    QVERIFY2(r.err.contains("Warning: line 7 \"Data Sour:=:12\" names no data source"), qPrintable(r.err));
  }

  // Data can hold anything; what reaches the terminal cannot change its state. (Names
  // lose their control characters on the way to the work file; the warning about a
  // cut-off last line quotes the line as it is.)
  void controlCharactersAreNotSentToTheTerminal() {
    Project p(SourceCode::MapMateExport, SymbolRule::YearRange);
    // The first record's name carries an escape sequence; an empty closing line is passed so the
    // raw bytes appended next form the file's last line.
    QByteArray data = test::MapMateExport({{"Bufo \x1b[31mbufo", "SU1234", "12/05/1998", "1", "", ""}}, QString());
    // This last line has no line ending and carries escape and bell characters and the byte pair
    // checked below as QChar(0x9b), so it is the cut-off line the warning quotes.
    data += QByteArray("2\tT1\t\x1b[2J\x1b]0;pwned\x07" "Bufo \xc2\x9b bufo");
    test::WriteBytes(p.Path("export.txt"), data);
    const CliRun r = RunCli(p.Arguments());
    QCOMPARE(r.exitCode, 0);
    // None of these characters may appear raw on either stream; the warning shows escape as ^[,
    // bell as ^G and the other character as \x9b.
    QVERIFY(!r.out.contains(QChar(0x1b)) && !r.err.contains(QChar(0x1b)) && !r.err.contains(QChar(0x9b)) &&
            !r.err.contains(QChar(0x07)));
    QVERIFY2(r.err.contains("^[[2J^[]0;pwned^GBufo \\x9b bufo"), qPrintable(r.err));
  }

  // A run stopped by SIGTERM leaves no sort files and replaces no DMAP file.
  void stoppedRunLeavesNothingBehind() {
    // 400000 rows over 997 species and 10000 grid squares make the sort put pieces on disk, and
    // the names file holds "earlier" to show that a stopped run leaves it alone.
    Project p(SourceCode::MapMateExport, SymbolRule::YearRange);
    QList<ExportRow> rows;
    for (int i = 0; i < 400000; ++i)
      rows << ExportRow{QStringLiteral("Species %1").arg(i % 997), QStringLiteral("SU%1").arg(i % 10000, 4, 10, QLatin1Char('0')),
                        "12/05/2001", "1", "", ""};
    test::WriteBytes(p.Path("export.txt"), test::MapMateExport(rows));
    test::WriteBytes(p.Path("dmap/R2K.NAM"), "earlier\r\n");
    QProcess process;
    process.start(qEnvironmentVariable("FENWRIGHT_CLI"), p.Arguments());
    QVERIFY(process.waitForStarted());
    // Stopped while the sort has pieces on disk.
    QTRY_VERIFY_WITH_TIMEOUT(!QDir(p.Path("program")).entryList({"dataout.wrk.run-*"}, QDir::Files).isEmpty() ||
                                 process.state() == QProcess::NotRunning,
                             60000);
    // The wait also ends when the process finishes first; this check turns that into a clear
    // failure instead of signalling a process that is gone.
    QVERIFY2(process.state() == QProcess::Running, "the run ended before it could be stopped");
    process.terminate();  // SIGTERM
    QVERIFY(process.waitForFinished(30000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    // SIGTERM is handled and becomes a normal exit with status 143, 128 plus the signal number 15.
    QCOMPARE(process.exitCode(), 143);
    // No work file or sort piece matching dataout.wrk.* is left in the program folder.
    QCOMPARE(QDir(p.Path("program")).entryList({"dataout.wrk.*"}, QDir::Files), QStringList{});
    QCOMPARE(QDir(p.Path("dmap")).entryList(QDir::Files), QStringList{"R2K.NAM"});
    QCOMPARE(test::ReadBytes(p.Path("dmap/R2K.NAM")), QByteArray("earlier\r\n"));
  }

  // An Access export stopped by SIGTERM or Ctrl-C while its readers run: the temporary
  // folder of the reader's streams is removed and no reader goes on without its program.
  void stoppedAccessExportLeavesNoFolderOrReader_data() {
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("Ctrl-C") << int(SIGINT);
  }
  void stoppedAccessExportLeavesNoFolderOrReader() {
    QFETCH(int, signal);
    Project p(SourceCode::Recorder2002, SymbolRule::YearRange);
    QDir().mkpath(p.Path("data"));
    QDir().mkpath(p.Path("tmp"));
    // 300000 generated records keep the readers busy long enough to be signalled; TMPDIR points at
    // the test's own tmp folder so what the run leaves there can be listed.
    QCOMPARE(WriteGeneratedRecorder(RecorderVersion::Recorder2002, 300000, p.Path("data/NBNDATA.MDB"),
                                    p.Path("data/NBNDICT.MDB")),
             QString());
    QStringList arguments = p.Arguments();
    arguments[arguments.indexOf("--data") + 1] = p.Path("data/NBNDATA.MDB");
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("TMPDIR", p.Path("tmp"));
    process.setProcessEnvironment(environment);
    process.start(qEnvironmentVariable("FENWRIGHT_CLI"), arguments);
    QVERIFY(process.waitForStarted());
    // The run's temporary folder carries its process id, so the pattern matches only this run's
    // folder.
    const QString folderPattern = QStringLiteral("Fenwright-%1-*").arg(process.processId());
    QTRY_VERIFY_WITH_TIMEOUT(!QDir(p.Path("tmp")).entryList({folderPattern}, QDir::Dirs).isEmpty() ||
                                 process.state() == QProcess::NotRunning,
                             60000);
    QVERIFY2(process.state() == QProcess::Running, "the run ended before its readers could be stopped");
    // The readers reading this run's data file, by their command lines.
    auto readers = [&] {
      int count = 0;
      for (const QString& pid : QDir("/proc").entryList(QDir::Dirs)) {
        const QByteArray command = test::ReadBytes("/proc/" + pid + "/cmdline");
        if (command.contains("fenwright-mdb-reader") && command.contains(p.Path("data").toLocal8Bit())) ++count;
      }
      return count;
    };
    ::kill(pid_t(process.processId()), signal);
    QVERIFY(process.waitForFinished(30000));
    // Both signals end the program with 128 plus the signal number.
    QCOMPARE(process.exitCode(), 128 + signal);
    // Hidden entries are listed too, so a leftover file starting with a dot also fails, and the
    // failure message shows the run's standard error.
    const QStringList left = QDir(p.Path("tmp")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    QVERIFY2(left.isEmpty(), qPrintable("left in the temporary folder: " + left.join(", ") + "\n" + process.readAllStandardError()));
    // Readers may end a little after their program, so the count is polled for up to 20 seconds.
    QTRY_COMPARE_WITH_TIMEOUT(readers(), 0, 20000);
    QVERIFY(!QFile::exists(p.Path("dmap/R2K.NAM")));
  }

  // The first Ctrl-C asks the run to stop, and it stops while its tables are still being
  // read, not once they are all in: shown with a reader that would never end (the run
  // otherwise waits for it to stall, then fails).
  void interruptWhileTablesAreReadStopsTheRun() {
    Project p(SourceCode::Recorder2002, SymbolRule::YearRange);
    QVERIFY(WriteSmallRecorder(RecorderVersion::Recorder2002, p.Path("data")));
    QDir().mkpath(p.Path("tmp"));
    // A reader that sleeps for ten minutes and writes nothing; the 20-second wait below passes
    // only if the interrupt stops the run while it waits on this reader.
    test::WriteBytes(p.Path("endless-reader"), "#!/bin/sh\nexec sleep 600\n");
    // The script must be executable by its owner to be started as the reader.
    QVERIFY(QFile::setPermissions(p.Path("endless-reader"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    test::WriteBytes(p.Path("dmap/R2K.NAM"), "earlier\r\n");
    QStringList arguments = p.Arguments();
    arguments[arguments.indexOf("--data") + 1] = p.Path("data/NBNDATA.MDB");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("TMPDIR", p.Path("tmp"));
    environment.insert("FENWRIGHT_MDB_READER", p.Path("endless-reader"));
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(qEnvironmentVariable("FENWRIGHT_CLI"), arguments);
    QVERIFY(process.waitForStarted());
    // The interrupt is sent only after the run's temporary folder exists in tmp.
    QTRY_VERIFY_WITH_TIMEOUT(!QDir(p.Path("tmp")).entryList({"Fenwright-*"}, QDir::Dirs).isEmpty() ||
                                 process.state() == QProcess::NotRunning,
                             60000);
    QVERIFY2(process.state() == QProcess::Running, process.readAllStandardError().constData());
    ::kill(pid_t(process.processId()), SIGINT);
    QVERIFY(process.waitForFinished(20000));
    const QString out = QString::fromLocal8Bit(process.readAllStandardOutput());
    const QString err = QString::fromLocal8Bit(process.readAllStandardError());
    // 130 is 128 plus SIGINT's number 2; standard error shows the stop request and standard output
    // the closing line with 0 records.
    QCOMPARE(process.exitCode(), 130);
    QVERIFY2(err.contains("Stopping after the current sample"), qPrintable(err));
    QVERIFY2(out.contains("Stopped after 0 records: no DMAP file was written, the earlier files are as they were"),
             qPrintable(out + err));
    // Nothing is left in tmp, and the names file still holds "earlier".
    QCOMPARE(QDir(p.Path("tmp")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{});
    QCOMPARE(test::ReadBytes(p.Path("dmap/R2K.NAM")), QByteArray("earlier\r\n"));
  }

  // An Access export keeps the tables it reads in files in a folder of its own in
  // TMPDIR: the folder is gone after a run that ends, one that fails when it writes, and
  // one stopped by SIGTERM or Ctrl-C while it reads the tables' files; a run killed
  // outright cannot remove it, and the next run does.
  void accessExportLeavesNoTemporaryFiles_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("ends") << "ends";
    QTest::newRow("fails") << "fails";
    QTest::newRow("SIGTERM while querying") << "SIGTERM";
    QTest::newRow("Ctrl-C while querying") << "SIGINT";
    QTest::newRow("SIGKILL while querying, then a run") << "SIGKILL";
  }
  void accessExportLeavesNoTemporaryFiles() {
    QFETCH(QString, how);
    Project p(SourceCode::Recorder2002, SymbolRule::YearRange);
    QDir().mkpath(p.Path("data"));
    QDir().mkpath(p.Path("tmp"));
    // The three SIG rows stop a running export and use 300000 generated records so the run is
    // still querying when signalled; the other two use 3000.
    const bool stopped = how.startsWith("SIG");
    QCOMPARE(WriteGeneratedRecorder(RecorderVersion::Recorder2002, stopped ? 300000 : 3000, p.Path("data/NBNDATA.MDB"),
                                    p.Path("data/NBNDICT.MDB")),
             QString());
    QStringList arguments = p.Arguments();
    arguments[arguments.indexOf("--data") + 1] = p.Path("data/NBNDATA.MDB");
    // A folder where the names file goes: the run fails as it writes, after reading all.
    if (how == "fails") QVERIFY(QDir().mkpath(p.Path("dmap/R2K.NAM")));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("TMPDIR", p.Path("tmp"));
    // Everything left in tmp, hidden entries included.
    const auto left = [&] { return QDir(p.Path("tmp")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden); };
    // A run that ends or fails by itself is checked through RunCli and returns here: status 0 only
    // for "ends", and the failing run names R2K.NAM in its error.
    if (!stopped) {
      const CliRun r = RunCli(arguments, environment);
      QCOMPARE(r.exitCode == 0, how == "ends");
      if (how == "fails") QVERIFY2(r.err.contains("R2K.NAM"), qPrintable(r.err));
      QCOMPARE(left(), QStringList{});
      return;
    }
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(qEnvironmentVariable("FENWRIGHT_CLI"), arguments);
    QVERIFY(process.waitForStarted());
    // Stopped once the data tables are files and their streams gone: while the queries read.
    const QString folderPattern = QStringLiteral("Fenwright-%1-*").arg(process.processId());
    // The run counts as querying once one of its folders holds at least four table-*.sqlite files
    // and no stream-* files.
    const auto querying = [&] {
      for (const QFileInfo& folder : QDir(p.Path("tmp")).entryInfoList({folderPattern}, QDir::Dirs)) {
        const QDir d(folder.filePath());
        if (d.entryList({"table-*.sqlite"}, QDir::Files).size() >= 4 && d.entryList({"stream-*"}, QDir::Files).isEmpty())
          return true;
      }
      return false;
    };
    QTRY_VERIFY_WITH_TIMEOUT(querying() || process.state() == QProcess::NotRunning, 120000);
    QVERIFY2(process.state() == QProcess::Running, "the run ended before it could be stopped");
    if (how != "SIGKILL") {
      // SIGTERM ends the program at once; Ctrl-C stops the run after its current sample.
      const int signal = how == "SIGTERM" ? SIGTERM : SIGINT;
      ::kill(pid_t(process.processId()), signal);
      QVERIFY(process.waitForFinished(30000));
      QCOMPARE(process.exitStatus(), QProcess::NormalExit);
      QCOMPARE(process.exitCode(), 128 + signal);
      QCOMPARE(left(), QStringList{});
    } else {
      process.kill();
      QVERIFY(process.waitForFinished(30000));
      // SIGKILL cannot be handled, so QProcess reports a crash and the run's folders stay in tmp.
      QCOMPARE(process.exitStatus(), QProcess::CrashExit);
      QVERIFY(!left().isEmpty());  // nothing could remove the folders (the data file's, the dictionary's)
      // The next run (of a small database) removes the folder of the run that is gone.
      QVERIFY(WriteSmallRecorder(RecorderVersion::Recorder2002, p.Path("small")));
      arguments[arguments.indexOf("--data") + 1] = p.Path("small/NBNDATA.MDB");
      // The next run, of a small database, must end with status 0 and leave tmp empty, removing
      // the dead run's folders as well as its own.
      QCOMPARE(RunCli(arguments, environment).exitCode, 0);
      QCOMPARE(left(), QStringList{});
    }
    // Only the SIGKILL case ran an export to its end, the small one, so only there may the names
    // file exist.
    QVERIFY(!QFile::exists(p.Path("dmap/R2K.NAM")) || how == "SIGKILL");
  }

  // Ctrl-C at the hidden password prompt, on a real (pseudo-)terminal: the program ends
  // and the terminal has its echo back, whether or not the command watches signals.
  void interruptedPasswordPromptRestoresTheTerminal_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<char>("key");
    QTest::newRow("surveys, Ctrl-C") << "surveys" << '\x03';
    QTest::newRow("export, Ctrl-C") << "export" << '\x03';
    QTest::newRow("surveys, Ctrl-\\") << "surveys" << '\x1c';
  }
  void interruptedPasswordPromptRestoresTheTerminal() {
    QFETCH(QString, command);
    QFETCH(char, key);
    Project p(SourceCode::Recorder2002, SymbolRule::YearRange);
    QDir().mkpath(p.Path("data"));
    RecorderDatabase db(RecorderVersion::Recorder2002);
    db.password = "Fen Ditch";
    db.AddSample(db.AddSurveyEvent(db.AddSurvey("Garden Survey")), "SU1234");
    QCOMPARE(db.Write(p.Path("data")), QString());
    QStringList arguments = p.Arguments();
    arguments[arguments.indexOf("--data") + 1] = p.Path("data/NBNDATA.MDB");
    // The surveys form passes --data explicitly; both forms read the project.ini that Arguments
    // wrote.
    if (command == "surveys") arguments = {"surveys", "--settings", p.Path("project.ini"), "--data", p.Path("data/NBNDATA.MDB")};

    int master = -1, slave = -1;
    // A pseudo-terminal pair: the child runs on the slave side and the test reads and types
    // through the master; echo must be on before the run so the later check means something.
    QVERIFY(::openpty(&master, &slave, nullptr, nullptr, nullptr) == 0);
    termios before{};
    QVERIFY(tcgetattr(slave, &before) == 0);
    QVERIFY(before.c_lflag & ECHO);
    // The QByteArrays in argv own the strings whose pointers execv receives, so they must outlive
    // the fork; the pointer list ends with the null pointer execv needs.
    QList<QByteArray> argv{qEnvironmentVariable("FENWRIGHT_CLI").toLocal8Bit()};
    for (const QString& a : arguments) argv << a.toLocal8Bit();
    std::vector<char*> pointers;
    for (QByteArray& a : argv) pointers.push_back(a.data());
    pointers.push_back(nullptr);
    // In the child, setsid starts a new session and TIOCSCTTY makes the slave its controlling
    // terminal, so a key typed on it reaches the program as a signal.
    const pid_t child = ::fork();
    if (child == 0) {
      ::setsid();
      ::ioctl(slave, TIOCSCTTY, 0);
      // As a shell starts a program on its terminal (a test runner may ignore these).
      ::signal(SIGINT, SIG_DFL);
      ::signal(SIGQUIT, SIG_DFL);
      // An empty mask unblocks every signal the test runner may have blocked, and all three
      // standard streams go to the slave before execv; _exit on failure skips the exit handlers
      // the forked copy of the test inherited.
      sigset_t none;
      sigemptyset(&none);
      ::sigprocmask(SIG_SETMASK, &none, nullptr);
      ::dup2(slave, 0);
      ::dup2(slave, 1);
      ::dup2(slave, 2);
      ::close(master);
      ::execv(pointers[0], pointers.data());
      ::_exit(127);
    }
    QVERIFY(child > 0);
    QByteArray shown;
    char buffer[4096];
    ::fcntl(master, F_SETFL, O_NONBLOCK);
    // Reads from the non-blocking master until the prompt text appears or the child ends, keeping
    // everything shown for failure messages.
    int status = 0;
    bool ended = false;
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
          const ssize_t n = ::read(master, buffer, sizeof buffer);
          if (n > 0) shown.append(buffer, n);
          ended = ended || ::waitpid(child, &status, WNOHANG) == child;
          return shown.contains("Enter Password: ") || ended;
        }(),
        60000);
    // A child that ended before the prompt never reached it; its output says why.
    QVERIFY2(!ended, qPrintable(QString::fromLocal8Bit(shown)));
    termios during{};
    QVERIFY(tcgetattr(slave, &during) == 0);
    // At the prompt the program has turned echo off on the terminal.
    QVERIFY(!(during.c_lflag & ECHO));  // the prompt hides what is typed
    // The key byte goes in through the terminal, which turns it into the matching signal for the
    // program.
    QCOMPARE(::write(master, &key, 1), ssize_t(1));
    // The child is reaped here, or by Qt's own child watch when that comes first: it is
    // gone either way once no signal can reach it.
    bool reaped = false;
    // The wait ends when this test reaps the child or when kill(child, 0) fails because it is
    // already gone.
    QTRY_VERIFY_WITH_TIMEOUT((reaped = ::waitpid(child, &status, WNOHANG) == child) || ::kill(child, 0) != 0, 30000);
    termios after{};
    QVERIFY(tcgetattr(slave, &after) == 0);
    ::close(master);
    ::close(slave);
    // Echo is back on the slave after the program ended.
    QVERIFY2(after.c_lflag & ECHO, qPrintable(QString::fromLocal8Bit(shown)));
    // When this test reaped the child, its status must not be a clean exit 0.
    if (reaped) QVERIFY(!(WIFEXITED(status) && WEXITSTATUS(status) == 0));  // ended by the key, not run through
  }

  // A base name without an extension gets .kml or .htm added; xmllint checks that the KML is
  // well-formed XML.
  void mapOutputs() {
    Project p(SourceCode::MapMateExport, SymbolRule::YearRange);
    QDir().mkpath(p.Path("maps"));
    test::WriteBytes(p.Path("export.txt"), test::MapMateExport(test::SampleRows()));
    QCOMPARE(RunCli(p.Arguments({"--kml", p.Path("maps/records")})).exitCode, 0);
    QCOMPARE(QProcess::execute("xmllint", {"--noout", p.Path("maps/records.kml")}), 0);
    QCOMPARE(RunCli(p.Arguments({"--html", p.Path("maps/records")})).exitCode, 0);
    const QString page = QString::fromUtf8(test::ReadBytes(p.Path("maps/records.htm")));
    // The accented species name appears as UTF-8 text in the page's pin title.
    QVERIFY(page.contains(QString::fromUtf8("pin.SetTitle(pinID+\" Bryum caespiticium Hédw.\");")));
    // No file with the page name plus "zzz" is left beside the page.
    QVERIFY(!QFile::exists(p.Path("maps/records.htmzzz")));
    QCOMPARE(RunCli(p.Arguments({"--web-map", p.Path("maps/web")})).exitCode, 0);
    const QString webMap = QString::fromUtf8(test::ReadBytes(p.Path("maps/web.htm")));
    QVERIFY(webMap.contains(QString::fromUtf8("\"Bryum caespiticium Hédw.\"")));
    // A name that already ends in .Html keeps that ending and is written under it.
    QCOMPARE(RunCli(p.Arguments({"--web-map", p.Path("maps/web.Html")})).exitCode, 0);
    QVERIFY(QFile::exists(p.Path("maps/web.Html")));
  }
};

// A QCoreApplication is enough, as no window is opened; the .moc include is needed because
// TestCli, with Q_OBJECT, is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"
