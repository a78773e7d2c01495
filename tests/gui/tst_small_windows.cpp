// The About window in its three uses, the symbol list, the symbol key, and the dialog
// helpers' filters and folders.
#include "about_window.h"
#include "artwork.h"
#include "dialogs.h"
#include "instructions.h"
#include "main_window.h"
#include "program.h"
#include "symbol_windows.h"
#include "symbols/symbol_codes.h"
#include "window_checks.h"
#include "window_driver.h"

#include <QAction>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

using namespace fenwright;
using namespace fenwright::gui;
using namespace fenwright::test;

// Checks the small windows and helpers one at a time, building each window directly, showing it
// and finding its widgets by object name. Clicks and double-clicks stand in for the user, and
// signal spies count accepted and finished results. Dialogs is shared static state: once scripted,
// it answers requests from a queue in order and records every request, answered or not. The tests
// that use it call Reset first and take or clear the record, so queued answers do not leak from
// one test into another. The start-up test runs the whole program's event loop and uses timers to
// inspect and then close the main window.
class TestSmallWindows : public QObject {
  Q_OBJECT

 private slots:
  void versionLabel_data() {
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("label");
    QTest::newRow("2.0.10") << "2.0.10" << "Rididuz ARAV Irudod System Version 2.0(10)";
    // Each part is read as a number, so leading zeros are dropped: "3.04.007" becomes 3.4(7).
    QTest::newRow("no leading zeros") << "3.04.007" << "Rididuz ARAV Irudod System Version 3.4(7)";
    // Missing minor and patch parts count as zero.
    QTest::newRow("major only") << "5" << "Rididuz ARAV Irudod System Version 5.0(0)";
  }
  void versionLabel() {
    QFETCH(QString, version);
    QFETCH(QString, label);
    QCOMPARE(VersionLabelText(QVersionNumber::fromString(version)), label);
  }

  void aboutWindowShowsTheProgramsVersion() {
    // The label reads the application version, and the value stays set for later tests in this
    // process.
    QCoreApplication::setApplicationVersion("2.0.10");
    AboutWindow about(AboutWindow::Use::About);
    about.show();
    QCOMPARE(about.findChild<QLabel*>("AboutLabel0")->text(),
             QStringLiteral("Rididuz ARAV Irudod System Version 2.0(10)"));
    QCOMPARE(about.findChild<QLabel*>("AboutLabel2")->text(), QStringLiteral("2012 (4th January)"));
    QCOMPARE(about.windowTitle(), QStringLiteral("Fenwright"));
    // The window opens at 200 pixels high. Showing the extra instructions grows it to 567.
    QCOMPARE(about.height(), 200);
    QVERIFY(about.findChild<QPushButton*>("Ok")->isEnabled());
    // This label carries the loading text, which only the splash shows.
    QVERIFY(!about.findChild<QLabel*>("AboutLabel3")->isVisible());
    QVERIFY(!about.instructionsShown());
    QSignalSpy accepted(&about, &QDialog::accepted);
    QTest::mouseClick(about.findChild<QPushButton*>("Ok"), Qt::LeftButton);
    QCOMPARE(accepted.count(), 1);
  }

  void splashShowsLoadingAndNoUsableOk() {
    AboutWindow splash(AboutWindow::Use::Splash);
    splash.show();
    QCOMPARE(splash.findChild<QLabel*>("AboutLabel3")->text(), QStringLiteral("Loading Program ..."));
    QVERIFY(splash.findChild<QLabel*>("AboutLabel3")->isVisible());
    // The splash can't be dismissed or asked for instructions while it stands.
    QVERIFY(!splash.findChild<QPushButton*>("Ok")->isEnabled());
    QVERIFY(!splash.findChild<QAction*>("IntMenu")->isEnabled());
  }

  void extraInstructionsItemLoadsTheText() {
    AboutWindow about(AboutWindow::Use::About);
    about.show();
    QAction* item = about.findChild<QAction*>("IntMenu");
    QCOMPARE(item->text(), QStringLiteral("&Extra Instructions"));
    QVERIFY(item->isEnabled());
    item->trigger();
    QVERIFY(about.instructionsShown());
    QCOMPARE(about.height(), 567);
    // The item is disabled once the text is shown, so it can't be loaded a second time.
    QVERIFY(!item->isEnabled());
    const QString shown = about.findChild<QPlainTextEdit*>("Atext0")->toPlainText();
    // The text is stored with CRLF breaks, while the edit box holds LF breaks, so the expected
    // text is converted before comparing.
    QCOMPARE(shown, QString(InstructionsText()).replace("\r\n", "\n"));
    // The taller window must leave no control cut off.
    QCOMPARE(ClippedControls(&about), QStringList());
  }

  void instructionsText() {
    const QString text = InstructionsText();
    QVERIFY(text.startsWith("\r\n1. Select Database Type\r\nRecorder 6, Recorder 2002, Recorder 2000, Marlpit, Levana "
                            "or MapMate\r\n\r\n2. Set Path To Data\r\n"));
    QVERIFY(text.endsWith("\r\n10. Saving Settings\r\nYou can save the current settings in the default setup file "
                          "(Fenwright.ini) or in a named 'project' file (use File then Save Settings As).\r\n\r\n"));
    // Pieces with no break run on into the next.
    QVERIFY(text.contains("up to 6 Abundance Ranges. Use the [?] to query the database to obtain values\r\n\r\n"));
    QVERIFY(text.contains("limit data to specific surveys add data filters for Site"));
    // Heading 9 has no body, so a blank line leads straight into heading 10.
    QVERIFY(text.contains("\r\n9. Run DMAP\r\n\r\n10. Saving Settings"));
    QVERIFY(text.contains("Select the .exe file usually found in C:\\DMAPW\\\r\n\r\n"));
    QCOMPARE(text.count("Use the [?] to query the database to obtain values"), 3);
    // Together with the next check, this means every line break is CRLF and there are exactly 61
    // of them.
    QCOMPARE(text.count("\r\n"), 61);
    QVERIFY(!text.contains(QRegularExpression("[^\r]\n")));
  }

  void symbolListOffersEveryCodeInOrder() {
    SymbolListWindow list;
    list.show();
    QCOMPARE(list.windowTitle(), QStringLiteral("Select Symbol"));
    QCOMPARE(list.height(), 420);
    auto* entries = list.findChild<QListWidget*>("Llist0");
    QCOMPARE(entries->count(), 59);
    // Row 0 starts selected, so Ok pressed at once returns the first code, "A".
    QCOMPARE(entries->currentRow(), 0);
    for (int i = 0; i < entries->count(); ++i) {
      QCOMPARE(entries->item(i)->text(), QString::fromLatin1(SymbolCodes()[i].text));
      // Each row's text and the code kept in its UserRole both follow SymbolCodes in order.
      QCOMPARE(entries->item(i)->data(Qt::UserRole).toInt(), int(SymbolCodes()[i].code));
    }
  }

  void symbolListPick_data() {
    QTest::addColumn<QString>("entry");  // empty: Ok at once
    QTest::addColumn<bool>("cancel");
    QTest::addColumn<QString>("code");
    QTest::newRow("Ok at once") << "" << false << "A";
    QTest::newRow("grey square") << "n = Grey Square" << false << "n";
    // This entry's code is the same character as its separator, and the expected result is still
    // "=".
    QTest::newRow("equals mark") << "= = = Symbol" << false << "=";
    QTest::newRow("quantity") << "7 = 7 Quantity" << false << "7";
    // Cancel still finishes the dialog once but leaves the chosen code empty.
    QTest::newRow("Cancel") << "" << true << "";
  }
  void symbolListPick() {
    QFETCH(QString, entry);
    QFETCH(bool, cancel);
    QFETCH(QString, code);
    SymbolListWindow list;
    list.show();
    QSignalSpy finished(&list, &QDialog::finished);
    // A double-click alone must finish the dialog with that entry's code.
    if (!entry.isEmpty()) DoubleClickEntry(list.findChild<QListWidget*>("Llist0"), entry);
    else QTest::mouseClick(list.findChild<QPushButton*>(cancel ? "Action1" : "Action0"), Qt::LeftButton);
    QCOMPARE(finished.count(), 1);
    QCOMPARE(list.chosenCode(), code);
  }

  void symbolListOkTakesTheSelectedEntry() {
    SymbolListWindow list;
    list.show();
    ClickEntry(list.findChild<QListWidget*>("Llist0"), "s = Pied Square Max");
    // The Down key moves to the next row, and Ok takes the current row rather than the clicked
    // one. The row after "s = Pied Square Max" therefore yields "W".
    QTest::keyClick(list.findChild<QListWidget*>("Llist0"), Qt::Key_Down);
    QTest::mouseClick(list.findChild<QPushButton*>("Action0"), Qt::LeftButton);
    QCOMPARE(list.chosenCode(), QStringLiteral("W"));
  }

  void symbolKeyKeepsItsPictureCentred_data() {
    QTest::addColumn<QSize>("size");
    QTest::newRow("as opened") << QSize(540, 409);
    QTest::newRow("larger") << QSize(900, 700);
    QTest::newRow("smaller than the picture") << QSize(200, 150);
  }
  void symbolKeyKeepsItsPictureCentred() {
    QFETCH(QSize, size);
    SymbolKeyWindow key;
    key.show();
    QCOMPARE(key.windowTitle(), QStringLiteral("DMAP Symbol Key"));
    key.resize(size);
    // A resize can reach the window later, so the size is polled.
    QTRY_COMPARE(key.size(), size);
    const QLabel* picture = key.picture();
    QCOMPARE(picture->x(), (size.width() - picture->width()) / 2);
    // Centring uses integer halves of the leftover space.
    QCOMPARE(picture->y(), (size.height() - picture->height()) / 2);
    // When the window is narrower than the picture, the leftover is negative, so the picture
    // overhangs both edges equally instead of sitting at 0.
    if (size.width() < picture->width()) QVERIFY(picture->x() < 0);
  }

  void symbolKeyOpensAtItsHeightWithOkBelowThePicture() {
    SymbolKeyWindow key;
    key.show();
    QCOMPARE(key.height(), 409);
    // No overlap means Ok sits clear of the picture.
    QCOMPARE(OverlappingControls(&key), QStringList());
    QSignalSpy accepted(&key, &QDialog::accepted);
    QTest::mouseClick(key.findChild<QPushButton*>("Action0"), Qt::LeftButton);
    QCOMPARE(accepted.count(), 1);
  }

  void symbolChartShowsEveryCodeOnce() {
    QString chart = SymbolChartCodes();
    QString listed;
    for (const SymbolCode& symbol : SymbolCodes()) listed += QLatin1Char(symbol.code);
    std::sort(chart.begin(), chart.end());
    std::sort(listed.begin(), listed.end());
    // Sorting both lists makes order irrelevant. Equality means the chart holds exactly the listed
    // codes with the same counts.
    QCOMPARE(chart, listed);
    const QImage image = SymbolChart();
    QVERIFY(image.width() > 400 && image.height() > 200);
  }

  void symbolsAreDrawnInTheirShades_data() {
    QTest::addColumn<char>("code");
    QTest::addColumn<int>("gray");  // at the centre of the cell
    QTest::newRow("black circle") << 'A' << 0x1b;
    QTest::newRow("grey circle") << 'D' << 0x8c;
    QTest::newRow("white circle") << 'G' << 0xff;
    QTest::newRow("black square") << 'a' << 0x1b;
    QTest::newRow("white diamond") << 'Z' << 0xff;
    QTest::newRow("no plot") << '-' << 0x80;
  }
  void symbolsAreDrawnInTheirShades() {
    QFETCH(char, code);
    QFETCH(int, gray);
    QImage cell(40, 40, QImage::Format_RGB32);
    // Mid grey is the background, so "no plot" must leave it untouched at 0x80, while white shapes
    // must paint their own fill.
    cell.fill(QColor(0x80, 0x80, 0x80));
    {
      QPainter p(&cell);
      DrawDmapSymbol(p, code, QRectF(0, 0, 40, 40));
    }
    QCOMPARE(qGray(cell.pixel(20, 20)), gray);
  }

  void filtersForQtDialogs_data() {
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("qt");
    QTest::newRow("settings") << "Setup Files|*.INI|All Files *.*|*.*"
                              << QStringList{"Setup Files (*.INI *.ini)", "All Files *.* (*)"};
    QTest::newRow("one name") << "DMAPW DMAPW.EXE|DMAPW.EXE|All Files *.*|*.*"
                              << QStringList{"DMAPW DMAPW.EXE (DMAPW.EXE dmapw.exe)", "All Files *.* (*)"};
    QTest::newRow("small letters") << "Google Files *.kml|*.kml" << QStringList{"Google Files *.kml (*.kml)"};
    // Patterns separated by ";" become space-separated. A pattern already in lowercase gets no
    // duplicate.
    QTest::newRow("several patterns") << "Exports|*.txt;*.TAB" << QStringList{"Exports (*.txt *.TAB *.tab)"};
  }
  void filtersForQtDialogs() {
    QFETCH(QString, filter);
    QFETCH(QStringList, qt);
    QCOMPARE(QtNameFilters(filter), qt);
  }

  void dialogFolders() {
    QTemporaryDir folder;
    // An existing folder comes back as an absolute path.
    QCOMPARE(DialogFolder(folder.path()), QFileInfo(folder.path()).absoluteFilePath());
    // Both a missing folder and an empty string fall back to the home folder.
    QCOMPARE(DialogFolder(folder.filePath("missing")), QDir::homePath());
    QCOMPARE(DialogFolder(QString()), QDir::homePath());
  }

  // The program's start: the splash goes once the main window is shown, the program
  // folder is the user's configuration folder, and closing the window ends the program.
  void startUpShowsTheMainWindowAndEndsWithIt() {
    QTemporaryDir config;
    // Pointing the configuration home at a temporary folder is what makes the program folder land
    // there, as checked below.
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    Dialogs::Reset();
    // Scripting stops any real dialog from blocking the run. Nothing is queued, so any request
    // would show up in the record checked at the end.
    Dialogs::SetScripted(true);
    QString title;
    QString programFolder;
    // The value stays -1 if the main window is never found, so that case fails at its own check.
    int visibleAboutWindows = -1;
    // Looks for the main window as soon as the program waits for the user.
    QTimer look;
    look.setInterval(10);
    // This runs inside the program's event loop. The locals it captures by reference outlive that
    // loop because the program returns before this method ends.
    connect(&look, &QTimer::timeout, this, [&] {
      for (QWidget* window : QApplication::topLevelWidgets()) {
        auto* main = qobject_cast<MainWindow*>(window);
        if (!main || !main->isVisible()) continue;
        look.stop();
        visibleAboutWindows = 0;
        for (QWidget* other : QApplication::topLevelWidgets())
          if (qobject_cast<AboutWindow*>(other) && other->isVisible()) ++visibleAboutWindows;
        title = main->windowTitle();
        programFolder = main->siteLogin().ProgramFolder;
        // Closing the main window ends the program, which lets the run below return.
        main->close();
      }
    });
    look.start();
    QTimer giveUp;  // a start that never shows the window fails
    giveUp.setSingleShot(true);
    // Quitting also lets the run return, but then the title stays empty and the checks fail.
    connect(&giveUp, &QTimer::timeout, qApp, &QCoreApplication::quit);
    giveUp.start(30000);
    QCOMPARE(RunFenwright(*qApp), 0);
    QCOMPARE(title, QStringLiteral("Rididuz ARAV Irudod Using Default Settings"));
    QCOMPARE(visibleAboutWindows, 0);
    QCOMPARE(programFolder, config.path() + "/Fenwright/");
    QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("Fenwright"));
    QVERIFY(!QCoreApplication::applicationVersion().isEmpty());
    QVERIFY(Dialogs::TakeAsked().isEmpty());
  }

  void scriptedDialogsAnswerInOrderAndRecordTheRest() {
    Dialogs::Reset();
    Dialogs::SetScripted(true);
    // Answers are used in queue order: this one goes to the first request, the typed text to the
    // second.
    Dialogs::SetNextAnswer(DialogAnswer::Button(QMessageBox::Yes));
    QString seenWhileOpen;
    DialogAnswer typed = DialogAnswer::Text("secret");
    // This callback receives the request while its dialog counts as open.
    typed.whileOpen = [&](const DialogRequest& r) { seenWhileOpen = r.title; };
    Dialogs::SetNextAnswer(typed);
    QCOMPARE(Dialogs::Message(nullptr, QMessageBox::Question, "Help", "Go?", QMessageBox::Yes | QMessageBox::No),
             QMessageBox::Yes);
    QCOMPARE(Dialogs::Input(nullptr, "Enter Password", "Database Is Password Protected", "drumlins"),
             std::optional<QString>("secret"));
    // The title comes from the third argument, not the second.
    QCOMPARE(seenWhileOpen, QStringLiteral("Database Is Password Protected"));
    // Nothing waiting: the cancel answer, and the request marked unanswered.
    QCOMPARE(Dialogs::Message(nullptr, QMessageBox::Question, "Help", "Save?",
                              QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel),
             QMessageBox::Cancel);
    QCOMPARE(Dialogs::OpenFile(nullptr, "Load Settings", "Setup Files|*.INI", {}, "a.ini"), std::nullopt);
    const QList<DialogRequest> asked = Dialogs::TakeAsked();
    // All four requests are recorded, including the two that had no answer waiting.
    QCOMPARE(asked.size(), 4);
    QVERIFY(asked[0].answered && asked[1].answered);
    QVERIFY(!asked[2].answered && !asked[3].answered);
    QCOMPARE(asked[1].initialText, QStringLiteral("drumlins"));
    // Resetting again keeps the scripted state out of any later test.
    Dialogs::Reset();
  }
};

QTEST_MAIN(TestSmallWindows)
#include "tst_small_windows.moc"
