// The main window driven as the user drives it: clicks, keys and answered dialogs.
#include "app/settings_file.h"
#include "sources/source_kinds.h"
#include "support/test_files.h"
#include "widgets.h"
#include "window_checks.h"
#include "window_driver.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QtTest>

using namespace fenwright;
using namespace fenwright::gui;
using namespace fenwright::test;

namespace {

// Prompt shown by the input dialog that the data browse button opens while the default source is
// chosen. Two tests check it: one against the structured request's text and one inside the
// pipe-joined summary that AskedDialogs returns.
const QString kSqlPrompt = QStringLiteral("Enter SQL server details (Enter ? for Automatic)");

// Whether the window offers the control: its own state, whatever its frame's.
bool Offered(const QWidget* control) { return control->isEnabledTo(control->parentWidget()); }

// Reads the line edit stored at the given index of the window's text array; the index is one of
// the mtext constants.
QString Text(WindowFixture& w, int index) { return w->controls().text[index]->text(); }

// A settings file as the window writes it, with a change or two.
QByteArray SettingsWith(const std::function<void(ExportSettings&)>& change) {
  // Starts from default-constructed settings and applies only the caller's change. Serialising
  // through SettingsFileBytes means fixture files are in exactly the format the window writes and
  // reads back.
  ExportSettings s;
  change(s);
  return SettingsFileBytes(s);
}

}  // namespace

// Each private slot runs as one Qt test, and every slot named with _data supplies the rows for the
// slot of the same name. Each test builds its own WindowFixture, so no window state carries from
// one test to the next. The only shared state is wine_, which initTestCase fills once before the
// first test.
class TestMainWindow : public QObject {
  Q_OBJECT

 private slots:
  // Runs once, before any test slot, so every window created later sees the same prefix.
  void initTestCase() {
    // Windows paths resolve through this Wine prefix; its C: drive holds C:\DMAPW and
    // C:\MARLPIT (in other letters than the dialog names it) only.
    QVERIFY(wine_.isValid());
    // In a Wine prefix, dosdevices holds one link per drive letter.
    QDir().mkpath(wine_.filePath("dosdevices"));
    QDir().mkpath(wine_.filePath("drive_c/DMAPW"));
    QDir().mkpath(wine_.filePath("drive_c/MARLPIT"));
    // The link makes dosdevices/c: point at drive_c, so a Windows path such as C:\DMAPW resolves
    // to drive_c/DMAPW. If links cannot be made here, every test that needs the prefix would be
    // meaningless, so the whole run stops.
    QVERIFY(QFile::link(wine_.filePath("drive_c"), wine_.filePath("dosdevices/c:")));
    // Set process-wide and after the folders exist, so any path lookup a window makes later
    // already finds them.
    qputenv("WINEPREFIX", wine_.path().toLocal8Bit());
  }

  // With no settings file given, the window must show its built-in defaults. Building it must
  // neither ask a question nor count as a settings change.
  void startsWithInitialSettingsAndDefaultCaption() {
    WindowFixture w;
    QCOMPARE(w->windowTitle(), QStringLiteral("Rididuz ARAV Irudod Using Default Settings"));
    QCOMPARE(w->size(), QSize(793, 567));
    // The default source is the first list entry, not the one with the lowest code (see the source
    // list test).
    QCOMPARE(w->controls().sourceList->currentItem()->text(), QStringLiteral("Recorder 6"));
    QCOMPARE(Text(w, mtext::kDataPath), QStringLiteral("C:\\Recorder 2002\\Database\\NBNDATA.MDB"));
    QCOMPARE(Text(w, mtext::kYear1), QStringLiteral("2000"));
    QVERIFY(w->controls().option[moption::kYearRange]->isChecked());
    // The frame of the chosen symbol source gets a red caption. The other symbol frames, like the
    // one checked next, are disabled.
    QCOMPARE(w->controls().frame[mframe::kYearRanges]->captionColour(), QColor(Qt::red));
    QVERIFY(!w->controls().frame[mframe::kNumericAbundance]->isEnabled());
    QVERIFY(w->controls().surveyList->item(0)->isSelected());
    // Compared exactly, including the leading and trailing newline around the seven steps.
    QCOMPARE(w->controls().procedure->text(),
             QStringLiteral("\nSet Path To Data\nSet Path To DMAP\nSelect Symbol Source\nSet Symbol Values\n"
                            "Add Data Filters\nCreate Files\nRun DMAP\n"));
    // Loading or building the window does not raise the change flag. The close tests rely on this
    // to end without a question.
    QVERIFY(!w->document().SettingsChanged);
    QVERIFY(AskedDialogs().isEmpty());
  }

  // Bytes given to the fixture act as the default settings file. The caption still says default
  // settings because that file carries no project name.
  void readsTheDefaultSettingsFile() {
    WindowFixture w(SettingsWith([](ExportSettings& s) {
      s.SourceType = SourceCode::Levana;
      s.FilePrefix = "Moths";
      s.SymbolSource = SymbolRule::Stage;
    }));
    // A source code of Levana in the file selects the list entry with that text.
    QCOMPARE(w->controls().sourceList->currentItem()->text(), QStringLiteral("Levana"));
    QCOMPARE(Text(w, mtext::kFilePrefix), QStringLiteral("Moths"));
    QVERIFY(w->controls().option[moption::kStage]->isChecked());
    QVERIFY(!w->controls().option[moption::kStage]->isEnabled());  // Levana has no stages; the file's choice stays
    QCOMPARE(w->windowTitle(), QStringLiteral("Rididuz ARAV Irudod Using Default Settings"));
    QVERIFY(!w->document().SettingsChanged);
  }

  // Captions, tips and mnemonics of the controls.
  void controlCaptions_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("tip");
    const QString query = "Query The Data";
    const QString countTwoTip = "Use Count Two Instead Of Count One";
    // Object names follow the window's naming scheme, a kind prefix plus an index, for example
    // Action0 to Action10 for the push buttons.
    QTest::newRow("Run DMAP") << "Action0" << "&Run DMAP" << "";
    QTest::newRow("Create Files") << "Action1" << "&Create Files" << "";
    QTest::newRow("Symbol Key") << "Action2" << "&Symbol Key" << "";
    QTest::newRow("Exit") << "Action3" << "&Exit" << "";
    QTest::newRow("DMAP browse") << "Action4" << "..." << "";
    QTest::newRow("data browse") << "Action5" << "..." << "";
    QTest::newRow("abundance query") << "Action6" << "?" << query;
    QTest::newRow("sample query") << "Action7" << "?" << query;
    QTest::newRow("stage query") << "Action8" << "?" << query;
    QTest::newRow("survey query") << "Action9" << "?" << query;
    QTest::newRow("Data Filters") << "Action10" << "&Data Filters"
                                  << "Add Filters for Survey, Site, Vice County, Recorder, Etc";
    QTest::newRow("First 500") << "Mcheck0" << "Firs&t 500 Records Only" << "";  // Alt+F is the File menu's
    // The two count-two boxes share caption and tip; they sit in different frames and are told
    // apart by index.
    QTest::newRow("numeric count two") << "Mcheck1" << "&Use Count Two In Marlpit" << countTwoTip;
    QTest::newRow("range count two") << "Mcheck2" << "&Use Count Two In Marlpit" << countTwoTip;
    QTest::newRow("Google Earth") << "Mcheck3" << "Output To &Google Earth" << "";
    // The expected tip comes from VirtualEarthTip so the text is kept in one place.
    QTest::newRow("Virtual Earth") << "Mcheck4" << "Output To &Virtual Earth" << VirtualEarthTip();
    QTest::newRow("Web Map") << "Mcheck5" << "Output To &Web Map" << "";
    QTest::newRow("Atlas") << "Mcheck6" << "Output To &Atlas"
                           << "Draws The Distribution Maps Too: An Atlas (PDF) And Map Images";
    QTest::newRow("Map") << "MapItem" << "&Map" << "";
    QTest::newRow("Year Range") << "Moption2" << "Year Range" << "";
    QTest::newRow("Numeric Abundance") << "Moption3" << "Numeric Abundance" << "";
    QTest::newRow("Abundance Range") << "Moption4" << "Abundance Range" << "";
    QTest::newRow("Sample Method") << "Moption5" << "Sample Method" << "";
    QTest::newRow("Stage") << "Moption6" << "Stage" << "";
    QTest::newRow("Treat As 1") << "Moption7" << "Treat As 1" << "";
    QTest::newRow("Ignore") << "Moption8" << "Ignore" << "";
    QTest::newRow("frame 0") << "Mframe0" << "Options" << "";
    QTest::newRow("frame 1") << "Mframe1" << "Symbol Source" << "";
    QTest::newRow("frame 2") << "Mframe2" << "Year Ranges" << "";
    QTest::newRow("frame 3") << "Mframe3" << "Procedure" << "";
    QTest::newRow("frame 4") << "Mframe4" << "Numeric Abundance" << "";
    QTest::newRow("frame 5") << "Mframe5" << "Abundance Ranges" << "";
    QTest::newRow("frame 6") << "Mframe6" << "Sample Method" << "";
    QTest::newRow("frame 7") << "Mframe7" << "Stage" << "";
    QTest::newRow("Save Settings") << "Fmenu0" << "&Save Settings" << "";
    QTest::newRow("Save Settings As") << "Fmenu1" << "Save Settings &As" << "";
    QTest::newRow("Load Settings") << "Fmenu2" << "&Load Settings" << "";
    QTest::newRow("menu Exit") << "Fmenu3" << "&Exit" << "";
    QTest::newRow("Refresh Lists") << "Omenu0" << "&Refresh Lists On Startup And Change Of Data Source" << "";
    QTest::newRow("Unlimited Timeout") << "Omenu1" << "&Unlimited Timeout For Sql Server" << "";
    QTest::newRow("Preferred Names") << "Omenu2" << "Use &Preferred Names For R6" << "";
    QTest::newRow("About") << "Hmenu0" << "&About This Program" << "";
    QTest::newRow("Extra Instructions") << "Hmenu1" << "&Extra Instructions" << "";
    QTest::newRow("File menu") << "FileMenu" << "&File" << "";
    QTest::newRow("Options menu") << "OptionMenu" << "&Options" << "";
    QTest::newRow("Help menu") << "HelpMenu" << "&Help" << "";
  }
  // Looks the control up by object name and reads its caption by kind. Buttons give text, frames
  // and menus give a title, actions give text.
  void controlCaptions() {
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QString, tip);
    WindowFixture w;
    QObject* control = w->findChild<QObject*>(name);
    // QVERIFY2 prints the missing name, so a renamed control shows up by name in the failure.
    QVERIFY2(control, qPrintable(name));
    QString shown;
    QString shownTip;
    // Check boxes, radio buttons and push buttons all derive from QAbstractButton, so this branch
    // is the only one that reads a tooltip. Tips in the rows are therefore set only for buttons.
    if (auto* button = qobject_cast<QAbstractButton*>(control)) {
      shown = button->text();
      shownTip = button->toolTip();
    } else if (auto* frame = qobject_cast<QGroupBox*>(control)) {
      shown = frame->title();
    } else if (auto* action = qobject_cast<QAction*>(control)) {
      shown = action->text();
    } else if (auto* menu = qobject_cast<QMenu*>(control)) {
      shown = menu->title();
    }
    QCOMPARE(shown, caption);
    if (!tip.isEmpty()) QCOMPARE(shownTip, tip);
  }

  // Each item stores its source code under Qt::UserRole, and entries are built as "text=code". For
  // example the first item yields "Recorder 6=6", so list order and code order differ.
  void sourceListHoldsTheSixSourcesWithTheirCodes() {
    WindowFixture w;
    const QListWidget* list = w->controls().sourceList;
    QStringList entries;
    for (int i = 0; i < list->count(); ++i)
      entries << list->item(i)->text() + "=" + list->item(i)->data(Qt::UserRole).toString();
    QCOMPARE(entries, QStringList({"Recorder 6=6", "Recorder 2002=1", "Recorder 2000=2", "Marlpit=3", "Levana=4",
                                   "MapMate Export=5"}));
  }

  // What the window offers for each source; withdrawn controls are shown disabled.
  void choosingASourceAdaptsTheControls_data() {
    QTest::addColumn<QString>("source");
    QTest::addColumn<bool>("marlpitControls");
    QTest::addColumn<bool>("surveys");
    QTest::addColumn<bool>("dataFilters");
    QTest::addColumn<bool>("sampleAndStage");
    QTest::newRow("Recorder 2002") << "Recorder 2002" << false << true << false << true;
    QTest::newRow("Recorder 2000") << "Recorder 2000" << false << true << false << true;
    QTest::newRow("Marlpit") << "Marlpit" << true << false << false << true;
    QTest::newRow("Levana") << "Levana" << false << false << false << false;
    QTest::newRow("MapMate Export") << "MapMate Export" << false << false << false << true;
  }
  void choosingASourceAdaptsTheControls() {
    QFETCH(QString, source);
    QFETCH(bool, marlpitControls);
    QFETCH(bool, surveys);
    QFETCH(bool, dataFilters);
    QFETCH(bool, sampleAndStage);
    WindowFixture w;
    const MainWindowControls& c = w->controls();
    // Recorder 6 first: every survey and filter control offered.
    QVERIFY(Offered(c.surveyList) && Offered(c.action[maction::kSurveyNames]) && Offered(c.action[maction::kDataFilters]));
    // Before any switch, the controls offered only for source 3 are withdrawn.
    QVERIFY(!Offered(c.check[mcheck::kNumericCountTwo]) && !Offered(c.sampleUserField));

    // ClickEntry clicks the list item with that text, as a user would.
    ClickEntry(c.sourceList, source);
    QCOMPARE(c.sourceList->currentItem()->text(), source);
    // All six source-3-only controls are checked together against one flag; the casts build a
    // single initializer list of QWidget pointers.
    for (QWidget* control : {static_cast<QWidget*>(c.check[mcheck::kNumericCountTwo]), static_cast<QWidget*>(c.check[mcheck::kRangeCountTwo]),
                             static_cast<QWidget*>(c.userFieldLabel[0]), static_cast<QWidget*>(c.userFieldLabel[1]),
                             static_cast<QWidget*>(c.sampleUserField), static_cast<QWidget*>(c.stageUserField)})
      QCOMPARE(Offered(control), marlpitControls);
    QCOMPARE(Offered(c.surveyList), surveys);
    QCOMPARE(Offered(c.action[maction::kSurveyNames]), surveys);
    QCOMPARE(Offered(c.action[maction::kDataFilters]), dataFilters);
    QCOMPARE(Offered(c.option[moption::kSampleMethod]), sampleAndStage);
    QCOMPARE(Offered(c.option[moption::kStage]), sampleAndStage);
    QVERIFY(c.option[moption::kSampleMethod]->isVisible());  // withdrawn, not hidden
    // Changing the source counts as a settings change, unlike the map outputs and menu options.
    QVERIFY(w->document().SettingsChanged);
    // SourceName maps the stored code back to the list text, so the settings and the list agree.
    QCOMPARE(SourceName(w->CurrentSettings().SourceType), source);
  }

  // Under source 1 the All Surveys entry is clicked off first, so item 0 starts deselected.
  // Switching to source 3 must select it again, withdraw the list, and store "all surveys" in the
  // settings.
  void marlpitSelectsAllSurveys() {
    WindowFixture w;
    const MainWindowControls& c = w->controls();
    ClickEntry(c.sourceList, "Recorder 2002");
    ClickEntry(c.surveyList, SurveyList::AllSurveys());
    QVERIFY(!c.surveyList->item(0)->isSelected());
    ClickEntry(c.sourceList, "Marlpit");
    QVERIFY(c.surveyList->item(0)->isSelected());
    QVERIFY(!Offered(c.surveyList));
    QVERIFY(w->CurrentSettings().Surveys.AllSurveysSelected());
  }

  void levanaWithdrawsSampleAndStageAndMapMateOffersThemAgain() {
    WindowFixture w;
    const MainWindowControls& c = w->controls();
    // Source 4 withdraws both options; source 5 then offers them again and a click on Stage is
    // accepted.
    ClickEntry(c.sourceList, "Levana");
    QVERIFY(!Offered(c.option[moption::kSampleMethod]));
    QVERIFY(!Offered(c.option[moption::kStage]));
    ClickEntry(c.sourceList, "MapMate Export");
    QVERIFY(Offered(c.option[moption::kSampleMethod]));
    QVERIFY(Offered(c.option[moption::kStage]));
    Click(c.option[moption::kStage]);
    // Compared as int because the enum class has no printer for QCOMPARE.
    QCOMPARE(int(w->CurrentSettings().SymbolSource), int(SymbolRule::Stage));
  }

  // Each row has an option index, the frame that should light up, and the object name expected to
  // hold focus afterwards.
  void choosingASymbolSourceHighlightsItsFrame_data() {
    QTest::addColumn<int>("option");
    QTest::addColumn<int>("frame");
    QTest::addColumn<QString>("focus");
    QTest::newRow("Year Range") << moption::kYearRange << mframe::kYearRanges << "Mtext1";
    QTest::newRow("Numeric Abundance") << moption::kNumericAbundance << mframe::kNumericAbundance << "Mtext6";
    QTest::newRow("Abundance Range") << moption::kAbundanceRange << mframe::kAbundanceRanges << "Mcombo0";
    QTest::newRow("Sample Method") << moption::kSampleMethod << mframe::kSampleMethods << "Mcombo6";
    QTest::newRow("Stage") << moption::kStage << mframe::kStages << "Mcombo12";
  }
  void choosingASymbolSourceHighlightsItsFrame() {
    QFETCH(int, option);
    QFETCH(int, frame);
    QFETCH(QString, focus);
    WindowFixture w;
    const MainWindowControls& c = w->controls();
    // The default choice is Year Range, and clicking a checked radio button changes nothing.
    // Another option is therefore chosen first so that the second click is a real change, for
    // example Numeric Abundance before Year Range.
    Click(c.option[option == moption::kYearRange ? moption::kNumericAbundance : moption::kYearRange]);
    Click(c.option[option]);
    // Exactly one frame has a red caption; all others have the default QColor(), which is invalid.
    for (int f = 0; f < int(c.frame.size()); ++f) {
      QCOMPARE(c.frame[f]->captionColour(), f == frame ? QColor(Qt::red) : QColor());
      // Symbol frames are Year Ranges and every frame from Numeric Abundance on. The other frames,
      // such as Options and Procedure, stay enabled whatever is chosen, and of the symbol frames
      // only the chosen one is enabled.
      const bool symbolFrame = f == mframe::kYearRanges || f >= mframe::kNumericAbundance;
      QCOMPARE(c.frame[f]->isEnabled(), !symbolFrame || f == frame);
    }
    QVERIFY(QApplication::focusWidget());
    const QWidget* focused = QApplication::focusWidget();
    // Focus may land on a child of the named control, such as the inner editor of a combo box, so
    // the parent's name is accepted too.
    QVERIFY(focused->objectName() == focus || focused->parentWidget()->objectName() == focus);
    QVERIFY(w->document().SettingsChanged);
  }

  void googleEarthAndVirtualEarthExcludeEachOther() {
    WindowFixture w;
    const MainWindowControls& c = w->controls();
    // Answers are queued before the click, because the fixture answers each dialog from this queue
    // instead of showing it. The name is given without an extension.
    Dialogs::SetNextAnswer(DialogAnswer::Text(w.Path("page")));
    Click(c.check[mcheck::kVirtualEarth]);
    QVERIFY(c.check[mcheck::kVirtualEarth]->isChecked());
    DialogRequest asked;
    QCOMPARE(OneDialog(&asked), QStringLiteral("SaveFile|Virtual Earth Output|Html Files *.htm|*.htm|All Files *.*|*.*"));
    // The window appends .htm to the answered name, so "page" is stored as page.htm.
    QCOMPARE(w->CurrentSettings().VirtualEarthPath, w.Path("page.htm"));

    Dialogs::SetNextAnswer(DialogAnswer::Text(w.Path("places")));
    Click(c.check[mcheck::kGoogleEarth]);
    QVERIFY(c.check[mcheck::kGoogleEarth]->isChecked());
    // Ticking the .kml output box clears the .htm output box.
    QVERIFY(!c.check[mcheck::kVirtualEarth]->isChecked());
    QCOMPARE(OneDialog(&asked), QStringLiteral("SaveFile|Google Earth Output|Google Files *.kml|*.kml|All Files *.*|*.*"));
    // The dialog opens where the page was just chosen, not in the home folder
    // (C:\Fenwright\ is not in the Wine prefix).
    QCOMPARE(asked.folder, QFileInfo(w.Path("page")).absolutePath());
    // Read once after both clicks, so the two flags and the path are checked against the same
    // settings.
    const ExportSettings s = w->CurrentSettings();
    QVERIFY(s.GoogleEarthOutput && !s.VirtualEarthOutput);
    QCOMPARE(s.GoogleEarthPath, w.Path("places.kml"));

    // Clearing a box asks nothing.
    Click(c.check[mcheck::kGoogleEarth]);
    QVERIFY(!c.check[mcheck::kGoogleEarth]->isChecked());
    QVERIFY(AskedDialogs().isEmpty());
    // Ticking it again offers the name chosen before; cancelling leaves it clear.
    Dialogs::SetNextAnswer(DialogAnswer::Cancel());
    Click(c.check[mcheck::kGoogleEarth]);
    QVERIFY(!c.check[mcheck::kGoogleEarth]->isChecked());
    QCOMPARE(OneDialog(&asked), QStringLiteral("SaveFile|Google Earth Output|Google Files *.kml|*.kml|All Files *.*|*.*"));
    // The offered name is the one stored earlier, with its extension.
    QCOMPARE(asked.fileName, QStringLiteral("places.kml"));
    QVERIFY(!w->document().SettingsChanged);  // the outputs are not settings
  }

  // The three map outputs exclude one another; the web map asks for its page as the
  // Virtual Earth box does and the run gets it through the settings.
  void webMapExcludesTheOtherMapOutputs_data() {
    QTest::addColumn<int>("before");
    QTest::newRow("after Google Earth") << mcheck::kGoogleEarth;
    QTest::newRow("after Virtual Earth") << mcheck::kVirtualEarth;
  }
  void webMapExcludesTheOtherMapOutputs() {
    QFETCH(int, before);
    WindowFixture w;
    const MainWindowControls& c = w->controls();
    Dialogs::SetNextAnswer(DialogAnswer::Text(w.Path("earlier")));
    Click(c.check[before]);
    QVERIFY(c.check[before]->isChecked());
    // Drops the first box's dialog from the record, so OneDialog below sees only the web map's.
    Dialogs::TakeAsked();

    Dialogs::SetNextAnswer(DialogAnswer::Text(w.Path("moths")));
    Click(c.check[mcheck::kWebMap]);
    QVERIFY(c.check[mcheck::kWebMap]->isChecked());
    QVERIFY(!c.check[mcheck::kGoogleEarth]->isChecked() && !c.check[mcheck::kVirtualEarth]->isChecked());
    QCOMPARE(OneDialog(), QStringLiteral("SaveFile|Web Map Output|Html Files *.htm|*.htm|All Files *.*|*.*"));
    ExportSettings s = w->CurrentSettings();
    QVERIFY(s.WebMapOutput && !s.GoogleEarthOutput && !s.VirtualEarthOutput);
    QCOMPARE(s.WebMapPath, w.Path("moths.htm"));

    // Ticking another clears it; cancelling the web map's dialog leaves it clear.
    Dialogs::SetNextAnswer(DialogAnswer::Text(w.Path("again")));
    // The answer queued just above is taken by this box's dialog. Ticking it clears the web map
    // without asking anything for the web map.
    Click(c.check[before]);
    QVERIFY(!c.check[mcheck::kWebMap]->isChecked());
    Dialogs::SetNextAnswer(DialogAnswer::Cancel());
    Click(c.check[mcheck::kWebMap]);
    QVERIFY(!c.check[mcheck::kWebMap]->isChecked());
    QVERIFY(!c.check[before]->isChecked());
    // The last asked dialog is the cancelled web map one. It offers the name chosen earlier, base
    // name plus .htm.
    QCOMPARE(Dialogs::TakeAsked().last().fileName, QStringLiteral("moths.htm"));
    QVERIFY(!w->document().SettingsChanged);
  }

  // Three routes to closing: the window's close event, the Exit push button, and the File menu's
  // Exit action.
  void closingUnchangedEndsWithoutAQuestion_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("close box") << "close";
    QTest::newRow("Exit button") << "Action3";
    QTest::newRow("File Exit") << "Fmenu3";
  }
  void closingUnchangedEndsWithoutAQuestion() {
    QFETCH(QString, how);
    WindowFixture w;
    if (how == "close") w->close();
    else if (how == "Action3") QTest::mouseClick(w->controls().action[maction::kExit], Qt::LeftButton);
    else w->controls().fileItem[fmenu::kExit]->trigger();
    // With nothing changed the window closes at once.
    QVERIFY(!w->isVisible());
    QVERIFY(AskedDialogs().isEmpty());
    // No settings file may appear in the fixture folder when nothing was saved.
    QVERIFY(!QFile::exists(w.Path("Fenwright.ini")));
  }

  // The answer is stored as an int and cast back to a QMessageBox button. The columns give what
  // the window should do with each answer.
  void leavingWithChangedSettingsAsks_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<bool>("saved");
    QTest::newRow("Yes saves and ends") << int(QMessageBox::Yes) << true << true;
    QTest::newRow("No ends without saving") << int(QMessageBox::No) << true << false;
    QTest::newRow("Cancel stays") << int(QMessageBox::Cancel) << false << false;
  }
  void leavingWithChangedSettingsAsks() {
    QFETCH(int, answer);
    QFETCH(bool, closed);
    QFETCH(bool, saved);
    WindowFixture w;
    // TypeInto types the text and tabs away, which raises the change flag.
    TypeInto(w->controls().text[mtext::kFilePrefix], "Fen Moths");
    QVERIFY(w->document().SettingsChanged);
    // One answer is queued for the single question that closing asks.
    Dialogs::SetNextAnswer(DialogAnswer::Button(QMessageBox::StandardButton(answer)));
    w->close();
    const QList<DialogRequest> asked = Dialogs::TakeAsked();
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked[0].text, QStringLiteral("Settings Have Changed, Do You Want To Save Them"));
    QCOMPARE(asked[0].title, QStringLiteral("Help"));
    QCOMPARE(int(asked[0].icon), int(QMessageBox::Question));
    // The question offers exactly Yes, No and Cancel.
    QCOMPARE(asked[0].buttons, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    QCOMPARE(w->isVisible(), !closed);
    QCOMPARE(QFile::exists(w.Path("Fenwright.ini")), saved);
    // Lines in the file have a padded key, then ":=:", then the value, ended by CRLF. For example
    // the prefix typed above becomes "File Pref:=:Fen Moths\r\n".
    if (saved) QVERIFY(ReadBytes(w.Path("Fenwright.ini")).contains("File Pref:=:Fen Moths\r\n"));
    // Cancel keeps the window and the typed text as they were.
    if (!closed) QCOMPARE(Text(w, mtext::kFilePrefix), QStringLiteral("Fen Moths"));
  }

  // When the settings came from a project file, saving on close asks where to save, offering that
  // file. Two answers are queued in order: Yes for the question, then a new path for the save
  // dialog.
  void leavingAProjectFileWithChangesAsksWhereToSave() {
    WindowFixture w;
    const QString project = w.Path("projects/bats.ini");
    WriteBytes(project, SettingsWith([](ExportSettings& s) { s.FilePrefix = "Bats"; }));
    Dialogs::SetNextAnswer(DialogAnswer::Text(project));
    w->controls().fileItem[fmenu::kLoad]->trigger();
    TypeInto(w->controls().text[mtext::kYear1], "1990");
    Dialogs::SetNextAnswer(DialogAnswer::Button(QMessageBox::Yes));
    Dialogs::SetNextAnswer(DialogAnswer::Text(w.Path("projects/bats-1990.ini")));
    // Clears the record of the load dialog, so only the two dialogs asked on close are counted.
    Dialogs::TakeAsked();
    w->close();
    const QList<DialogRequest> asked = Dialogs::TakeAsked();
    QCOMPARE(asked.size(), 2);
    QCOMPARE(int(asked[1].kind), int(DialogKind::SaveFile));
    QCOMPARE(asked[1].title, QStringLiteral("Save Settings"));
    // The save dialog offers the loaded file's name. Because a different name is answered, the
    // project file keeps its old content.
    QCOMPARE(asked[1].fileName, QStringLiteral("bats.ini"));
    QVERIFY(!w->isVisible());
    QVERIFY(ReadBytes(w.Path("projects/bats-1990.ini")).contains("Year One :=:1990\r\n"));
    QVERIFY(!ReadBytes(project).contains("1990"));
  }

  // Without a loaded project, Save writes the default file in the fixture folder without a dialog.
  // The file's bytes equal the serialised current settings, and the flag is cleared, so closing
  // afterwards asks nothing.
  void saveWritesTheDefaultFileWithoutAsking() {
    WindowFixture w;
    TypeInto(w->controls().text[mtext::kYear1], "1990");
    w->controls().fileItem[fmenu::kSave]->trigger();
    QVERIFY(AskedDialogs().isEmpty());
    QCOMPARE(ReadBytes(w.Path("Fenwright.ini")), SettingsFileBytes(w->CurrentSettings()));
    QVERIFY(ReadBytes(w.Path("Fenwright.ini")).contains("Year One :=:1990\r\n"));
    QVERIFY(!w->document().SettingsChanged);
    w->close();
    QVERIFY(!w->isVisible());
  }

  // Save As starts in the fixture folder and offers the default file name. It writes only the
  // chosen file and leaves the caption on default settings.
  void saveAsAsksForAFileAndKeepsTheCaption() {
    WindowFixture w;
    TypeInto(w->controls().text[mtext::kFilePrefix], "Dragonflies");
    Dialogs::SetNextAnswer(DialogAnswer::Text(w.Path("dragonflies.ini")));
    w->controls().fileItem[fmenu::kSaveAs]->trigger();
    DialogRequest asked;
    QCOMPARE(OneDialog(&asked), QStringLiteral("SaveFile|Save Settings|Setup Files|*.INI|All Files *.*|*.*"));
    QCOMPARE(asked.folder, QFileInfo(w.dir.path()).absoluteFilePath());
    QCOMPARE(asked.fileName, QStringLiteral("Fenwright.ini"));
    QVERIFY(ReadBytes(w.Path("dragonflies.ini")).contains("File Pref:=:Dragonflies\r\n"));
    QVERIFY(!QFile::exists(w.Path("Fenwright.ini")));
    QCOMPARE(w->windowTitle(), QStringLiteral("Rididuz ARAV Irudod Using Default Settings"));
    QVERIFY(!w->document().SettingsChanged);
  }

  // A hand-written file holds only three keys; values not in it stay as they were. The caption
  // takes the file name up to its first dot, so "bats.north.ini" shows as "bats".
  void loadReadsAFileAndNamesItInTheCaption() {
    WindowFixture w;
    const QString path = w.Path("north/bats.north.ini");
    // Data Sour:=:3 picks code 3, which the source list maps to Marlpit.
    WriteBytes(path, QByteArray("Data Path:=:C:\\Marlpit\\MARLPIT.MDB\r\nData Sour:=:3\r\nYear One :=:1987\r\n"));
    Dialogs::SetNextAnswer(DialogAnswer::Text(path));
    w->controls().fileItem[fmenu::kLoad]->trigger();
    QCOMPARE(OneDialog(), QStringLiteral("OpenFile|Load Settings|Setup Files|*.INI|All Files *.*|*.*"));
    QCOMPARE(w->windowTitle(), QStringLiteral("Rididuz ARAV Irudod Using bats"));
    QCOMPARE(Text(w, mtext::kDataPath), QStringLiteral("C:\\Marlpit\\MARLPIT.MDB"));
    QCOMPARE(Text(w, mtext::kYear1), QStringLiteral("1987"));
    QCOMPARE(Text(w, mtext::kYear2), QStringLiteral("2005"));  // not in the file: unchanged
    QCOMPARE(w->controls().sourceList->currentItem()->text(), QStringLiteral("Marlpit"));
    // Loading source 3 offers its count-two box just as clicking it in the list does.
    QVERIFY(Offered(w->controls().check[mcheck::kNumericCountTwo]));
    QVERIFY(!w->document().SettingsChanged);
    // The loaded path is remembered, so a later Save goes to this file.
    QCOMPARE(w->document().CurrentSettingsFile, path);

    // Saving now goes to that file through the dialog, which offers it.
    Dialogs::SetNextAnswer(DialogAnswer::Text(path));
    w->controls().fileItem[fmenu::kSave]->trigger();
    // value(0) yields an empty request when nothing was asked, so a missing dialog fails the
    // comparison rather than indexing out of range.
    QCOMPARE(Dialogs::TakeAsked().value(0).fileName, QStringLiteral("bats.north.ini"));
    QCOMPARE(ReadBytes(path), SettingsFileBytes(w->CurrentSettings()));
  }

  // Many controls are set, the settings are saved under a new name, and a second fixture loads
  // that file. Its serialised settings must match the saved bytes exactly, showing that nothing is
  // lost on the way round.
  void saveThenLoadReproducesTheWindow() {
    WindowFixture w;
    const MainWindowControls& c = w->controls();
    ClickEntry(c.sourceList, "Marlpit");
    Click(c.option[moption::kNumericAbundance]);
    Click(c.option[moption::kMissingIgnored]);
    Click(c.option[moption::kAbundanceRange]);
    Click(c.check[mcheck::kRangeCountTwo]);
    Click(c.option[moption::kSampleMethod]);
    // The +1 selects the second row of sample-method values and symbols.
    TypeInto(c.combo[mcombo::kSampleMethodValues + 1], "Pitfall");
    TypeInto(c.text[mtext::kSampleSymbols + 1], "D");
    // Index 3 is the fourth entry of the user-field combo, shown after loading as "User 4".
    c.sampleUserField->setCurrentIndex(3);
    c.optionItem[omenu::kPreferredNames]->trigger();
    Dialogs::SetNextAnswer(DialogAnswer::Text(w.Path("marlpit.ini")));
    c.fileItem[fmenu::kSaveAs]->trigger();
    const QByteArray saved = ReadBytes(w.Path("marlpit.ini"));

    // Both fixtures live at once. The second reads the file from the first one's folder, so only
    // the file links them.
    WindowFixture other;
    Dialogs::SetNextAnswer(DialogAnswer::Text(w.Path("marlpit.ini")));
    other->controls().fileItem[fmenu::kLoad]->trigger();
    QCOMPARE(SettingsFileBytes(other->CurrentSettings()), saved);
    QCOMPARE(other->controls().combo[mcombo::kSampleMethodValues + 1]->currentText(), QStringLiteral("Pitfall"));
    QCOMPARE(other->controls().sampleUserField->currentText(), QStringLiteral("User 4"));
    QVERIFY(other->controls().option[moption::kMissingIgnored]->isChecked());
    QVERIFY(other->controls().check[mcheck::kRangeCountTwo]->isChecked());
    QVERIFY(other->controls().optionItem[omenu::kPreferredNames]->isChecked());
    QCOMPARE(other->controls().frame[mframe::kSampleMethods]->captionColour(), QColor(Qt::red));
  }

  void menuOptionsDoNotCountAsChanges() {
    WindowFixture w;
    // Toggling a menu option flips its check mark but must not count as a settings change.
    w->controls().optionItem[omenu::kRefreshLists]->trigger();
    QVERIFY(w->controls().optionItem[omenu::kRefreshLists]->isChecked());
    Click(w->controls().check[mcheck::kNumericCountTwo]);  // withdrawn: nothing happens
    QVERIFY(!w->document().SettingsChanged);
    Click(w->controls().check[mcheck::kFirst500]);
    // The first-500 box is an ordinary setting, so clicking it does raise the flag.
    QVERIFY(w->document().SettingsChanged);
  }

  // Each row is the object name of a control given focus before F1 is pressed.
  void f1AnywhereShowsTheInstructions_data() {
    QTest::addColumn<QString>("focus");
    QTest::newRow("source list") << "Mlist0";
    QTest::newRow("data path") << "Mtext29";
    QTest::newRow("year 1") << "Mtext1";
    QTest::newRow("symbol option") << "Moption3";
    QTest::newRow("survey list") << "Mlist3";
    QTest::newRow("Create Files") << "Action1";
    QTest::newRow("First 500") << "Mcheck0";
  }
  void f1AnywhereShowsTheInstructions() {
    QFETCH(QString, focus);
    WindowFixture w;
    auto* control = w->findChild<QWidget*>(focus);
    QVERIFY(control);
    control->setFocus();
    // The key goes to whichever control has focus, so F1 must be handled for the window as a
    // whole.
    QTest::keyClick(control, Qt::Key_F1);
    QVERIFY(w->aboutWindow());
    // QTRY_VERIFY polls until the window is visible or the timeout ends.
    QTRY_VERIFY(w->aboutWindow()->isVisible());
    QVERIFY(w->aboutWindow()->instructionsShown());
    // The instructions view is taller than the plain about box, 567 here against 200 below.
    QCOMPARE(w->aboutWindow()->height(), 567);
    QVERIFY(w->aboutWindow()->isModal());
    w->aboutWindow()->close();
  }

  void helpMenuOpensAboutAndInstructions() {
    WindowFixture w;
    w->controls().helpItem[hmenu::kAbout]->trigger();
    QVERIFY(w->aboutWindow() && w->aboutWindow()->isVisible());
    QVERIFY(!w->aboutWindow()->instructionsShown());
    QCOMPARE(w->aboutWindow()->height(), 200);
    auto* ok = w->aboutWindow()->findChild<QPushButton*>("Ok");
    QVERIFY(ok->isEnabled());
    QVERIFY(!w->aboutWindow()->findChild<QLabel*>("AboutLabel3")->isVisible());
    QTest::mouseClick(ok, Qt::LeftButton);
    // After Ok the window's pointer becomes null, so the about window is released once closed.
    // Opening the instructions afterwards creates it anew.
    QTRY_VERIFY(!w->aboutWindow());
    w->controls().helpItem[hmenu::kInstructions]->trigger();
    QVERIFY(w->aboutWindow() && w->aboutWindow()->instructionsShown());
    w->aboutWindow()->close();
  }

  // Only the symbol boxes open the symbol list on a double click; the year and path boxes do not.
  void doubleClickOnASymbolBoxOpensTheSymbolList_data() {
    QTest::addColumn<int>("box");
    QTest::addColumn<bool>("opens");
    QTest::newRow("Year 1") << mtext::kYear1 << false;
    QTest::newRow("Year 2") << mtext::kYear2 << false;
    QTest::newRow("data path") << mtext::kDataPath << false;
    QTest::newRow("Before Year 1") << mtext::kBeforeSymbol << true;
    QTest::newRow("After Year 2") << mtext::kAfterSymbol << true;
  }
  void doubleClickOnASymbolBoxOpensTheSymbolList() {
    QFETCH(int, box);
    QFETCH(bool, opens);
    WindowFixture w;
    QLineEdit* field = w->controls().text[box];
    const QString before = field->text();
    DoubleClick(field);
    // The pointer converted to bool says whether a list window exists.
    QCOMPARE(bool(w->symbolListWindow()), opens);
    if (opens) {
      QVERIFY(w->symbolListWindow()->isVisible());
      QCOMPARE(w->symbolListWindow()->windowTitle(), QStringLiteral("Select Symbol"));
      // Rejecting closes the list without a pick, so the box text stays as it was.
      w->symbolListWindow()->reject();
    }
    QCOMPARE(field->text(), before);
  }

  // An entry reads "symbol = description", and the box should receive the leading symbol. For
  // example "n = Grey Square" gives "n", and "= = = Symbol" gives "=".
  void pickFromTheSymbolListReplacesTheText_data() {
    QTest::addColumn<int>("box");
    QTest::addColumn<QString>("entry");  // empty: Cancel
    QTest::addColumn<QString>("expected");
    QTest::newRow("grey square") << mtext::kBeforeSymbol << "n = Grey Square" << "n";
    QTest::newRow("equals mark") << mtext::kAbundanceSymbols + 1 << "= = = Symbol" << "=";
    QTest::newRow("no plot") << mtext::kStageSymbols << "- = No Plot" << "-";
    // "G" is the box's starting text, kept when the list is cancelled.
    QTest::newRow("Cancel keeps the text") << mtext::kBeforeSymbol << "" << "G";
  }
  void pickFromTheSymbolListReplacesTheText() {
    QFETCH(int, box);
    QFETCH(QString, entry);
    QFETCH(QString, expected);
    WindowFixture w;
    // The abundance and stage frames take input only while their symbol source is chosen.
    if (box >= mtext::kAbundanceSymbols && box < mtext::kSampleSymbols)
      Click(w->controls().option[moption::kAbundanceRange]);
    // Stage boxes likewise need the Stage option chosen first.
    if (box >= mtext::kStageSymbols) Click(w->controls().option[moption::kStage]);
    DoubleClick(w->controls().text[box]);
    SymbolListWindow* list = w->symbolListWindow();
    QVERIFY(list);
    if (entry.isEmpty()) {
      // Action1 is the list window's cancel button.
      QTest::mouseClick(list->findChild<QPushButton*>("Action1"), Qt::LeftButton);
    } else {
      DoubleClickEntry(list->findChild<QListWidget*>("Llist0"), entry);
    }
    // The list window is released once it closes, whether by a pick or by cancel.
    QTRY_VERIFY(!w->symbolListWindow());
    QCOMPARE(w->controls().text[box]->text(), expected);
  }

  void symbolKeyButtonShowsTheKey() {
    WindowFixture w;
    QTest::mouseClick(w->controls().action[maction::kSymbolKey], Qt::LeftButton);
    QVERIFY(w->symbolKeyWindow());
    QVERIFY(w->symbolKeyWindow()->isVisible());
    QCOMPARE(w->symbolKeyWindow()->windowTitle(), QStringLiteral("DMAP Symbol Key"));
    // Action0 is the key window's close button. The key window's pointer also becomes null once it
    // is closed.
    QTest::mouseClick(w->symbolKeyWindow()->findChild<QPushButton*>("Action0"), Qt::LeftButton);
    QTRY_VERIFY(!w->symbolKeyWindow());
  }

  // Two-digit years are widened on leaving the box: 98 becomes 1998, 05 becomes 2005, and 20
  // becomes 1920. Four digits stay as typed, and text that is not a year is cleared.
  void leavingAYearBoxNormalisesTheYear_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::newRow("98") << "98" << "1998";
    QTest::newRow("05") << "05" << "2005";
    QTest::newRow("20") << "20" << "1920";
    QTest::newRow("four digits") << "1987" << "1987";
    QTest::newRow("not a year") << "abc" << "";
  }
  void leavingAYearBoxNormalisesTheYear() {
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    WindowFixture w;
    // Both year boxes follow the same rule.
    for (int box : {mtext::kYear1, mtext::kYear2}) {
      TypeInto(w->controls().text[box], typed);  // Tab leaves the box
      QCOMPARE(Text(w, box), shown);
    }
    QVERIFY(w->document().SettingsChanged);
  }

  void focusSelectsTheWholeText() {
    WindowFixture w;
    QLineEdit* prefix = w->controls().text[mtext::kFilePrefix];
    // The click lands near the left edge at mid height, which would place the cursor rather than
    // select. The whole default prefix must still end up selected.
    QTest::mouseClick(prefix, Qt::LeftButton, {}, QPoint(2, prefix->height() / 2));
    // Polled, because the selection can follow the focus change after the click returns.
    QTRY_COMPARE(prefix->selectedText(), QStringLiteral("R2K"));
  }

  // With Recorder 6 the "..." asks for the connection text and opens the connection;
  // the data path shows the text without its password, SQLDATA.INI keeps it likewise.
  void recorder6BrowseOpensTheSqlServerConnection() {
    // This fixture gets a server whose connection opens. The next test uses the plain fixture,
    // where none does.
    WindowFixture w({}, MemoryServer(MemoryDatabase()));
    const MainWindowControls& c = w->controls();
    const QString connection = "Provider=SQLOLEDB.1;Data Source =FENSERVER;Initial Catalog=NBNDATA;User ID=sa";
    // The answer carries a password. The data path and the file checked below must both show the
    // text without it.
    Dialogs::SetNextAnswer(DialogAnswer::Text(connection + ";pwd=heron"));
    QTest::mouseClick(c.action[maction::kBrowseData], Qt::LeftButton);
    QList<DialogRequest> asked = Dialogs::TakeAsked();
    QCOMPARE(asked.size(), 1);
    QCOMPARE(int(asked[0].kind), int(DialogKind::Input));
    QCOMPARE(asked[0].text, kSqlPrompt);
    QCOMPARE(asked[0].title, QStringLiteral("Use SQL Server"));
    // The first prompt offers a connection text with an empty data source.
    QCOMPARE(asked[0].initialText,
             QStringLiteral("Provider=SQLOLEDB.1;Data Source =;Initial Catalog=NBNDATA;User ID=sa"));
    QCOMPARE(Text(w, mtext::kDataPath), connection);
    QVERIFY(w->sqlServer().database());
    // The file holds one line, the connection text without the password, ended by CRLF.
    QCOMPARE(ReadBytes(w.Path("SQLDATA.INI")), connection.toLatin1() + "\r\n");

    // The next time the connection is offered; an empty answer leaves it.
    Database* open = w->sqlServer().database();
    Dialogs::SetNextAnswer(DialogAnswer::Text(""));
    QTest::mouseClick(c.action[maction::kBrowseData], Qt::LeftButton);
    asked = Dialogs::TakeAsked();
    QCOMPARE(asked.value(0).initialText, connection);
    QCOMPARE(Text(w, mtext::kDataPath), connection);
    QCOMPARE(w->sqlServer().database(), open);

    // "?": Recorder 6's server of the registry (none here), named in the button's tip.
    QVERIFY(c.action[maction::kBrowseData]->toolTip().isEmpty());
    Dialogs::SetNextAnswer(DialogAnswer::Text("?"));
    QTest::mouseClick(c.action[maction::kBrowseData], Qt::LeftButton);
    QCOMPARE(Text(w, mtext::kDataPath),
             QStringLiteral("Provider=SQLOLEDB.1;Data Source =No Server;Initial Catalog=NBNData;User ID=sa"));
    QCOMPARE(c.action[maction::kBrowseData]->toolTip(), QStringLiteral("NBNData On No Server"));
    // The "?" itself is never written to the file.
    QVERIFY(!ReadBytes(w.Path("SQLDATA.INI")).contains("?"));
  }

  // A server that cannot be reached: the message, and the data path as it was.
  void recorder6BrowseWithoutAServerSaysSo() {
    // The plain fixture has no server that answers, so opening the connection fails.
    WindowFixture w;
    const QString before = Text(w, mtext::kDataPath);
    Dialogs::SetNextAnswer(DialogAnswer::Text("Provider=SQLOLEDB.1;Data Source =NOWHERE;Initial Catalog=NBNDATA"));
    QTest::mouseClick(w->controls().action[maction::kBrowseData], Qt::LeftButton);
    const QStringList asked = AskedDialogs();
    // Two dialogs in order: the input prompt, then the failure message.
    QCOMPARE(asked.size(), 2);
    QCOMPARE(asked[0], "Input|Use SQL Server|" + kSqlPrompt);
    // The program's text, and the driver's reason on the next line.
    const QString cannot = "Message|UseSQLServer|The Program Cannot Access The Sql Server Database\n";
    // The text after the newline must be non-empty; its wording is not fixed.
    QVERIFY2(asked[1].startsWith(cannot) && asked[1].size() > cannot.size(), qPrintable(asked[1]));
    QCOMPARE(Text(w, mtext::kDataPath), before);
    QVERIFY(!w->sqlServer().database());
    QVERIFY(!QFile::exists(w.Path("SQLDATA.INI")));
  }

  // The folder column is relative to the Wine prefix, and empty means the home folder. The offered
  // column is the file name the dialog suggests, empty when none is offered.
  void dataBrowseOffersTheSourcesFile_data() {
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("dataPath");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("offered");
    QTest::addColumn<QString>("folder");  // in the Wine prefix; empty: the home folder
    const QString marlpitFilter = "Marlpit Database (MARLPIT.MDB)|MARLPIT.MDB|All Files *.*|*.*";
    const QString recorderFilter = "Recorder 2000/2 NBNDATA.MDB (NBNDATA.MDB)|NBNDATA.MDB|All Files *.*|*.*";
    const QString sql = "provider=sqloledb.1;data source =fen;initial catalog=nbndata;user id=sa";
    // A connection text is not a file path, so the default file name is offered in the source's
    // own folder.
    QTest::newRow("Marlpit, connection text")
        << "Marlpit" << sql << "Marlpit Data" << marlpitFilter << "Marlpit.mdb" << "drive_c/MARLPIT";
    QTest::newRow("Marlpit, empty") << "Marlpit" << "" << "Marlpit Data" << marlpitFilter << "Marlpit.mdb"
                                    << "drive_c/MARLPIT";
    // An existing path on another drive keeps its file name but still opens in the prefix folder.
    QTest::newRow("Marlpit, a file elsewhere") << "Marlpit" << "D:\\Sites\\MARLPIT.MDB" << "Marlpit Data"
                                               << marlpitFilter << "MARLPIT.MDB" << "drive_c/MARLPIT";
    // The prefix has no folder for these sources, so their dialog starts in the home folder.
    QTest::newRow("Recorder 2002, connection text")
        << "Recorder 2002" << sql << "Recorder 2000/2 Data" << recorderFilter << "Nbndata.mdb" << "";
    QTest::newRow("Recorder 2000, connection text")
        << "Recorder 2000" << sql << "Recorder 2000/2 Data" << recorderFilter << "Nbndata.mdb" << "";
    QTest::newRow("Levana") << "Levana" << sql << "Levana Export" << "Levana Export (*.txt)|*.txt|All Files *.*|*.*"
                            << "" << "";
    QTest::newRow("MapMate") << "MapMate Export" << "" << "MapMate Export"
                             << "MapMate Export (*.txt)|*.txt|All Files *.*|*.*" << "" << "drive_c";
  }
  void dataBrowseOffersTheSourcesFile() {
    QFETCH(QString, source);
    QFETCH(QString, dataPath);
    QFETCH(QString, title);
    QFETCH(QString, filter);
    QFETCH(QString, offered);
    QFETCH(QString, folder);
    WindowFixture w;
    ClickEntry(w->controls().sourceList, source);
    // setText fills the box directly, so the test does not depend on typing or focus.
    w->controls().text[mtext::kDataPath]->setText(dataPath);
    Dialogs::SetNextAnswer(DialogAnswer::Cancel());
    QTest::mouseClick(w->controls().action[maction::kBrowseData], Qt::LeftButton);
    DialogRequest asked;
    QCOMPARE(OneDialog(&asked), QStringLiteral("OpenFile|%1|%2").arg(title, filter));
    QCOMPARE(asked.fileName, offered);
    // Both sides are canonicalised, since the window may reach the folder through the dosdevices
    // link.
    QCOMPARE(QFileInfo(asked.folder).canonicalFilePath(),
             folder.isEmpty() ? QFileInfo(QDir::homePath()).canonicalFilePath()
                              : QFileInfo(wine_.filePath(folder)).canonicalFilePath());
    // A cancelled dialog leaves the path unchanged.
    QCOMPARE(Text(w, mtext::kDataPath), dataPath);  // cancelled: as it was

    const QString chosen = w.Path("data/export.txt");
    Dialogs::SetNextAnswer(DialogAnswer::Text(chosen));
    QTest::mouseClick(w->controls().action[maction::kBrowseData], Qt::LeftButton);
    // The chosen path is taken as it is, even for a file that does not exist.
    QCOMPARE(Text(w, mtext::kDataPath), chosen);
  }

  void dmapBrowseOpensInTheDmapFolderThroughTheWinePrefix() {
    WindowFixture w;
    // The answer is the program's path under drive_c.
    Dialogs::SetNextAnswer(DialogAnswer::Text(wine_.filePath("drive_c/DMAPW/DMAPW.EXE")));
    QTest::mouseClick(w->controls().action[maction::kBrowseDmap], Qt::LeftButton);
    DialogRequest asked;
    QCOMPARE(OneDialog(&asked), QStringLiteral("OpenFile|DMAP Program|DMAPW DMAPW.EXE|DMAPW.EXE|All Files *.*|*.*"));
    QCOMPARE(asked.folder, QFileInfo(wine_.filePath("dosdevices/c:/DMAPW")).absoluteFilePath());
    QCOMPARE(asked.fileName, QStringLiteral("DMAPW.EXE"));
    QCOMPARE(Text(w, mtext::kDmapPath), wine_.filePath("drive_c/DMAPW/DMAPW.EXE"));
  }

  // Each expected message reads "title|text". The last row breaks two rules but expects only the
  // year message, so checking stops at the first failure.
  void validationMessagesStopTheRun_data() {
    QTest::addColumn<int>("option");
    QTest::addColumn<QString>("year1");
    QTest::addColumn<QString>("year2");
    QTest::addColumn<QString>("classes");
    QTest::addColumn<bool>("noSurvey");
    QTest::addColumn<QStringList>("messages");
    // Each message is titled after the frame of its boxes.
    QTest::newRow("no Year 1") << moption::kYearRange << "" << "" << "3" << false
                               << QStringList{"Year Range|You Must Set Year 1"};
    QTest::newRow("years reversed") << moption::kYearRange << "2005" << "2000" << "3" << false
                                    << QStringList{"Year Range|Year 2 Cannot Be Earlier Than Year 1"};
    QTest::newRow("ten classes") << moption::kNumericAbundance << "2000" << "2005" << "10" << false
                                 << QStringList{"Numeric Abundance|Number Of Classes Must Be In The Range 2 To 9"};
    QTest::newRow("no survey") << moption::kYearRange << "2000" << "2005" << "3" << true
                               << QStringList{"Procedure|You Have No Surveys Selected"};
    QTest::newRow("year message only") << moption::kYearRange << "" << "" << "3" << true
                                       << QStringList{"Year Range|You Must Set Year 1"};
  }
  void validationMessagesStopTheRun() {
    QFETCH(int, option);
    QFETCH(QString, year1);
    QFETCH(QString, year2);
    QFETCH(QString, classes);
    QFETCH(bool, noSurvey);
    QFETCH(QStringList, messages);
    WindowFixture w;
    const MainWindowControls& c = w->controls();
    // Clicking the option picks which frame's rules are checked.
    Click(c.option[option]);
    c.text[mtext::kYear1]->setText(year1);
    c.text[mtext::kYear2]->setText(year2);
    // The class count matters only for Numeric Abundance; 10 is out of its 2 to 9 range.
    c.text[mtext::kClassCount]->setText(classes);
    // Clicking All Surveys toggles it off, and the default then leaves no survey selected.
    if (noSurvey) ClickEntry(c.surveyList, SurveyList::AllSurveys());
    QTest::mouseClick(c.action[maction::kCreateFiles], Qt::LeftButton);
    QStringList expected;
    for (const QString& m : messages) expected << "Message|" + m;
    QCOMPARE(AskedDialogs(), expected);
    // Each of the four checks shows the run never started: no run active, the button still
    // enabled, an empty status, and no work file written.
    QVERIFY(!w->runActive());
    QVERIFY(c.action[maction::kCreateFiles]->isEnabled());
    QVERIFY(c.status->text().isEmpty());
    QVERIFY(!QFile::exists(w.Path("dataout.wrk")));
  }

  void runDmapStartsItInItsFolderOrSaysItCannotFindIt() {
    WindowFixture w;
    // A path in a folder that does not exist gets the message and nothing is started.
    w->controls().text[mtext::kDmapPath]->setText(w.Path("nowhere/DMAPW.EXE"));
    QTest::mouseClick(w->controls().action[maction::kRunDmap], Qt::LeftButton);
    QCOMPARE(AskedDialogs(), QStringList{"Message|Help|Cannot Find DMAP"});

    // A stand-in for DMAP that leaves a mark in the folder it was started in.
    const QString program = w.Path("dmap/dmapw");
    // The script touches a relative name, so the mark appears in whatever folder it is started in.
    WriteBytes(program, "#!/bin/sh\ntouch started-here\n");
    // Only the owner needs execute permission to start it.
    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    w->controls().text[mtext::kDmapPath]->setText(program);
    QTest::mouseClick(w->controls().action[maction::kRunDmap], Qt::LeftButton);
    QVERIFY(AskedDialogs().isEmpty());
    // The process starts asynchronously, so the mark is polled for up to 20 seconds. Finding it
    // inside dmap/ shows the program was started in its own folder.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(w.Path("dmap/started-here")), 20000);
  }

  void nothingIsClippedOrOverlapping_data() {
    QTest::addColumn<QString>("source");
    // One row per source kind, named after the source.
    for (const SourceKind& kind : SourceKinds()) QTest::newRow(qPrintable(kind.name)) << kind.name;
  }
  // Also run on screens scaled to 125% and 150% (QT_SCALE_FACTOR, see tests/CMakeLists.txt).
  void nothingIsClippedOrOverlapping() {
    QFETCH(QString, source);
    WindowFixture w;
    // When a scale factor is set, the window must really render at that ratio; otherwise the
    // scaled runs would test nothing new.
    if (qEnvironmentVariableIsSet("QT_SCALE_FACTOR"))
      QCOMPARE(w->devicePixelRatioF(), qEnvironmentVariable("QT_SCALE_FACTOR").toDouble());
    ClickEntry(w->controls().sourceList, source);
    // Each helper returns the names of offending controls. Joining them means a failure lists
    // them, and an empty string means none.
    QCOMPARE(ClippedControls(w.window.get()).join("; "), QString());
    QCOMPARE(OverlappingControls(w.window.get()).join("; "), QString());
    // The layout's minimum size must fit the central widget in both directions, or controls would
    // be squeezed.
    QVERIFY(w->centralWidget()->layout()->minimumSize().height() <= w->centralWidget()->height());
    QVERIFY(w->centralWidget()->layout()->minimumSize().width() <= w->centralWidget()->width());
  }

  void tabOrderFollowsTheFrames() {
    WindowFixture w;
    const MainWindowControls& c = w->controls();
    QStringList order;
    QWidget* at = c.sourceList;
    // Follows the focus chain twelve stops from the source list.
    for (int i = 0; i < 12; ++i) {
      order << at->objectName();
      at = at->nextInFocusChain();
      while (at->focusPolicy() == Qt::NoFocus || at->objectName().isEmpty()) at = at->nextInFocusChain();
    }
    QCOMPARE(order, QStringList({"Mlist0", "Mtext29", "Action5", "Mtext0", "Action4", "Mtext30", "Moption2", "Moption3",
                                 "Moption4", "Moption5", "Moption6", "Mtext1"}));
  }

 private:
  // Created with the test object and removed with it after the last test, together with the prefix
  // built in it.
  QTemporaryDir wine_;
};

// Creates the application and runs each private slot in turn. The moc include is needed because
// the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestMainWindow)
#include "tst_main_window.moc"
