// Symbol assignment: one table per rule.
#include "base/run_error.h"
#include "export/symbol_assignment.h"
#include "base/dates.h"

#include <QtTest>

using namespace fenwright;

namespace {

class FixedLookups : public SymbolLookups {
 public:
  QString ReadSampleMethod(const QString& key) override { return key == "ST1" ? "Field Observation" : key == "ST2" ? "Trap" : ""; }
  QString ReadSampleStage(const QString& key) override { return key == "MQ1" ? "Ad" : key == "MQ2" ? "Larva" : ""; }
};

}  // namespace

class TestSymbolAssignment : public QObject {
  Q_OBJECT
 private slots:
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
    QTest::newRow("item date when no record date") << "" << "15/06/2010" << "A" << "15/06/2010";
    QTest::newRow("no dates: 1750") << "" << "" << "G" << "01/01/1750";
  }
  void yearRange() {
    QFETCH(QString, recordDate);
    QFETCH(QString, itemDate);
    QFETCH(QString, symbol);
    QFETCH(QString, storedDate);
    ExportSettings s;
    DateReader dates;
    SymbolAssigner assigner(s, dates, nullptr);
    Occurrence o;
    o.RecordDate = recordDate;
    o.Item.ItemDate = itemDate;
    const SymbolOutcome out = assigner.Assign(o);
    QCOMPARE(out.symbol, symbol);
    QVERIFY(out.plot);
    QCOMPARE(o.RecordDate, storedDate);
  }

  void yearRangeWithoutAReadableYearIsAnError() {
    ExportSettings s;
    DateReader dates;
    SymbolAssigner assigner(s, dates, nullptr);
    Occurrence o;
    o.RecordDate = "sometime";
    QVERIFY_THROWS_EXCEPTION(RunError, assigner.Assign(o));
  }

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
    QTest::newRow("2.5 rounds to 2") << "1" << "9" << QVariant("2.5") << true << "2" << true;
    QTest::newRow("3.5 rounds to 4") << "1" << "9" << QVariant(3.5) << true << "4" << true;
    QTest::newRow("1,000 reads as 1") << "5" << "9" << QVariant("1,000") << true << "1" << true;
    QTest::newRow("missing treated as 1") << "5" << "9" << QVariant("") << true << "1" << true;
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
    s.SymbolSource = kNumericAbundance;
    s.ClassInterval = interval;
    s.ClassCount = classes;
    s.TreatMissingAsOne = treatAsOne;
    DateReader dates;
    SymbolAssigner assigner(s, dates, nullptr);
    Occurrence o;
    o.Item.CountOne = count;
    const SymbolOutcome out = assigner.Assign(o);
    QCOMPARE(out.symbol, symbol);
    QCOMPARE(out.plot, plot);
  }

  void classBounds() {
    const ClassBoundsArray b = ClassBounds(5);
    QCOMPARE(b[1], 0);
    QCOMPARE(b[2], 5);
    QCOMPARE(b[9], 40);
  }

  void abundanceRange_data() {
    QTest::addColumn<int>("sourceType");
    QTest::addColumn<int>("useCountTwo");
    QTest::addColumn<QVariant>("countOne");
    QTest::addColumn<QVariant>("countTwo");
    QTest::addColumn<QString>("symbol");
    QTest::newRow("first equal row") << int(kMapMateExport) << 0 << QVariant("B") << QVariant() << "D";
    QTest::newRow("letter case counts") << int(kMapMateExport) << 0 << QVariant("a") << QVariant() << "H";
    QTest::newRow("no trimming") << int(kMapMateExport) << 0 << QVariant(" A") << QVariant() << "H";
    QTest::newRow("empty value matches a blank row") << int(kMapMateExport) << 0 << QVariant("") << QVariant() << "-";
    QTest::newRow("number compares by its text") << int(kMarlpit) << 0 << QVariant(12.0) << QVariant() << "N";
    QTest::newRow("count two in Marlpit") << int(kMarlpit) << 1 << QVariant("X") << QVariant("D") << "G";
    QTest::newRow("count two only in Marlpit") << int(kMapMateExport) << 1 << QVariant("X") << QVariant("D") << "H";
  }
  void abundanceRange() {
    QFETCH(int, sourceType);
    QFETCH(int, useCountTwo);
    QFETCH(QVariant, countOne);
    QFETCH(QVariant, countTwo);
    QFETCH(QString, symbol);
    ExportSettings s;
    s.SourceType = sourceType;
    s.SymbolSource = kAbundanceRange;
    s.RangeUseCountTwo = useCountTwo;
    s.AbundanceRanges.rows[4] = {"12", "N"};
    DateReader dates;
    SymbolAssigner assigner(s, dates, nullptr);
    Occurrence o;
    o.Item.CountOne = countOne;
    o.Item.CountTwo = countTwo;
    QCOMPARE(assigner.Assign(o).symbol, symbol);
  }

  void sampleMethodAndStage_data() {
    QTest::addColumn<int>("symbolSource");
    QTest::addColumn<int>("sourceType");
    QTest::addColumn<QString>("key");      // sample type key, stage qualifier or MapMate column text
    QTest::addColumn<QString>("userText"); // Marlpit user field 4
    QTest::addColumn<QString>("symbol");
    QTest::newRow("method by lookup") << int(kSampleMethod) << int(kRecorder2002) << "ST1" << "" << "A";
    QTest::newRow("method not listed") << int(kSampleMethod) << int(kRecorder6) << "ST2" << "" << "H";
    QTest::newRow("unknown key gives the empty text, which a blank row catches") << int(kSampleMethod) << int(kRecorder6) << "ST9" << "" << "-";
    QTest::newRow("method from MapMate column 10") << int(kSampleMethod) << int(kMapMateExport) << "Field Observation" << "" << "A";
    QTest::newRow("method from Marlpit user 4") << int(kSampleMethod) << int(kMarlpit) << "" << "Field Observation" << "A";
    QTest::newRow("stage by lookup") << int(kStage) << int(kRecorder2002) << "MQ1" << "" << "G";
    QTest::newRow("stage text in Recorder 2000") << int(kStage) << int(kRecorder2000) << "Ov" << "" << "A";
    QTest::newRow("stage case counts") << int(kStage) << int(kRecorder2000) << "ov" << "" << "H";
    QTest::newRow("stage from MapMate column 11") << int(kStage) << int(kMapMateExport) << "Co" << "" << "D";
    QTest::newRow("stage from Marlpit user 4") << int(kStage) << int(kMarlpit) << "" << "Ex" << "A";
  }
  void sampleMethodAndStage() {
    QFETCH(int, symbolSource);
    QFETCH(int, sourceType);
    QFETCH(QString, key);
    QFETCH(QString, userText);
    QFETCH(QString, symbol);
    ExportSettings s;
    s.SymbolSource = symbolSource;
    s.SourceType = sourceType;
    s.SampleUserField = 4;
    s.StageUserField = 4;
    DateReader dates;
    FixedLookups lookups;
    SymbolAssigner assigner(s, dates, &lookups);
    Occurrence o;
    o.SampleTypeKey = key;
    o.StageQualifier = key;
    o.ExportColumns[10] = key;
    o.ExportColumns[11] = key;
    o.Item.User[3] = userText;
    QCOMPARE(assigner.Assign(o).symbol, symbol);
  }

  void userFieldOutsideRangeCarriesThePreviousText() {
    ExportSettings s;
    s.SourceType = kMarlpit;
    s.SymbolSource = kSampleMethod;
    s.SampleUserField = 2;
    DateReader dates;
    SymbolAssigner assigner(s, dates, nullptr);
    Occurrence o;
    o.Item.User[1] = "Field Observation";
    QCOMPARE(assigner.Assign(o).symbol, QStringLiteral("A"));
    s.SampleUserField = 0;
    o.Item.User[1] = "Something else";
    QCOMPARE(assigner.Assign(o).symbol, QStringLiteral("A"));
  }
};

QTEST_GUILESS_MAIN(TestSymbolAssignment)
#include "tst_symbol_assignment.moc"
