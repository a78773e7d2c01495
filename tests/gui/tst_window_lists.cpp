// The main window's lists read from the data source: the three "?" buttons of the value
// tables, the survey "?", UpdateLists after choosing a data file and on loading settings,
// and Recorder 6's connection, each read off the window's thread.
#include "app/settings_file.h"
#include "busy_work.h"
#include "sources/recorder/survey_names.h"
#include "support/marlpit_fixture.h"
#include "support/recorder_fixture.h"
#include "support/test_files.h"
#include "support/text_exports.h"
#include "window_driver.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

using namespace fenwright;
using namespace fenwright::gui;
using namespace fenwright::test;

namespace {

// A group's six drop-downs as "entry|entry|...>shown", one line each.
QStringList DropDowns(WindowFixture& w, int firstCombo) {
  QStringList lines;
  for (int i = firstCombo; i < firstCombo + 6; ++i) {
    const QComboBox* combo = w->controls().combo[i];
    QStringList entries;
    for (int e = 0; e < combo->count(); ++e) entries << combo->itemText(e);
    lines << entries.join('|') + ">" + combo->currentText();
  }
  return lines;
}
QStringList Six(const QString& line) { return QStringList(6, line); }

QStringList SurveyEntries(WindowFixture& w) {
  QStringList entries;
  const QListWidget* list = w->controls().surveyList;
  for (int i = 0; i < list->count(); ++i) entries << list->item(i)->text() + (list->item(i)->isSelected() ? "*" : "");
  return entries;
}

// A Recorder 2002 database: two surveys; the abundance values "3", " 3 ", "" and Null;
// the sample type "Trap" unless there are to be none; the qualifiers "Adult" and "Larva".
QString WriteRecorder2002(const QString& folder, const QString& password = {}, bool sampleTypes = true) {
  QDir().mkpath(folder);
  RecorderDatabase db(RecorderVersion::Recorder2002);
  db.password = password;
  const QString bufo = db.AddTaxon("Bufo bufo");
  const QString garden = db.AddSurvey("Garden Survey");
  db.AddSurvey("Moth Trap");
  RecorderOccurrence& o =
      db.AddSample(db.AddSurveyEvent(garden), "SU1234", sampleTypes ? QVariant(db.AddSampleType("Trap")) : QVariant())
          .AddOccurrence(QDate(2001, 1, 1))
          .Determine(bufo, QDate(2001, 1, 1));
  o.AddData("3", db.Qualifier("Adult")).AddData(" 3 ", db.Qualifier("Adult"));
  o.AddData("", db.Qualifier("Larva")).AddData(QVariant(), db.Qualifier("Larva"));
  return db.Write(folder);
}

void ChooseRecorder2002(WindowFixture& w, const QString& dataPath) {
  ClickEntry(w->controls().sourceList, "Recorder 2002");
  w->controls().text[mtext::kDataPath]->setText(dataPath);
}

// The symbol source whose frame holds a "?" button, so that the button takes clicks.
void ChooseSymbolSourceOf(WindowFixture& w, int button) {
  Click(w->controls().option[moption::kAbundanceRange + (button - maction::kAbundanceValues)]);
}

MemoryDatabase Recorder6Lists() {
  MemoryDatabase db;
  db.Answer(SurveyNamesQuery(), {}, {{"ITEM_NAME"}, {{"Garden Survey"}, {"Moth Trap"}}});
  ExportSettings r6;
  db.Answer(ExamplesQuery(r6, ValueGroup::Abundance), {}, {{"DATA"}, {{"1"}, {" 12"}, {QVariant()}}});
  db.Answer(ExamplesQuery(r6, ValueGroup::SampleMethod), {}, {{"SHORT_NAME"}, {{"Light Trap"}, {"Net"}}});
  db.Answer(ExamplesQuery(r6, ValueGroup::Stage), {}, {{"SHORT_NAME"}, {}});
  return db;
}

}  // namespace

class TestWindowLists : public QObject {
  Q_OBJECT

 private slots:
  // " 3 " and "3" are two rows of the query, both listed as "3"; "" and Null are not
  // listed; the six drop-downs all show the first value.
  void abundanceValuesOfARecorderDatabase() {
    WindowFixture w;
    QCOMPARE(WriteRecorder2002(w.Path("db")), QString());
    ChooseRecorder2002(w, w.Path("db/NBNDATA.MDB"));
    ChooseSymbolSourceOf(w, maction::kAbundanceValues);
    QTest::mouseClick(w->controls().action[maction::kAbundanceValues], Qt::LeftButton);
    QCOMPARE(DropDowns(w, mcombo::kAbundanceValues), Six("3|3>3"));
    QCOMPARE(w->CurrentSettings().AbundanceRanges.rows[5].value, QStringLiteral("3"));
    QCOMPARE(AskedDialogs(), QStringList());
    // The other tables are left alone.
    QCOMPARE(w->controls().combo[mcombo::kSampleMethodValues]->currentText(), QStringLiteral("Field Observation"));
  }

  // Marlpit: "User 4" chosen reads USER4 for the sample methods; the abundance frame's
  // count-two box chooses COUNTTWO.
  void marlpitUserFieldAndCountTwo() {
    WindowFixture w;
    QList<MarlpitRow> rows;
    for (int i = 0; i < 3; ++i) {
      MarlpitRow r;
      r.record = i + 1;
      r.gridRef = "SU1234";
      r.date = QDateTime(QDate(2001, 1, 1), QTime(0, 0));
      r.countOne = QString::number(10 + i);
      r.countTwo = 20 + i % 2;
      for (int u = 0; u < 8; ++u) r.user[u] = QStringLiteral("U%1-%2").arg(u + 1).arg(i % 2);
      r.name = "Bufo bufo";
      rows << r;
    }
    QVERIFY(WriteMarlpitDatabase(w.Path("MARLPIT.MDB"), rows));
    const MainWindowControls& c = w->controls();
    ClickEntry(c.sourceList, "Marlpit");
    c.text[mtext::kDataPath]->setText(w.Path("MARLPIT.MDB"));
    ChooseSymbolSourceOf(w, maction::kSampleMethodValues);
    c.sampleUserField->setCurrentIndex(3);
    QCOMPARE(c.sampleUserField->currentText(), QStringLiteral("User 4"));
    QTest::mouseClick(c.action[maction::kSampleMethodValues], Qt::LeftButton);
    QCOMPARE(DropDowns(w, mcombo::kSampleMethodValues), Six("U4-0|U4-1>U4-0"));

    ChooseSymbolSourceOf(w, maction::kAbundanceValues);
    QTest::mouseClick(c.action[maction::kAbundanceValues], Qt::LeftButton);
    QCOMPARE(DropDowns(w, mcombo::kAbundanceValues), Six("10|11|12>10"));
    Click(c.check[mcheck::kRangeCountTwo]);
    QVERIFY(c.check[mcheck::kRangeCountTwo]->isChecked());
    QTest::mouseClick(c.action[maction::kAbundanceValues], Qt::LeftButton);
    QCOMPARE(DropDowns(w, mcombo::kAbundanceValues), Six("20|21>20"));
    QCOMPARE(AskedDialogs(), QStringList());
  }

  // A MapMate export: the stages in the order met, the last line read but not examined.
  void mapMateExportLeavesItsLastLineOut() {
    WindowFixture w;
    const QList<ExportRow> rows{{"A", "SU1234", "01/01/2001", "3", "Trap", "Ad"},
                                {"B", "SU1234", "01/01/2001", "12", "Trap", "Ov"},
                                {"C", "SU1234", "01/01/2001", "3", "Net", "Ad"},
                                {"D", "SU1234", "01/01/2001", "1", "Net", "Larva"}};
    WriteBytes(w.Path("export.txt"), MapMateExport(rows, QString()));
    ClickEntry(w->controls().sourceList, "MapMate Export");
    w->controls().text[mtext::kDataPath]->setText(w.Path("export.txt"));
    ChooseSymbolSourceOf(w, maction::kStageValues);
    QTest::mouseClick(w->controls().action[maction::kStageValues], Qt::LeftButton);
    // The rows showed Ov, Ex, Co, Ad and two empty ones: Ov and Ad are still listed and
    // stay, the others show the first value.
    QCOMPARE(DropDowns(w, mcombo::kStageValues),
             QStringList({"Ad|Ov>Ov", "Ad|Ov>Ad", "Ad|Ov>Ad", "Ad|Ov>Ad", "Ad|Ov>Ad", "Ad|Ov>Ad"}));
  }

  // What changes nothing: Levana's methods and stages (it has no such columns), a query
  // without rows, a database in a folder that does not exist (with its message).
  void readsThatChangeNothing_data() {
    QTest::addColumn<QString>("source");
    QTest::addColumn<int>("button");
    QTest::addColumn<QStringList>("asked");
    QTest::newRow("Levana sample methods") << "Levana" << maction::kSampleMethodValues << QStringList();
    QTest::newRow("Levana stages") << "Levana" << maction::kStageValues << QStringList();
    QTest::newRow("a query without rows") << "Recorder 2002" << maction::kSampleMethodValues << QStringList();
    QTest::newRow("a folder that does not exist") << "missing folder" << maction::kSampleMethodValues
                                                  << QStringList{"Message|Help|Cannot Find Database - Please Check"};
  }
  void readsThatChangeNothing() {
    QFETCH(QString, source);
    QFETCH(int, button);
    QFETCH(QStringList, asked);
    WindowFixture w;
    const MainWindowControls& c = w->controls();
    // The frame of the button first (Levana withdraws the options, not the frames).
    ChooseSymbolSourceOf(w, button);
    if (source == "Levana") {
      WriteBytes(w.Path("export.txt"), LevanaExport(SampleRows()));
      ClickEntry(c.sourceList, "Levana");
      c.text[mtext::kDataPath]->setText(w.Path("export.txt"));
    } else if (source == "Recorder 2002") {
      QCOMPARE(WriteRecorder2002(w.Path("db"), {}, false), QString());
      ChooseRecorder2002(w, w.Path("db/NBNDATA.MDB"));
    } else {
      ChooseRecorder2002(w, w.Path("no such folder/NBNDATA.MDB"));
    }
    const int first = button == maction::kSampleMethodValues ? mcombo::kSampleMethodValues : mcombo::kStageValues;
    c.combo[first + 1]->setEditText("typed");
    const QStringList before = DropDowns(w, first);
    QTest::mouseClick(c.action[button], Qt::LeftButton);
    QCOMPARE(DropDowns(w, first), before);
    QCOMPARE(AskedDialogs(), asked);
  }

  // The survey "?": "All Surveys" first and selected, then the source's names.
  void surveyQueryFillsTheSurveyList() {
    WindowFixture w;
    QCOMPARE(WriteRecorder2002(w.Path("db")), QString());
    ChooseRecorder2002(w, w.Path("db/NBNDATA.MDB"));
    ClickEntry(w->controls().surveyList, "All Surveys");  // deselected by the click
    QTest::mouseClick(w->controls().action[maction::kSurveyNames], Qt::LeftButton);
    QCOMPARE(SurveyEntries(w), QStringList({"All Surveys*", "Garden Survey", "Moth Trap"}));
    QCOMPARE(AskedDialogs(), QStringList());
  }

  // After a data file is chosen the window asks whether to read the lists from it.
  void choosingADataFileOffersToUpdateTheLists_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("surveys");
    QTest::addColumn<QString>("abundance");
    QTest::newRow("Yes") << int(QMessageBox::Yes) << QStringList{"All Surveys*", "Garden Survey", "Moth Trap"}
                         << "3|3>3";
    QTest::newRow("No") << int(QMessageBox::No) << QStringList{"All Surveys*"} << ">A";
  }
  void choosingADataFileOffersToUpdateTheLists() {
    QFETCH(int, answer);
    QFETCH(QStringList, surveys);
    QFETCH(QString, abundance);
    WindowFixture w;
    QCOMPARE(WriteRecorder2002(w.Path("db")), QString());
    ClickEntry(w->controls().sourceList, "Recorder 2002");
    Dialogs::SetNextAnswer(DialogAnswer::Text(w.Path("db/NBNDATA.MDB")));
    Dialogs::SetNextAnswer(DialogAnswer::Button(QMessageBox::StandardButton(answer)));
    QTest::mouseClick(w->controls().action[maction::kBrowseData], Qt::LeftButton);
    const QList<DialogRequest> asked = Dialogs::TakeAsked();
    QCOMPARE(asked.size(), 2);
    QCOMPARE(int(asked[1].kind), int(DialogKind::Message));
    QCOMPARE(asked[1].text, QStringLiteral("Update Survey, Sample And Stage Lists"));
    QCOMPARE(asked[1].title, QStringLiteral("Help"));
    QCOMPARE(int(asked[1].icon), int(QMessageBox::Question));
    QCOMPARE(asked[1].buttons, QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(SurveyEntries(w), surveys);
    QCOMPARE(DropDowns(w, mcombo::kAbundanceValues).first(), abundance);
    if (answer == QMessageBox::Yes) {
      QCOMPARE(DropDowns(w, mcombo::kSampleMethodValues), Six("Trap>Trap"));
      QCOMPARE(DropDowns(w, mcombo::kStageValues), Six("Adult|Larva>Adult"));
    }
  }

  // A settings file that turns "Refresh" on reads the lists when it sets the source,
  // before its later lines: its surveys select among the names read, its drop-down
  // texts stand over the first values.
  void loadingSettingsWithRefreshReadsTheListsFirst() {
    QTemporaryDir data;
    QCOMPARE(WriteRecorder2002(data.path()), QString());
    ExportSettings s;
    s.RefreshLists = true;
    s.SourceType = SourceCode::Recorder2002;
    s.DataPath = data.filePath("NBNDATA.MDB");
    s.SampleMethods.rows[0].value = "From the file";
    s.Surveys.SetNames({"Moth Trap"});
    s.Surveys.Select(0, false);
    s.Surveys.Select(1);
    WindowFixture w(SettingsFileBytes(s));
    QCOMPARE(SurveyEntries(w), QStringList({"All Surveys", "Garden Survey", "Moth Trap*"}));
    QCOMPARE(DropDowns(w, mcombo::kAbundanceValues).first(), QStringLiteral("3|3>A"));  // the file's "Abn Cmb" line
    QCOMPARE(DropDowns(w, mcombo::kSampleMethodValues).first(), QStringLiteral("Trap>From the file"));
    QCOMPARE(DropDowns(w, mcombo::kSampleMethodValues).last(), QStringLiteral("Trap>"));
    QVERIFY(!w->document().SettingsChanged);
    QCOMPARE(AskedDialogs(), QStringList());

    // Without "Refresh" nothing is read.
    s.RefreshLists = false;
    WindowFixture quiet(SettingsFileBytes(s));
    QCOMPARE(SurveyEntries(quiet), QStringList({"All Surveys"}));
    QCOMPARE(quiet->controls().combo[mcombo::kSampleMethodValues]->count(), 0);
  }

  // A survey list that cannot be read (a path that is not valid, a password box
  // cancelled) shows "All Surveys" alone, selected: never the surveys of the database
  // read before, of which a run would match nothing.
  void aFailedSurveyReadShowsAllSurveys() {
    WindowFixture w;
    QCOMPARE(WriteRecorder2002(w.Path("db")), QString());
    ChooseRecorder2002(w, w.Path("db/NBNDATA.MDB"));
    QTest::mouseClick(w->controls().action[maction::kSurveyNames], Qt::LeftButton);
    ClickEntry(w->controls().surveyList, "All Surveys");
    ClickEntry(w->controls().surveyList, "Moth Trap");
    QCOMPARE(SurveyEntries(w), QStringList({"All Surveys", "Garden Survey", "Moth Trap*"}));
    w->controls().text[mtext::kDataPath]->setText(w.Path("elsewhere/NBNDATA.MDB"));
    QTest::mouseClick(w->controls().action[maction::kSurveyNames], Qt::LeftButton);
    QCOMPARE(AskedDialogs().size(), 1);  // the message about the path
    QCOMPARE(SurveyEntries(w), QStringList({"All Surveys*"}));
    QCOMPARE(w->CurrentSettings().Surveys.SelectedNames(), QStringList());
  }

  // A settings file's survey that its list could not be read for while the file was
  // loaded (the password boxes cancelled) is selected when the list is next read, once.
  void aSettingsFilesSurveyWaitsForTheList() {
    QTemporaryDir data;
    QCOMPARE(WriteRecorder2002(data.path(), "newt"), QString());
    ExportSettings s;
    s.RefreshLists = true;
    s.SourceType = SourceCode::Recorder2002;
    s.DataPath = data.filePath("NBNDATA.MDB");
    s.Surveys.SetNames({"Moth Trap"});
    s.Surveys.Select(0, false);
    s.Surveys.Select(1);
    WindowFixture w(SettingsFileBytes(s));  // no answers waiting: every password box is cancelled
    QVERIFY(!AskedDialogs().isEmpty());
    QCOMPARE(SurveyEntries(w), QStringList({"All Surveys*"}));
    Dialogs::SetNextAnswer(DialogAnswer::Text("newt"));
    QTest::mouseClick(w->controls().action[maction::kSurveyNames], Qt::LeftButton);
    QCOMPARE(SurveyEntries(w), QStringList({"All Surveys", "Garden Survey", "Moth Trap*"}));
    AskedDialogs();
    QTest::mouseClick(w->controls().action[maction::kSurveyNames], Qt::LeftButton);
    QCOMPARE(SurveyEntries(w), QStringList({"All Surveys*", "Garden Survey", "Moth Trap"}));
  }

  // The password given for one list is tried first for the next.
  void theAccessPasswordIsKeptForTheNextLists() {
    WindowFixture w;
    QCOMPARE(WriteRecorder2002(w.Path("db"), "newt"), QString());
    ChooseRecorder2002(w, w.Path("db/NBNDATA.MDB"));
    Dialogs::SetNextAnswer(DialogAnswer::Text("newt"));
    QTest::mouseClick(w->controls().action[maction::kSurveyNames], Qt::LeftButton);
    const QList<DialogRequest> asked = Dialogs::TakeAsked();
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked[0].text, QStringLiteral("Enter Password"));
    QCOMPARE(asked[0].title, QStringLiteral("Database Is Password Protected"));
    QCOMPARE(asked[0].initialText, QStringLiteral("drumlins"));
    QCOMPARE(SurveyEntries(w).size(), 3);
    ChooseSymbolSourceOf(w, maction::kSampleMethodValues);
    QTest::mouseClick(w->controls().action[maction::kSampleMethodValues], Qt::LeftButton);
    QCOMPARE(AskedDialogs(), QStringList());
    QCOMPARE(DropDowns(w, mcombo::kSampleMethodValues).first(), QStringLiteral("Trap>Trap"));
  }

  // Recorder 6: a settings file choosing it connects without asking and, with "Refresh",
  // reads every list on that connection.
  void recorder6SettingsConnectAndRefresh() {
    ExportSettings s;
    s.RefreshLists = true;
    s.SourceType = SourceCode::Recorder6;
    WindowFixture w(SettingsFileBytes(s), MemoryServer(Recorder6Lists()));
    QCOMPARE(AskedDialogs(), QStringList());
    QCOMPARE(w->controls().text[mtext::kDataPath]->text(),
             QStringLiteral("Provider=SQLOLEDB.1;Data Source =;Initial Catalog=NBNDATA;User ID=sa"));
    QVERIFY(w->sqlServer().database());
    QCOMPARE(SurveyEntries(w), QStringList({"All Surveys*", "Garden Survey", "Moth Trap"}));
    QCOMPARE(DropDowns(w, mcombo::kAbundanceValues).first(), QStringLiteral("1|12>A"));
    QCOMPARE(DropDowns(w, mcombo::kSampleMethodValues).first(), QStringLiteral("Light Trap|Net>Field Observation"));
    QCOMPARE(DropDowns(w, mcombo::kStageValues).first(), QStringLiteral(">Ov"));  // no rows: unchanged
  }

  // While a list is read the window's thread goes on with its events: the busy pointer
  // shows, the window repaints, the user's clicks wait, and the read's questions are
  // still asked.
  void theWindowKeepsRunningWhileAListIsRead() {
    const MemoryDatabase lists = Recorder6Lists();
    QueryGate gate;
    WindowFixture w({}, GatedServer(lists, gate));
    Dialogs::SetNextAnswer(DialogAnswer::Text("Provider=SQLOLEDB.1;Data Source =FEN;Initial Catalog=NBNDATA"));
    QTest::mouseClick(w->controls().action[maction::kBrowseData], Qt::LeftButton);
    QVERIFY(w->sqlServer().database());
    Dialogs::TakeAsked();

    bool busyPointer = false, reading = false, clickHeld = false;
    gate.started = [&] {
      reading = BusyWork::Active();
      busyPointer = QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
      // A click on "&Symbol Key" meanwhile does nothing.
      QTest::mouseClick(w->controls().action[maction::kSymbolKey], Qt::LeftButton);
      clickHeld = !w->symbolKeyWindow();
      gate.released.release();
    };
    QTest::mouseClick(w->controls().action[maction::kSurveyNames], Qt::LeftButton);
    QVERIFY(reading);
    QVERIFY(busyPointer);
    QVERIFY(clickHeld);
    QVERIFY(!BusyWork::Active());
    QVERIFY(!QApplication::overrideCursor());
    QCOMPARE(SurveyEntries(w), QStringList({"All Surveys*", "Garden Survey", "Moth Trap"}));
    QCOMPARE(AskedDialogs(), QStringList());
  }
};

QTEST_MAIN(TestWindowLists)
#include "tst_window_lists.moc"
