// The main window as someone new to it meets it: every path and value readable, every
// refusal saying why and naming its box, the password box masked and its answer kept,
// the access keys apart, and the small windows read with the keyboard.
#include "about_window.h"
#include "base/clock.h"
#include "filter_window.h"
#include "support/marlpit_fixture.h"
#include "support/test_files.h"
#include "support/text_exports.h"
#include "widgets.h"
#include "window_driver.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTimer>
#include <QtTest>

using namespace fenwright;
using namespace fenwright::gui;
using namespace fenwright::test;

namespace {

constexpr int kRunTimeout = 120000;

QString MarlpitWithPassword(const QString& path, const QString& password) {
  MdbWriter::Options options;
  options.password = password;
  QString error;
  if (!WriteMarlpitDatabase(path, 40, GeneratedMarlpitRow, options, &error)) return error;
  return {};
}

void Prepare(WindowFixture& w, const QString& source, const QString& dataPath) {
  QDir().mkpath(w.Path("dmap"));
  ClickEntry(w->controls().sourceList, source);
  w->controls().text[mtext::kDataPath]->setText(dataPath);
  w->controls().text[mtext::kDmapPath]->setText(w.Path("dmap/DMAPW.EXE"));
}

// Clicks Create Files and waits for the run, when one starts, to end.
void CreateFiles(WindowFixture& w) {
  QSignalSpy finished(w.window.get(), &MainWindow::runFinished);
  QTest::mouseClick(w->controls().action[maction::kCreateFiles], Qt::LeftButton);
  if (w->runActive()) QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, kRunTimeout);
}

QString DemoExport(WindowFixture& w) {
  WriteBytes(w.Path("export.txt"), ReadBytes(SourceDir() + "/examples/demo/mapmate_export.txt"));
  return w.Path("export.txt");
}

}  // namespace

class TestFirstUse : public QObject {
  Q_OBJECT

 private slots:
  // ---- access keys -----------------------------------------------------------------

  // Alt+F is the File menu's alone; the first-500 box answers to Alt+T.
  void altFOpensTheFileMenuAndAltTTheFirst500Box() {
    WindowFixture w;
    QCheckBox* first500 = w->controls().check[mcheck::kFirst500];
    QCOMPARE(first500->text(), QStringLiteral("Firs&t 500 Records Only"));
    const bool ticked = first500->isChecked();
    QTest::keyClick(w.window.get(), Qt::Key_T, Qt::AltModifier);
    QTRY_COMPARE(first500->isChecked(), !ticked);
    QTest::keyClick(w.window.get(), Qt::Key_F, Qt::AltModifier);
    QTRY_VERIFY(w->controls().fileMenu->isVisible());
    w->controls().fileMenu->close();
    QTRY_VERIFY(!w->controls().fileMenu->isVisible());
    QCOMPARE(first500->isChecked(), !ticked);  // Alt+F left the box alone
  }

  // ---- refusals that say why -------------------------------------------------------

  // A year box blanks a text that is no year, and says so, naming the box and the text.
  void aYearBoxMessageNamesTheBoxAndTheText_data() {
    QTest::addColumn<int>("box");
    QTest::addColumn<int>("other");
    QTest::addColumn<QString>("name");
    QTest::newRow("Year 1") << mtext::kYear1 << mtext::kYear2 << "Year 1";
    QTest::newRow("Year 2") << mtext::kYear2 << mtext::kYear1 << "Year 2";
  }
  void aYearBoxMessageNamesTheBoxAndTheText() {
    QFETCH(int, box);
    QFETCH(int, other);
    QFETCH(QString, name);
    WindowFixture w;
    TypeInto(w->controls().text[box], "abcd");
    QCOMPARE(w->controls().text[box]->text(), QString());
    QCoreApplication::processEvents();  // the message follows the focus change
    const QList<DialogRequest> asked = Dialogs::TakeAsked();
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked[0].title, QStringLiteral("Year Ranges"));
    QVERIFY2(asked[0].text.startsWith(name + " Takes A Year"), qPrintable(asked[0].text));
    QVERIFY(asked[0].text.contains("\"abcd\""));
    // A year that is read, or an empty box, says nothing.
    TypeInto(w->controls().text[box], "98");
    TypeInto(w->controls().text[other], "");
    QCoreApplication::processEvents();
    QCOMPARE(AskedDialogs(), QStringList());
    QCOMPARE(w->controls().text[box]->text(), QStringLiteral("1998"));
  }

  // The validation messages carry their own frame's name.
  void validationMessagesAreTitledAfterTheirFrame_data() {
    QTest::addColumn<int>("option");
    QTest::addColumn<QString>("classes");
    QTest::addColumn<QString>("interval");
    QTest::addColumn<QStringList>("asked");
    QTest::newRow("class count") << moption::kNumericAbundance << "abcd" << "5"
                                 << QStringList{"Message|Numeric Abundance|Number Of Classes Must Be In The Range 2 To 9"};
    QTest::newRow("class interval") << moption::kNumericAbundance << "5" << "0"
                                    << QStringList{"Message|Numeric Abundance|Class Interval Must Be 1 Or More"};
  }
  void validationMessagesAreTitledAfterTheirFrame() {
    QFETCH(int, option);
    QFETCH(QString, classes);
    QFETCH(QString, interval);
    QFETCH(QStringList, asked);
    WindowFixture w;
    Click(w->controls().option[option]);
    w->controls().text[mtext::kClassCount]->setText(classes);
    w->controls().text[mtext::kClassInterval]->setText(interval);
    QTest::mouseClick(w->controls().action[maction::kCreateFiles], Qt::LeftButton);
    QCOMPARE(AskedDialogs(), asked);
    QVERIFY(!w->runActive());
  }

  // A symbol box takes one DMAP code as it is typed; a refused key says, in the status
  // bar, what the box takes, naming it.
  void aSymbolBoxRefusesWhatIsNoSymbolCode_data() {
    QTest::addColumn<int>("box");
    QTest::addColumn<int>("option");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    QTest::addColumn<QString>("named");  // empty: nothing refused
    QTest::newRow("a code") << mtext::kBetweenSymbol << moption::kYearRange << "A" << "A" << "";
    QTest::newRow("no plot") << mtext::kAfterSymbol << moption::kYearRange << "-" << "-" << "";
    QTest::newRow("not a code") << mtext::kBetweenSymbol << moption::kYearRange << "T" << ""
                                << "Year 1 To Year 2 Inclusive In Year Ranges";
    QTest::newRow("a word") << mtext::kBeforeSymbol << moption::kYearRange << "hello" << "h" << "Before Year 1 In Year Ranges";
    QTest::newRow("a row") << mtext::kAbundanceSymbols + 2 << moption::kAbundanceRange << "%" << ""
                           << "Abn 3 In Abundance Ranges";
    QTest::newRow("Other") << mtext::kStageSymbols + 6 << moption::kStage << "xy" << "" << "Other In Stage";
  }
  void aSymbolBoxRefusesWhatIsNoSymbolCode() {
    QFETCH(int, box);
    QFETCH(int, option);
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    QFETCH(QString, named);
    WindowFixture w;
    Click(w->controls().option[option]);
    QLineEdit* field = w->controls().text[box];
    field->clear();
    field->setFocus();
    QTest::keyClicks(field, typed);
    QCOMPARE(field->text(), kept);
    const QString shown = w->statusBar()->currentMessage();
    if (named.isEmpty()) {
      QCOMPARE(shown, QString());
      QVERIFY(field->toolTip().startsWith(kept + " = "));
    } else {
      QVERIFY2(shown.startsWith(named + " Takes One DMAP Symbol Code"), qPrintable(shown));
    }
  }

  // A symbol that did not come through the keyboard (a settings file) is refused at
  // Create Files, naming the box; nothing is written.
  void createFilesRefusesASymbolThatIsNoCode() {
    WindowFixture w;
    Prepare(w, "MapMate Export", DemoExport(w));
    w->controls().text[mtext::kBetweenSymbol]->setText("hello");
    CreateFiles(w);
    const QStringList asked = AskedDialogs();
    QCOMPARE(asked.size(), 1);
    QVERIFY2(asked[0].startsWith("Message|Year Ranges|Year 1 To Year 2 Inclusive In Year Ranges Holds \"hello\""),
             qPrintable(asked[0]));
    QVERIFY(!w->lastRun().started);
    QCOMPARE(FilesBelow(w.Path("dmap")), QStringList());
  }

  // A DMAP path naming a folder would send the files to the folder above: refused,
  // nothing written anywhere.
  void aDmapPathNamingAFolderIsRefused() {
    WindowFixture w;
    Prepare(w, "MapMate Export", DemoExport(w));
    w->controls().text[mtext::kDmapPath]->setText(w.Path("dmap"));
    const QStringList before = FilesBelow(w.Path(""));
    CreateFiles(w);
    const QStringList asked = AskedDialogs();
    QCOMPARE(asked.size(), 1);
    QVERIFY2(asked[0].startsWith("Message|Help|Path To DMAPW Names A Folder (" + w.Path("dmap") + ")"), qPrintable(asked[0]));
    QVERIFY(asked[0].contains(w.Path("dmap/DMAPW.EXE")));
    QVERIFY(!w->lastRun().started);
    QCOMPARE(FilesBelow(w.Path("")), before);
  }

  // Deselecting every survey under a Recorder source does not hold up a source without
  // surveys, whose list cannot be changed.
  void theSurveyCheckAppliesOnlyWhereTheSourceHasSurveys() {
    WindowFixture w;
    ClickEntry(w->controls().sourceList, "Recorder 2002");
    ClickEntry(w->controls().surveyList, SurveyList::AllSurveys());  // deselects it
    QVERIFY(w->controls().surveyList->selectedItems().isEmpty());
    Prepare(w, "MapMate Export", DemoExport(w));
    QVERIFY(!w->controls().surveyList->isEnabled());
    CreateFiles(w);
    QVERIFY(!AskedDialogs().contains("Message|Procedure|You Have No Surveys Selected"));
    QVERIFY(w->lastRun().completed);
    // The status bar says where the files went.
    const QString status = w->controls().status->text();
    QVERIFY2(status.startsWith("Export Complete ") &&
                 status.endsWith(" Written To " + QDir::toNativeSeparators(w.Path("dmap"))),
             qPrintable(status));
    QVERIFY(QFile::exists(w.Path("dmap/R2K.DIS")));
    // Back under Recorder 2002 the check applies, titled after the survey list's frame.
    ClickEntry(w->controls().sourceList, "Recorder 2002");
    QTest::mouseClick(w->controls().action[maction::kCreateFiles], Qt::LeftButton);
    QCOMPARE(AskedDialogs(), QStringList{"Message|Procedure|You Have No Surveys Selected"});
  }

  // ---- stopping -------------------------------------------------------------------

  // Escape stops a run of a source other than Recorder 6; the status bar says it is
  // stopping, then that the files hold only the records read.
  void escapeStopsARunOfAnySource() {
    WindowFixture w;
    QCOMPARE(MarlpitWithPassword(w.Path("MARLPIT.MDB"), "fen"), QString());
    Prepare(w, "Marlpit", w.Path("MARLPIT.MDB"));
    bool stoppedByEscape = false;
    QString statusWhileStopping;
    DialogAnswer password = DialogAnswer::Text("fen");
    password.whileOpen = [&](const DialogRequest&) {
      QTest::keyClick(w.window.get(), Qt::Key_Escape);
      stoppedByEscape = !w->keepRunning();
      statusWhileStopping = w->controls().status->text();
    };
    Dialogs::SetNextAnswer(password);
    CreateFiles(w);
    QVERIFY(stoppedByEscape);
    QCOMPARE(statusWhileStopping, QStringLiteral("Stopping The Run..."));
    QCOMPARE(w->lastRun().stopReason, StopReason::Requested);
    QVERIFY(w->lastRun().recordCount < 40);
    QVERIFY2(w->controls().status->text().startsWith("Stopped after "), qPrintable(w->controls().status->text()));
    // Escape between runs asks nothing of the next one.
    QTest::keyClick(w.window.get(), Qt::Key_Escape);
    CreateFiles(w);
    QCOMPARE(w->lastRun().stopReason, StopReason::None);
    QCOMPARE(w->lastRun().recordCount, 40);
  }

  // ---- the password ----------------------------------------------------------------

  // The password box hides what is typed and the password it offers; the password
  // given is tried first at every later run, without asking again.
  void thePasswordIsMaskedAndKeptForLaterRuns() {
    WindowFixture w;
    QCOMPARE(MarlpitWithPassword(w.Path("MARLPIT.MDB"), "fen"), QString());
    Prepare(w, "Marlpit", w.Path("MARLPIT.MDB"));
    Dialogs::SetNextAnswer(DialogAnswer::Text("fen"));
    CreateFiles(w);
    QList<DialogRequest> asked = Dialogs::TakeAsked();
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked[0].title, QStringLiteral("Database Is Password Protected"));
    QVERIFY(asked[0].masked);
    QVERIFY(w->lastRun().completed);
    CreateFiles(w);
    QCOMPARE(AskedDialogs(), QStringList());
    QVERIFY(w->lastRun().completed);
    QCOMPARE(w->lastRun().recordCount, 40);
  }

  // The password "?" was given is the run's too.
  void thePasswordGivenToTheListsIsTheRunsToo() {
    WindowFixture w;
    QCOMPARE(MarlpitWithPassword(w.Path("MARLPIT.MDB"), "fen"), QString());
    Prepare(w, "Marlpit", w.Path("MARLPIT.MDB"));
    Click(w->controls().option[moption::kAbundanceRange]);
    Dialogs::SetNextAnswer(DialogAnswer::Text("fen"));
    QTest::mouseClick(w->controls().action[maction::kAbundanceValues], Qt::LeftButton);
    QCOMPARE(Dialogs::TakeAsked().size(), 1);
    Click(w->controls().option[moption::kYearRange]);
    CreateFiles(w);
    QCOMPARE(AskedDialogs(), QStringList());
    QVERIFY(w->lastRun().completed);
  }

  // The real password box: dots for its text, and wide enough for its whole title.
  void thePasswordBoxIsMaskedAndShowsItsTitle() {
    Dialogs::Reset();
    Dialogs::SetScripted(false);
    const QString title = QStringLiteral("Database Is Password Protected");
    bool masked = false, prefilled = false;
    int width = 0, titleWidth = 0;
    QTimer::singleShot(50, [&] {
      auto* box = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
      if (!box) return;
      masked = box->textEchoMode() == QLineEdit::Password;
      prefilled = box->textValue() == QStringLiteral("drumlins");
      width = box->width();
      QFont bold = box->font();
      bold.setBold(true);
      titleWidth = QFontMetrics(bold).horizontalAdvance(title);
      box->reject();
    });
    DialogPrompts prompts(nullptr);
    QCOMPARE(prompts.AskPassword("Enter Password", title, "drumlins"), std::nullopt);
    Dialogs::SetScripted(true);
    Dialogs::Reset();
    QVERIFY(masked);
    QVERIFY(prefilled);
    QVERIFY2(width >= titleWidth + 100, qPrintable(QStringLiteral("%1 < %2 + 100").arg(width).arg(titleWidth)));
  }

  // ---- readable fields -------------------------------------------------------------

  // A path shortened to its width keeps the file name whole and shortens the folders.
  void elidedPathKeepsTheFileName_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("width");  // in average characters
    QTest::addColumn<QString>("shownStart");
    QTest::addColumn<QString>("shownEnd");
    QTest::newRow("fits") << "C:\\DMAPW\\DMAPW.EXE" << 40 << "C:\\DMAPW\\DMAPW.EXE" << "";
    QTest::newRow("long Unix folder") << "/home/someone/Documents/Recorder 2002/Database/NBNDATA.MDB" << 30 << "/home"
                                      << "/NBNDATA.MDB";
    QTest::newRow("long Windows folder") << "C:\\Program Files\\Recorder 2002\\Database\\NBNDATA.MDB" << 28 << "C:\\"
                                         << "\\NBNDATA.MDB";
    QTest::newRow("name wider than the box") << "/data/a-very-long-export-file-name-of-a-survey.txt" << 12
                                             << QString::fromUtf8("…") << "survey.txt";
  }
  void elidedPathKeepsTheFileName() {
    QFETCH(QString, path);
    QFETCH(int, width);
    QFETCH(QString, shownStart);
    QFETCH(QString, shownEnd);
    const QFontMetrics metrics(QApplication::font());
    const int pixels = width * metrics.averageCharWidth();
    const QString shown = ElidedPath(path, metrics, pixels);
    QVERIFY2(metrics.horizontalAdvance(shown) <= pixels, qPrintable(shown));
    QVERIFY2(shown.startsWith(shownStart), qPrintable(shown));
    QVERIFY2(shown.endsWith(shownEnd), qPrintable(shown));
    if (shownEnd.isEmpty()) QCOMPARE(shown, path);
    else QVERIFY(shown.contains(QChar(0x2026)));
  }

  // The path boxes show their file name and hold the whole path in their tip; with
  // the focus they edit the whole text.
  void thePathBoxesShowTheFileNameAndTheWholePathInTheTip_data() {
    QTest::addColumn<int>("box");
    QTest::newRow("Path To Data") << mtext::kDataPath;
    QTest::newRow("Path To DMAPW") << mtext::kDmapPath;
  }
  void thePathBoxesShowTheFileNameAndTheWholePathInTheTip() {
    QFETCH(int, box);
    WindowFixture w;
    auto* field = qobject_cast<PathBox*>(w->controls().text[box]);
    QVERIFY(field);
    const QString path = "/home/someone/Documents/Surveys/Recorder 2002/Database/Moths.mdb";
    field->setText(path);
    QCOMPARE(field->toolTip(), path);
    w->controls().sourceList->setFocus();
    // The file name shows whole, the folders shortened before it (to "…" in this box).
    QVERIFY2(field->shownText().endsWith("Moths.mdb") && field->shownText().startsWith(QChar(0x2026)),
             qPrintable(QStringLiteral("\"%1\" in a box %2 wide").arg(field->shownText()).arg(field->width())));
    QVERIFY(field->fontMetrics().horizontalAdvance(field->shownText()) < field->width());
    // A name longer than the box shows its end.
    const QString longName = "/home/someone/Recorder 2002/Database/NBNDATA-2024-AUTUMN.MDB";
    field->setText(longName);
    QCOMPARE(field->toolTip(), longName);
    QVERIFY2(field->shownText().endsWith("UMN.MDB") && field->shownText().startsWith(QChar(0x2026)),
             qPrintable(field->shownText()));
    field->setText(path);
    field->setFocus();
    QCOMPARE(field->shownText(), path);
    QCOMPARE(w->CurrentSettings().DataPath == path, box == mtext::kDataPath);
  }

  // A value wider than its drop-down: the tip holds it, the box shows its beginning and
  // the pop-up list is as wide as the longest entry.
  void theValueListsAreReadable() {
    WindowFixture w;
    // As the window opens: "Field Observation" shows its beginning, whole in the tip.
    QComboBox* first = w->controls().combo[mcombo::kSampleMethodValues];
    QCOMPARE(first->currentText(), QStringLiteral("Field Observation"));
    QCOMPARE(first->toolTip(), QStringLiteral("Field Observation"));
    QCOMPARE(first->lineEdit()->cursorPosition(), 0);
    const QString longest = "Field Observation Of A Very Long Method Name";
    const QList<ExportRow> rows{{"A", "SU1234", "01/01/2001", "3", "Trap", "Ad"},
                                {"B", "SU1234", "01/01/2001", "12", longest, "Ov"},
                                {"C", "SU1234", "01/01/2001", "3", "Net", "Ad"}};
    WriteBytes(w.Path("export.txt"), MapMateExport(rows, QString()));
    Prepare(w, "MapMate Export", w.Path("export.txt"));
    Click(w->controls().option[moption::kSampleMethod]);
    QTest::mouseClick(w->controls().action[maction::kSampleMethodValues], Qt::LeftButton);
    QComboBox* combo = w->controls().combo[mcombo::kSampleMethodValues + 1];
    combo->setCurrentIndex(combo->findText(longest));
    QCOMPARE(combo->toolTip(), longest);
    QCOMPARE(combo->lineEdit()->cursorPosition(), 0);  // the beginning shows
    const int needed = combo->view()->fontMetrics().horizontalAdvance(longest);
    QVERIFY2(combo->view()->minimumWidth() >= needed,
             qPrintable(QStringLiteral("%1 < %2").arg(combo->view()->minimumWidth()).arg(needed)));
    QCOMPARE(combo->view()->textElideMode(), Qt::ElideNone);
  }

  // "?" keeps a row's value while it is still in the new list; the other rows show the
  // first value.
  void queryKeepsTheRowsWhoseValueIsStillListed() {
    WindowFixture w;
    const QList<ExportRow> rows{{"A", "SU1234", "01/01/2001", "3", "Trap", "Ad"},
                                {"B", "SU1234", "01/01/2001", "12", "Net", "Ov"},
                                {"C", "SU1234", "01/01/2001", "3", "Sweep", "Ad"},
                                {"D", "SU1234", "01/01/2001", "3", "Trap", "Ad"}};
    WriteBytes(w.Path("export.txt"), MapMateExport(rows, QString()));
    Prepare(w, "MapMate Export", w.Path("export.txt"));
    Click(w->controls().option[moption::kSampleMethod]);
    const MainWindowControls& c = w->controls();
    const QStringList typed = {"Net", "Sweep", "Gone", "Trap", "", "Net"};
    for (int row = 0; row < 6; ++row) c.combo[mcombo::kSampleMethodValues + row]->setEditText(typed[row]);
    QTest::mouseClick(c.action[maction::kSampleMethodValues], Qt::LeftButton);
    QStringList shown;
    for (int row = 0; row < 6; ++row) shown << c.combo[mcombo::kSampleMethodValues + row]->currentText();
    QCOMPARE(shown, QStringList({"Net", "Sweep", "Trap", "Trap", "Trap", "Net"}));
    const ExportSettings s = w->CurrentSettings();
    QCOMPARE(s.SampleMethods.rows[1].value, QStringLiteral("Sweep"));
  }

  // The survey list's entries carry their whole name in their tip and scroll sideways
  // rather than being cut; the symbol boxes name their symbol in their tip.
  void theSurveyListAndSymbolBoxesAreReadable() {
    WindowFixture w;
    QListWidget* surveys = w->controls().surveyList;
    QCOMPARE(surveys->textElideMode(), Qt::ElideNone);
    QCOMPARE(surveys->item(0)->toolTip(), SurveyList::AllSurveys());
    QLineEdit* between = w->controls().text[mtext::kBetweenSymbol];
    between->setText("n");
    QCOMPARE(between->toolTip(), QStringLiteral("n = Grey Square"));
    QCOMPARE(between->alignment() & Qt::AlignHCenter, Qt::AlignHCenter);
    // The survey list is taller than four rows.
    QVERIFY2(surveys->viewport()->height() >= 5 * surveys->fontMetrics().height(),
             qPrintable(QString::number(surveys->viewport()->height())));
  }

  // ---- the smaller things ----------------------------------------------------------

  void theValueTablesQueryButtonsSitOnARowOfTheirOwn() {
    WindowFixture w;
    const MainWindowControls& c = w->controls();
    for (int group = 0; group < 3; ++group) {
      const QPushButton* query = c.action[maction::kAbundanceValues + group];
      const QLineEdit* other = c.text[mtext::kAbundanceSymbols + 7 * group + 6];
      const QRect queryRect(query->mapTo(w.window.get(), QPoint()), query->size());
      const QRect otherRect(other->mapTo(w.window.get(), QPoint()), other->size());
      QVERIFY2(queryRect.top() >= otherRect.bottom(), qPrintable(query->objectName()));
    }
  }

  void theMainWindowHasNoMaximiseButton() {
    WindowFixture w;
    QVERIFY(!(w->windowFlags() & Qt::WindowMaximizeButtonHint));
    QCOMPARE(w->minimumSize(), w->maximumSize());
  }

  void theInstructionsAreReadWithCtrlHomeAndCtrlEnd() {
    WindowFixture w;
    w->controls().helpItem[hmenu::kInstructions]->trigger();
    QVERIFY(w->aboutWindow());
    auto* text = w->aboutWindow()->findChild<QPlainTextEdit*>("Atext0");
    QVERIFY(text);
    QCOMPARE(w->aboutWindow()->focusWidget(), text);  // the text takes the keys at once
    QTest::keyClick(text, Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(text->textCursor().position(), text->document()->characterCount() - 1);
    QTest::keyClick(text, Qt::Key_Home, Qt::ControlModifier);
    QCOMPARE(text->textCursor().position(), 0);
    w->aboutWindow()->close();
  }

  // A file dialog opens where the last file was chosen.
  void fileDialogsOpenInTheLastUsedFolder() {
    WindowFixture w;
    QDir().mkpath(w.Path("chosen"));
    WriteBytes(w.Path("chosen/export.txt"), "x");
    ClickEntry(w->controls().sourceList, "MapMate Export");
    w->controls().text[mtext::kDataPath]->clear();
    Dialogs::SetNextAnswer(DialogAnswer::Text(w.Path("chosen/export.txt")));
    Dialogs::SetNextAnswer(DialogAnswer::Button(QMessageBox::No));  // update the lists
    QTest::mouseClick(w->controls().action[maction::kBrowseData], Qt::LeftButton);
    Dialogs::TakeAsked();
    w->controls().fileItem[fmenu::kLoad]->trigger();
    const QList<DialogRequest> asked = Dialogs::TakeAsked();
    QCOMPARE(asked.size(), 1);
    QCOMPARE(QDir(asked[0].folder).canonicalPath(), QDir(w.Path("chosen")).canonicalPath());
  }

  // The Virtual Earth box says its map service is retired and points to the web map.
  void theVirtualEarthTipSaysItsServiceIsRetired() {
    WindowFixture w;
    const QString tip = w->controls().check[mcheck::kVirtualEarth]->toolTip();
    QVERIFY(tip.contains("retired"));
    QVERIFY(tip.contains("Output To Web Map"));
  }

  // The filter window's lists keep a long name's end and hold it whole in the tip.
  void theFilterListsHoldLongNamesInTheirTips() {
    SiteLogin login;
    EngineSet engines;
    FilterWindow filters(engines, login, SystemClock());
    auto* sites = filters.findChild<QListView*>("Slist0");
    QVERIFY(sites);
    auto* model = qobject_cast<QStringListModel*>(sites->model());
    QVERIFY(model);
    const QString name = "Wicken Fen National Nature Reserve, Sedge Fen Compartment 12 {WF12}";
    model->setStringList({name});
    QCOMPARE(model->data(model->index(0, 0), Qt::ToolTipRole).toString(), name);
    QCOMPARE(sites->textElideMode(), Qt::ElideMiddle);
  }
};

QTEST_MAIN(TestFirstUse)
#include "tst_first_use.moc"
