// Start-up values and the error reporter.
#include "app/report_error.h"
#include "app/startup.h"

#include "support/fixed_clock.h"
#include "support/scripted_host.h"

#include <QtTest>

using namespace fenwright;

// Each slot ending in _data fills a table of columns and named rows. QTest then runs the slot of
// the same name once per row, and QFETCH reads that row's values.
class TestStartup : public QObject {
  Q_OBJECT
 private slots:
  // Every expected folder ends in one separator. A folder that holds the ini file is used as it
  // is, and one without it falls back to the config folder given to ProgramFolderFor. The build
  // folder maps to a fixed Windows folder and is flagged as development, even though it holds the
  // ini file.
  void programFolder_data() {
    QTest::addColumn<QString>("exeFolder");
    QTest::addColumn<bool>("holdsIni");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("development");
    QTest::newRow("portable copy") << "/opt/fenwright" << true << "/opt/fenwright/" << false;
    QTest::newRow("installed copy uses the config folder") << "/usr/bin" << false << "/home/u/.config/Fenwright/" << false;
    QTest::newRow("development copy") << "/src/AavbCode/build" << true << "C:\\Fenwright\\" << true;
    // A separator already at the end is not doubled, so /opt/f/ stays /opt/f/.
    QTest::newRow("one trailing separator") << "/opt/f/" << true << "/opt/f/" << false;
  }
  void programFolder() {
    QFETCH(QString, exeFolder);
    QFETCH(bool, holdsIni);
    QFETCH(QString, folder);
    QFETCH(bool, development);
    // The config folder is passed without a trailing separator, so the second row shows the
    // separator being added; the settings folder must equal the program folder in every row.
    const SiteLogin login = ProgramFolderFor(exeFolder, holdsIni, "/home/u/.config/Fenwright");
    QCOMPARE(login.ProgramFolder, folder);
    QCOMPARE(login.SettingsFolder, folder);
    QCOMPARE(login.InDevelopmentFolder, development);
  }

  void dateFormatTest_data() {
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<bool>("passes");
    QTest::addColumn<QString>("nowText");
    // Counting from 12/12/2026 gives 19 days to the year's end and 365 days through 2027. Then 31
    // + 29 (2028 is a leap year) + 21 days reaches 465, so the expected text is 21/03/2028 with
    // the time of day unchanged.
    QTest::newRow("an ordinary day") << QDateTime(QDate(2026, 12, 12), QTime(21, 0, 5)) << true
                                     << "21/03/2028 21:00:05";  // 465 days later
    // A clock near the end of the calendar cannot count 465 days on: the test fails and
    // the message shows the clock's own time.
    QTest::newRow("a clock past what dates can hold") << QDateTime(QDate(9999, 6, 1), QTime(8, 0)) << false
                                                      << "01/06/9999 08:00:00";
  }
  void dateFormatTest() {
    QFETCH(QDateTime, now);
    QFETCH(bool, passes);
    QFETCH(QString, nowText);
    // TestDateFormat reads the pinned time from the clock and writes the text it formed into
    // shown; the message check below is the same for every row.
    test::FixedClock clock(now);
    QString shown;
    QCOMPARE(TestDateFormat(clock, &shown), passes);
    QCOMPARE(shown, nowText);
    QCOMPARE(DateFormatFailureMessage("x"),
             QStringLiteral("The Current Date Format On This Computer Is Not Suitable For This System\n"
                            "Your Computer Currently Returns The Following Value For 'Now' x"));
  }

  void lockingErrorRetriesSilentlyThenAsks() {
    test::ScriptedHost prompts;
    prompts.retryAnswers = {true};
    // The scripted Retry answers true, so ReportError keeps returning true. The clock is never Set
    // in this test.
    test::FixedClock clock(QDateTime(QDate(2026, 1, 1), QTime(0, 16, 40)));
    ErrorReporter reporter(prompts, clock);
    for (int i = 1; i <= 101; ++i) QVERIFY(reporter.ReportError("FileSort:SortDataFile", 3260, "locked"));
    QVERIFY(prompts.questions.isEmpty());
    QCOMPARE(clock.pauses, 100);
    QVERIFY(reporter.ReportError("FileSort:SortDataFile", 3260, "locked"));  // the 102nd asks; Retry answers true
    QCOMPARE(prompts.questions, QStringList{LockTroubleText()});
    QVERIFY(prompts.messages.isEmpty());
    // The count starts again after the question.
    for (int i = 0; i < 100; ++i) reporter.ReportError("x", 3260, "locked");
    QCOMPARE(prompts.questions.size(), 1);
  }

  // A report 60 seconds after the first is still silent. At 61 seconds the question is asked, and
  // the scripted Cancel makes ReportError return false.
  void lockingErrorAsksAfterSixtySeconds() {
    test::ScriptedHost prompts;
    prompts.retryAnswers = {false};
    test::FixedClock clock(QDateTime(QDate(2026, 1, 1), QTime(0, 1, 40)));
    ErrorReporter reporter(prompts, clock);
    QVERIFY(reporter.ReportError("x", 3218, "locked"));
    clock.Set(QDateTime(QDate(2026, 1, 1), QTime(0, 2, 40)));
    QVERIFY(reporter.ReportError("x", 3218, "locked"));
    QVERIFY(prompts.questions.isEmpty());
    clock.Set(QDateTime(QDate(2026, 1, 1), QTime(0, 2, 41)));
    QVERIFY(!reporter.ReportError("x", 3218, "locked"));  // Cancel: go on
    QCOMPARE(prompts.questions.size(), 1);
  }

  void lockingSequenceAcrossMidnight() {
    test::ScriptedHost prompts;
    // From 23:59:50 to 00:00:30 on the next day is 40 seconds, under the 60 that bring the
    // question, even though the time of day goes backwards.
    test::FixedClock clock(QDateTime(QDate(2026, 1, 1), QTime(23, 59, 50)));
    ErrorReporter reporter(prompts, clock);
    QVERIFY(reporter.ReportError("x", 3218, "locked"));
    clock.Set(QDateTime(QDate(2026, 1, 2), QTime(0, 0, 30)));  // 40 seconds later
    QVERIFY(reporter.ReportError("x", 3218, "locked"));
    QVERIFY(prompts.questions.isEmpty());
  }

  void alternatingLockingErrorsNeverAsk() {
    test::ScriptedHost prompts;
    test::FixedClock clock;
    ErrorReporter reporter(prompts, clock);
    // Odd i reports 3260 and even i reports 3261, so the number changes on every call and no
    // question is ever asked.
    for (int i = 0; i < 500; ++i) QVERIFY(reporter.ReportError("x", i % 2 ? 3260 : 3261, "locked"));
    QVERIFY(prompts.questions.isEmpty());
  }

  void otherErrorsAreShownAndGoOn_data() {
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("text");
    // A positive or zero number follows "Number" after a space. A negative number's minus sign
    // takes that space, as in Number-2147467259.
    QTest::newRow("positive") << 53 << "Help: Unexpected Error In [- Mainmod:Main, Error Number 53, File not found]";
    QTest::newRow("negative") << -2147467259 << "Help: Unexpected Error In [- Mainmod:Main, Error Number-2147467259, File not found]";
    QTest::newRow("zero") << 0 << "Help: Unexpected Error In [- Mainmod:Main, Error Number 0, File not found]";
  }
  void otherErrorsAreShownAndGoOn() {
    QFETCH(int, number);
    QFETCH(QString, text);
    test::ScriptedHost prompts;
    test::FixedClock clock;
    ErrorReporter reporter(prompts, clock);
    // Errors outside the locking numbers return false and show exactly one message.
    QVERIFY(!reporter.ReportError("Mainmod:Main", number, "File not found"));
    QCOMPARE(prompts.messages, QStringList{text});
  }
};

QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"
