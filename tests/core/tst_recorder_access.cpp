// Recorder 2002 and Recorder 2000 databases (written by our Access writer) read by the
// Recorder loop: what each shape of sample, occurrence, data row and determination
// gives, the survey filter, the dictionary, passwords, first 500, the lookups behind the
// sample-method and stage rules, and the two ways of reading giving the same files.
#include "base/dates.h"
#include "base/input_files.h"
#include "engines/jet/jet_engine.h"
#include "export/run.h"
#include "sources/record_filter.h"
#include "sources/recorder/recorder_extraction.h"
#include "sources/source_kinds.h"
#include "support/collecting_run.h"
#include "support/fixed_clock.h"
#include "support/recorder_fixture.h"
#include "support/recorder_generator.h"
#include "support/scripted_host.h"
#include "support/test_files.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

using namespace fenwright;
using namespace fenwright::test;

namespace {

struct Extracted {
  QList<Occurrence> records;
  QStringList failures;
  QStringList messages;  // what the lookups reported
  QStringList warnings;  // the run's warnings
};

// Runs the extraction of the database in `folder` with a collecting run.
Extracted Extract(const QString& folder, RecorderVersion version, const std::function<void(ExportSettings&)>& adjust = {},
                  bool queryPerRow = false) {
  ExportSettings settings;
  settings.SourceType = version == RecorderVersion::Recorder2002 ? SourceCode::Recorder2002 : SourceCode::Recorder2000;
  settings.DataPath = QDir(folder).filePath("NBNDATA.MDB");
  if (adjust) adjust(settings);
  RecordFilterSet filters;
  JetEngine jet;
  EngineSet engines;
  engines.Set(EngineKind::Jet, &jet);
  FixedClock clock;
  DateReader dates(&clock);
  ScriptedHost prompts;
  const ExtractionSetup setup{settings, filters, engines, dates, prompts, clock, InputFiles::Disk(), queryPerRow};
  CollectingRun run(settings);
  auto extraction = KindOf(settings.SourceType).makeExtraction(setup);
  extraction->Run(run);
  return {run.occurrences, run.failures, prompts.messages, run.warnings};
}

QString Summary(const Occurrence& o) {
  return QStringList{o.SpeciesName, o.GridRef, o.RecordDate.text, o.CountOne.isValid() ? o.CountOne.toString() : "<null>"}
      .join('|');
}

// The DMAP names and distribution files an export of the database in `folder` writes,
// and the warnings it gave.
struct Written {
  QByteArray names, distribution;
  QStringList warnings, messages;
  bool completed = false;
};
Written Export(const QString& folder, RecorderVersion version, bool queryPerRow) {
  Written out;
  QTemporaryDir dmap;
  ExportSettings settings;
  settings.SourceType = version == RecorderVersion::Recorder2002 ? SourceCode::Recorder2002 : SourceCode::Recorder2000;
  settings.DataPath = QDir(folder).filePath("NBNDATA.MDB");
  settings.DmapPath = dmap.filePath("DMAPW.EXE");
  ScriptedHost host;
  FixedClock clock;
  JetEngine jet;
  RunEnvironment env;
  env.programFolder = dmap.filePath("program");
  env.clock = &clock;
  env.engines.Set(EngineKind::Jet, &jet);
  env.queryPerRow = queryPerRow;
  const RunResult r = CreateFiles(settings, RecordFilterSet{}, host, env);
  out.completed = r.completed && r.errorsReported == 0;
  out.names = test::ReadBytes(dmap.filePath("R2K.NAM"));
  out.distribution = test::ReadBytes(dmap.filePath("R2K.DIS"));
  out.warnings = host.warnings;
  out.messages = host.messages;
  return out;
}

}  // namespace

class TestRecorderAccess : public QObject {
  Q_OBJECT
 private slots:
  // What each shape of occurrence gives, in both versions, through both readers.
  void occurrenceShapes_data() {
    QTest::addColumn<int>("version");
    QTest::addColumn<bool>("queryPerRow");
    for (int v : {int(RecorderVersion::Recorder2002), int(RecorderVersion::Recorder2000)})
      for (bool q : {false, true})
        QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(v == 0 ? "2002" : "2000", q ? "query per row" : "streams")))
            << v << q;
  }
  void occurrenceShapes() {
    QFETCH(int, version);
    QFETCH(bool, queryPerRow);
    QTemporaryDir dir;
    RecorderDatabase db{RecorderVersion(version)};
    const QString bufo = db.AddTaxon("Bufo bufo");
    const QString rana = db.AddTaxon("Rana temporaria");
    const QString event = db.AddSurveyEvent(db.AddSurvey("Garden Survey"));
    RecorderSample& s = db.AddSample(event, "TQ 123 456", db.AddSampleType("Field Observation"));
    // Three data rows: three records with the three values.
    s.AddOccurrence(QDate(1998, 5, 12)).Determine(bufo, 36526).AddData("3", db.Qualifier("Adult")).AddData("12", db.Qualifier("Adult")).AddData("C", db.Qualifier("Larva"));
    // No data rows but a determination: one record counting 1.
    s.AddOccurrence(QDate(2001, 1, 2)).Determine(rana, QDate(2000, 6, 15));
    // Neither: nothing.
    s.AddOccurrence(QDate(2002, 2, 3));
    // A data row without a determination: no name, the entry date.
    s.AddOccurrence(QDate(2003, 3, 4)).AddData("7", db.Qualifier("Adult"));
    QCOMPARE(db.Write(dir.path()), QString());

    const Extracted got = Extract(dir.path(), RecorderVersion(version), {}, queryPerRow);
    QVERIFY2(got.failures.isEmpty(), qPrintable(got.failures.join('\n')));
    QStringList summaries;
    for (const Occurrence& o : got.records) summaries << Summary(o);
    QCOMPARE(summaries, (QStringList{"Bufo bufo|TQ123456|01/01/2000|3", "Bufo bufo|TQ123456|01/01/2000|12",
                                     "Bufo bufo|TQ123456|01/01/2000|C", "Rana temporaria|TQ123456|15/06/2000|1",
                                     "|TQ123456|04/03/2003|7"}));
    QCOMPARE(got.records[4].TaxonListItemKey, QString());  // the builder stores "Unknown Species "
    QCOMPARE(got.records[3].ItemDate.text, QStringLiteral("15/06/2000"));
  }

  // VAGUE_DATE_START as a day number or as a Date/Time gives the same date.
  void vagueDateForms_data() {
    QTest::addColumn<int>("storage");
    QTest::newRow("day number") << int(VagueDateStorage::DayNumber);
    QTest::newRow("Date/Time") << int(VagueDateStorage::DateTime);
  }
  void vagueDateForms() {
    QFETCH(int, storage);
    QTemporaryDir dir;
    RecorderDatabase db(RecorderVersion::Recorder2002, VagueDateStorage(storage));
    const QString bufo = db.AddTaxon("Bufo bufo");
    db.AddSample(db.AddSurveyEvent(db.AddSurvey("S")), "SU1234").AddOccurrence(QDate(2005, 1, 1)).Determine(bufo, QDate(2000, 1, 1));
    QCOMPARE(db.Write(dir.path()), QString());
    const Extracted got = Extract(dir.path(), RecorderVersion::Recorder2002);
    QCOMPARE(got.records.size(), 1);
    QCOMPARE(got.records[0].RecordDate.text, QStringLiteral("01/01/2000"));
    QCOMPARE(got.records[0].RecordDate.year, 2000);
  }

  // A whole number stored as the vague date: the shorthands yyyy, yyyymm and yyyymmdd
  // read as such, anything else as a day number from 30/12/1899.
  void vagueDateNumbers_data() {
    QTest::addColumn<qlonglong>("stored");
    QTest::addColumn<QString>("display");
    QTest::addColumn<int>("year");
    QTest::newRow("day number of 2000") << 36526LL << "01/01/2000" << 2000;
    QTest::newRow("day zero") << 0LL << "30/12/1899" << 1899;
    QTest::newRow("before day zero") << -1LL << "29/12/1899" << 1899;
    QTest::newRow("three digits") << 366LL << "31/12/1900" << 1900;
    QTest::newRow("seven digits") << 1000000LL << "26/11/4637" << 4637;
    QTest::newRow("too far") << 3000000LL << "" << 0;
    // Four digits in a whole-number field are a day number, not a bare year.
    QTest::newRow("four digits, first") << 1000LL << "26/09/1902" << 1902;
    QTest::newRow("four digits, 1905 not 1998") << 1998LL << "20/06/1905" << 1905;
    QTest::newRow("four digits, 1913") << 5000LL << "08/09/1913" << 1913;
    QTest::newRow("four digits, last") << 9999LL << "17/05/1927" << 1927;
    QTest::newRow("year and month") << 199805LL << "199805" << 1998;
    QTest::newRow("year, month, day") << 19980512LL << "12/05/1998" << 1998;
    QTest::newRow("eight digits, no date") << 12345678LL << "" << 0;
  }
  void vagueDateNumbers() {
    QFETCH(qlonglong, stored);
    QFETCH(QString, display);
    QFETCH(int, year);
    FixedClock clock;
    for (const QVariant& value : {QVariant(int(stored)), QVariant(stored)}) {
      DateReader dates(&clock);
      const DisplayDate got = ReadVagueDateStart(dates, value);
      QCOMPARE(got.text, display);
      QCOMPARE(got.year, year);
    }
  }

  // A text field keeps the year reading of four digits.
  void vagueDateTextKeepsTheYear() {
    FixedClock clock;
    DateReader dates(&clock);
    for (const QString& text : {QStringLiteral("1000"), QStringLiteral("1998"), QStringLiteral("5000")}) {
      const DisplayDate got = ReadVagueDateStart(dates, QVariant(text));
      QCOMPARE(got.text, text);
      QCOMPARE(got.year, text.toInt());
    }
  }

  // A whole number reads as its text does, but for four digits (a day number from
  // 26/09/1902 to 17/05/1927, where the text is a year).
  void vagueDateNumberReadsAsItsText() {
    FixedClock clock;
    DateReader dates(&clock);
    QList<qlonglong> numbers{999,      1000,     9999,     10000,    99999,     100000,   999999,   1000000,
                             2999999,  9999999,  10000000, 20240229, 20230229,  99999999, 100000000};
    for (qlonglong n = 1; n < 200'000'000; n = n * 3 + 1) numbers << n << -n;
    for (qlonglong n : numbers) {
      if (n >= 1000 && n <= 9999) continue;
      const DisplayDate number = ReadVagueDateStart(dates, QVariant(n));
      const DisplayDate text = ReadVagueDateStart(dates, QVariant(QString::number(n)));
      QVERIFY2(number.text == text.text && number.year == text.year, qPrintable(QString::number(n)));
    }
  }

  // Recorder's own shapes: a dictionary with TAXON_VERSION (a version key that is another
  // taxon's key among them), an occurrence whose current determination (PREFERRED) has
  // the higher key and was written first, a determination without a date, and one of
  // 1913. Both readings give the same records and the same DMAP files.
  void recorderShapes_data() {
    QTest::addColumn<int>("version");
    QTest::newRow("2002, TAXON_VERSION in the dictionary") << int(RecorderVersion::Recorder2002);
    QTest::newRow("2000, TAXON_VERSION in the data file") << int(RecorderVersion::Recorder2000);
  }
  void recorderShapes() {
    QFETCH(int, version);
    QTemporaryDir dir;
    RecorderDatabase db{RecorderVersion(version)};
    db.taxonVersions = true;
    const QString bufo = db.AddTaxon("Bufo bufo");
    const QString rana = db.AddTaxon("Rana temporaria");
    // Its version key is Bufo bufo's taxon key: a direct join would name it Bufo bufo.
    const QString newt = db.AddTaxon("Triturus cristatus", db.TaxonKey(bufo));
    QVERIFY(db.TaxonKey(newt) != db.TaxonKey(bufo));
    RecorderSample& s = db.AddSample(db.AddSurveyEvent(db.AddSurvey("S")), "SU1234", db.AddSampleType("Field Observation"));
    // The current determination (Rana) has the higher key and comes first in the table.
    RecorderOccurrence& redetermined = s.AddOccurrence(QDate(2005, 1, 1));
    redetermined.Determine(rana, QDate(2004, 7, 1));
    redetermined.determinations.last().key = "ZZ00000199999999";
    redetermined.determinations.last().preferred = true;
    redetermined.Determine(bufo, QDate(2004, 6, 1));
    redetermined.determinations.last().preferred = false;
    s.AddOccurrence(QDate(2005, 2, 2)).Determine(newt, QVariant());     // no date: the entry date
    s.AddOccurrence(QDate(2005, 3, 3)).Determine(newt, 5000);           // 08/09/1913
    s.AddOccurrence(QDate(2005, 4, 4)).Determine(bufo, QVariant()).AddData("4", db.Qualifier("Adult")).AddData("5", db.Qualifier("Adult"));
    QCOMPARE(db.Write(dir.path()), QString());

    const QStringList expected{"Rana temporaria|SU1234|01/07/2004|1", "Triturus cristatus|SU1234|02/02/2005|1",
                               "Triturus cristatus|SU1234|08/09/1913|1", "Bufo bufo|SU1234|04/04/2005|4",
                               "Bufo bufo|SU1234|04/04/2005|5"};
    for (bool queryPerRow : {false, true}) {
      const Extracted got = Extract(dir.path(), RecorderVersion(version), {}, queryPerRow);
      QVERIFY2(got.failures.isEmpty(), qPrintable(got.failures.join('\n')));
      QStringList summaries;
      for (const Occurrence& o : got.records) summaries << Summary(o);
      QCOMPARE(summaries, expected);
      QCOMPARE(got.records[1].ItemDate.text, QStringLiteral("02/02/2005"));
      QCOMPARE(got.warnings, QStringList{UndatedRecordsWarning(3)});
    }
    const Written streams = Export(dir.path(), RecorderVersion(version), false);
    const Written queries = Export(dir.path(), RecorderVersion(version), true);
    QVERIFY2(streams.completed, qPrintable(streams.messages.join('\n')));
    QVERIFY2(queries.completed, qPrintable(queries.messages.join('\n')));
    QCOMPARE(streams.names, QByteArray("  1  Bufo bufo\r\n  2  Rana temporaria\r\n  3  Triturus cristatus\r\n"));
    QVERIFY(streams.names == queries.names);
    QVERIFY(streams.distribution == queries.distribution);
    QCOMPARE(streams.warnings, QStringList{"3 records have a determination without a date: they are dated by their entry date"});
    QCOMPARE(queries.warnings, streams.warnings);
  }

  // Only the chosen surveys' samples; the names compare exactly, letter case included.
  void surveyFilter_data() {
    QTest::addColumn<QStringList>("selected");  // empty: All Surveys
    QTest::addColumn<QStringList>("species");
    QTest::newRow("all surveys") << QStringList{} << QStringList{"Bufo bufo", "Rana temporaria", "Triturus cristatus"};
    QTest::newRow("one survey") << QStringList{"Bird's Nest"} << QStringList{"Rana temporaria"};
    QTest::newRow("two surveys") << QStringList{"Garden Survey", "Bird's Nest"} << QStringList{"Bufo bufo", "Rana temporaria"};
    QTest::newRow("letter case counts") << QStringList{"garden survey"} << QStringList{};
  }
  void surveyFilter() {
    QFETCH(QStringList, selected);
    QFETCH(QStringList, species);
    for (bool queryPerRow : {false, true}) {
      QTemporaryDir dir;
      RecorderDatabase db(RecorderVersion::Recorder2002);
      const QStringList names{"Garden Survey", "Bird's Nest", "Pond Survey"};
      const QStringList taxa{"Bufo bufo", "Rana temporaria", "Triturus cristatus"};
      for (int i = 0; i < 3; ++i)
        db.AddSample(db.AddSurveyEvent(db.AddSurvey(names[i])), "SU1234")
            .AddOccurrence(QDate(2005, 1, 1))
            .Determine(db.AddTaxon(taxa[i]), QDate(2004, 6, 1));
      QCOMPARE(db.Write(dir.path()), QString());
      const Extracted got = Extract(dir.path(), RecorderVersion::Recorder2002, [&](ExportSettings& s) {
        s.Surveys.SetNames(names + QStringList{"garden survey"});
        if (selected.isEmpty()) return;
        s.Surveys.Select(0, false);
        for (const QString& n : selected) s.Surveys.Select(int(s.Surveys.entries.indexOf(n)));
      }, queryPerRow);
      QStringList gotSpecies;
      for (const Occurrence& o : got.records) gotSpecies << o.SpeciesName;
      QCOMPARE(gotSpecies, species);
    }
  }

  // A missing dictionary is reported by the first name lookup, once; the records are
  // written without names.
  void dictionaryMissing() {
    QTemporaryDir dir;
    RecorderDatabase db(RecorderVersion::Recorder2002);
    RecorderSample& s = db.AddSample(db.AddSurveyEvent(db.AddSurvey("S")), "SU1234");
    const QString bufo = db.AddTaxon("Bufo bufo");
    s.AddOccurrence(QDate(2005, 1, 1)).Determine(bufo, QDate(2004, 1, 1));
    s.AddOccurrence(QDate(2005, 1, 1)).Determine(bufo, QDate(2004, 2, 1));
    QCOMPARE(db.Write(dir.path()), QString());
    QVERIFY(QFile::remove(dir.filePath("NBNDICT.MDB")));
    const Extracted got = Extract(dir.path(), RecorderVersion::Recorder2002);
    QCOMPARE(got.records.size(), 2);
    QVERIFY(got.records[0].SpeciesName.isEmpty() && got.records[0].TaxonListItemKey == bufo);
    QCOMPARE(got.messages.size(), 1);
    QVERIFY2(got.messages.first().startsWith("Help: Unexpected Error In [- MainForm:ReadSpeciesName, Error Number 3024"),
             qPrintable(got.messages.first()));
  }

  // The data file's password is asked for; the dictionary has none.
  void protectedDataUnprotectedDictionary() {
    QTemporaryDir dir;
    RecorderDatabase db(RecorderVersion::Recorder2002);
    db.password = "Fen Ditch";
    db.AddSample(db.AddSurveyEvent(db.AddSurvey("S")), "SU1234").AddOccurrence(QDate(2005, 1, 1)).Determine(db.AddTaxon("Bufo bufo"), QDate(2004, 1, 1));
    QCOMPARE(db.Write(dir.path()), QString());
    ExportSettings settings;
    settings.SourceType = SourceCode::Recorder2002;
    settings.DataPath = dir.filePath("NBNDATA.MDB");
    settings.DmapPath = dir.filePath("DMAPW.EXE");
    ScriptedHost host;
    host.passwords = {"Fen Ditch"};
    FixedClock clock;
    JetEngine jet;
    RunEnvironment env;
    env.programFolder = dir.filePath("program");
    env.clock = &clock;
    env.engines.Set(EngineKind::Jet, &jet);
    const RunResult r = CreateFiles(settings, RecordFilterSet{}, host, env);
    QVERIFY(r.completed);
    QCOMPARE(host.questions, QStringList{"Database Is Password Protected: Enter Password [drumlins]"});
    QCOMPARE(test::ReadBytes(dir.filePath("R2K.NAM")), QByteArray("  1  Bufo bufo\r\n"));
  }

  // "First 500" stops after the sample in which the count passed 500: a first sample of
  // 600 records is written whole.
  void first500KeepsTheWholeFirstSample() {
    QTemporaryDir dir;
    RecorderDatabase db(RecorderVersion::Recorder2000);
    const QString bufo = db.AddTaxon("Bufo bufo");
    const QString event = db.AddSurveyEvent(db.AddSurvey("S"));
    RecorderSample& first = db.AddSample(event, "SU1234");
    for (int i = 0; i < 600; ++i) first.AddOccurrence(QDate(2005, 1, 1)).Determine(bufo, QDate(2004, 1, 1));
    db.AddSample(event, "SU5678").AddOccurrence(QDate(2005, 1, 1)).Determine(bufo, QDate(2004, 1, 1));
    QCOMPARE(db.Write(dir.path()), QString());
    QCOMPARE(Extract(dir.path(), RecorderVersion::Recorder2000, [](ExportSettings& s) { s.First500Only = true; }).records.size(), 600);
    QCOMPARE(Extract(dir.path(), RecorderVersion::Recorder2000).records.size(), 601);
  }

  // The sample-method rule looks the sample type up; the stage rule looks the qualifier
  // up (Recorder 2002) or takes its text (Recorder 2000). An unknown key gives the empty
  // text.
  void methodAndStageLookups_data() {
    QTest::addColumn<int>("version");
    QTest::newRow("2002") << int(RecorderVersion::Recorder2002);
    QTest::newRow("2000") << int(RecorderVersion::Recorder2000);
  }
  void methodAndStageLookups() {
    QFETCH(int, version);
    QTemporaryDir dir;
    RecorderDatabase db{RecorderVersion(version)};
    const QString bufo = db.AddTaxon("Bufo bufo");
    const QString event = db.AddSurveyEvent(db.AddSurvey("S"));
    db.AddSample(event, "SU1234", db.AddSampleType("Pitfall Trap")).AddOccurrence(QDate(2005, 1, 1)).Determine(bufo, QDate(2004, 1, 1)).AddData("2", db.Qualifier("Larva"));
    db.AddSample(event, "SU5678", "NOSUCHTYPE000001").AddOccurrence(QDate(2005, 1, 1)).Determine(bufo, QDate(2004, 1, 1)).AddData("2", db.Qualifier("Adult"));
    QCOMPARE(db.Write(dir.path()), QString());
    for (SymbolRule rule : {SymbolRule::SampleMethod, SymbolRule::Stage}) {
      const Extracted got = Extract(dir.path(), RecorderVersion(version), [&](ExportSettings& s) { s.SymbolSource = rule; });
      QCOMPARE(got.records.size(), 2);
      if (rule == SymbolRule::SampleMethod) {
        QCOMPARE(got.records[0].SampleMethod, QStringLiteral("Pitfall Trap"));
        QCOMPARE(got.records[1].SampleMethod, QString());
      } else {
        QCOMPARE(got.records[0].Stage, QStringLiteral("Larva"));
        QCOMPARE(got.records[1].Stage, QStringLiteral("Adult"));
      }
    }
  }

  // The two readings give the same DMAP files on generated databases of thousands of
  // records, with and without a survey filter, and with first 500.
  void bothReadingsWriteTheSameFiles_data() {
    QTest::addColumn<int>("version");
    QTest::addColumn<bool>("surveyFilter");
    QTest::addColumn<bool>("first500");
    QTest::newRow("2002") << int(RecorderVersion::Recorder2002) << false << false;
    QTest::newRow("2002, half the surveys") << int(RecorderVersion::Recorder2002) << true << false;
    QTest::newRow("2000, first 500") << int(RecorderVersion::Recorder2000) << false << true;
  }
  void bothReadingsWriteTheSameFiles() {
    QFETCH(int, version);
    QFETCH(bool, surveyFilter);
    QFETCH(bool, first500);
    QTemporaryDir dir;
    QCOMPARE(WriteGeneratedRecorder(RecorderVersion(version), 6000, dir.filePath("NBNDATA.MDB"), dir.filePath("NBNDICT.MDB")),
             QString());
    QByteArray written[2][2];
    for (int q = 0; q < 2; ++q) {
      ExportSettings settings;
      settings.SourceType = version == 0 ? SourceCode::Recorder2002 : SourceCode::Recorder2000;
      settings.SymbolSource = SymbolRule::AbundanceRange;
      settings.First500Only = first500;
      settings.DataPath = dir.filePath("NBNDATA.MDB");
      settings.DmapPath = dir.filePath(QStringLiteral("dmap%1/DMAPW.EXE").arg(q));
      QDir().mkpath(dir.filePath(QStringLiteral("dmap%1").arg(q)));
      if (surveyFilter) {
        settings.Surveys.SetNames(GeneratedSurveyNames());
        settings.Surveys.Select(0, false);
        for (int i = 2; i < settings.Surveys.entries.size(); i += 2) settings.Surveys.Select(i);
      }
      QVERIFY(Validate(settings).ok);
      ScriptedHost host;
      FixedClock clock;
      JetEngine jet;
      RunEnvironment env;
      env.programFolder = dir.filePath(QStringLiteral("program%1").arg(q));
      env.clock = &clock;
      env.engines.Set(EngineKind::Jet, &jet);
      env.queryPerRow = q == 1;
      const RunResult r = CreateFiles(settings, RecordFilterSet{}, host, env);
      QVERIFY2(r.completed && r.errorsReported == 0, qPrintable(host.messages.join('\n')));
      QVERIFY2(r.recordCount > (first500 ? 500 : surveyFilter ? 1000 : 3000), qPrintable(QString::number(r.recordCount)));
      written[q][0] = test::ReadBytes(dir.filePath(QStringLiteral("dmap%1/R2K.NAM").arg(q)));
      written[q][1] = test::ReadBytes(dir.filePath(QStringLiteral("dmap%1/R2K.DIS").arg(q)));
    }
    QVERIFY(written[0][0] == written[1][0]);
    QVERIFY(written[0][1] == written[1][1]);
  }
};

QTEST_MAIN(TestRecorderAccess)
#include "tst_recorder_access.moc"
