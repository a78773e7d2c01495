// Symbol assignment: one table per rule.
// The rules read what the sources resolved (the sources' own tests cover how each
// source fills the record), so one table per rule covers every source.
#include "base/dates.h"
#include "export/symbol_assignment.h"

#include <QtTest>

using namespace fenwright;

namespace {

// Pairs the display text with the year YearOfDisplayText finds in it, so a row can give a full
// date, a year alone or an empty text.
DisplayDate Date(const QString& text) { return {text, YearOfDisplayText(text)}; }

}  // namespace

class TestSymbolAssignment : public QObject {
  Q_OBJECT
 private slots:
  // SymbolSource stays at its default here, and these rows show it to be the year-range rule.
  // Before 2000 gives G, 2000 to 2005 gives D and 2006 onward gives A, and the date the year came
  // from is stored.
  void yearRange_data() {
    QTest::addColumn<QString>("recordDate");
    QTest::addColumn<QString>("itemDate");
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<QString>("storedDate");
    QTest::newRow("1999 before") << "31/12/1999" << "" << "G" << "31/12/1999";
    QTest::newRow("2000 between") << "01/01/2000" << "" << "D" << "01/01/2000";
    QTest::newRow("2005 between") << "31/12/2005" << "" << "D" << "31/12/2005";
    QTest::newRow("2006 after") << "01/01/2006" << "" << "A" << "01/01/2006";
    QTest::newRow("year only") << "2003" << "" << "D" << "2003";
    // Without a record date, the item date decides both the symbol and the stored date. Without
    // either date, 01/01/1750 is stored and its year falls in the G band.
    QTest::newRow("item date when no record date") << "" << "15/06/2010" << "A" << "15/06/2010";
    QTest::newRow("no dates: 1750") << "" << "" << "G" << "01/01/1750";
  }
  void yearRange() {
    QFETCH(QString, recordDate);
    QFETCH(QString, itemDate);
    QFETCH(QString, symbol);
    QFETCH(QString, storedDate);
    ExportSettings s;
    SymbolAssigner assigner(s);
    Occurrence o;
    o.RecordDate = Date(recordDate);
    o.ItemDate = Date(itemDate);
    const SymbolOutcome out = assigner.Assign(o);
    QCOMPARE(out.symbol, symbol);
    // Under this rule every row is plotted.
    QVERIFY(out.plot);
    QCOMPARE(out.storedDate, storedDate);
  }

  // Under the other rules an undated record stays undated.
  void otherRulesStoreTheRecordDate() {
    // Unlike the year-range rule, the abundance-range rule neither falls back to the item date nor
    // fills in 01/01/1750; only the record date's own text is stored.
    ExportSettings s;
    s.SymbolSource = SymbolRule::AbundanceRange;
    Occurrence o;
    o.ItemDate = Date("15/06/2010");
    QCOMPARE(SymbolAssigner(s).Assign(o).storedDate, QString());
    o.RecordDate = Date("1998");
    QCOMPARE(SymbolAssigner(s).Assign(o).storedDate, QStringLiteral("1998"));
  }

  // With interval 5 the bounds are 0, 5, 10 … 40, and a count n lands in class k when bound k < n
  // ≤ bound k+1. So 5 is class 1, 6 is class 2, 26 and 30 are class 6, and anything over 40 is
  // class 9. A count at or below 0 is class 1, and a class above ClassCount is cut to it, so 23
  // with 4 classes gives 4.
  void numericAbundance_data() {
    QTest::addColumn<QString>("interval");
    QTest::addColumn<QString>("classes");
    QTest::addColumn<QVariant>("count");
    QTest::addColumn<bool>("treatAsOne");
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<bool>("plot");
    QTest::newRow("0 in class 1") << "5" << "9" << QVariant("0") << true << "1" << true;
    QTest::newRow("5 in class 1") << "5" << "9" << QVariant("5") << true << "1" << true;
    QTest::newRow("6 in class 2") << "5" << "9" << QVariant("6") << true << "2" << true;
    QTest::newRow("10 in class 2") << "5" << "9" << QVariant("10") << true << "2" << true;
    QTest::newRow("26 in class 6") << "5" << "9" << QVariant("26") << true << "6" << true;
    QTest::newRow("30 in class 6") << "5" << "9" << QVariant("30") << true << "6" << true;
    QTest::newRow("41 in class 9") << "5" << "9" << QVariant("41") << true << "9" << true;
    QTest::newRow("negative in class 1") << "5" << "9" << QVariant(-4) << true << "1" << true;
    QTest::newRow("17 of 4 classes") << "5" << "4" << QVariant("17") << true << "4" << true;
    QTest::newRow("23 clamps to 4") << "5" << "4" << QVariant("23") << true << "4" << true;
    QTest::newRow("1000 clamps to 4") << "5" << "4" << QVariant(1000) << true << "4" << true;
    // With interval 1, counts of 2.5 and 3.5 go to the even neighbour, 2 and 4, before the class
    // is found.
    QTest::newRow("2.5 rounds to 2") << "1" << "9" << QVariant("2.5") << true << "2" << true;
    QTest::newRow("3.5 rounds to 4") << "1" << "9" << QVariant(3.5) << true << "4" << true;
    // The comma is not taken as a thousands separator, so 1,000 counts as 1.
    QTest::newRow("1,000 reads as 1") << "5" << "9" << QVariant("1,000") << true << "1" << true;
    QTest::newRow("missing treated as 1") << "5" << "9" << QVariant("") << true << "1" << true;
    // Without TreatMissingAsOne, an empty or non-numeric count gets the symbol - and is not
    // plotted.
    QTest::newRow("missing ignored") << "5" << "9" << QVariant("") << false << "-" << false;
    QTest::newRow("text ignored") << "5" << "9" << QVariant("many") << false << "-" << false;
  }
  void numericAbundance() {
    QFETCH(QString, interval);
    QFETCH(QString, classes);
    QFETCH(QVariant, count);
    QFETCH(bool, treatAsOne);
    QFETCH(QString, symbol);
    QFETCH(bool, plot);
    ExportSettings s;
    s.SymbolSource = SymbolRule::NumericAbundance;
    s.ClassInterval = interval;
    s.ClassCount = classes;
    s.TreatMissingAsOne = treatAsOne;
    SymbolAssigner assigner(s);
    Occurrence o;
    o.CountOne = count;
    const SymbolOutcome out = assigner.Assign(o);
    QCOMPARE(out.symbol, symbol);
    QCOMPARE(out.plot, plot);
  }

  void classBounds() {
    // The checked entries start at index 1 and rise by the interval: b[k] is 5 × (k − 1), giving
    // 0, 5 and 40.
    const ClassBoundsArray b = ClassBounds(5);
    QCOMPARE(b[1], 0);
    QCOMPARE(b[2], 5);
    QCOMPARE(b[9], 40);
  }

  void abundanceRange_data() {
    QTest::addColumn<QVariant>("count");
    QTest::addColumn<QString>("symbol");
    // The range table is matched by exact text, and the first equal row wins. Letter case and a
    // leading space count, an unmatched value gives H, and an empty or missing value meets a blank
    // row giving -.
    QTest::newRow("first equal row") << QVariant("B") << "D";
    QTest::newRow("letter case counts") << QVariant("a") << "H";
    QTest::newRow("no trimming") << QVariant(" A") << "H";
    QTest::newRow("empty value matches a blank row") << QVariant("") << "-";
    QTest::newRow("no value matches a blank row") << QVariant() << "-";
    QTest::newRow("number compares by its text") << QVariant(12.0) << "N";
  }
  void abundanceRange() {
    QFETCH(QVariant, count);
    QFETCH(QString, symbol);
    ExportSettings s;
    s.SymbolSource = SymbolRule::AbundanceRange;
    // Row 4 is set to 12 so the numeric row can match, since QVariant(12.0) converts to the text
    // 12.
    s.AbundanceRanges.rows[4] = {"12", "N"};
    SymbolAssigner assigner(s);
    Occurrence o;
    o.CountOne = count;
    QCOMPARE(assigner.Assign(o).symbol, symbol);
  }

  void sampleMethodAndStage_data() {
    QTest::addColumn<int>("symbolSource");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("symbol");
    // The method and stage tables match by exact text, as the range table does. A value no row
    // equals gives H, and an empty method meets a blank row giving -.
    QTest::newRow("method listed") << int(SymbolRule::SampleMethod) << "Field Observation" << "A";
    QTest::newRow("method not listed") << int(SymbolRule::SampleMethod) << "Trap" << "H";
    QTest::newRow("no method: a blank row catches it") << int(SymbolRule::SampleMethod) << "" << "-";
    QTest::newRow("method case counts") << int(SymbolRule::SampleMethod) << "field observation" << "H";
    QTest::newRow("stage listed") << int(SymbolRule::Stage) << "Ad" << "G";
    QTest::newRow("first equal row") << int(SymbolRule::Stage) << "Ov" << "A";
    QTest::newRow("stage case counts") << int(SymbolRule::Stage) << "ov" << "H";
    QTest::newRow("stage spaces count") << int(SymbolRule::Stage) << "Co " << "H";
  }
  void sampleMethodAndStage() {
    QFETCH(int, symbolSource);
    QFETCH(QString, text);
    QFETCH(QString, symbol);
    ExportSettings s;
    // The data rows store the rule as an int, so it is cast back here.
    s.SymbolSource = SymbolRule(symbolSource);
    SymbolAssigner assigner(s);
    Occurrence o;
    // Each rule reads its own value only.
    (s.SymbolSource == SymbolRule::SampleMethod ? o.SampleMethod : o.Stage) = text;
    (s.SymbolSource == SymbolRule::SampleMethod ? o.Stage : o.SampleMethod) = "Ov";
    QCOMPARE(assigner.Assign(o).symbol, symbol);
  }
};

QTEST_GUILESS_MAIN(TestSymbolAssignment)
#include "tst_symbol_assignment.moc"
