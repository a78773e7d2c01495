// The writer pass, the symbol key, names, paths, starting DMAP, the run's date warnings and the symbol codes.
#include "base/run_error.h"
#include "export/date_warnings.h"
#include "export/dmap_launcher.h"
#include "export/dmap_output.h"
#include "export/run_checks.h"
#include "sources/source_kinds.h"
#include "base/paths.h"
#include "export/work_file.h"
#include "symbols/symbol_codes.h"
#include "symbols/symbol_looks.h"
#include "support/test_files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include "support/fixed_clock.h"
#include "support/scripted_host.h"

#include <QtTest>

using namespace fenwright;

namespace {

// Holds the raw bytes of the names and distribution files read back after a pass, plus the count
// that WriteOutputFiles returned.
struct Written {
  QByteArray names, distribution;
  qint64 species;
};

// Records each call the writer pass makes to its sinks as "name|gridRef|symbol", so tests can see
// what the map outputs receive, separately from the files.
class CollectingSink : public RecordSink {
 public:
  void WriteRecord(const QString& name, const QString& gridRef, const QString& symbol) override {
    records << name + "|" + gridRef + "|" + symbol;
  }
  QStringList records;
};

// Joins the encoded records into one work file inside a temporary folder, runs WriteOutputFiles on
// it, and returns both output files. The status callback captures locals by reference, so it is
// only valid during this call.
Written RunWriterPass(const QList<QByteArray>& records, const QString& selection = {}, bool preferredOrder = false,
                      bool tidy = false, RecordSink* sink = nullptr, QStringList* statuses = nullptr) {
  QTemporaryDir dir;
  QByteArray work;
  for (const QByteArray& r : records) work += r;
  test::WriteBytes(dir.filePath("dataout.wrk"), work);
  WriterPassOptions o;
  o.workFilePath = dir.filePath("dataout.wrk");
  o.namesFilePath = dir.filePath("R2K.NAM");
  o.distributionFilePath = dir.filePath("R2K.DIS");
  o.speciesSelection = selection;
  o.preferredOrder = preferredOrder;
  o.tidyNames = tidy;
  if (sink) o.sinks.push_back(sink);
  if (statuses) o.speciesStarted = [&](const QString& name) { *statuses << name; };
  const qint64 species = WriteOutputFiles(o);
  // The outputs are read before the QTemporaryDir goes out of scope, because its destructor
  // deletes the folder and everything in it.
  return {test::ReadBytes(o.namesFilePath), test::ReadBytes(o.distributionFilePath), species};
}

QList<QByteArray> ThreeSpecies() {
  // Three species with 2, 0 and 1 plotted records: the middle one never reached the work file.
  return {EncodeWorkRecord("A", "Aglais urticae", "SU1234", "01/05/2001"),
          EncodeWorkRecord("D", "Aglais urticae", "TQ38", "01/05/2001"),
          EncodeWorkRecord("G+", "Bombus pratorum", MissingGridRef(), "")};
}

}  // namespace

class TestDmapOutput : public QObject {
  Q_OBJECT
 private slots:
  // The golden files fix the exact bytes. The count of 2 matches the species that reached the work
  // file. speciesStarted is called once per species, in work-file order.
  void threeSpecies() {
    QStringList statuses;
    const Written w = RunWriterPass(ThreeSpecies(), {}, false, false, nullptr, &statuses);
    QCOMPARE(test::CompareWithGolden(w.names, "dmap/three_taxa.NAM"), QString());
    QCOMPARE(test::CompareWithGolden(w.distribution, "dmap/three_taxa.DIS"), QString());
    QCOMPARE(w.species, 2);
    QCOMPARE(statuses, (QStringList{"Aglais urticae", "Bombus pratorum"}));
  }

  // With no records at all, both files are still written, matching the empty golden files, and the
  // count is 0.
  void emptyRun() {
    const Written w = RunWriterPass({});
    QCOMPARE(test::CompareWithGolden(w.names, "dmap/empty.NAM"), QString());
    QCOMPARE(test::CompareWithGolden(w.distribution, "dmap/empty.DIS"), QString());
    QCOMPARE(w.species, 0);
  }

  // A selection that names no species in the work file gives the same files as a run with no
  // records.
  void selectionExcludingEverySpecies() {
    const Written w = RunWriterPass(ThreeSpecies(), "[Nothing here]");
    QCOMPARE(test::CompareWithGolden(w.names, "dmap/empty.NAM"), QString());
    QCOMPARE(test::CompareWithGolden(w.distribution, "dmap/empty.DIS"), QString());
  }

  // Kept species are numbered from 1 in the names file. In the distribution file, a species block
  // starts with its number, then has one line per record (grid reference, two blanks, symbol), and
  // the file ends with "  -1". All lines end in CRLF. The missing grid reference is written as
  // ZZ9999999999, and the sink receives the same record.
  void selectionKeepsChosenSpecies() {
    CollectingSink sink;
    const Written w = RunWriterPass(ThreeSpecies(), "[Bombus pratorum]", false, false, &sink);
    QCOMPARE(w.names, QByteArray("  1  Bombus pratorum\r\n"));
    QCOMPARE(w.distribution, QByteArray(" 1\r\nZZ9999999999  G+\r\n  -1\r\n"));
    QCOMPARE(sink.records, QStringList{"Bombus pratorum|ZZ9999999999|G+"});
  }

  // With preferredOrder and tidyNames both on, the "{0012}" style prefix is dropped and the
  // bracketed subgenus is removed from the names file. A name without a prefix is still kept and
  // numbered.
  void orderPrefixAndTidyNames() {
    CollectingSink sink;
    const Written w = RunWriterPass({EncodeWorkRecord("A", "{0012}Bombus (Pyrobombus) pratorum", "SU1234", ""),
                                     EncodeWorkRecord("A", "{0013}Bufo bufo", "SU1234", ""),
                                     EncodeWorkRecord("A", "No prefix", "SU1234", "")},
                                    {}, true, true, &sink);
    QCOMPARE(w.names, QByteArray("  1  Bombus pratorum\r\n  2  Bufo bufo\r\n  3  No prefix\r\n"));
    // The map outputs keep the full name, without the order prefix.
    QCOMPARE(sink.records.first(), QStringLiteral("Bombus (Pyrobombus) pratorum|SU1234|A"));
  }

  // Two records for the same species and square, with different symbols, both appear, one line
  // each, in the order they were read.
  void recordsAreNotMerged() {
    const Written w = RunWriterPass({EncodeWorkRecord("A", "Bufo", "SU1234", ""), EncodeWorkRecord("D", "Bufo", "SU1234", "")});
    QCOMPARE(w.distribution, QByteArray(" 1\r\nSU1234  A\r\nSU1234  D\r\n  -1\r\n"));
  }

  // The names file is written in Windows-1252, so the accented letter takes one byte rather than
  // its two UTF-8 bytes.
  void accentedNamesStayWindows1252() {
    const Written w = RunWriterPass({EncodeWorkRecord("A", QString::fromUtf8("Bryum caespiticium Hédw."), "SU1234", "")});
    QCOMPARE(w.names, QByteArray("  1  Bryum caespiticium H\xE9" "dw.\r\n"));
  }

  // A missing work file makes the pass throw RunError, and neither the names file nor the
  // distribution file is left behind.
  void failedPassLeavesNoOutputFiles() {
    QTemporaryDir dir;
    WriterPassOptions o;
    o.workFilePath = dir.filePath("missing.wrk");
    o.namesFilePath = dir.filePath("R2K.NAM");
    o.distributionFilePath = dir.filePath("R2K.DIS");
    QVERIFY_THROWS_EXCEPTION(RunError, WriteOutputFiles(o));
    QVERIFY(QDir(dir.path()).entryList(QDir::Files).isEmpty());
  }

  // A bracketed group after the first word is removed together with the blank before it. An author
  // in brackets at the end goes the same way. A name that starts with a bracket, or has no closing
  // bracket, is returned unchanged.
  void dmapTidy_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("tidy");
    QTest::newRow("subgenus") << "Bombus (Pyrobombus) pratorum" << "Bombus pratorum";
    QTest::newRow("no bracket") << "Bufo bufo" << "Bufo bufo";
    QTest::newRow("bracket first") << "(Pyrobombus) pratorum" << "(Pyrobombus) pratorum";
    QTest::newRow("unclosed") << "Bombus (Pyrobombus pratorum" << "Bombus (Pyrobombus pratorum";
    QTest::newRow("author in brackets") << "Bufo bufo (Linnaeus, 1758)" << "Bufo bufo";
  }
  void dmapTidy() {
    QFETCH(QString, name);
    QFETCH(QString, tidy);
    QCOMPARE(DmapTidy(name), tidy);
  }

  // symbolSource is the integer value of SymbolRule, 0 to 4. Year2, class count and interval are
  // text settings, read with WholeNumber in the test body. Year1 keeps its default.
  void symbolKey_data() {
    QTest::addColumn<int>("symbolSource");
    QTest::addColumn<QString>("year2");
    QTest::addColumn<QString>("classes");
    QTest::addColumn<QString>("interval");
    QTest::addColumn<QString>("golden");
    QTest::newRow("year range") << 0 << "2005" << "3" << "5" << "key_year.MPK";
    QTest::newRow("year range, equal years") << 0 << "2000" << "3" << "5" << "key_year_equal.MPK";
    QTest::newRow("numeric abundance") << 1 << "2005" << "4" << "5" << "key_numeric.MPK";
    QTest::newRow("numeric abundance, interval 1") << 1 << "2005" << "3" << "1" << "key_numeric_interval1.MPK";
    QTest::newRow("abundance range, empty row value") << 2 << "2005" << "3" << "5" << "key_abundance.MPK";
    QTest::newRow("sample method") << 3 << "2005" << "3" << "5" << "key_sample.MPK";
    QTest::newRow("stage") << 4 << "2005" << "3" << "5" << "key_stage.MPK";
  }
  // Each rule writes a different key layout, checked against its golden file. Clearing the value
  // of row index 2 tests how a symbol row with no value is written.
  void symbolKey() {
    QFETCH(int, symbolSource);
    QFETCH(QString, year2);
    QFETCH(QString, classes);
    QFETCH(QString, interval);
    QFETCH(QString, golden);
    ExportSettings s;
    s.SymbolSource = SymbolRule(symbolSource);
    s.Year2 = year2;
    s.ClassCount = classes;
    s.ClassInterval = interval;
    s.AbundanceRanges.rows[2].value.clear();  // row 3 has a symbol but no value
    QTemporaryDir dir;
    const QString path = dir.filePath("R2K.MPK");
    WriteSymbolKey(path, s, WholeNumber(s.Year1), WholeNumber(s.Year2), ClassBounds(WholeNumber(s.ClassInterval)));
    QCOMPARE(test::CompareWithGolden(test::ReadBytes(path), "dmap/" + golden), QString());
  }

  // A setting that is empty or only blanks falls back to "R2K". Otherwise every blank is removed.
  void filePrefix_data() {
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("prefix");
    QTest::newRow("empty") << "" << "R2K";
    QTest::newRow("spaces only") << "   " << "R2K";
    QTest::newRow("spaces removed") << "my data" << "mydata";
  }
  void filePrefix() {
    QFETCH(QString, setting);
    QFETCH(QString, prefix);
    QCOMPARE(DmapFilePrefix(setting), prefix);
  }

  // FolderPart keeps everything up to and including the last backslash or slash. A bare name with
  // no separator comes back whole.
  void folderPart() {
    QCOMPARE(FolderPart("C:\\DMAPW\\DMAPW.EXE"), QStringLiteral("C:\\DMAPW\\"));
    QCOMPARE(FolderPart("/opt/dmap/dmapw.exe"), QStringLiteral("/opt/dmap/"));
    QCOMPARE(FolderPart("DMAPW.EXE"), QStringLiteral("DMAPW.EXE"));
  }

  // Drive letters are resolved through the dosdevices link. Existing folders are matched without
  // regard to case and keep their real spelling, so "DMAPW" becomes "DmapW", while a file that
  // does not exist keeps its case as given. A native absolute path is unchanged. A relative path
  // only has its backslashes turned into slashes.
  void drivePathsResolveThroughTheWinePrefix() {
    QTemporaryDir prefix;
    QDir(prefix.path()).mkpath("drive_c/DmapW");
    QDir(prefix.path()).mkpath("dosdevices");
    QFile::link(prefix.filePath("drive_c"), prefix.filePath("dosdevices/c:"));
    QCOMPARE(NativePath("C:\\DMAPW\\DMAPW.EXE", prefix.path()), prefix.path() + "/dosdevices/c:/DmapW/DMAPW.EXE");
    QCOMPARE(NativePath("c:/dmapw/", prefix.path()), prefix.path() + "/dosdevices/c:/DmapW/");
    QCOMPARE(NativePath("/home/me/DMAP/dmapw.exe", prefix.path()), QStringLiteral("/home/me/DMAP/dmapw.exe"));
    QCOMPARE(NativePath("maps\\out", prefix.path()), QStringLiteral("maps/out"));
  }

  // Windows paths reach only what the Wine prefix maps; nothing is created on the way.
  void windowsPathsResolveOnlyThroughMappings_data() {
    // An unmapped drive still yields a path under dosdevices, with the drive letter in lower case,
    // but it comes with a problem. Network paths go through dosdevices/unc/server/share.
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("native");  // below the prefix; empty: as given
    QTest::addColumn<QString>("problem");  // part of the explanation; empty: none
    QTest::newRow("mapped drive") << "C:\\DMAPW\\DMAPW.EXE" << "/dosdevices/c:/DmapW/DMAPW.EXE" << "";
    QTest::newRow("unmapped drive") << "D:\\DMAPW\\DMAPW.EXE" << "/dosdevices/d:/DMAPW/DMAPW.EXE"
                                    << "the drive D: of D:\\DMAPW\\DMAPW.EXE is not mapped in the Wine prefix";
    QTest::newRow("mounted share") << "\\\\fileserver\\maps\\DMAPW\\DMAPW.EXE"
                                   << "/dosdevices/unc/fileserver/maps/DMAPW/DMAPW.EXE" << "";
    QTest::newRow("share not mounted") << "\\\\otherserver\\maps\\DMAPW.EXE"
                                       << "/dosdevices/unc/otherserver/maps/DMAPW.EXE"
                                       << "the network share \\\\otherserver\\maps of \\\\otherserver\\maps\\DMAPW.EXE is not mounted";
    QTest::newRow("native") << "/opt/dmap/DMAPW.EXE" << "" << "";
  }
  // Only drive c: and the share fileserver\maps are mapped, through links. Listing the files
  // before and after checks that ResolvePath creates nothing. An empty problem is contained in any
  // string, so rows without a problem only check ok().
  void windowsPathsResolveOnlyThroughMappings() {
    QFETCH(QString, path);
    QFETCH(QString, native);
    QFETCH(QString, problem);
    QTemporaryDir prefix;
    QDir(prefix.path()).mkpath("drive_c/DmapW");
    QDir(prefix.path()).mkpath("shares/maps");
    QDir(prefix.path()).mkpath("dosdevices/unc/fileserver");
    QFile::link(prefix.filePath("drive_c"), prefix.filePath("dosdevices/c:"));
    QFile::link(prefix.filePath("shares/maps"), prefix.filePath("dosdevices/unc/fileserver/maps"));
    const QStringList before = test::FilesBelow(prefix.path());
    const ResolvedPath resolved = ResolvePath(path, prefix.path());
    QCOMPARE(resolved.native, native.isEmpty() ? path : prefix.path() + native);
    QCOMPARE(resolved.ok(), problem.isEmpty());
    QVERIFY2(resolved.problem.contains(problem), qPrintable(resolved.problem));
    QCOMPARE(test::FilesBelow(prefix.path()), before);
  }

  // Because the program file does not exist, the starter is never called and a single help message
  // is shown.
  void runDmapMissingProgram() {
    QTemporaryDir dir;
    bool started = false;
    test::ScriptedHost prompts;
    test::FixedClock clock;
    QVERIFY(!RunDmap(dir.filePath("DMAPW.EXE"), prompts, clock, [&](const LaunchPlan&, QString*) { return started = true; }));
    QVERIFY(!started);
    QCOMPARE(prompts.messages, QStringList{"Help: Cannot Find DMAP"});
  }

  // A program that is there but cannot be started goes to the error report, whose
  // answer is to go on.
  void runDmapStartFailureIsReported() {
    // The starter is called exactly once, with no retry. The error text it sets is placed in
    // brackets inside the reported message.
    QTemporaryDir dir;
    test::WriteBytes(dir.filePath("dmap.sh"), "#!/bin/sh\n");
    int attempts = 0;
    test::ScriptedHost prompts;
    test::FixedClock clock;
    QVERIFY(!RunDmap(dir.filePath("dmap.sh"), prompts, clock, [&](const LaunchPlan&, QString* error) {
      ++attempts;
      *error = "Permission denied";
      return false;
    }));
    QCOMPARE(attempts, 1);
    QCOMPARE(prompts.messages, QStringList{"Help: Unexpected Error In [- MainForm:RunDmap, Error Number 5, DMAP could not "
                                           "be started (Permission denied)]"});
  }

  // This uses the default starter, so the script really runs. It writes its working folder into
  // started.txt in the folder it starts in. QTRY waits because the process runs apart from the
  // test, and the output is compared with the canonical form of the folder.
  void runDmapStartsInItsFolder() {
    QTemporaryDir dir;
    const QString script = dir.filePath("dmap.sh");
    test::WriteBytes(script, "#!/bin/sh\npwd > started.txt\n");
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    test::ScriptedHost prompts;
    test::FixedClock clock;
    QVERIFY2(RunDmap(script, prompts, clock), qPrintable(prompts.messages.join('\n')));
    QTRY_VERIFY(QFile::exists(dir.filePath("started.txt")));
    QTRY_COMPARE(test::ReadBytes(dir.filePath("started.txt")).trimmed(), QDir(dir.path()).canonicalPath().toUtf8());
  }

  // For a .EXE file beginning with "MZ", the plan runs wine with the program as its only argument,
  // in the folder that holds the program.
  void windowsProgramsStartThroughWine() {
    QTemporaryDir dir;
    test::WriteBytes(dir.filePath("DMAPW.EXE"), "MZ");
    const LaunchPlan plan = PlanDmapLaunch(dir.filePath("DMAPW.EXE"), dir.path());
    QCOMPARE(plan.program, QStringLiteral("wine"));
    QCOMPARE(plan.arguments, QStringList{dir.filePath("DMAPW.EXE")});
    QCOMPARE(plan.workingDirectory, dir.path());
  }

  // Without Wine on the search path a Windows DMAP is not started: the user is told
  // that Wine is needed and how to get it. With Wine there, it starts through it.
  void windowsProgramWithoutWineSaysWineIsNeeded_data() {
    QTest::addColumn<bool>("wineInstalled");
    QTest::newRow("no wine") << false;
    QTest::newRow("wine installed") << true;
  }
  // PATH is replaced by a folder that holds either a fake wine script or nothing. It is restored
  // before any check, because a failing QCOMPARE returns at once and would otherwise leave PATH
  // changed for later tests.
  void windowsProgramWithoutWineSaysWineIsNeeded() {
    QFETCH(bool, wineInstalled);
    QTemporaryDir dir, bin;
    test::WriteBytes(dir.filePath("DMAPW.EXE"), "MZ");
    if (wineInstalled) {
      test::WriteBytes(bin.filePath("wine"), "#!/bin/sh\n");
      QFile::setPermissions(bin.filePath("wine"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", bin.path().toUtf8());
    QStringList started;
    test::ScriptedHost prompts;
    test::FixedClock clock;
    const bool ok = RunDmap(dir.filePath("DMAPW.EXE"), prompts, clock, [&](const LaunchPlan& plan, QString*) {
      started << plan.program;
      return true;
    });
    qputenv("PATH", path);
    QCOMPARE(ok, wineInstalled);
    QCOMPARE(started, wineInstalled ? QStringList{"wine"} : QStringList());
    QCOMPARE(prompts.messages, wineInstalled ? QStringList() : QStringList{"Help: " + WineMissingMessage()});
    if (!wineInstalled) {
      QVERIFY(WineMissingMessage().contains("Wine"));
      QVERIFY(WineMissingMessage().contains("apt install wine"));
    }
  }

  // The unreadable dates of a run: each once, one to a line, counted, at most twenty
  // listed and the rest counted as "and N more".
  void dateWarningsAreListedAndCounted_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("listed");
    QTest::addColumn<QString>("tail");
    QTest::newRow("one") << 1 << 1 << "";
    QTest::newRow("twenty") << 20 << 20 << "";
    QTest::newRow("twenty-one") << 21 << 20 << "\nand 1 more";
    QTest::newRow("a thousand") << 1000 << 20 << "\nand 980 more";
  }
  // Each date is added twice but counted once. The message is a header that is singular for one
  // date, a blank line, up to 20 dates, then "and N more". For example, 1000 dates list 20 and end
  // with "and 980 more".
  void dateWarningsAreListedAndCounted() {
    QFETCH(int, count);
    QFETCH(int, listed);
    QFETCH(QString, tail);
    DateWarningList warnings;
    for (int i = 0; i < count; ++i) {
      warnings.Add(QStringLiteral("Summer %1").arg(1900 + i));
      warnings.Add(QStringLiteral("Summer %1").arg(1900 + i));  // each date once
    }
    QCOMPARE(warnings.dates().size(), count);
    const QStringList lines = warnings.Message().split('\n');
    QCOMPARE(lines[0], count == 1 ? QStringLiteral("Date Warning For 1 Date That Could Not Be Read:")
                                  : QStringLiteral("Date Warning For %1 Dates That Could Not Be Read:").arg(count));
    QCOMPARE(lines[1], QString());
    for (int i = 0; i < listed; ++i) QCOMPARE(lines[2 + i], QStringLiteral("Summer %1").arg(1900 + i));
    QCOMPARE(lines.size(), 2 + listed + (tail.isEmpty() ? 0 : 1));
    QVERIFY(warnings.Message().endsWith(tail.isEmpty() ? lines.last() : tail));
  }

  // Dates with spaces stay apart from each other: "Summer 1998" and "sometime in May"
  // are two lines, not one run of words.
  void dateWarningsKeepDatesApart() {
    // A list is empty before any Add. A date made only of blanks is shown in quotes so that its
    // line is not blank.
    DateWarningList warnings;
    QVERIFY(warnings.isEmpty());
    for (const char* date : {"Summer 1998", "sometime in May", "1999-13-40", " "}) warnings.Add(date);
    QCOMPARE(warnings.Message(), QStringLiteral("Date Warning For 4 Dates That Could Not Be Read:\n\nSummer 1998\n"
                                                "sometime in May\n1999-13-40\n\" \""));
  }

  // What is checked before a run reads anything: each problem names its box and path.
  void problemsBeforeRun_data() {
    // An empty data column stays empty. Sources named with "Recorder" keep the data text as given,
    // because it is not joined to the folder. "%1" in an expected beginning stands for the
    // temporary folder.
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("data");   // relative to the folder; "" stays empty
    QTest::addColumn<QString>("dmap");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QStringList>("expected");  // the beginnings of the problems
    QTest::newRow("all well") << "MapMate Export" << "export.txt" << "dmap/DMAPW.EXE" << "R2K" << QStringList();
    QTest::newRow("spaces in the prefix are no problem") << "MapMate Export" << "export.txt" << "dmap/DMAPW.EXE"
                                                          << "My Moths" << QStringList();
    QTest::newRow("empty data path") << "MapMate Export" << "" << "dmap/DMAPW.EXE" << "R2K"
                                     << QStringList{"Path To Data Is Empty: Choose The MapMate Export File"};
    QTest::newRow("missing data file") << "Levana" << "gone.txt" << "dmap/DMAPW.EXE" << "R2K"
                                       << QStringList{"Path To Data: %1/gone.txt Does Not Exist"};
    QTest::newRow("data path naming a folder") << "Marlpit" << "dmap" << "dmap/DMAPW.EXE" << "R2K"
                                               << QStringList{"Path To Data Names A Folder (%1/dmap)"};
    QTest::newRow("empty DMAP path") << "MapMate Export" << "export.txt" << "" << "R2K"
                                     << QStringList{"Path To DMAPW Is Empty"};
    QTest::newRow("DMAP path naming a folder") << "MapMate Export" << "export.txt" << "dmap" << "R2K"
                                               << QStringList{"Path To DMAPW Names A Folder (%1/dmap): Give The DMAP "
                                                              "Program In It, Such As %1/dmap/DMAPW.EXE"};
    QTest::newRow("missing DMAP folder") << "MapMate Export" << "export.txt" << "nowhere/DMAPW.EXE" << "R2K"
                                         << QStringList{"Path To DMAPW: The Folder %1/nowhere/ Does Not Exist"};
    QTest::newRow("slash in the prefix") << "MapMate Export" << "export.txt" << "dmap/DMAPW.EXE" << "a/b"
                                         << QStringList{"DMAP File Prefix \"a/b\" Holds \"/\", Which Cannot Be In A File Name"};
    QTest::newRow("several characters") << "MapMate Export" << "export.txt" << "dmap/DMAPW.EXE" << "a:b?c:"
                                        << QStringList{"DMAP File Prefix \"a:b?c:\" Holds \":\", \"?\", Which"};
    QTest::newRow("everything at once") << "MapMate Export" << "" << "nowhere/DMAPW.EXE" << "x|y"
                                        << QStringList{"Path To Data Is Empty", "Path To DMAPW: The Folder",
                                                       "DMAP File Prefix \"x|y\""};
    QTest::newRow("Recorder 6 connection text is not a file") << "Recorder 6" << "" << "dmap/DMAPW.EXE" << "R2K"
                                                              << QStringList();
    // When the source reports its own reason, that reason is the only problem returned, even
    // though the DMAP path is empty and the prefix holds "/".
    QTest::newRow("the source's own reason comes alone") << "Recorder 2002" << "NBNDATA.MDB" << "" << "a/b"
                                                         << QStringList{"Cannot Locate Species Dictionary"};
  }
  // SourceType gets the code of the source kind whose name matches the row; if no name matches,
  // the default stays. Expected entries are beginnings of the problems and must match in number
  // and order.
  void problemsBeforeRun() {
    QFETCH(QString, source);
    QFETCH(QString, data);
    QFETCH(QString, dmap);
    QFETCH(QString, prefix);
    QFETCH(QStringList, expected);
    QTemporaryDir dir;
    QVERIFY(QDir().mkpath(dir.filePath("dmap")));
    test::WriteBytes(dir.filePath("export.txt"), "x");
    ExportSettings s;
    for (const SourceKind& kind : SourceKinds())
      if (kind.name == source) s.SourceType = kind.code;
    s.DataPath = data.isEmpty() || source.startsWith("Recorder") ? data : dir.filePath(data);
    s.DmapPath = dmap.isEmpty() ? dmap : dir.filePath(dmap);
    s.FilePrefix = prefix;
    const QStringList problems = ProblemsBeforeRun(s, dir.path());
    QCOMPARE(problems.size(), expected.size());
    for (qsizetype i = 0; i < problems.size(); ++i)
      QVERIFY2(problems[i].startsWith(expected[i].contains("%1") ? expected[i].arg(dir.path()) : expected[i]),
               qPrintable(problems[i]));
  }

  // There are 59 codes. Each text is its code character, then " = ", then the description. The set
  // of code characters also has 59 members, so no code repeats.
  void symbolCodes() {
    const auto& codes = SymbolCodes();
    QCOMPARE(codes.size(), size_t(59));
    QCOMPARE(QString(codes.front().text), QStringLiteral("A = Black Circle Max"));
    QCOMPARE(QString(codes[18].text), QStringLiteral("S = Pied Circle Max"));
    QCOMPARE(QString(codes[28].text), QStringLiteral("n = Grey Square"));
    QCOMPARE(QString(codes[45].text), QStringLiteral("= = = Symbol"));
    QCOMPARE(QString(codes.back().text), QStringLiteral("- = No Plot"));
    QSet<char> seen;
    for (const auto& c : codes) {
      QCOMPARE(c.text[0], c.code);  // every text starts with its code
      QCOMPARE(QByteArray(c.text).mid(1, 3), QByteArray(" = "));
      seen.insert(c.code);
    }
    QCOMPARE(seen.size(), 59);
  }

  // Each code is drawn as its list text names it: the colour and shape words, Max for
  // the largest of a family and Min for the smallest, the marks and quantities as text.
  void symbolLooksMatchTheirListTexts() {
    // '-' draws nothing. A text ending in Symbol or Quantity draws its own code character.
    // Otherwise the first two words give the fill and the shape; Max means size step 0 and Min
    // means step 5. An unnamed size must belong to the same family as the code before it and be
    // exactly one step smaller in size.
    int sizeOfLast = -1;
    QString familyOfLast;
    for (const SymbolCode& c : SymbolCodes()) {
      const QString text = QString::fromLatin1(c.text).mid(4);
      const SymbolLook look = LookOf(c.code);
      if (c.code == '-') {
        QCOMPARE(look.shape, SymbolShape::Nothing);
        continue;
      }
      if (text.endsWith(QLatin1String("Symbol")) || text.endsWith(QLatin1String("Quantity"))) {
        QCOMPARE(look.shape, SymbolShape::Character);
        QCOMPARE(look.character, c.code);
        continue;
      }
      const QStringList words = text.split(QLatin1Char(' '));
      QCOMPARE(FillName(look.fill), words[0].toLower());
      QCOMPARE(ShapeName(look.shape), words[1].toLower());
      const QString family = words[0] + words[1];
      if (words.value(2) == QLatin1String("Max")) QCOMPARE(look.sizeStep, 0);
      else if (words.value(2) == QLatin1String("Min")) QCOMPARE(look.sizeStep, 5);
      else {
        QCOMPARE(family, familyOfLast);
        QCOMPARE(look.sizeStep, sizeOfLast + 1);  // the unnamed sizes step down in list order
      }
      sizeOfLast = look.sizeStep;
      familyOfLast = family;
    }
    // A character that is not in the code list draws nothing, whether it is a letter or a blank.
    QCOMPARE(LookOf('x').shape, SymbolShape::Nothing);  // not a DMAP code
    QCOMPARE(LookOf(' ').shape, SymbolShape::Nothing);
  }
};

// Runs the test slots under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestDmapOutput)
#include "tst_dmap_output.moc"
