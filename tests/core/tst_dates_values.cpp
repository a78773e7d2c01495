// ReadDate and the value helpers.
#include "base/text_codec.h"
#include "base/dates.h"
#include "base/values.h"
#include "support/fixed_clock.h"

#include <QDateTime>
#include <QtTest>

using namespace fenwright;

// The shared clock_ is fixed at 30 January 2026, 09:00, so every "T" row resolves to a known day.
// The cache test builds its own clock because it moves the time.
class TestDatesValues : public QObject {
  Q_OBJECT
  test::FixedClock clock_{QDateTime(QDate(2026, 1, 30), QTime(9, 0))};

 private slots:
  // Each row gives the input text, its Display form and its Comparison form. Empty expected
  // strings mean the text is not read as a date. Partial dates get their own Comparison shapes:
  // "1998" compares as "19980600" and "199805" as "199805-2".
  void readDate_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("display");
    QTest::addColumn<QString>("comparison");
    QTest::newRow("year") << "1998" << "1998" << "19980600";
    QTest::newRow("year and month") << "199805" << "199805" << "199805-2";
    QTest::newRow("year month day") << "19980512" << "12/05/1998" << "19980512";
    // A day of 00 drops both the day and the month, so "19980500" gives exactly what the plain
    // year "1998" gives.
    QTest::newRow("day 00 means the year") << "19980500" << "1998" << "19980600";
    QTest::newRow("dd/mm/yyyy") << "12/05/1998" << "12/05/1998" << "19980512";
    QTest::newRow("d/m/yy") << "1/5/98" << "01/05/1998" << "19980501";
    QTest::newRow("dashes") << "12-05-1998" << "12/05/1998" << "19980512";
    QTest::newRow("blanks") << "12 05 1998" << "12/05/1998" << "19980512";
    QTest::newRow("month name") << "12 May 1998" << "12/05/1998" << "19980512";
    QTest::newRow("with a time") << "12/05/1998 14:30:00" << "12/05/1998" << "19980512";
    QTest::newRow("year first") << "1998-05-12" << "12/05/1998" << "19980512";
    // A two-digit year is widened, so 15 becomes 2015. A four-digit year is kept as written, even
    // one as early as 1850.
    QTest::newRow("two-digit year 15") << "1/1/15" << "01/01/2015" << "20150101";
    QTest::newRow("four-digit 1850 stays") << "01/01/1850" << "01/01/1850" << "18500101";
    QTest::newRow("today") << "T" << "30/01/2026" << "20260130";
    QTest::newRow("today lower case") << "t" << "30/01/2026" << "20260130";
    QTest::newRow("seven days ago") << "T-7" << "23/01/2026" << "20260123";
    // Counting from 30 January: 31 January is +1, 28 February 2026 is +29 because 2026 is not a
    // leap year, and 11 March is +40.
    QTest::newRow("forty days ahead crosses months") << "T+40" << "11/03/2026" << "20260311";
    QTest::newRow("T- alone is today") << "T-" << "30/01/2026" << "20260130";
    // 30 January minus 29 days is 1 January, so minus 30 lands on 31 December of the year before.
    QTest::newRow("back over a year end") << "T-30" << "31/12/2025" << "20251231";
    QTest::newRow("no such day") << "31/02/2001" << "" << "";
    QTest::newRow("leap day") << "29/02/2000" << "29/02/2000" << "20000229";
    // 1900 is divisible by 100 but not by 400, so it has no 29 February. 2000 is divisible by 400
    // and does.
    QTest::newRow("no leap day") << "29/02/1900" << "" << "";
    // Years below 100 are refused. Year 100 is accepted, and its Comparison form is padded to four
    // digits as "0100".
    QTest::newRow("year below 100") << "01/01/0099" << "" << "";
    QTest::newRow("year 100") << "01/01/0100" << "01/01/0100" << "01000101";
    QTest::newRow("banana") << "banana" << "" << "";
    QTest::newRow("empty") << "" << "" << "";
    QTest::newRow("month 13") << "19981300" << "" << "";
    QTest::newRow("sometime in May") << "sometime in May" << "" << "";
    QTest::newRow("two parts only") << "12/05" << "" << "";
  }
  // The three calls share one reader: Display, then Comparison, then Display again. A cached
  // answer for one mode must never be returned for the other.
  void readDate() {
    QFETCH(QString, text);
    QFETCH(QString, display);
    QFETCH(QString, comparison);
    DateReader reader(&clock_);
    QCOMPARE(reader.ReadDate(text, DateMode::Display), display);
    // The mode is part of the cache key: the same text in the other mode.
    QCOMPARE(reader.ReadDate(text, DateMode::Comparison), comparison);
    QCOMPARE(reader.ReadDate(text, DateMode::Display), display);
  }

  // After the first read, the clock is moved to 1 February. The repeated Display read of "T" still
  // says 30 January, so it came from the cache. The Comparison read has a new key, so it consults
  // the clock and gets 20260201.
  void cacheAnswersRepeatedTexts() {
    test::FixedClock clock(QDateTime(QDate(2026, 1, 30), QTime(9, 0)));
    DateReader reader(&clock);
    QCOMPARE(reader.ReadDate("T", DateMode::Display), QStringLiteral("30/01/2026"));
    clock.script = {QDateTime(QDate(2026, 2, 1), QTime(9, 0))};
    // The same text and mode straight after: the remembered answer.
    QCOMPARE(reader.ReadDate("T", DateMode::Display), QStringLiteral("30/01/2026"));
    QCOMPARE(reader.ReadDate("T", DateMode::Comparison), QStringLiteral("20260201"));
    // Unreadable text gives an empty string on the first read and again on the repeat.
    QCOMPARE(reader.ReadDate("banana", DateMode::Display), QString());
    QCOMPARE(reader.ReadDate("banana", DateMode::Display), QString());
  }

  // A database's date value gives what ReadDate gives for the value's text, with the
  // year the bands use.
  void displayOfDateValues_data() {
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("display");
    QTest::addColumn<int>("year");
    QTest::newRow("ordinary") << QDate(1998, 5, 12) << "12/05/1998" << 1998;
    QTest::newRow("leap day") << QDate(2000, 2, 29) << "29/02/2000" << 2000;
    QTest::newRow("before 1920 stays") << QDate(1850, 1, 1) << "01/01/1850" << 1850;
    QTest::newRow("year 100") << QDate(100, 3, 1) << "01/03/0100" << 100;
    QTest::newRow("year below 100 is no date") << QDate(99, 1, 1) << "" << 0;
    QTest::newRow("no date") << QDate() << "" << 0;
  }
  // Display of a QDate returns both the text and the year. An invalid date, or a year below 100,
  // gives empty text and year 0.
  void displayOfDateValues() {
    QFETCH(QDate, date);
    QFETCH(QString, display);
    QFETCH(int, year);
    DateReader reader(&clock_);
    const DisplayDate got = reader.Display(date);
    QCOMPARE(got.text, display);
    QCOMPARE(got.year, year);
    // A fresh reader is used so no cached answer is shared. For QDate(99,1,1), which is valid, the
    // read of its value text must also come back empty.
    if (date.isValid()) QCOMPARE(got.text, DateReader(&clock_).ReadDate(ValueText(QVariant(date)), DateMode::Display));
  }

  void yearOfDisplayText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("year");
    QTest::newRow("day") << "12/05/1998" << 1998;
    QTest::newRow("month") << "199805" << 1998;
    QTest::newRow("year") << "1998" << 1998;
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("not a display date") << "12-05-1998" << 0;
  }
  // Only display forms yield a year. A dashed date is not one and gives 0, and the cross-check
  // with Display is skipped for such rows.
  void yearOfDisplayText() {
    QFETCH(QString, text);
    QFETCH(int, year);
    QCOMPARE(YearOfDisplayText(text), year);
    if (!text.isEmpty() && year > 0) QCOMPARE(DateReader(&clock_).Display(text).year, year);
  }

  // Dbl turns a null variant into an empty string and leaves 0 and an empty string as they are.
  // IsNull tells a null QVariant apart from one holding an empty string.
  void dbl() {
    QCOMPARE(Dbl(QVariant()), QVariant(QString()));
    QCOMPARE(Dbl(QVariant(0)), QVariant(0));
    QCOMPARE(Dbl(QVariant(QString())), QVariant(QString()));
    QVERIFY(IsNull(QVariant()));
    QVERIFY(!IsNull(QVariant(QString())));
  }

  // Doubles print with at most 15 significant digits, never in exponent form, and whole values
  // drop their fraction. true prints as "True". A date-time at midnight prints as the date alone;
  // any other time adds hh:mm:ss.
  void valueText_data() {
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("null") << QVariant() << "";
    QTest::newRow("integer") << QVariant(42) << "42";
    QTest::newRow("double") << QVariant(2.5) << "2.5";
    QTest::newRow("whole double") << QVariant(3.0) << "3";
    QTest::newRow("15 digits") << QVariant(1.0 / 3.0) << "0.333333333333333";
    QTest::newRow("large, no exponent") << QVariant(1e20) << "100000000000000000000";
    QTest::newRow("small, no exponent") << QVariant(1.5e-7) << "0.00000015";
    QTest::newRow("boolean") << QVariant(true) << "True";
    QTest::newRow("midnight") << QVariant(QDateTime(QDate(1998, 5, 12), QTime(0, 0))) << "12/05/1998";
    QTest::newRow("with time") << QVariant(QDateTime(QDate(1998, 5, 12), QTime(9, 5, 7))) << "12/05/1998 09:05:07";
  }
  void valueText() {
    QFETCH(QVariant, value);
    QFETCH(QString, text);
    QCOMPARE(ValueText(value), text);
  }

  // LeadingNumber reads the number at the start and skips blanks, even between digits, so " 1 2 "
  // gives 12. IsNumericText asks whether the whole text is a number: "12abc" is not, while "1,000"
  // counts as numeric even though LeadingNumber stops at the comma and gives 1.
  void leadingNumber_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("number");
    QTest::addColumn<bool>("numeric");
    QTest::newRow("digits") << "42" << 42.0 << true;
    QTest::newRow("leading part") << "12abc" << 12.0 << false;
    QTest::newRow("thousands separator") << "1,000" << 1.0 << true;
    QTest::newRow("blanks skipped") << " 1 2 " << 12.0 << true;
    QTest::newRow("decimal") << "2.5" << 2.5 << true;
    QTest::newRow("sign") << "-3" << -3.0 << true;
    QTest::newRow("exponent") << "1e3" << 1000.0 << true;
    QTest::newRow("no number") << "abc" << 0.0 << false;
    QTest::newRow("empty") << "" << 0.0 << false;
  }
  void leadingNumber() {
    QFETCH(QString, text);
    QFETCH(double, number);
    QFETCH(bool, numeric);
    QCOMPARE(LeadingNumber(text), number);
    QCOMPARE(IsNumericText(text), numeric);
  }

  // Exact halves go to the even neighbour, so 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2. Values
  // that are not halves, such as 2.6, round to the nearest whole number.
  void roundsHalvesToEven() {
    QCOMPARE(RoundHalfEven(2.5), 2);
    QCOMPARE(RoundHalfEven(3.5), 4);
    QCOMPARE(RoundHalfEven(-2.5), -2);
    QCOMPARE(RoundHalfEven(2.6), 3);
  }

  // StripChar removes every occurrence of the character. CleanControlChars turns each tab, CR and
  // LF into a blank, so "\r\n" becomes two blanks. TrimSpaces removes only spaces at the ends, so
  // a tab before the trailing spaces survives.
  void textHelpers() {
    QCOMPARE(StripChar("TQ 123 456", ' '), QStringLiteral("TQ123456"));
    QCOMPARE(CleanControlChars("Bombus\tpratorum\r\nx"), QStringLiteral("Bombus pratorum  x"));
    QCOMPARE(TrimSpaces(u"  a b \t "), QStringLiteral("a b \t"));
  }

  // Characters with no Windows-1252 byte become "?". DecodeInputText reads valid UTF-8 as UTF-8,
  // falls back to Windows-1252 otherwise, and drops a UTF-8 byte order mark.
  void windows1252() {
    QCOMPARE(ToWindows1252(QString::fromUtf8("Café €5 ‘x’ 漢")), QByteArray("Caf\xE9 \x80" "5 \x91x\x92 ?"));
    QCOMPARE(FromWindows1252("Caf\xE9 \x80"), QString::fromUtf8("Café €"));
    QCOMPARE(DecodeInputText("Caf\xC3\xA9"), QString::fromUtf8("Café"));
    QCOMPARE(DecodeInputText("Caf\xE9"), QString::fromUtf8("Café"));
    QCOMPARE(DecodeInputText("\xEF\xBB\xBFok"), QStringLiteral("ok"));
    // Both a truncated two-byte sequence and an encoded surrogate must fail the UTF-8 check, so
    // such input goes down the Windows-1252 path.
    QVERIFY(!IsValidUtf8("\xC3"));
    QVERIFY(!IsValidUtf8("\xED\xA0\x80"));  // a surrogate
  }
};

// Runs the test slots under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestDatesValues)
#include "tst_dates_values.moc"
