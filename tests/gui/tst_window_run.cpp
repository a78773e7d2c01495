// The export run started from the main window: on its own thread, with its questions
// asked in the window, the window disabled while it runs, and the same DMAP files as
// fenwright-cli writes.
#include "support/marlpit_fixture.h"
#include "support/recorder_fixture.h"
#include "support/test_files.h"
#include "widgets.h"
#include "window_driver.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QShortcut>
#include <QSignalSpy>
#include <QDir>
#include <QLockFile>
#include <QtTest>

using namespace fenwright;
using namespace fenwright::gui;
using namespace fenwright::test;

namespace {

// The end-of-run warning as the window shows it: how many dates, then one to a line.
QString DateWarningShown(const RunResult& r) {
  const QStringList dates = r.dateWarnings.split(QStringLiteral("; "));
  const QString head = dates.size() == 1 ? QStringLiteral("Date Warning For 1 Date That Could Not Be Read:")
                                         : QStringLiteral("Date Warning For %1 Dates That Could Not Be Read:").arg(dates.size());
  return head + QStringLiteral("\n\n") + dates.join(QLatin1Char('\n'));
}

constexpr int kRunTimeout = 120000;

const QStringList kDmapFiles = {"R2K.NAM", "R2K.DIS", "R2K.MPK"};

// Files a run before this one left in the DMAP folder.
void WriteEarlierOutputs(const QString& folder) {
  for (const QString& name : kDmapFiles) WriteBytes(folder + "/" + name, "from an earlier run: " + name.toLatin1());
}
bool EarlierOutputsIntact(const QString& folder) {
  for (const QString& name : kDmapFiles)
    if (ReadBytes(folder + "/" + name) != "from an earlier run: " + name.toLatin1()) return false;
  return true;
}

// The main window set up for a source, a data file and a DMAP folder.
void Prepare(WindowFixture& w, const QString& source, const QString& dataPath) {
  QDir().mkpath(w.Path("dmap"));  // the DMAP folder is there: the run never makes it
  ClickEntry(w->controls().sourceList, source);
  w->controls().text[mtext::kDataPath]->setText(dataPath);
  w->controls().text[mtext::kDmapPath]->setText(w.Path("dmap/DMAPW.EXE"));
}

void StartRun(WindowFixture& w) { QTest::mouseClick(w->controls().action[maction::kCreateFiles], Qt::LeftButton); }

QString MarlpitDatabase(const QString& path, const QString& password) {
  MdbWriter::Options options;
  options.password = password;
  QString error;
  if (!WriteMarlpitDatabase(path, 60, GeneratedMarlpitRow, options, &error)) return error;
  return {};
}

// What the window shows while a run waits for an answer.
struct RunningState {
  bool windowEnabled = true;
  bool menusEnabled = true;
  bool optionItemsEnabled = false;
  bool progressClickable = false;
  bool keepRunningBefore = false;
  bool keepRunningAfterClick = true;
  bool instructionsKeyEnabled = true;
  bool runActive = false;
};

RunningState LookAtTheRunningWindow(WindowFixture& w) {
  RunningState state;
  const MainWindowControls& c = w->controls();
  state.runActive = w->runActive();
  state.windowEnabled = w->centralWidget()->isEnabled() || c.action[maction::kCreateFiles]->isEnabled();
  state.menusEnabled = c.fileMenu->menuAction()->isEnabled() || c.optionMenu->menuAction()->isEnabled() ||
                       c.helpMenu->menuAction()->isEnabled() || c.fileItem[fmenu::kSave]->isEnabled() ||
                       c.helpItem[hmenu::kInstructions]->isEnabled();
  state.optionItemsEnabled = c.optionItem[omenu::kRefreshLists]->isEnabled() && c.optionItem[omenu::kNoTimeout]->isEnabled() &&
                             c.optionItem[omenu::kPreferredNames]->isEnabled();
  state.progressClickable = c.progress->isVisible() && c.progress->isEnabled();
  state.instructionsKeyEnabled = c.instructionsKey->isEnabled();
  state.keepRunningBefore = w->keepRunning();
  QTest::mouseClick(c.progress, Qt::LeftButton);
  state.keepRunningAfterClick = w->keepRunning();
  return state;
}

void VerifyRunningState(const RunningState& s) {
  QVERIFY(s.runActive);
  QVERIFY(!s.windowEnabled);
  QVERIFY(!s.menusEnabled);
  QVERIFY(s.optionItemsEnabled);
  QVERIFY(s.progressClickable);
  QVERIFY(!s.instructionsKeyEnabled);
  QVERIFY(s.keepRunningBefore);
  QVERIFY(!s.keepRunningAfterClick);
}

void VerifyWindowBack(WindowFixture& w) {
  QVERIFY(!w->runActive());
  QVERIFY(w->centralWidget()->isEnabled());
  QVERIFY(w->controls().action[maction::kCreateFiles]->isEnabled());
  QVERIFY(w->controls().fileMenu->menuAction()->isEnabled());
  QVERIFY(w->controls().instructionsKey->isEnabled());
  QVERIFY(!w->controls().progress->isVisible());
}

}  // namespace

class TestWindowRun : public QObject {
  Q_OBJECT

 private slots:
  void demoExportMatchesTheCommandLine() {
    const QString demoSettings = SourceDir() + "/examples/demo/Fenwright-demo.ini";
    const QString demoData = QFileInfo(SourceDir() + "/examples/demo/mapmate_export.txt").absoluteFilePath();
    WindowFixture w;
    Dialogs::SetNextAnswer(DialogAnswer::Text(demoSettings));
    w->controls().fileItem[fmenu::kLoad]->trigger();
    QCOMPARE(w->windowTitle(), QStringLiteral("Rididuz ARAV Irudod Using Fenwright-demo"));
    QCOMPARE(w->controls().sourceList->currentItem()->text(), QStringLiteral("MapMate Export"));
    w->controls().text[mtext::kDataPath]->setText(demoData);
    QDir().mkpath(w.Path("gui"));
    w->controls().text[mtext::kDmapPath]->setText(w.Path("gui/DMAPW.EXE"));
    Dialogs::SetNextAnswer(DialogAnswer::Text(w.Path("gui/fen-demo")));
    Click(w->controls().check[mcheck::kGoogleEarth]);

    QSignalSpy finished(w.window.get(), &MainWindow::runFinished);
    StartRun(w);
    QVERIFY(w->runActive());
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, kRunTimeout);
    VerifyWindowBack(w);
    QVERIFY(w->lastRun().completed);
    QVERIFY(w->lastRun().recordCount > 100);
    // The status bar says where the files went.
    QCOMPARE(w->controls().status->text(),
             w->lastRun().completionMessage + " Written To " + QDir::toNativeSeparators(w.Path("gui")));
    QVERIFY(w->controls().status->text().startsWith("Export Complete "));
    // The demo export holds two dates that cannot be read: the run says so at its end.
    QCOMPARE(AskedDialogs(), QStringList({"OpenFile|Load Settings|", "SaveFile|Google Earth Output|",
                                          "Message|Help|" + DateWarningShown(w->lastRun())}));
    QVERIFY(w->lastRun().dateWarnings.contains("Summer 1998"));

    QDir().mkpath(w.Path("cli"));
    QProcess cli;
    cli.start(qEnvironmentVariable("FENWRIGHT_CLI"),
              {"export", "--settings", demoSettings, "--data", demoData, "--dmap", w.Path("cli/DMAPW.EXE"),
               "--program-folder", w.Path("cli-program"), "--kml", w.Path("cli/fen-demo")});
    QVERIFY(cli.waitForFinished(kRunTimeout));
    QCOMPARE(cli.exitCode(), 0);
    for (const QString& name : QStringList{"FenDemo.NAM", "FenDemo.DIS", "FenDemo.MPK", "fen-demo.kml"}) {
      const QByteArray fromWindow = ReadBytes(w.Path("gui/" + name));
      QVERIFY2(!fromWindow.isEmpty(), qPrintable(name));
      QVERIFY2(fromWindow == ReadBytes(w.Path("cli/" + name)), qPrintable(name + " differs"));
    }
    QVERIFY(QFile::exists(w.Path("dataout.wrk")));  // the work file is in the program folder
  }

  // A Marlpit database that asks for its password: the run waits on its thread while
  // the window asks, and the window meanwhile is disabled but for the progress bar.
  void questionsAreAskedInTheWindowWhileTheRunWaits_data() {
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("completed");
    QTest::newRow("giving up ends the run, earlier outputs stay") << "" << false;
    QTest::newRow("the right password lets it go on") << "fen" << true;
  }
  void questionsAreAskedInTheWindowWhileTheRunWaits() {
    QFETCH(QString, answer);
    QFETCH(bool, completed);
    WindowFixture w;
    QCOMPARE(MarlpitDatabase(w.Path("MARLPIT.MDB"), "fen"), QString());
    Prepare(w, "Marlpit", w.Path("MARLPIT.MDB"));
    WriteEarlierOutputs(w.Path("dmap"));

    RunningState seen;
    DialogAnswer password = DialogAnswer::Text(answer);
    password.whileOpen = [&](const DialogRequest&) { seen = LookAtTheRunningWindow(w); };
    Dialogs::SetNextAnswer(password);
    QSignalSpy finished(w.window.get(), &MainWindow::runFinished);
    StartRun(w);
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, kRunTimeout);

    VerifyRunningState(seen);
    const QList<DialogRequest> asked = Dialogs::TakeAsked();
    QCOMPARE(asked.size(), 1);
    QCOMPARE(int(asked[0].kind), int(DialogKind::Input));
    QCOMPARE(asked[0].text, QStringLiteral("Enter Password"));
    QCOMPARE(asked[0].title, QStringLiteral("Database Is Password Protected"));
    QCOMPARE(asked[0].initialText, QStringLiteral("drumlins"));
    VerifyWindowBack(w);
    QCOMPARE(w->lastRun().completed, completed);
    QCOMPARE(EarlierOutputsIntact(w.Path("dmap")), !completed);
    if (completed) {
      // The click on the progress bar while the question was open asked the run to
      // stop: it stopped after its first step, every source's run can be stopped.
      QCOMPARE(w->lastRun().stopReason, StopReason::Requested);
      QVERIFY(w->lastRun().recordCount < 60);
      QVERIFY(ReadBytes(w.Path("dmap/R2K.DIS")).endsWith("  -1\r\n"));
    }
    // The status bar tells the outcome: a failed run wrote nothing, a stopped one
    // holds only what was read.
    const QString status = w->controls().status->text();
    if (completed)
      QVERIFY2(status.startsWith(QStringLiteral("Stopped after %1 records: the DMAP files hold only these (%2)")
                                     .arg(w->lastRun().recordCount)
                                     .arg(QDir::toNativeSeparators(w.Path("dmap")))),
               qPrintable(status));
    else
      QVERIFY2(status.startsWith(QStringLiteral("No Files Written")), qPrintable(status));
    QCOMPARE(int(w->lastRun().outcome), int(completed ? RunOutcome::Stopped : RunOutcome::NothingWritten));
  }

  // Determinations without a date: their records are written with their entry dates,
  // and the window says so once, however many there are.
  void undatedRecordsAreSaidOnce() {
    WindowFixture w;
    QDir().mkpath(w.Path("db"));
    RecorderDatabase db(RecorderVersion::Recorder2002);
    const QString bufo = db.AddTaxon("Bufo bufo");
    RecorderSample& s = db.AddSample(db.AddSurveyEvent(db.AddSurvey("S")), "SU1234", db.AddSampleType("Trap"));
    for (int day = 1; day <= 3; ++day) s.AddOccurrence(QDate(2005, 1, day)).Determine(bufo, QVariant());
    s.AddOccurrence(QDate(2005, 2, 1)).Determine(bufo, QDate(2004, 1, 1));
    QCOMPARE(db.Write(w.Path("db")), QString());
    Prepare(w, "Recorder 2002", w.Path("db/NBNDATA.MDB"));
    QSignalSpy finished(w.window.get(), &MainWindow::runFinished);
    StartRun(w);
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, kRunTimeout);
    QCOMPARE(AskedDialogs(),
             QStringList{"Message|Help|3 records have a determination without a date: they are dated by their entry date"});
    QVERIFY(w->lastRun().completed);
    QCOMPARE(w->lastRun().recordCount, 4);
    QCOMPARE(w->lastRun().errorsReported, 0);
    VerifyWindowBack(w);
  }

  // A data file that is not there is found before the run starts: its message names
  // it, the status bar says nothing was written, the earlier outputs stay.
  void aMissingDataFileIsRefusedBeforeTheRunAndEarlierOutputsStay() {
    WindowFixture w;
    Prepare(w, "MapMate Export", w.Path("no such export.txt"));
    WriteEarlierOutputs(w.Path("dmap"));
    QSignalSpy finished(w.window.get(), &MainWindow::runFinished);
    StartRun(w);
    QVERIFY(!w->runActive());
    const QList<DialogRequest> asked = Dialogs::TakeAsked();
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked[0].title, QStringLiteral("Help"));
    QVERIFY2(asked[0].text.contains("Path To Data") && asked[0].text.contains(w.Path("no such export.txt")),
             qPrintable(asked[0].text));
    QVERIFY2(w->controls().status->text().startsWith("No Files Written: "), qPrintable(w->controls().status->text()));
    VerifyWindowBack(w);
    QCOMPARE(finished.count(), 0);
    QVERIFY(!w->lastRun().started);
    QVERIFY(EarlierOutputsIntact(w.Path("dmap")));
    QCOMPARE(int(w->lastRun().outcome), int(RunOutcome::NothingWritten));
  }

  // One run at a time per program folder: while another run holds it, the window
  // refuses with a message naming that run, and writes nothing.
  void aProgramFolderInUseIsRefused() {
    WindowFixture w;
    WriteBytes(w.Path("export.txt"), ReadBytes(SourceDir() + "/examples/demo/mapmate_export.txt"));
    Prepare(w, "MapMate Export", w.Path("export.txt"));
    WriteEarlierOutputs(w.Path("dmap"));
    QLockFile held(w.Path("Fenwright.lock"));
    QVERIFY(held.tryLock(0));
    QSignalSpy finished(w.window.get(), &MainWindow::runFinished);
    StartRun(w);
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, kRunTimeout);
    const QList<DialogRequest> asked = Dialogs::TakeAsked();
    QCOMPARE(asked.size(), 1);
    QVERIFY2(asked[0].text.startsWith(QStringLiteral("Another Fenwright run (process %1 ").arg(QCoreApplication::applicationPid())),
             qPrintable(asked[0].text));
    VerifyWindowBack(w);
    QVERIFY(!w->lastRun().started);
    QCOMPARE(int(w->lastRun().outcome), int(RunOutcome::Failed));
    QVERIFY(EarlierOutputsIntact(w.Path("dmap")));
    QVERIFY(!QFile::exists(w.Path("dataout.wrk")));
  }

  void aRunThatCannotStartLeavesTheWindowAsItWas() {
    WindowFixture w;
    Prepare(w, "Recorder 2002", "NBNDATA.MDB");  // no folder: no species dictionary
    QSignalSpy finished(w.window.get(), &MainWindow::runFinished);
    StartRun(w);
    QVERIFY(!w->runActive());  // found before the run starts
    QCOMPARE(AskedDialogs(), QStringList{"Message|Help|Cannot Locate Species Dictionary"});
    QVERIFY(!w->lastRun().started);
    QCOMPARE(finished.count(), 0);
    QCOMPARE(w->controls().status->text(), QStringLiteral("No Files Written: Cannot Locate Species Dictionary"));
    VerifyWindowBack(w);
  }

  // Closing the window during a run stops the run (every source's run can be stopped),
  // and then the window asks about the settings as always, and closes.
  void closingDuringARunStopsItAndThenCloses() {
    WindowFixture w;
    QCOMPARE(MarlpitDatabase(w.Path("MARLPIT.MDB"), "fen"), QString());
    Prepare(w, "Marlpit", w.Path("MARLPIT.MDB"));
    bool visibleAfterClose = false;
    bool keepRunningAfterClose = true;
    DialogAnswer password = DialogAnswer::Text("fen");
    password.whileOpen = [&](const DialogRequest&) {
      w->close();
      visibleAfterClose = w->isVisible();
      keepRunningAfterClose = w->keepRunning();
    };
    Dialogs::SetNextAnswer(password);
    Dialogs::SetNextAnswer(DialogAnswer::Button(QMessageBox::No));  // the changed settings
    QSignalSpy finished(w.window.get(), &MainWindow::runFinished);
    StartRun(w);
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, kRunTimeout);
    QVERIFY(visibleAfterClose);
    QVERIFY(!keepRunningAfterClose);
    QTRY_VERIFY(!w->isVisible());
    QCOMPARE(AskedDialogs(), QStringList({"Input|Database Is Password Protected|Enter Password",
                                          "Message|Help|Settings Have Changed, Do You Want To Save Them"}));
    QCOMPARE(w->lastRun().stopReason, StopReason::Requested);
    QVERIFY(w->lastRun().recordCount < 60);
    QVERIFY(ReadBytes(w.Path("dmap/R2K.MPK")).startsWith("'Key to Symbols"));
  }

  void aRunAgainStartsAfresh() {
    WindowFixture w;
    WriteBytes(w.Path("export.txt"), ReadBytes(SourceDir() + "/examples/demo/mapmate_export.txt"));
    Prepare(w, "MapMate Export", w.Path("export.txt"));
    QSignalSpy finished(w.window.get(), &MainWindow::runFinished);
    StartRun(w);
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, kRunTimeout);
    QTest::mouseClick(w->controls().progress, Qt::LeftButton);  // a stray click between runs
    const QByteArray first = ReadBytes(w.Path("dmap/R2K.DIS"));
    StartRun(w);
    QVERIFY(w->keepRunning());
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 2, kRunTimeout);
    QVERIFY(w->lastRun().completed);
    QCOMPARE(ReadBytes(w.Path("dmap/R2K.DIS")), first);
    const QString warning = "Message|Help|" + DateWarningShown(w->lastRun());
    QCOMPARE(AskedDialogs(), QStringList({warning, warning}));
  }
};

QTEST_MAIN(TestWindowRun)
#include "tst_window_run.moc"
