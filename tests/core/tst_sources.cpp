// What each simple source puts into its records: the values the symbol rules read are
// resolved by the source (the columns of a text export, the count and user fields of
// the Marlpit database), so the rules never ask which source a record came from.
#include "base/dates.h"
#include "base/input_files.h"
#include "engines/database.h"
#include "sources/marlpit.h"
#include "sources/record_filter.h"
#include "sources/source_kinds.h"
#include "sources/text_export.h"
#include "support/collecting_run.h"
#include "support/fixed_clock.h"
#include "support/memory_database.h"
#include "support/scripted_host.h"
#include "support/test_files.h"
#include "support/text_exports.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace fenwright;
using namespace fenwright::test;

Q_DECLARE_METATYPE(fenwright::StopReason)

namespace {

// Everything an extraction is made from, with a settings value to change first.
struct Setup {
  ExportSettings settings;
  RecordFilterSet filters;
  EngineSet engines;
  FixedClock clock;
  DateReader dates{&clock};
  ScriptedHost prompts;
  ExtractionSetup Make() { return {settings, filters, engines, dates, prompts, clock, InputFiles::Disk()}; }
};

QList<Occurrence> Extract(Setup& setup) {
  CollectingRun run;
  auto extraction = KindOf(setup.settings.SourceType).makeExtraction(setup.Make());
  extraction->Run(run);
  if (!run.failures.isEmpty()) qWarning() << run.failures;
  return run.occurrences;
}

// A Marlpit database double: the joined rows of MAIN and USERDATA (with its first
// userFields user fields).
MemoryDatabase MarlpitRows(const QList<QVariantList>& rows, int userFields = 8) {
  QStringList columns{"RECORD", "GRIDREF", "DATE", "COUNTONE", "COUNTTWO", "ASWASNAME", "MAINRECORD"};
  for (int i = 1; i <= userFields; ++i) columns << QStringLiteral("USER%1").arg(i);
  MemoryDatabase database;
  database.Answer(MarlpitExtraction::Query(), {}, {columns, rows});
  return database;
}

QVariantList MarlpitRow(const QString& name, const QVariant& countOne, const QVariant& countTwo,
                        const QStringList& user) {
  QVariantList row{1, "SU1234", QDateTime(QDate(2001, 5, 12), QTime(0, 0)), countOne, countTwo, name, 1};
  for (int i = 0; i < 8; ++i) row << user.value(i);
  return row;
}

}  // namespace

class TestSources : public QObject {
  Q_OBJECT
 private slots:
  // MapMate keeps the sample method in column 10 and the stage in column 11; Levana has
  // neither. A value is read only for the rule that uses it.
  void textExportColumns_data() {
    QTest::addColumn<int>("source");
    QTest::addColumn<int>("rule");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("stage");
    QTest::newRow("MapMate, sample method") << int(SourceCode::MapMateExport) << int(SymbolRule::SampleMethod) << "Trap" << "";
    QTest::newRow("MapMate, stage") << int(SourceCode::MapMateExport) << int(SymbolRule::Stage) << "" << "Larva";
    QTest::newRow("MapMate, year range") << int(SourceCode::MapMateExport) << int(SymbolRule::YearRange) << "" << "";
    QTest::newRow("Levana, sample method") << int(SourceCode::Levana) << int(SymbolRule::SampleMethod) << "" << "";
  }
  void textExportColumns() {
    QFETCH(int, source);
    QFETCH(int, rule);
    QFETCH(QString, method);
    QFETCH(QString, stage);
    QTemporaryDir dir;
    Setup setup;
    setup.settings.SourceType = SourceCode(source);
    setup.settings.SymbolSource = SymbolRule(rule);
    setup.settings.DataPath = dir.filePath("export.txt");
    const QList<ExportRow> rows{{"Bufo bufo", "tq3480", "12/05/1998", "3", "Trap", "Larva"}};
    WriteBytes(setup.settings.DataPath,
               SourceCode(source) == SourceCode::Levana ? LevanaExport(rows) : MapMateExport(rows));
    const QList<Occurrence> got = Extract(setup);
    QCOMPARE(got.size(), 1);
    QCOMPARE(got[0].SpeciesName, QStringLiteral("Bufo bufo"));
    QCOMPARE(got[0].GridRef, QStringLiteral("TQ3480"));
    QCOMPARE(got[0].RecordDate.text, QStringLiteral("12/05/1998"));
    QCOMPARE(got[0].RecordDate.year, 1998);
    QCOMPARE(got[0].CountOne, QVariant("3"));
    QCOMPARE(got[0].SampleMethod, method);
    QCOMPARE(got[0].Stage, stage);
  }

  // The count-two boxes choose COUNTTWO for the rule they belong to only.
  void marlpitCount_data() {
    QTest::addColumn<int>("rule");
    QTest::addColumn<int>("numericCountTwo");
    QTest::addColumn<int>("rangeCountTwo");
    QTest::addColumn<QVariant>("count");
    QTest::newRow("count one") << int(SymbolRule::NumericAbundance) << 0 << 0 << QVariant("7");
    QTest::newRow("numeric, count two") << int(SymbolRule::NumericAbundance) << 1 << 0 << QVariant(12);
    QTest::newRow("numeric box, range rule") << int(SymbolRule::AbundanceRange) << 1 << 0 << QVariant("7");
    QTest::newRow("range, count two") << int(SymbolRule::AbundanceRange) << 0 << 1 << QVariant(12);
    QTest::newRow("range box, numeric rule") << int(SymbolRule::NumericAbundance) << 0 << 1 << QVariant("7");
  }
  void marlpitCount() {
    QFETCH(int, rule);
    QFETCH(int, numericCountTwo);
    QFETCH(int, rangeCountTwo);
    QFETCH(QVariant, count);
    MemoryEngine engine(MarlpitRows({MarlpitRow("Bufo bufo", "7", 12, {})}));
    Setup setup;
    setup.settings.SourceType = SourceCode::Marlpit;
    setup.settings.SymbolSource = SymbolRule(rule);
    setup.settings.NumericUseCountTwo = numericCountTwo;
    setup.settings.RangeUseCountTwo = rangeCountTwo;
    setup.engines.Set(EngineKind::Jet, &engine);
    const QList<Occurrence> got = Extract(setup);
    QCOMPARE(got.size(), 1);
    QCOMPARE(got[0].CountOne, count);
  }

  // The user-field lists name the field holding the method or stage; a number outside
  // 1..8 keeps the previous record's text.
  void marlpitUserFields() {
    MemoryEngine engine(MarlpitRows({MarlpitRow("A", "1", 1, {"u1", "u2", "u3", "Field Observation"}),
                                     MarlpitRow("B", "1", 1, {"v1", "v2", "v3", "Trap"})}));
    Setup setup;
    setup.settings.SourceType = SourceCode::Marlpit;
    setup.settings.SymbolSource = SymbolRule::SampleMethod;
    setup.settings.SampleUserField = 4;
    setup.engines.Set(EngineKind::Jet, &engine);
    QList<Occurrence> got = Extract(setup);
    QCOMPARE(got.size(), 2);
    QCOMPARE(got[0].SampleMethod, QStringLiteral("Field Observation"));
    QCOMPARE(got[1].SampleMethod, QStringLiteral("Trap"));
    QVERIFY(got[0].Stage.isEmpty());

    setup.settings.SymbolSource = SymbolRule::Stage;
    setup.settings.StageUserField = 2;
    got = Extract(setup);
    QCOMPARE(got[1].Stage, QStringLiteral("v2"));

    // A field number outside 1..8: the first record has no text, and later records keep
    // the last one read (none here).
    setup.settings.StageUserField = 0;
    got = Extract(setup);
    QVERIFY(got[0].Stage.isEmpty() && got[1].Stage.isEmpty());
  }

  // A USERDATA table without USER8: every record says so, not only the first, and the
  // field the rule uses is still read.
  void marlpitMissingUserField() {
    QList<QVariantList> rows;
    for (const QString& method : {"Trap", "Net", "Lamp"}) {
      QVariantList row = MarlpitRow("Bufo bufo", "1", 1, {"u1", method});
      row.removeLast();
      rows << row;
    }
    MemoryEngine engine(MarlpitRows(rows, 7));
    Setup setup;
    setup.settings.SourceType = SourceCode::Marlpit;
    setup.settings.SymbolSource = SymbolRule::SampleMethod;
    setup.settings.SampleUserField = 2;
    setup.engines.Set(EngineKind::Jet, &engine);
    CollectingRun run;
    KindOf(setup.settings.SourceType).makeExtraction(setup.Make())->Run(run);
    QCOMPARE(run.occurrences.size(), 3);
    QCOMPARE(run.occurrences[2].SampleMethod, QStringLiteral("Lamp"));
    QCOMPARE(run.failures.size(), 3);
    QCOMPARE(run.failures[2], run.failures[0]);
  }

  // Every source's loop asks the run's feedback after each row: it stops at a stop
  // request where the rules honour one and at the record limit, and reads on otherwise.
  void everySourceStopsThroughItsFeedback_data() {
    QTest::addColumn<int>("source");
    QTest::addColumn<qint64>("limit");
    QTest::addColumn<bool>("honoured");
    QTest::addColumn<int>("records");
    QTest::addColumn<StopReason>("reason");
    for (const SourceCode source : {SourceCode::Marlpit, SourceCode::Levana, SourceCode::MapMateExport}) {
      const QByteArray name = SourceName(source).toUtf8();
      QTest::addRow("%s, a request honoured", name.data()) << int(source) << 0LL << true << 1 << StopReason::Requested;
      QTest::addRow("%s, a request not honoured", name.data()) << int(source) << 0LL << false << 4 << StopReason::None;
      QTest::addRow("%s, more than 2 records", name.data()) << int(source) << 2LL << false << 3 << StopReason::RecordLimit;
    }
  }
  void everySourceStopsThroughItsFeedback() {
    QFETCH(int, source);
    QFETCH(qint64, limit);
    QFETCH(bool, honoured);
    QFETCH(int, records);
    QFETCH(StopReason, reason);
    QTemporaryDir dir;
    Setup setup;
    setup.settings.SourceType = SourceCode(source);
    setup.settings.DataPath = dir.filePath("export.txt");
    QList<ExportRow> rows;
    QList<QVariantList> marlpitRows;
    for (const char* name : {"Bufo bufo", "Rana temporaria", "Natrix natrix", "Vipera berus"}) {
      rows << ExportRow{name, "TQ3480", "12/05/1998", "1", "", ""};
      marlpitRows << MarlpitRow(name, "1", 1, {});
    }
    WriteBytes(setup.settings.DataPath, SourceCode(source) == SourceCode::Levana ? LevanaExport(rows) : MapMateExport(rows));
    MemoryEngine engine(MarlpitRows(marlpitRows));
    setup.engines.Set(EngineKind::Jet, &engine);
    CollectingRun run;
    run.feedback().Begin({limit, honoured});
    run.feedback().RequestStop();
    KindOf(setup.settings.SourceType).makeExtraction(setup.Make())->Run(run);
    QCOMPARE(run.occurrences.size(), records);
    QCOMPARE(run.feedback().stopReason(), reason);
    QVERIFY(run.failures.isEmpty());
  }

  // A long read of any source can be stopped: every kind honours a stop request.
  void everySourceStopsOnRequest() {
    for (const SourceKind& kind : SourceKinds()) {
      ExportSettings settings;
      settings.SourceType = kind.code;
      QVERIFY2(kind.cancellable && ExtractionStopRules(settings).stopsOnRequest, qPrintable(kind.name));
    }
  }

  // The feedback keeps the first reason to stop; a request made before the run began
  // stays, the count and reason start afresh; Reset forgets the request as well.
  void feedbackKeepsTheFirstReason() {
    Feedback feedback;
    feedback.Begin({1, true});
    QVERIFY(feedback.KeepGoing());
    feedback.RecordKept();
    QVERIFY(feedback.KeepGoing());
    feedback.RecordKept();
    feedback.RequestStop();
    QVERIFY(!feedback.KeepGoing());
    feedback.Fail();
    QCOMPARE(feedback.stopReason(), StopReason::RecordLimit);
    QVERIFY(!feedback.KeepGoing());
    QCOMPARE(feedback.records(), 2);

    feedback.Begin({0, true});
    QCOMPARE(feedback.stopReason(), StopReason::None);
    QCOMPARE(feedback.records(), 0);
    QVERIFY(!feedback.KeepGoing());
    QCOMPARE(feedback.stopReason(), StopReason::Requested);

    feedback.Reset();
    feedback.Begin({0, true});
    QVERIFY(feedback.KeepGoing());
    feedback.Fail();
    QVERIFY(!feedback.KeepGoing());
    QCOMPARE(feedback.stopReason(), StopReason::Failed);
  }

  // A key list read once answers as the list's text does: whole keys, trailing spaces
  // left out on both sides, an empty key in every list, text outside brackets ignored.
  void keyListReadOnce_data() {
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("has");
    const QString list = QStringLiteral("[LOCN00000001][LOCN0000000200  ]x[ADMA1][]");
    QTest::newRow("listed key") << list << QStringLiteral("LOCN00000001") << true;
    QTest::newRow("padded key") << list << QStringLiteral("LOCN00000001    ") << true;
    QTest::newRow("padded in the list") << list << QStringLiteral("LOCN0000000200") << true;
    QTest::newRow("part of a key") << list << QStringLiteral("LOCN0000000") << false;
    QTest::newRow("longer key") << list << QStringLiteral("ADMA12") << false;
    QTest::newRow("text outside brackets") << list << QStringLiteral("x") << false;
    QTest::newRow("other case") << list << QStringLiteral("adma1") << false;
    QTest::newRow("empty key") << list << QString() << true;
    QTest::newRow("spaces only") << list << QStringLiteral("   ") << true;
    QTest::newRow("unclosed bracket") << QStringLiteral("[A][B") << QStringLiteral("B") << false;
    QTest::newRow("bracket inside") << QStringLiteral("[A[B]") << QStringLiteral("A[B") << true;
    QTest::newRow("leading space kept") << QStringLiteral("[ A]") << QStringLiteral("A") << false;
  }
  void keyListReadOnce() {
    QFETCH(QString, list);
    QFETCH(QString, key);
    QFETCH(bool, has);
    QCOMPARE(KeyListHas(list, key), has);
    QCOMPARE(KeyList(list).Has(key), has);
  }

  // The record tests with their lists read once keep and drop the records the
  // filter set's text keeps and drops.
  void recordTestsReadOnce() {
    RecordFilterSet f;
    f.FiltersApplied = true;
    f.FromDate = QStringLiteral("19800101");
    f.ToDate = QStringLiteral("20151231");
    f.SiteKeys = QStringLiteral("[LOCN1][LOCN2]");
    f.IndividualKeys = QStringLiteral("[INDV1]");
    f.ViceCountyKeys = QStringLiteral("[ADMA1]");
    const RecordKeys inside{QStringLiteral("LOCN2  "), QStringLiteral("INDV1"), QStringLiteral("ADMA1")};
    struct Case {
      const char* name;
      QString date;
      RecordKeys keys;
      bool kept;
    };
    const Case cases[] = {
        {"every test passed", QStringLiteral("19990505"), inside, true},
        {"first day", QStringLiteral("19800101"), inside, true},
        {"before the first day", QStringLiteral("19791231"), inside, false},
        {"after the last day", QStringLiteral("20160101"), inside, false},
        {"no readable date", QString(), inside, false},
        {"other site", QStringLiteral("19990505"), {QStringLiteral("LOCN3"), inside.recorder, inside.adminArea}, false},
        {"no site", QStringLiteral("19990505"), {QString(), inside.recorder, inside.adminArea}, true},
        {"other recorder", QStringLiteral("19990505"), {inside.location, QStringLiteral("INDV2"), inside.adminArea}, false},
        {"other vice county", QStringLiteral("19990505"), {inside.location, inside.recorder, QStringLiteral("ADMA2")}, false},
    };
    const RecordTests tests(f);
    for (const Case& c : cases) {
      QCOMPARE(PassesRecordTests(f, c.date, c.keys), c.kept);
      QVERIFY2(tests.Passes(c.date, c.keys) == c.kept, c.name);
    }
    f.FiltersApplied = false;
    QVERIFY(RecordTests(f).Passes(QStringLiteral("20160101"), {QStringLiteral("LOCN3"), {}, {}}));
    f.FiltersApplied = true;
    f.SiteKeys.clear();
    QVERIFY(RecordTests(f).Passes(QStringLiteral("19990505"), {QStringLiteral("LOCN3"), inside.recorder, inside.adminArea}));
  }
};

QTEST_GUILESS_MAIN(TestSources)
#include "tst_sources.moc"
