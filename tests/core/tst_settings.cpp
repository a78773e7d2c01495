// ExportSettings, Validate, the year entry and the settings files.
#include "app/export_settings.h"
#include "app/settings_file.h"
#include "sources/source_kinds.h"
#include "base/text_codec.h"
#include "base/dates.h"
#include "sources/record_filter.h"
#include "support/test_files.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace fenwright;

namespace {

// Builds settings whose survey list holds "All Surveys" at index 0 and the three names at indices
// 1 to 3, in the order given. Tests deselect index 0 where they need a plain pick, as at index 1
// "Garden Survey" and index 3 "Bats".
ExportSettings WithSurveys() {
  ExportSettings s;
  s.Surveys.SetNames({QStringLiteral("Garden Survey"), QStringLiteral("Moth Trap"), QStringLiteral("Bats")});
  return s;
}

// A compact text of every stored setting, for comparing two settings values.
QString StoredSettingsText(const ExportSettings& s) { return QString::fromLatin1(SettingsFileBytes(s)); }

}  // namespace

// Each private slot is one Qt Test case. The `_data` slots supply rows to the slot of the same
// name without the suffix, and QFETCH reads each row's columns by name.
class TestSettings : public QObject {
  Q_OBJECT
 private slots:
  // CompareWithGolden yields an empty text when the bytes match the stored file, so a mismatch
  // shows its description in the failure. The line-end count means that any stored setting added
  // or dropped changes both this 60 and the golden file.
  void initialSettingsMatchHandWrittenFile() {
    QCOMPARE(QString(test::CompareWithGolden(SettingsFileBytes(ExportSettings{}), "settings/initial.ini")), QString());
    QCOMPARE(SettingsFileBytes(ExportSettings{}).count("\r\n"), 60);
  }

  // Gives every stored field a value unlike its initial one, so a field that save or load drops
  // shows up as a difference in the compared texts.
  void saveThenLoadReproducesEverySetting() {
    ExportSettings s = WithSurveys();
    s.SourceType = SourceCode::Marlpit;
    s.DataPath = QStringLiteral("/data/Marlpit.mdb");
    s.DmapPath = QStringLiteral("D:\\Maps\\DMAPW.EXE");
    s.FilePrefix = QStringLiteral("Bats North");
    s.SymbolSource = SymbolRule::Stage;
    s.Year1 = "1990"; s.Year2 = "1999";
    s.BeforeSymbol = "a"; s.BetweenSymbol = "b"; s.AfterSymbol = "G+";
    s.ClassCount = "7"; s.ClassInterval = "12";
    s.TreatMissingAsOne = false;
    s.NumericUseCountTwo = 1; s.RangeUseCountTwo = 1;
    for (int i = 0; i < 6; ++i) {
      s.AbundanceRanges.rows[i] = {QStringLiteral("abn%1").arg(i), QStringLiteral("%1").arg(i)};
      s.SampleMethods.rows[i] = {QStringLiteral("Méthode %1").arg(i), QStringLiteral("m%1").arg(i)};
      s.Stages.rows[i] = {QStringLiteral("stage %1").arg(i), QStringLiteral("s%1").arg(i)};
    }
    s.AbundanceRanges.otherSymbol = "X"; s.SampleMethods.otherSymbol = "Y"; s.Stages.otherSymbol = "-";
    s.SampleUserField = 4; s.StageUserField = 8;
    // Clears "All Surveys" first, so only index 1 ("Garden Survey") and index 3 ("Bats") stay
    // selected; the load later must reproduce exactly {false, true, false, true}.
    s.Surveys.Select(0, false); s.Surveys.Select(1); s.Surveys.Select(3);
    s.RefreshLists = true; s.NoTimeout = true; s.UsePreferredNames = true;

    QTemporaryDir dir;
    SettingsDocument saved;
    saved.settings = s;
    // Set beforehand so the test can see that a successful save clears the mark.
    saved.SettingsChanged = true;
    const QString path = dir.filePath("project.ini");
    QVERIFY(saved.SaveMySettings(path).ok);
    QVERIFY(!saved.SettingsChanged);

    SettingsDocument loaded;
    // The loading side needs the same survey names, or the survey lines would only be held in
    // `wanted` and select nothing.
    loaded.settings = WithSurveys();
    loaded.SettingsChanged = true;
    // The second argument is false here; with true, as in missingFileChangesNothing, the path also
    // becomes DefaultSettingsFile.
    QVERIFY(loaded.LoadMySettings(path, false));
    QCOMPARE(StoredSettingsText(loaded.settings), StoredSettingsText(s));
    QCOMPARE(loaded.settings.Surveys.selected, (QList<bool>{false, true, false, true}));
    QVERIFY(!loaded.SettingsChanged);
    QCOMPARE(loaded.CurrentSettingsFile, path);
    // The caption ends in the file name cut before its first dot, so "project.ini" gives
    // "project".
    QCOMPARE(loaded.caption, QStringLiteral("Rididuz ARAV Irudod Using project"));
    // Windows-1252 on disk: the accented letter is one byte.
    QVERIFY(test::ReadBytes(path).contains("M\xE9thode 1"));
  }

  // Each row is a raw file and a '|'-separated set of pieces checked against the stored text
  // written back out. Keys are exactly nine characters, padded with spaces (as in "Year One "),
  // followed by ":=:" and the value. Pieces such as "Data Sour:=:6" or "Sym Sourc:=:2" are the
  // initial values, which show that a line was skipped.
  void loadingLines_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("expectedStored");  // key=value pieces of the stored text that must hold
    QTest::newRow("only Data Path changes only DataPath") << QByteArray("Data Path:=:E:\\x.mdb\r\n") << "Data Path:=:E:\\x.mdb|Year One :=:2000|Data Sour:=:6";
    QTest::newRow("key in other letter case is ignored") << QByteArray("data path:=:E:\\x.mdb\r\n") << "Data Path:=:C:\\Recorder 2002\\Database\\NBNDATA.MDB";
    QTest::newRow("10-character key is ignored") << QByteArray("Data Path :=:E:\\x.mdb\r\n") << "Data Path:=:C:\\Recorder 2002\\Database\\NBNDATA.MDB";
    // The trailing "\r" proves the value is stored empty right up to its line end, not left at its
    // initial path.
    QTest::newRow("empty value empties the setting") << QByteArray("Data Path:=:\r\n") << "Data Path:=:\r";
    QTest::newRow("a later line wins") << QByteArray("File Pref:=:A\r\nFile Pref:=:B\r\n") << "File Pref:=:B";
    // "\n" alone ends a line just as "\r\n" does.
    QTest::newRow("LF line ends are read too") << QByteArray("File Pref:=:A\nYear One :=:1990\n") << "File Pref:=:A|Year One :=:1990";
    QTest::newRow("a lone CR ends a line (older Macs)") << QByteArray("File Pref:=:A\rYear One :=:1990\rData Sour:=:3\r")
                                                        << "File Pref:=:A|Year One :=:1990|Data Sour:=:3";
    QTest::newRow("any order") << QByteArray("Year Two :=:2010\r\nRefresh  :=:True\r\n") << "Year Two :=:2010|Refresh  :=:True";
    QTest::newRow("unknown keys are ignored") << QByteArray("Colour   :=:red\r\nFile Pref:=:Z\r\n") << "File Pref:=:Z";
    QTest::newRow("source type by its code") << QByteArray("Data Sour:=:5\r\n") << "Data Sour:=:5";
    // Codes 1 to 6 name a source, so 9 leaves the initial 6 in place.
    QTest::newRow("unknown source code is skipped") << QByteArray("Data Sour:=:9\r\n") << "Data Sour:=:6";
    QTest::newRow("symbol source option index") << QByteArray("Sym Sourc:=:4\r\n") << "Sym Sourc:=:4";
    // The symbol-source index runs 0 to 4, one per frame, so 7 leaves the initial 2.
    QTest::newRow("symbol source naming no option is skipped") << QByteArray("Sym Sourc:=:7\r\n") << "Sym Sourc:=:2";
    QTest::newRow("Treat As False chooses Ignore") << QByteArray("Treat As :=:False\r\n") << "Treat As :=:False";
    // "1" reads as true and is written back as "True".
    QTest::newRow("boolean as number") << QByteArray("NoTimeout:=:1\r\n") << "NoTimeout:=:True";
    QTest::newRow("unreadable boolean is skipped") << QByteArray("NoTimeout:=:maybe\r\n") << "NoTimeout:=:False";
    QTest::newRow("user field in range") << QByteArray("Mpt Usr02:=:6\r\n") << "Mpt Usr02:=:6";
    // 6 and 8 are accepted elsewhere, while 9 falls outside the range, so the initial 1 stays.
    QTest::newRow("user field out of range is skipped") << QByteArray("Mpt Usr01:=:9\r\n") << "Mpt Usr01:=:1";
    QTest::newRow("count-two state") << QByteArray("Use C2 A2:=:1\r\n") << "Use C2 A2:=:1";
    // Only the leading number is read, so "1 (ticked)" gives state 1.
    QTest::newRow("count-two state by its leading number") << QByteArray("Use C2 A1:=:1 (ticked)\r\n") << "Use C2 A1:=:1";
    QTest::newRow("count-two state greyed") << QByteArray("Use C2 A1:=:2\r\n") << "Use C2 A1:=:2";
    // The states are 0, 1 and 2, as on a check box with a greyed state; 7 leaves the initial 0.
    QTest::newRow("count-two state beyond a check box is skipped") << QByteArray("Use C2 A1:=:7\r\n") << "Use C2 A1:=:0";
    QTest::newRow("table symbol and other") << QByteArray("Stg Txt28:=:Z\r\nAbn Cmb03:=:C\r\n") << "Stg Txt28:=:Z|Abn Cmb03:=:C";
    // Both encodings of the accented letter must load to the same text; the stored bytes are
    // decoded as Windows-1252 before comparing.
    QTest::newRow("Windows-1252 bytes") << QByteArray("File Pref:=:Caf\xE9\r\n") << QString::fromUtf8("File Pref:=:Café");
    QTest::newRow("UTF-8 bytes") << QByteArray("File Pref:=:Caf\xC3\xA9\r\n") << QString::fromUtf8("File Pref:=:Café");
    // The piece includes the line end, so "Moth Trap" must be the only survey line, with no "All
    // Surveys" line before it.
    QTest::newRow("survey line selects that survey only") << QByteArray("Survey   :=:Moth Trap\r\n") << "Survey   :=:Moth Trap\r\n";
    // The '!' piece requires that no survey line is stored at all.
    QTest::newRow("unknown survey leaves nothing selected") << QByteArray("Survey   :=:Nope\r\n") << "Mpt Usr02:=:1\r\n|!Survey";
    // The file names "Bats" first, but the stored lines follow the list order, index 1 before
    // index 3.
    QTest::newRow("survey lines add up") << QByteArray("Survey   :=:Bats\r\nSurvey   :=:Garden Survey\r\n") << "Survey   :=:Garden Survey\r\nSurvey   :=:Bats\r\n";
  }
  void loadingLines() {
    QFETCH(QByteArray, file);
    QFETCH(QString, expectedStored);
    QTemporaryDir dir;
    const QString path = dir.filePath("f.ini");
    test::WriteBytes(path, file);
    SettingsDocument doc;
    doc.settings = WithSurveys();
    QVERIFY(doc.LoadMySettings(path, false));
    // Decodes as Windows-1252, the encoding the file is written in, so that accented pieces
    // compare as text.
    const QString stored = FromWindows1252(SettingsFileBytes(doc.settings));
    for (const QString& piece : expectedStored.split('|')) {
      // A piece starting with '!' must be absent; any other piece must appear somewhere in the
      // stored text.
      if (piece.startsWith('!')) QVERIFY2(!stored.contains(piece.mid(1)), qPrintable(stored));
      else QVERIFY2(stored.contains(piece), qPrintable(piece + " not in\n" + stored));
    }
  }

  // Source code 3 is SourceCode::Marlpit. Applying it selects "All Surveys" even though the test
  // cleared it, and calls the observer once, after SourceType is already set.
  void choosingMarlpitSelectsAllSurveysAndRunsTheHook() {
    ExportSettings s = WithSurveys();
    s.Surveys.Select(0, false);
    struct Observer : SettingsLoadObserver {
      int calls = 0;
      // Starts at a value other than Marlpit, so a matching result can only come from the hook.
      SourceCode applied = SourceCode::Recorder6;
      void SourceTypeApplied(ExportSettings& settings) override {
        ++calls;
        applied = settings.SourceType;
      }
    } observer;
    ApplySettingsText(s, "Data Sour:=:3\r\n", &observer);
    QCOMPARE(observer.calls, 1);
    QCOMPARE(observer.applied, SourceCode::Marlpit);
    QVERIFY(s.Surveys.AllSurveysSelected());
  }

  // Survey lines naming surveys the list does not hold yet (Recorder 6 before it is
  // connected, a list not refreshed) select them when the list is next read, once; a
  // failed read shows "All Surveys" alone and keeps them waiting.
  void surveyLinesWaitForTheList() {
    // The first two names are not in the list, so both go to `wanted` and nothing is selected, not
    // even "All Surveys".
    ExportSettings s;  // the list holds "All Surveys" alone
    ApplySettingsText(s, "Survey   :=:Bats\r\nSurvey   :=:Moth Trap\r\n");
    QVERIFY(!s.Surveys.AnySelected());
    QCOMPARE(s.Surveys.wanted, (QStringList{"Bats", "Moth Trap"}));
    // A reset keeps `wanted`: the two names survive a failed read of the list.
    s.Surveys.ResetToAllSurveys();
    QVERIFY(s.Surveys.AllSurveysSelected());
    QCOMPARE(s.Surveys.entries, QStringList{"All Surveys"});
    QCOMPARE(s.Surveys.wanted.size(), 2);
    // The waiting names are matched on this read. Selection becomes index 2 ("Moth Trap") and
    // index 3 ("Bats"), index 0 is left off, and `wanted` is emptied.
    s.Surveys.SetNames({"Garden Survey", "Moth Trap", "Bats"});
    QCOMPARE(s.Surveys.selected, (QList<bool>{false, false, true, true}));
    QVERIFY(s.Surveys.wanted.isEmpty());
    // With nothing left waiting, a fresh list returns to "All Surveys". SelectedNames leaves "All
    // Surveys" out, so it is empty.
    s.Surveys.SetNames({"Garden Survey", "Moth Trap", "Bats"});  // a later refresh
    QVERIFY(s.Surveys.AllSurveysSelected());
    QCOMPARE(s.Surveys.SelectedNames(), QStringList{});
    // Lines the list holds select at once and leave nothing waiting; a new file's lines
    // replace what an earlier one left waiting.
    ExportSettings held = WithSurveys();
    // A leftover name from an earlier file that the new file's lines must replace.
    held.Surveys.wanted = {"Nope"};
    ApplySettingsText(held, "Survey   :=:Bats\r\n");
    QVERIFY(held.Surveys.wanted.isEmpty());
    QCOMPARE(held.Surveys.SelectedNames(), QStringList{"Bats"});
    // A file saved with "All Surveys" selected says so in a line of its own.
    ExportSettings all = WithSurveys();
    // An "All Surveys" line selects that entry directly and leaves nothing waiting.
    ApplySettingsText(all, "Survey   :=:All Surveys\r\n");
    QVERIFY(all.Surveys.wanted.isEmpty());
    QVERIFY(all.Surveys.AllSurveysSelected());
    ExportSettings waiting;
    // "All Surveys" selects at once, while "Bats" waits. When the list arrives, both "All Surveys"
    // and "Bats" end up selected and "Moth Trap" does not.
    ApplySettingsText(waiting, "Survey   :=:All Surveys\r\nSurvey   :=:Bats\r\n");
    waiting.Surveys.SetNames({"Bats", "Moth Trap"});
    QCOMPARE(waiting.Surveys.selected, (QList<bool>{true, true, false}));
  }

  void caption_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("caption");
    // Only the part before the first dot is kept, so "bats.north.ini" gives "bats".
    QTest::newRow("name cut before its first dot") << "/home/me/bats.north.ini" << "Rididuz ARAV Irudod Using bats";
    QTest::newRow("windows path") << "C:\\Projects\\moths.ini" << "Rididuz ARAV Irudod Using moths";
    // A path equal to the second argument of SettingsCaption gives the default-settings text in
    // place of a file name.
    QTest::newRow("default file") << "/prog/Fenwright.ini" << "Rididuz ARAV Irudod Using Default Settings";
  }
  void caption() {
    QFETCH(QString, path);
    QFETCH(QString, caption);
    QCOMPARE(SettingsCaption(path, "/prog/Fenwright.ini"), caption);
  }

  // A missing file makes LoadMySettings return false and leaves the settings untouched. The
  // document still records the default path, so a later save knows where to go.
  void missingFileChangesNothing() {
    QTemporaryDir dir;
    SettingsDocument doc;
    doc.settings.FilePrefix = "Mine";
    QVERIFY(!doc.LoadMySettings(dir.filePath("Fenwright.ini"), true));
    QCOMPARE(doc.settings.FilePrefix, QStringLiteral("Mine"));
    QCOMPARE(doc.DefaultSettingsFile, dir.filePath("Fenwright.ini"));
    QCOMPARE(doc.caption, DefaultSettingsCaption());
    // The first start: "&Save Settings" writes the default file without a dialog.
    QCOMPARE(doc.CurrentSettingsFile, dir.filePath("Fenwright.ini"));
    QVERIFY(doc.SaveGoesToDefaultFile());
  }

  // A data source the program does not know is skipped, and the user is told which line.
  void unknownDataSourceIsNamed() {
    ExportSettings s;
    const QStringList warnings = ApplySettingsText(s, "File Pref:=:A\r\nData Sour:=:9\r\nData Sour:=:3\r\n");
    QCOMPARE(warnings, QStringList{"line 2 \"Data Sour:=:9\" names no data source (1 to 6); the data source is left as it was"});
    QCOMPARE(s.SourceType, SourceCode::Marlpit);
  }

  // An ordinary file is used as a parent folder, so the save path cannot be created.
  void failedSaveIsReportedAndKeepsTheChangeMark() {
    QTemporaryDir dir;
    const QString blocker = dir.filePath("blocker");
    test::WriteBytes(blocker, "not a folder");
    SettingsDocument doc;
    doc.SettingsChanged = true;
    // The error must name the target file. SettingsChanged must stay set so the user is still
    // asked to save on close, and the blocking file must come through unchanged.
    const SaveResult r = doc.SaveMySettings(blocker + "/Fenwright.ini");
    QVERIFY(!r.ok);
    QVERIFY(r.error.contains("Fenwright.ini"));
    QVERIFY(doc.SettingsChanged);
    QCOMPARE(test::ReadBytes(blocker), QByteArray("not a folder"));
  }

  // The old content of 10000 'x' bytes is longer than the settings text. The byte-for-byte match
  // proves nothing of the old file is left past the new end.
  void saveReplacesAnExistingFileWhole() {
    QTemporaryDir dir;
    const QString path = dir.filePath("p.ini");
    test::WriteBytes(path, QByteArray(10000, 'x'));
    SettingsDocument doc;
    QVERIFY(doc.SaveMySettings(path).ok);
    QCOMPARE(test::ReadBytes(path), SettingsFileBytes(doc.settings));
    // Only the target file is left in the folder; no second file remains beside it.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"p.ini"});
  }

  // When nothing has changed the answer column is never read, so that row passes -1.
  void queryAppClose_data() {
    QTest::addColumn<bool>("changed");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("currentIsDefault");
    QTest::addColumn<bool>("expectEnd");
    QTest::addColumn<bool>("expectSaved");
    QTest::newRow("unchanged ends without asking") << false << -1 << true << true << false;
    QTest::newRow("No ends without saving") << true << int(SettingsDocument::CloseAnswer::No) << true << true << false;
    QTest::newRow("Cancel keeps running") << true << int(SettingsDocument::CloseAnswer::Cancel) << true << false << false;
    QTest::newRow("Yes saves the default file") << true << int(SettingsDocument::CloseAnswer::Yes) << true << true << true;
    // Yes with a path other than the default goes through AskSavePath; with the default path it
    // saves without the dialog.
    QTest::newRow("Yes asks for a project file") << true << int(SettingsDocument::CloseAnswer::Yes) << false << true << true;
  }
  void queryAppClose() {
    QFETCH(bool, changed);
    QFETCH(int, answer);
    QFETCH(bool, currentIsDefault);
    QFETCH(bool, expectEnd);
    QFETCH(bool, expectSaved);
    QTemporaryDir dir;
    SettingsDocument doc;
    doc.DefaultSettingsFile = dir.filePath("Fenwright.ini");
    doc.CurrentSettingsFile = currentIsDefault ? doc.DefaultSettingsFile : dir.filePath("project.ini");
    doc.SettingsChanged = changed;
    // Records whether each question was asked. The path question hands back the path it is
    // offered, so the test can look for the saved file at CurrentSettingsFile.
    struct Questions : SettingsDocument::CloseQuestions {
      SettingsDocument::CloseAnswer answer;
      bool asked = false, dialog = false;
      SettingsDocument::CloseAnswer AskSave() override {
        asked = true;
        return answer;
      }
      QString AskSavePath(const QString& initial) override {
        dialog = true;
        return initial;
      }
      void ShowError(const QString&) override {}
    } questions;
    questions.answer = SettingsDocument::CloseAnswer(answer);
    const auto decision = doc.QueryAppClose(questions);
    const bool asked = questions.asked, dialog = questions.dialog;
    QCOMPARE(decision == SettingsDocument::CloseDecision::EndProgram, expectEnd);
    // The save question is asked exactly when settings have changed.
    QCOMPARE(asked, changed);
    QCOMPARE(QFileInfo::exists(doc.CurrentSettingsFile), expectSaved);
    QCOMPARE(dialog, expectSaved && !currentIsDefault);
  }

  // symbolSource indexes the frames as in symbolBoxesTakeOnlySymbolCodes: 0 year ranges, 1 numeric
  // abundance, 2 to 4 the tables. Year checks run only under 0 and the class count only under 1,
  // so rows under other sources pass with bad values.
  void validate_data() {
    QTest::addColumn<int>("symbolSource");
    QTest::addColumn<QString>("year1");
    QTest::addColumn<QString>("year2");
    QTest::addColumn<QString>("classCount");
    QTest::addColumn<bool>("surveySelected");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QString>("year2After");
    const QStringList none;
    QTest::newRow("initial settings pass") << 0 << "2000" << "2005" << "3" << true << true << none << "2005";
    QTest::newRow("year 2 before year 1") << 0 << "2005" << "2000" << "3" << true << false << QStringList{"Year 2 Cannot Be Earlier Than Year 1"} << "2000";
    // An empty Year 2 takes Year 1's value, "1990", and the range then passes.
    QTest::newRow("empty year 2 copies year 1") << 0 << "1990" << "" << "3" << true << true << none << "1990";
    QTest::newRow("both years empty") << 0 << "" << "" << "3" << true << false << QStringList{"You Must Set Year 1"} << "";
    QTest::newRow("classes 1") << 1 << "2000" << "2005" << "1" << true << false << QStringList{"Number Of Classes Must Be In The Range 2 To 9"} << "2005";
    QTest::newRow("classes 10") << 1 << "2000" << "2005" << "10" << true << false << QStringList{"Number Of Classes Must Be In The Range 2 To 9"} << "2005";
    QTest::newRow("classes abc") << 1 << "2000" << "2005" << "abc" << true << false << QStringList{"Number Of Classes Must Be In The Range 2 To 9"} << "2005";
    QTest::newRow("bad classes with another source pass") << 2 << "2000" << "2005" << "abc" << true << true << none << "2005";
    QTest::newRow("bad years with another source pass") << 3 << "2005" << "2000" << "3" << true << true << none << "2000";
    QTest::newRow("no survey selected") << 0 << "2000" << "2005" << "3" << false << false << QStringList{"You Have No Surveys Selected"} << "2005";
    // Here a year problem is the only message; the survey problem is not reported beside it.
    QTest::newRow("year error hides the survey message") << 0 << "2005" << "2000" << "3" << false << false << QStringList{"Year 2 Cannot Be Earlier Than Year 1"} << "2000";
    QTest::newRow("year beyond 32 bits") << 0 << "2000" << "99999999999" << "3" << true << false << QStringList{"Year 2 Is Out Of Range"} << "99999999999";
    // "1e308" is refused as out of range, yet the order check still runs and reports a second
    // message.
    QTest::newRow("year 1e308") << 0 << "1e308" << "2005" << "3" << true << false << QStringList{"Year 1 Is Out Of Range", "Year 2 Cannot Be Earlier Than Year 1"} << "2005";
    // Both signs are bounded: -3000000000 lies below the 32-bit minimum.
    QTest::newRow("negative year beyond 32 bits") << 0 << "-3000000000" << "2005" << "3" << true << false << QStringList{"Year 1 Is Out Of Range"} << "2005";
  }
  void validate() {
    QFETCH(int, symbolSource);
    QFETCH(QString, year1);
    QFETCH(QString, year2);
    QFETCH(QString, classCount);
    QFETCH(bool, surveySelected);
    QFETCH(bool, ok);
    QFETCH(QStringList, messages);
    QFETCH(QString, year2After);
    ExportSettings s;
    s.SymbolSource = SymbolRule(symbolSource);
    s.Year1 = year1;
    s.Year2 = year2;
    s.ClassCount = classCount;
    // With no survey names loaded, index 0 is the only entry, so false leaves nothing selected.
    s.Surveys.Select(0, surveySelected);
    // Emptied so the test can see whether validation fills them.
    s.AfterSymbol.clear();
    s.Stages.otherSymbol.clear();
    const ValidationResult r = Validate(s);
    QCOMPARE(r.ok, ok);
    QStringList texts;
    for (const auto& m : r.messages) {
      texts << m.text;
      // Each message is titled after the frame of its boxes.
      const QString title = m.text.startsWith("Number Of Classes") ? "Numeric Abundance"
                            : m.text.contains("Surveys")           ? "Procedure"
                                                                   : "Year Range";
      QCOMPARE(m.title, title);
    }
    QCOMPARE(texts, messages);
    QCOMPARE(s.Year2, year2After);
    // Empty symbol fields become "-" only when the run may start.
    QCOMPARE(s.AfterSymbol, ok ? QStringLiteral("-") : QString());
    QCOMPARE(s.Stages.otherSymbol, ok ? QStringLiteral("-") : QString());
  }

  // The class interval must give classes: a whole number from 1, small enough that
  // eight intervals stay a 32-bit number.
  void classInterval_data() {
    QTest::addColumn<QString>("interval");
    QTest::addColumn<QString>("message");
    QTest::newRow("5") << "5" << "";
    QTest::newRow("1") << "1" << "";
    QTest::newRow("0") << "0" << "Class Interval Must Be 1 Or More";
    QTest::newRow("negative") << "-5" << "Class Interval Must Be 1 Or More";
    QTest::newRow("text") << "many" << "Class Interval Must Be 1 Or More";
    QTest::newRow("largest") << "268435455" << "";
    // Eight intervals must stay within a 32-bit int: 268435455 × 8 = 2147483640 fits, while
    // 268435456 × 8 = 2147483648 is one past the maximum.
    QTest::newRow("beyond") << "268435456" << "Class Interval Is Out Of Range";
    QTest::newRow("1e308") << "1e308" << "Class Interval Is Out Of Range";
  }
  void classInterval() {
    QFETCH(QString, interval);
    QFETCH(QString, message);
    ExportSettings s;
    s.SymbolSource = SymbolRule::NumericAbundance;
    s.ClassInterval = interval;
    const ValidationResult r = Validate(s);
    QCOMPARE(r.ok, message.isEmpty());
    // At most the first message is compared, since only the interval is wrong in each row.
    QCOMPARE(r.messages.isEmpty() ? QString() : r.messages.first().text, message);
    // Another symbol source does not read the interval.
    s.SymbolSource = SymbolRule::YearRange;
    QVERIFY(Validate(s).ok);
  }

  // The survey check applies to the sources that offer the survey list only: a
  // selection left from a Recorder source does not hold up a MapMate run.
  void surveyCheckOnlyWhereTheSourceHasSurveys() {
    ExportSettings s;
    s.Surveys.Select(0, false);
    // The second argument decides whether the survey check runs; in the validate rows,
    // one-argument calls do report the survey message.
    ValidationResult r = Validate(s, false);
    QVERIFY(r.ok);
    r = Validate(s, true);
    QVERIFY(!r.ok);
    QCOMPARE(r.messages.size(), 1);
    QCOMPARE(r.messages[0].title, QStringLiteral("Procedure"));
  }

  // The class count and interval are titled after their own frame.
  void classMessagesAreTitledNumericAbundance() {
    // Both the count and the interval are bad, and both messages come back rather than only the
    // first.
    ExportSettings s;
    s.SymbolSource = SymbolRule::NumericAbundance;
    s.ClassCount = "abcd";
    s.ClassInterval = "0";
    const ValidationResult r = Validate(s);
    QCOMPARE(r.messages.size(), 2);
    for (const ValidationMessage& m : r.messages) QCOMPARE(m.title, QStringLiteral("Numeric Abundance"));
  }

  // The symbol boxes of the chosen symbol source take one DMAP symbol code, "-" or
  // nothing; anything else is a problem naming the box and its frame.
  void symbolBoxesTakeOnlySymbolCodes_data() {
    QTest::addColumn<int>("rule");
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<QString>("message");  // empty: accepted
    QTest::newRow("code") << 0 << "A" << "";
    QTest::newRow("small letter code") << 0 << "n" << "";
    QTest::newRow("no plot") << 0 << "-" << "";
    QTest::newRow("quantity") << 0 << "7" << "";
    QTest::newRow("empty is no plot") << 0 << "" << "";
    QTest::newRow("word") << 0 << "hello" << "Year 1 To Year 2 Inclusive In Year Ranges Holds \"hello\"";
    QTest::newRow("two codes") << 0 << "AB" << "Year 1 To Year 2 Inclusive In Year Ranges Holds \"AB\"";
    QTest::newRow("not a code") << 0 << "T" << "Year 1 To Year 2 Inclusive In Year Ranges Holds \"T\"";
    QTest::newRow("space") << 0 << " " << "Holds \" \"";
    // rows[2] is named with 1-based numbering, so the third row reads "Abn 3".
    QTest::newRow("abundance row") << 2 << "hello" << "Abn 3 In Abundance Ranges Holds \"hello\"";
    QTest::newRow("sample row") << 3 << "xx" << "Smp 3 In Sample Method Holds \"xx\"";
    QTest::newRow("stage row") << 4 << "%" << "Stg 3 In Stage Holds \"%\"";
    // The numeric-abundance source reads no symbol box, so even "hello" gives no problem.
    QTest::newRow("numeric abundance reads no box") << 1 << "hello" << "";
  }
  // Puts the same symbol in the year-range box and in the third row of each table. Only the chosen
  // source's box is checked, so exactly one problem is expected.
  void symbolBoxesTakeOnlySymbolCodes() {
    QFETCH(int, rule);
    QFETCH(QString, symbol);
    QFETCH(QString, message);
    ExportSettings s;
    s.SymbolSource = SymbolRule(rule);
    s.BetweenSymbol = symbol;
    s.AbundanceRanges.rows[2].symbol = symbol;
    s.SampleMethods.rows[2].symbol = symbol;
    s.Stages.rows[2].symbol = symbol;
    const QList<ValidationMessage> problems = SymbolCodeProblems(s);
    QCOMPARE(problems.isEmpty(), message.isEmpty());
    if (message.isEmpty()) return;
    QCOMPARE(problems.size(), 1);
    QVERIFY2(problems[0].text.contains(message), qPrintable(problems[0].text));
    QVERIFY(problems[0].text.contains("Not A DMAP Symbol Code"));
    const QStringList frames = {"Year Ranges", "Numeric Abundance", "Abundance Ranges", "Sample Method", "Stage"};
    // The title is the frame at the rule's index, for example rule 2 gives "Abundance Ranges".
    QCOMPARE(problems[0].title, frames.at(rule));
    QCOMPARE(s.BetweenSymbol, symbol);  // a refused symbol is left as it was typed
  }

  void yearEntry_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    // Two digits are given a century: "98" and "20" go to the 1900s, while "05" goes to the 2000s.
    QTest::newRow("98") << "98" << "1998";
    QTest::newRow("05") << "05" << "2005";
    QTest::newRow("20") << "20" << "1920";
    // One digit gives no year, and the box is shown empty.
    QTest::newRow("5 cannot be read") << "5" << "";
    QTest::newRow("four digits") << "1987" << "1987";
    // A full date keeps only its year, read through DateReader.
    QTest::newRow("a date") << "12/05/1998" << "1998";
    QTest::newRow("words") << "abc" << "";
  }
  void yearEntry() {
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    DateReader dates;
    QCOMPARE(NormaliseYearEntry(typed, dates), shown);
  }

  void surveyInList_data() {
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<QString>("list");
    // Names are quoted, joined by commas in list order and closed with ")". Indices 1 and 3 give
    // "Garden Survey" and "Bats".
    QTest::newRow("two surveys") << QList<int>{1, 3} << "('Garden Survey','Bats')";
    QTest::newRow("All Surveys is left out") << QList<int>{0, 2} << "('Moth Trap')";
    // With nothing selected, only the closing ")" is produced.
    QTest::newRow("none selected") << QList<int>{} << ")";
  }
  void surveyInList() {
    QFETCH(QList<int>, selected);
    QFETCH(QString, list);
    ExportSettings s = WithSurveys();
    s.Surveys.Select(0, false);
    for (int i : selected) s.Surveys.Select(i);
    QCOMPARE(SurveyInList(s.Surveys), list);
  }

  void availability() {
    // Reads the flags each source kind declares. These decide which survey, count-two, user-field
    // and filter controls a source offers.
    auto offers = [](SourceCode code) { return KindOf(code).offers; };
    QVERIFY(offers(SourceCode::Recorder6).surveyList && offers(SourceCode::Recorder2002).surveyList && offers(SourceCode::Recorder2000).surveyList);
    QVERIFY(!offers(SourceCode::Marlpit).surveyList && !offers(SourceCode::Levana).surveyList && !offers(SourceCode::MapMateExport).surveyList);
    QVERIFY(offers(SourceCode::Marlpit).countTwoAndUserFields && !offers(SourceCode::Recorder6).countTwoAndUserFields);
    // OffersSymbolRule is checked per source: Levana lacks the sample-method and stage rules, but
    // MapMateExport has the stage rule.
    QVERIFY(!OffersSymbolRule(SourceCode::Levana, SymbolRule::SampleMethod) && !OffersSymbolRule(SourceCode::Levana, SymbolRule::Stage));
    QVERIFY(OffersSymbolRule(SourceCode::MapMateExport, SymbolRule::Stage) && OffersSymbolRule(SourceCode::Levana, SymbolRule::AbundanceRange));
    QVERIFY(offers(SourceCode::Recorder6).dataFilters && !offers(SourceCode::Recorder2002).dataFilters);
    // The source list's order and texts.
    QStringList names;
    for (const SourceKind& kind : SourceKinds()) names << kind.name;
    QCOMPARE(names, (QStringList{"Recorder 6", "Recorder 2002", "Recorder 2000", "Marlpit", "Levana", "MapMate Export"}));
    // The first entry in the list carries code 6, so list position and source code differ.
    QCOMPARE(int(SourceKinds().front().code), 6);
  }
};

// Runs the test object under a console application with no GUI, since no case here shows a window.
QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
