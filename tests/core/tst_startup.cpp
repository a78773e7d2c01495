// Start-up values and the error reporter.
#include "app/report_error.h"
#include "app/startup.h"

#include <QtTest>

using namespace fenwright;

class TestStartup : public QObject {
  Q_OBJECT
 private slots:
  void programFolder_data() {
    QTest::addColumn<QString>("exeFolder");
    QTest::addColumn<bool>("holdsIni");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("development");
    QTest::newRow("portable copy") << "/opt/fenwright" << true << "/opt/fenwright/" << false;
    QTest::newRow("installed copy uses the config folder") << "/usr/bin" << false << "/home/u/.config/Fenwright/" << false;
    QTest::newRow("development copy") << "/src/AavbCode/build" << true << "C:\\Fenwright\\" << true;
    QTest::newRow("one trailing separator") << "/opt/f/" << true << "/opt/f/" << false;
  }
  void programFolder() {
    QFETCH(QString, exeFolder);
    QFETCH(bool, holdsIni);
    QFETCH(QString, folder);
    QFETCH(bool, development);
    const SiteLogin login = ProgramFolderFor(exeFolder, holdsIni, "/home/u/.config/Fenwright");
    QCOMPARE(login.ProgramFolder, folder);
    QCOMPARE(login.SettingsFolder, folder);
    QCOMPARE(login.InDevelopmentFolder, development);
  }

  void dateFormatTestPasses() {
    QString nowText;
    QVERIFY(TestDateFormat([] { return QDateTime(QDate(2026, 12, 12), QTime(21, 0, 5)); }, &nowText));
    QCOMPARE(nowText, QStringLiteral("21/03/2028 21:00:05"));  // 465 days later
    QCOMPARE(DateFormatFailureMessage("x"),
             QStringLiteral("The Current Date Format On This Computer Is Not Suitable For This System\n"
                            "Your Computer Currently Returns The Following Value For 'Now' x"));
  }

  void lockingErrorRetriesSilentlyThenAsks() {
    int asked = 0, pauses = 0, released = 0;
    ErrorReporter reporter({[] { return 1000; }, [&](int) { ++pauses; }, [&](const QString& text) {
                              ++asked;
                              return text == LockTroubleText();
                            },
                            [](const QString&) { QFAIL("no message expected"); }, [&] { ++released; }});
    for (int i = 1; i <= 101; ++i) QVERIFY(reporter.ReportError("FileSort:SortDataFile", 3260, "locked"));
    QCOMPARE(asked, 0);
    QCOMPARE(pauses, 100);
    QVERIFY(reporter.ReportError("FileSort:SortDataFile", 3260, "locked"));  // the 102nd asks; Retry answers true
    QCOMPARE(asked, 1);
    QCOMPARE(released, 102);
    // The count starts again after the question.
    for (int i = 0; i < 100; ++i) reporter.ReportError("x", 3260, "locked");
    QCOMPARE(asked, 1);
  }

  void lockingErrorAsksAfterSixtySeconds() {
    int now = 100, asked = 0;
    ErrorReporter reporter({[&] { return now; }, [](int) {}, [&](const QString&) { ++asked; return false; }, {}, {}});
    QVERIFY(reporter.ReportError("x", 3218, "locked"));
    now = 160;
    QVERIFY(reporter.ReportError("x", 3218, "locked"));
    QCOMPARE(asked, 0);
    now = 161;
    QVERIFY(!reporter.ReportError("x", 3218, "locked"));  // Cancel: go on
    QCOMPARE(asked, 1);
  }

  void alternatingLockingErrorsNeverAsk() {
    int asked = 0;
    ErrorReporter reporter({[] { return 5; }, [](int) {}, [&](const QString&) { ++asked; return true; }, {}, {}});
    for (int i = 0; i < 500; ++i) QVERIFY(reporter.ReportError("x", i % 2 ? 3260 : 3261, "locked"));
    QCOMPARE(asked, 0);
  }

  void otherErrorsAreShownAndGoOn_data() {
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("text");
    QTest::newRow("positive") << 53 << "Unexpected Error In [- Mainmod:Main, Error Number 53, File not found]";
    QTest::newRow("negative") << -2147467259 << "Unexpected Error In [- Mainmod:Main, Error Number-2147467259, File not found]";
    QTest::newRow("zero") << 0 << "Unexpected Error In [- Mainmod:Main, Error Number 0, File not found]";
  }
  void otherErrorsAreShownAndGoOn() {
    QFETCH(int, number);
    QFETCH(QString, text);
    QStringList shown;
    ErrorReporter reporter({{}, {}, {}, [&](const QString& t) { shown << t; }, {}});
    QVERIFY(!reporter.ReportError("Mainmod:Main", number, "File not found"));
    QCOMPARE(shown, QStringList{text});
  }
};

QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"
