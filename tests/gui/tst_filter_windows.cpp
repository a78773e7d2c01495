// The filter window of a Recorder 6 export and the species picker, driven as the user
// drives them over a Recorder 6 connection held in memory.
#include "app/settings_file.h"
#include "base/dates.h"
#include "busy_work.h"
#include "export/taxon_selection.h"
#include "export/work_file.h"
#include "sources/recorder/survey_names.h"
#include "support/test_files.h"
#include "widgets.h"
#include "window_checks.h"
#include "window_driver.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QListWidget>
#include <QPushButton>
#include <QStringListModel>
#include <QtTest>

using namespace fenwright;
using namespace fenwright::gui;
using namespace fenwright::test;

namespace {

// Computed once from FilterListQuery, so the answers set up in Recorder6 are registered under the
// same query texts the window builds for its Sites, Individuals and Vice Counties lists.
const QString kSites = FilterListQuery(FilterList::Sites);
const QString kIndividuals = FilterListQuery(FilterList::Individuals);
const QString kViceCounties = FilterListQuery(FilterList::ViceCounties);

// Three sites (one without a file code), two recorders, one vice county, two surveys.
MemoryDatabase Recorder6(int extraSites = 0) {
  // With the default of no extra sites the Sites list gets exactly the three rows below; the
  // large-list test passes 100000 - 3 so that the total comes to 100000.
  MemoryDatabase db;
  // "yh" is stored in lower case and "Mere" has a Null file code; the fetch test expects them
  // listed as "{YH}" and "{}", so the window upper-cases the code and shows Null as empty braces.
  MemoryTable sites{{"ITEM_NAME", "FILE_CODE", "LOCATION_KEY"},
                    {{"Fen", "yh", "LC00000100000001"}, {"Wood", "YHX", "LC00000100000002"}, {"Mere", QVariant(), "LC00000100000003"}}};
  // Extra sites follow the three fixed ones and are all selected after a fetch. Each key is
  // "LC0000020" plus the index padded to seven digits, so index 0 gives "LC00000200000000",
  // sixteen characters like the fixed keys.
  for (int i = 0; i < extraSites; ++i)
    sites.rows << QVariantList{QStringLiteral("Site %1").arg(i), "XX", QStringLiteral("LC0000020%1").arg(i, 7, 10, QChar('0'))};
  db.Answer(kSites, {}, sites);
  // The second recorder has a Null forename; the fetch test expects "Jones [NM2]" with no leading
  // space, so a missing forename is dropped rather than shown as empty text.
  db.Answer(kIndividuals, {}, {{"FORENAME", "SURNAME", "NAME_KEY"}, {{"Ann", "Smith", "NM1"}, {QVariant(), "Jones", "NM2"}}});
  // Unlike the other lists, the vice-county query is answered for a single parameter value, which
  // the window has to pass as given here.
  db.Answer(kViceCounties, {"NBNSYS0000000032"}, {{"ITEM_NAME", "ADMIN_AREA_KEY"}, {{"Cambridgeshire", "VC29"}}});
  db.Answer(SurveyNamesQuery(), {}, {{"ITEM_NAME"}, {{"Garden Survey"}, {"Moth Trap"}}});
  return db;
}

// A window on Recorder 6 connected at start (its settings file chooses Recorder 6).
struct FilterFixture {
  // The database member is declared before w, so it is built first and MemoryServer can be handed
  // this->database, the fixture's own copy rather than the caller's argument. Reordering the two
  // members would hand the server an unbuilt object.
  explicit FilterFixture(const MemoryDatabase& database = Recorder6())
      : database(database), w(SettingsFileBytes(ExportSettings{}), MemoryServer(this->database)) {}
  // "&Data Filters", as the user opens the window.
  FilterWindow* Open() {
    // The window is opened through the main window's "&Data Filters" action, as a user would,
    // rather than being constructed directly, so the tests cover the wiring between the two
    // windows.
    QTest::mouseClick(w->controls().action[maction::kDataFilters], Qt::LeftButton);
    FilterWindow* f = w->filterWindow();
    // A window that never appears only produces a warning; f is still returned, and may be null,
    // so callers that need the window check it themselves.
    if (f && !QTest::qWaitForWindowExposed(f)) qWarning("the filter window was not shown");
    return f;
  }
  MemoryDatabase database;
  WindowFixture w;
};

const FilterWindowControls& C(FilterWindow* f) { return f->controls(); }
void Press(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

QStringList Entries(const QListWidget* list) {
  QStringList entries;
  // Marks each selected entry with a trailing "*", so a list with only its first entry selected
  // reads as {"All Surveys*", "Garden Survey", "Moth Trap"}.
  for (int i = 0; i < list->count(); ++i) entries << list->item(i)->text() + (list->item(i)->isSelected() ? "*" : "");
  return entries;
}

// Reads "T" in display mode, which gives the text the To box shows by default; the comparison-mode
// reading of "T" is what the applied filters hold.
QString Today() { return DateReader().ReadDate("T", DateMode::Display); }

// A work file of these species names, one record each, in this order.
void WriteWorkFile(const QString& path, const QStringList& names) {
  QByteArray bytes;
  // Only the name varies from record to record, and duplicates are written as given, so the
  // picker's removal of repeated names is what the tests exercise.
  for (const QString& name : names) bytes += EncodeWorkRecord("A", name, "TQ1234", "01/01/2001");
  WriteBytes(path, bytes);
}

}  // namespace

// Each test builds its own fixture, so windows, databases and filter state are not shared between
// tests.
class TestFilterWindows : public QObject {
  Q_OBJECT

 private slots:
  // Each row gives an object name, the caption expected on that control, and its tooltip, where an
  // empty tip means none.
  void filterWindowCaptions_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("tip");
    QTest::newRow("Sites") << "Sframe0" << "Sites" << "";
    QTest::newRow("Individuals") << "Sframe1" << "Individuals" << "";
    QTest::newRow("Vice Counties") << "Sframe2" << "Vice Counties" << "";
    QTest::newRow("Survey") << "Sframe3" << "Survey" << "";
    QTest::newRow("Date Range") << "Sframe4" << "Date Range" << "";
    QTest::newRow("Fetch Individuals") << "Action0" << "Fetch &Individuals" << "";
    QTest::newRow("Apply Filters") << "Action1" << "&Apply Filters" << "";
    QTest::newRow("Fetch Sites From Recorder") << "Action2" << "&Fetch Sites From Recorder" << "";
    QTest::newRow("Cancel Filters") << "Action3" << "&Cancel Filters" << "";
    QTest::newRow("Fetch Sites") << "Action4" << "&Fetch Sites" << "";
    QTest::newRow("Toggle sites") << "Action5" << "&Toggle Selection" << "";
    QTest::newRow("Toggle individuals") << "Action6" << "Toggle &Selection" << "";
    QTest::newRow("Select Via") << "Action7" << "Select Sites &Via 'File Code'"
                                << "File Code will display between {} in the sites list";
    QTest::newRow("Toggle vice counties") << "Action8" << "Toggle &Selection" << "";
    QTest::newRow("Fetch Vice Counties") << "Action9" << "Fetch Vice Counties" << "";
    QTest::newRow("Refresh Survey List") << "Action10" << "Refresh Survey List" << "";
    QTest::newRow("Select Species") << "Scheck0" << "Select Species" << "Select species after extract from R6";
    QTest::newRow("Tidy Names") << "Scheck1" << "Tidy &Names for DMAP" << "Remove subgeneric names on export to DMAP";
    QTest::newRow("Preferred Order") << "Scheck2" << "Names In 'Preferred' &Order" << "Use preferred taxon sort order";
    QTest::newRow("File menu") << "FileMenu" << "&File" << "";
    QTest::newRow("Quit") << "Quit" << "&Quit" << "";
  }
  void filterWindowCaptions() {
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QString, tip);
    FilterFixture fx;
    FilterWindow* f = fx.Open();
    QVERIFY(f);
    QCOMPARE(f->windowTitle(), QStringLiteral("Fenwright - Data Filters"));
    QObject* control = f->findChild<QObject*>(name);
    QVERIFY2(control, qPrintable(name));
    QString shown, shownTip;
    // The casts are tried in turn. Push buttons and check boxes match the first, frames the
    // second, actions and menus the last two. Only buttons read a tip, so every row for any other
    // kind of control must expect "".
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
    QCOMPARE(shownTip, tip);
  }

  void opensWithItsDefaultsAndTheMainWindowsSurveys() {
    FilterFixture fx;
    // The survey names are read on the main window before the filter window opens, so the filter
    // window's survey list starts with both surveys. Without this step it holds only "All
    // Surveys".
    QTest::mouseClick(fx.w->controls().action[maction::kSurveyNames], Qt::LeftButton);  // the survey names
    FilterWindow* f = fx.Open();
    QVERIFY(f->isVisible());
    QVERIFY(f->isModal());
    QCOMPARE(C(f).text[stext::kFromDate]->text(), QStringLiteral("01/01/1850"));
    QCOMPARE(C(f).text[stext::kToDate]->text(), Today());
    QCOMPARE(C(f).text[stext::kFileCode]->text(), QStringLiteral("YH"));
    QStringList statuses;
    for (int i = 0; i < C(f).statusList->count(); ++i)
      statuses << C(f).statusList->item(i)->text() + "=" + C(f).statusList->item(i)->data(Qt::UserRole).toString();
    // Each status entry carries its code in Qt::UserRole. "All" carries -2, the RecordStatus that
    // an unrestricted applied filter holds.
    QCOMPARE(statuses, QStringList({"All=-2", "Unverified=0", "Failed/Pending=1", "Verified=2"}));
    QCOMPARE(C(f).statusList->currentItem()->text(), QStringLiteral("All"));
    // The three key lists (sites, individuals, vice counties) stay empty until their fetch buttons
    // are pressed.
    for (int list = 0; list < 3; ++list) QCOMPARE(C(f).keyModel[list]->rowCount(), 0);
    QCOMPARE(Entries(C(f).surveyList), QStringList({"All Surveys*", "Garden Survey", "Moth Trap"}));
    QVERIFY(!C(f).action[saction::kFetchFromRecorder]->isEnabled());  // "&Fetch Sites From Recorder" has no action
    QCOMPARE(ClippedControls(f), QStringList());
    QCOMPARE(OverlappingControls(f), QStringList());
    QCOMPARE(AskedDialogs(), QStringList());
  }

  // Fetched items end in their keys, every one selected; a Null file code shows "{}".
  void fetchingFillsTheListsAllSelected() {
    FilterFixture fx;
    FilterWindow* f = fx.Open();
    Press(C(f).action[saction::kFetchSites]);
    Press(C(f).action[saction::kFetchIndividuals]);
    Press(C(f).action[saction::kFetchViceCounties]);
    // The expected texts show the shape of a fetched row: name, file code in braces, key in
    // brackets.
    const QStringList sites{"Fen {YH} [LC00000100000001]", "Wood {YHX} [LC00000100000002]", "Mere {} [LC00000100000003]"};
    QCOMPARE(RowTexts(C(f).keyList[slist::kSites]), sites);
    QCOMPARE(SelectedRowTexts(C(f).keyList[slist::kSites]), sites);
    QCOMPARE(SelectedRowTexts(C(f).keyList[slist::kIndividuals]), QStringList({"Ann Smith [NM1]", "Jones [NM2]"}));
    QCOMPARE(SelectedRowTexts(C(f).keyList[slist::kViceCounties]), QStringList({"Cambridgeshire [VC29]"}));
    QCOMPARE(AskedDialogs(), QStringList());
  }

  // Every site selected, or none, is no restriction; two of three give their keys in
  // list order.
  void siteKeysOfTheSelection_data() {
    // A "toggle" step presses the sites list's "&Toggle Selection", and any other text is the row
    // to click. Because a fetch selects every row, a single click deselects that row.
    QTest::addColumn<QStringList>("clicks");  // on "&Toggle Selection" ("toggle") or on rows
    QTest::addColumn<QString>("keys");
    QTest::newRow("every site") << QStringList{} << "";
    QTest::newRow("no site") << QStringList{"toggle"} << "";
    // Clicking Wood deselects it, leaving Fen and Mere, whose keys are joined in list order with
    // no separator.
    QTest::newRow("two of three") << QStringList{"Wood {YHX} [LC00000100000002]"}
                                  << "[LC00000100000001][LC00000100000003]";
    // The first toggle deselects every site and the second selects them all again, so only the
    // later click on Fen removes anything.
    QTest::newRow("toggled twice, one clicked") << QStringList{"toggle", "toggle", "Fen {YH} [LC00000100000001]"}
                                                << "[LC00000100000002][LC00000100000003]";
  }
  void siteKeysOfTheSelection() {
    QFETCH(QStringList, clicks);
    QFETCH(QString, keys);
    FilterFixture fx;
    FilterWindow* f = fx.Open();
    Press(C(f).action[saction::kFetchSites]);
    for (const QString& click : clicks) {
      if (click == "toggle") Press(C(f).action[saction::kToggleSites]);
      else ClickRow(C(f).keyList[slist::kSites], click);
    }
    Press(C(f).action[saction::kApply]);
    QVERIFY(!f->isVisible());
    QCOMPARE(f->filters().SiteKeys, keys);
    // RunFilters is read again after the check above, and the copy below is compared field by
    // field.
    QVERIFY(fx.w->RunFilters().FiltersApplied);
    const RecordFilterSet run = fx.w->RunFilters();
    QVERIFY(run.FiltersApplied);
    QCOMPARE(run.SiteKeys, keys);
    // The filters hold dates in comparison form, so the From box's "01/01/1850" is applied as
    // "18500101".
    QCOMPARE(run.FromDate, QStringLiteral("18500101"));
    QCOMPARE(run.ToDate, DateReader().ReadDate("T", DateMode::Comparison));
    QCOMPARE(run.RecordStatus, -2);
  }

  // The file code "yh" selects "{YH}" only, not "{YHX}".
  void selectViaFileCode() {
    FilterFixture fx;
    FilterWindow* f = fx.Open();
    Press(C(f).action[saction::kFetchSites]);
    // The lower-case "yh" is matched against the whole code between the braces, so "{YHX}" is not
    // selected even though it begins with the same letters.
    TypeInto(C(f).text[stext::kFileCode], "yh");
    Press(C(f).action[saction::kSelectVia]);
    QCOMPARE(SelectedRowTexts(C(f).keyList[slist::kSites]), QStringList({"Fen {YH} [LC00000100000001]"}));
  }

  // Leaving a date box reads its date; one that cannot be read is reported and replaced
  // by the box's default.
  void dateBoxes_data() {
    QTest::addColumn<int>("box");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("message");
    QTest::newRow("From, unreadable") << stext::kFromDate << "abc" << "01/01/1850" << true;
    QTest::newRow("To, unreadable") << stext::kToDate << "abc" << Today() << true;
    // A two-digit year is widened, so "5/6/98" comes back as "05/06/1998".
    QTest::newRow("From, a day") << stext::kFromDate << "5/6/98" << "05/06/1998" << false;
    QTest::newRow("To, a week ago") << stext::kToDate << "T-7" << DateReader().ReadDate("T-7", DateMode::Display) << false;
  }
  void dateBoxes() {
    QFETCH(int, box);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(bool, message);
    FilterFixture fx;
    FilterWindow* f = fx.Open();
    TypeInto(C(f).text[box], typed);
    QCOMPARE(C(f).text[box]->text(), shown);
    // Only an unreadable date raises the message, and the box is then reset to its default.
    QCOMPARE(AskedDialogs(), message ? QStringList{"Message|Help|Program Too Stupid To Understand Your Date"} : QStringList{});
  }

  // Cancel after Apply: the keys stay as applied, the filters are out of force, the
  // status and the naming options back to their defaults, the main window's surveys back
  // to "All Surveys".
  void cancelAfterApply() {
    FilterFixture fx;
    QTest::mouseClick(fx.w->controls().action[maction::kSurveyNames], Qt::LeftButton);
    FilterWindow* f = fx.Open();
    Press(C(f).action[saction::kFetchSites]);
    ClickRow(C(f).keyList[slist::kSites], "Wood {YHX} [LC00000100000002]");
    ClickEntry(C(f).statusList, "Verified");
    // The three check boxes (Select Species, Tidy Names, Preferred Order) are each clicked once.
    // The applied filters below show all three set.
    for (QCheckBox* box : C(f).check) Click(box);
    // "All Surveys" starts selected, so the first click deselects it and the second leaves "Moth
    // Trap" as the only survey chosen.
    ClickEntry(C(f).surveyList, "All Surveys");
    ClickEntry(C(f).surveyList, "Moth Trap");
    Press(C(f).action[saction::kApply]);
    const RecordFilterSet applied = f->filters();
    QCOMPARE(applied.RecordStatus, 2);
    QVERIFY(applied.SelectSpecies && applied.TidyNames && applied.PreferredOrder);
    QCOMPARE(fx.w->CurrentSettings().Surveys.SelectedNames(), QStringList{"Moth Trap"});
    QVERIFY(!fx.w->CurrentSettings().Surveys.AllSurveysSelected());

    f = fx.Open();
    QCOMPARE(Entries(C(f).surveyList), QStringList({"All Surveys", "Garden Survey", "Moth Trap*"}));
    // On reopening, the sites list still has the two rows left selected before Apply, because the
    // window keeps its lists between openings.
    QCOMPARE(SelectedRowTexts(C(f).keyList[slist::kSites]).size(), 2);  // the window kept its lists
    Press(C(f).action[saction::kCancel]);
    QVERIFY(!f->isVisible());
    QVERIFY(!fx.w->RunFilters().FiltersApplied);
    const RecordFilterSet cancelled = fx.w->RunFilters();
    QVERIFY(!cancelled.FiltersApplied);
    // Cancel takes the filters out of force but leaves the applied site keys in place.
    QCOMPARE(cancelled.SiteKeys, applied.SiteKeys);
    QCOMPARE(cancelled.RecordStatus, -2);
    QVERIFY(!cancelled.TidyNames && !cancelled.PreferredOrder);
    QVERIFY(cancelled.SelectSpecies);
    QVERIFY(fx.w->CurrentSettings().Surveys.AllSurveysSelected());
    QVERIFY(fx.w->CurrentSettings().Surveys.SelectedNames().isEmpty());
  }

  // "All Surveys" chosen with other surveys leaves it alone selected.
  void allSurveysStandsAlone() {
    FilterFixture fx;
    QTest::mouseClick(fx.w->controls().action[maction::kSurveyNames], Qt::LeftButton);
    FilterWindow* f = fx.Open();
    // "All Surveys" starts selected here, so this click deselects it before the two named surveys
    // are picked.
    ClickEntry(C(f).surveyList, "All Surveys");
    ClickEntry(C(f).surveyList, "Garden Survey");
    ClickEntry(C(f).surveyList, "Moth Trap");
    QCOMPARE(Entries(C(f).surveyList), QStringList({"All Surveys", "Garden Survey*", "Moth Trap*"}));
    // Choosing "All Surveys" again clears both named surveys, so "All Surveys" and the named
    // surveys are never selected together.
    ClickEntry(C(f).surveyList, "All Surveys");
    QCOMPARE(Entries(C(f).surveyList), QStringList({"All Surveys*", "Garden Survey", "Moth Trap"}));
    Press(C(f).action[saction::kApply]);
    QVERIFY(fx.w->CurrentSettings().Surveys.AllSurveysSelected());
    QVERIFY(fx.w->CurrentSettings().Surveys.SelectedNames().isEmpty());
  }

  // "Refresh Survey List" has the main window read its names again.
  void refreshSurveyListReadsTheNames() {
    FilterFixture fx;
    FilterWindow* f = fx.Open();
    // No survey names were read before the window opened, so only "All Surveys" is listed until
    // the refresh.
    QCOMPARE(Entries(C(f).surveyList), QStringList({"All Surveys*"}));
    Press(C(f).action[saction::kRefreshSurveys]);
    QCOMPARE(Entries(C(f).surveyList), QStringList({"All Surveys*", "Garden Survey", "Moth Trap"}));
    QCOMPARE(fx.w->CurrentSettings().Surveys.entries, QStringList({"All Surveys", "Garden Survey", "Moth Trap"}));
  }

  // A change of source takes the applied filters out of force; "&Quit" closes the window
  // and its values stay.
  void quitKeepsTheValuesAChangeOfSourceDropsThem() {
    FilterFixture fx;
    FilterWindow* f = fx.Open();
    Press(C(f).action[saction::kFetchSites]);
    // Deselecting Mere leaves Fen and Wood, whose keys become the applied SiteKeys checked next.
    ClickRow(C(f).keyList[slist::kSites], "Mere {} [LC00000100000003]");
    Press(C(f).action[saction::kApply]);
    const QString keys = f->filters().SiteKeys;
    QCOMPARE(keys, QStringLiteral("[LC00000100000001][LC00000100000002]"));
    f = fx.Open();
    // This deselection is made after Apply and followed by "&Quit", so it never reaches the
    // applied filters; the keys checked below are still those applied earlier.
    ClickRow(C(f).keyList[slist::kSites], "Fen {YH} [LC00000100000001]");
    C(f).quit->trigger();
    QVERIFY(!f->isVisible());
    QVERIFY(fx.w->RunFilters().FiltersApplied);
    QCOMPARE(fx.w->RunFilters().SiteKeys, keys);
    // Switching the source to Recorder 2002 is enough to take the applied filters out of force.
    ClickEntry(fx.w->controls().sourceList, "Recorder 2002");
    QVERIFY(!fx.w->RunFilters().FiltersApplied);
    QVERIFY(!fx.w->RunFilters().FiltersApplied);
  }

  // Without an open connection a fetch meets a closed connection, reported as such.
  void fetchingWithoutAConnection() {
    // This fixture has no memory server, so the window has no open connection when the fetch runs.
    WindowFixture w;
    QTest::mouseClick(w->controls().action[maction::kDataFilters], Qt::LeftButton);
    FilterWindow* f = w->filterWindow();
    QVERIFY(f);
    Press(C(f).action[saction::kFetchSites]);
    const QList<DialogRequest> asked = Dialogs::TakeAsked();
    QCOMPARE(asked.size(), 1);
    // Only the start of the reported text is checked.
    QVERIFY2(asked[0].text.startsWith("Unexpected Error In [- SiteForm:FetchData, Error Number 3709, "),
             qPrintable(asked[0].text));
    // After the failed fetch the list holds no rows.
    QCOMPARE(C(f).keyModel[slist::kSites]->rowCount(), 0);
  }

  // A hundred thousand sites: read off the window's thread (its events going on
  // meanwhile) and shown in one step, every one selected.
  void aHundredThousandSites() {
    const MemoryDatabase database = Recorder6(100000 - 3);
    QueryGate gate;
    // GatedServer answers from the same memory database, but holds each query at the gate until
    // the test releases it.
    WindowFixture w(SettingsFileBytes(ExportSettings{}), GatedServer(database, gate));
    QVERIFY(w->sqlServer().database());
    QTest::mouseClick(w->controls().action[maction::kDataFilters], Qt::LeftButton);
    FilterWindow* f = w->filterWindow();
    bool reading = false;
    int rowsWhileReading = -1;
    // Runs once the read of sites has begun. The busy flag shows the read is under way, the model
    // still has no rows, and the window's events keep being handled. Releasing the gate lets the
    // read finish.
    gate.started = [&] {
      reading = BusyWork::Active();
      rowsWhileReading = C(f).keyModel[slist::kSites]->rowCount();
      QTest::mouseClick(C(f).action[saction::kApply], Qt::LeftButton);  // held until the read ends
      gate.released.release();
    };
    Press(C(f).action[saction::kFetchSites]);
    QVERIFY(reading);
    QCOMPARE(rowsWhileReading, 0);
    QVERIFY(f->isVisible());
    // All rows arrive together once the read ends, and every one of them is selected.
    QCOMPARE(C(f).keyModel[slist::kSites]->rowCount(), 100000);
    const QList<bool> selected = SelectedRows(C(f).keyList[slist::kSites]);
    QCOMPARE(selected.count(true), 100000);
    // Deselecting Wood, the second row, leaves 99999 keys. The first extra site's key therefore
    // comes right after Fen and Mere.
    ClickRow(C(f).keyList[slist::kSites], "Wood {YHX} [LC00000100000002]");
    Press(C(f).action[saction::kApply]);
    QVERIFY(f->filters().SiteKeys.startsWith("[LC00000100000001][LC00000100000003][LC00000200000000]"));
    QCOMPARE(f->filters().SiteKeys.count('['), 99999);
  }

  // The species picker over a work file's names.
  void speciesPicker_data() {
    QTest::addColumn<QStringList>("stored");  // the work file's names, in order
    QTest::addColumn<bool>("strip");
    QTest::addColumn<QStringList>("steps");   // row clicks, "toggle", then how it closes
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<QString>("selection");
    // "Aa" appears twice, and the picker lists it once, at its first position.
    const QStringList aabbcc{"Aa", "Bb", "Aa", "Cc"};
    // With every name selected the selection is empty, as with sites, meaning no restriction.
    QTest::newRow("each name once, all selected") << aabbcc << false << QStringList{"apply"}
                                                  << QStringList{"Aa", "Bb", "Cc"} << "";
    QTest::newRow("Bb deselected") << aabbcc << false << QStringList{"Bb", "apply"} << QStringList{"Aa", "Bb", "Cc"}
                                   << "[Aa][Cc]";
    QTest::newRow("none selected") << aabbcc << false << QStringList{"toggle", "apply"}
                                   << QStringList{"Aa", "Bb", "Cc"} << "";
    QTest::newRow("toggled back, Aa clicked") << aabbcc << false << QStringList{"toggle", "toggle", "Aa", "apply"}
                                              << QStringList{"Aa", "Bb", "Cc"} << "[Bb][Cc]";
    QTest::newRow("Cancel") << aabbcc << false << QStringList{"Bb", "cancel"} << QStringList{"Aa", "Bb", "Cc"} << "";
    QTest::newRow("the close box is Cancel") << aabbcc << false << QStringList{"Bb", "close"}
                                             << QStringList{"Aa", "Bb", "Cc"} << "";
    // With strip set, a leading brace group such as "{0012}" is removed, but a brace group later
    // in the name is kept, so "{0013}Cc{x}" is listed as "Cc{x}".
    QTest::newRow("prefixes stripped") << QStringList{"{0012}Aa", "Bb", "{0013}Cc{x}"} << true
                                       << QStringList{"Cc{x}", "apply"} << QStringList{"Aa", "Bb", "Cc{x}"} << "[Aa][Bb]";
    QTest::newRow("prefixes kept") << QStringList{"{0012}Aa", "Bb"} << false << QStringList{"Bb", "apply"}
                                   << QStringList{"{0012}Aa", "Bb"} << "[{0012}Aa]";
    // Names that differ only in letter case are listed separately, so clicking "aa" leaves only
    // "[Aa]".
    QTest::newRow("letter case apart") << QStringList{"aa", "Aa", "aa"} << false << QStringList{"aa", "apply"}
                                       << QStringList{"aa", "Aa"} << "[Aa]";
    QTest::newRow("an empty work file") << QStringList{} << false << QStringList{"apply"} << QStringList{} << "";
  }
  void speciesPicker() {
    QFETCH(QStringList, stored);
    QFETCH(bool, strip);
    QFETCH(QStringList, steps);
    QFETCH(QStringList, listed);
    QFETCH(QString, selection);
    QTemporaryDir dir;
    WriteWorkFile(dir.filePath("dataout.wrk"), stored);
    // The picker is filled from the names read back from the work file, which exercises the file
    // encoding and the duplicate and prefix handling together.
    SpeciesPicker picker(SpeciesInWorkFile(dir.filePath("dataout.wrk"), strip));
    // Counting finished shows that each way of closing (Apply, Cancel, Toggle-then-Apply, the
    // close box) ends the dialog exactly once.
    QSignalSpy finished(&picker, &QDialog::finished);
    // open() shows the dialog without blocking, so the steps below can be driven while it is up.
    picker.open();
    QVERIFY(QTest::qWaitForWindowExposed(&picker));
    QCOMPARE(picker.windowTitle(), QStringLiteral("Select Species"));
    QCOMPARE(picker.findChild<QGroupBox*>("Sframe0")->title(), QStringLiteral("Species"));
    QCOMPARE(picker.findChild<QPushButton*>("Action0")->text(), QStringLiteral("&Apply Selection"));
    QCOMPARE(picker.findChild<QPushButton*>("Action1")->text(), QStringLiteral("&Cancel Selection"));
    QCOMPARE(picker.findChild<QPushButton*>("Action2")->text(), QStringLiteral("&Toggle Selection"));
    QCOMPARE(RowTexts(picker.list()), listed);
    QCOMPARE(SelectedRowTexts(picker.list()), listed);
    for (const QString& step : steps) {
      if (step == "apply") Press(picker.findChild<QPushButton*>("Action0"));
      else if (step == "cancel") Press(picker.findChild<QPushButton*>("Action1"));
      else if (step == "toggle") Press(picker.findChild<QPushButton*>("Action2"));
      else if (step == "close") picker.close();
      else ClickRow(picker.list(), step);
    }
    QCOMPARE(finished.count(), 1);
    QVERIFY(!picker.isVisible());
    // Cancel and the close box leave the selection empty, whatever rows were clicked before.
    QCOMPARE(picker.speciesSelection(), selection);
  }

  void pickerFitsItsControls() {
    // The picker is built straight from a list of names, with no work file, to check only its
    // layout.
    SpeciesPicker picker({"Bufo bufo", "Rana temporaria"});
    picker.show();
    QVERIFY(QTest::qWaitForWindowExposed(&picker));
    QCOMPARE(ClippedControls(&picker), QStringList());
    QCOMPARE(OverlappingControls(&picker), QStringList());
  }
};

// QTEST_MAIN creates the application that the windows in these tests need before any test runs.
QTEST_MAIN(TestFilterWindows)
#include "tst_filter_windows.moc"
