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
#include <QRegularExpression>
#include <QScopeGuard>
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

// The Access engine with failures let in: the dictionary's name lookups fail (a
// dictionary damaged past its first pages), and queries of the data file whose
// text holds `failingText` fail as a missing table.
class FaultyJet : public DatabaseEngine {
 public:
  std::unique_ptr<Database> Open(const QString& path, const QString& password) override {
    auto db = jet_.Open(path, password);
    const bool dictionary = path.endsWith("NBNDICT.MDB");
    if (dictionary && !dictionaryFails) return db;
    if (!dictionary && failingText.isEmpty()) return db;
    return std::make_unique<Faulty>(std::move(db), *this, dictionary);
  }
  bool dictionaryFails = false;
  QString failingText;
  int dictionaryQueries = 0, failedQueries = 0;

 private:
  class Faulty : public Database {
   public:
    Faulty(std::unique_ptr<Database> db, FaultyJet& engine, bool dictionary)
        : db_(std::move(db)), engine_(engine), dictionary_(dictionary) {}
    std::unique_ptr<Recordset> Query(const QString& sql, const QVariantList& values) override {
      // The checks made when the dictionary is opened carry no key; the name lookups do.
      if (dictionary_ && !values.isEmpty() && !values.first().toString().isEmpty()) {
        ++engine_.dictionaryQueries;
        ++engine_.failedQueries;
        throw RunError(ErrorKind::ReaderFailed, "Disk or network error.", error_number::kJetIoError);
      }
      if (!dictionary_ && sql.contains(engine_.failingText, Qt::CaseInsensitive)) {
        ++engine_.failedQueries;
        throw RunError(ErrorKind::TableMissing, "The Microsoft Jet database engine cannot find the input table", 3078);
      }
      return db_->Query(sql, values);
    }
    std::unique_ptr<Recordset> Stream(const QString& sql, const QVariantList& values) override {
      if (!dictionary_ && sql.contains(engine_.failingText, Qt::CaseInsensitive)) return Query(sql, values);
      return db_->Stream(sql, values);
    }
    void Close() override { db_->Close(); }

   private:
    std::unique_ptr<Database> db_;
    FaultyJet& engine_;
    bool dictionary_;
  };
  JetEngine jet_;
};

// The DMAP files of an earlier run, which a failed run leaves as they were.
const QList<std::pair<QString, QByteArray>> kEarlierOutputs{
    {"R2K.NAM", "  1  Earlier species\r\n"}, {"R2K.DIS", " 1\r\nSU1234  1\r\n  -1\r\n"}, {"R2K.MPK", "'Key to Symbols\r\n"}};

// A whole Recorder 2002 run over the database in `folder`, into the same folder, which
// holds the earlier outputs.
struct WholeRun {
  RunResult result;
  ScriptedHost host;
  bool earlierOutputsIntact = false;
};
std::unique_ptr<WholeRun> RunInto(const QString& folder, DatabaseEngine& engine,
                                  const std::function<void(ExportSettings&)>& adjust = {}) {
  for (const auto& [name, bytes] : kEarlierOutputs) test::WriteBytes(QDir(folder).filePath(name), bytes);
  ExportSettings settings;
  settings.SourceType = SourceCode::Recorder2002;
  settings.DataPath = QDir(folder).filePath("NBNDATA.MDB");
  settings.DmapPath = QDir(folder).filePath("DMAPW.EXE");
  if (adjust) adjust(settings);
  auto out = std::make_unique<WholeRun>();
  FixedClock clock;
  RunEnvironment env;
  env.programFolder = QDir(folder).filePath("program");
  env.clock = &clock;
  env.engines.Set(EngineKind::Jet, &engine);
  out->result = CreateFiles(settings, RecordFilterSet{}, out->host, env);
  out->earlierOutputsIntact = true;
  for (const auto& [name, bytes] : kEarlierOutputs)
    if (test::ReadBytes(QDir(folder).filePath(name)) != bytes) out->earlierOutputsIntact = false;
  const QStringList left = QDir(folder).entryList({"R2K.*"}, QDir::Files);
  if (left != QStringList({"R2K.DIS", "R2K.MPK", "R2K.NAM"})) out->earlierOutputsIntact = false;
  return out;
}

// A Recorder 2002 database of `samples` samples, each with one occurrence of a taxon of
// its own.
void WriteSamplesOfTaxa(const QString& folder, int samples) {
  RecorderDatabase db(RecorderVersion::Recorder2002);
  const QString event = db.AddSurveyEvent(db.AddSurvey("Garden Survey"));
  const QString type = db.AddSampleType("Field Observation");
  for (int i = 0; i < samples; ++i)
    db.AddSample(event, "SU1234", type).AddOccurrence(QDate(2005, 1, 1)).Determine(db.AddTaxon(QStringLiteral("Taxon %1").arg(i)),
                                                                               QDate(2004, 1, 1));
  QCOMPARE(db.Write(folder), QString());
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

// The settings of an export of the generated Recorder database in `dir` into its folder
// dmapN, with every other survey chosen (the first left out) when surveyFilter is set.
ExportSettings GeneratedRecorderSettings(int version, const QTemporaryDir& dir, int n, SymbolRule rule,
                                         bool surveyFilter) {
  ExportSettings settings;
  settings.SourceType = version == 0 ? SourceCode::Recorder2002 : SourceCode::Recorder2000;
  settings.SymbolSource = rule;
  settings.DataPath = dir.filePath("NBNDATA.MDB");
  settings.DmapPath = dir.filePath(QStringLiteral("dmap%1/DMAPW.EXE").arg(n));
  QDir().mkpath(dir.filePath(QStringLiteral("dmap%1").arg(n)));
  if (surveyFilter) {
    settings.Surveys.SetNames(GeneratedSurveyNames());
    settings.Surveys.Select(0, false);
    for (int i = 2; i < settings.Surveys.entries.size(); i += 2) settings.Surveys.Select(i);
  }
  return settings;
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

  // A dictionary that cannot be read (missing, damaged, empty) ends the run before a
  // record is read: the reason is reported once with the dictionary's path, the run
  // says it failed, and the earlier DMAP files stay as they were.
  void dictionaryThatCannotBeRead_data() {
    QTest::addColumn<QByteArray>("dictionary");  // "-": no file
    QTest::addColumn<int>("number");
    QTest::newRow("missing") << QByteArray("-") << 3024;
    QTest::newRow("damaged") << QByteArray(4096, '\x5a') << 0;
    QTest::newRow("empty") << QByteArray() << 0;
  }
  void dictionaryThatCannotBeRead() {
    QFETCH(QByteArray, dictionary);
    QFETCH(int, number);
    QTemporaryDir dir;
    WriteSamplesOfTaxa(dir.path(), 3);
    const QString path = dir.filePath("NBNDICT.MDB");
    QVERIFY(QFile::remove(path));
    if (dictionary != "-") test::WriteBytes(path, dictionary);
    JetEngine jet;
    const auto run = RunInto(dir.path(), jet);
    QCOMPARE(int(run->result.outcome), int(RunOutcome::Failed));
    QCOMPARE(run->result.recordCount, 0);
    QVERIFY(run->result.errorsReported >= 1);
    QVERIFY(run->earlierOutputsIntact);
    QCOMPARE(run->host.messages.size(), 1);
    const QString message = run->host.messages.first();
    QVERIFY2(message.startsWith("Help: Unexpected Error In [- MainForm:CreateFiles, Error Number "), qPrintable(message));
    if (number) QVERIFY2(message.contains(QStringLiteral("Error Number %1,").arg(number)), qPrintable(message));
    QVERIFY2(message.contains("The species dictionary " + path + " cannot be read: "), qPrintable(message));
    QCOMPARE(run->host.statuses.last(), FailedMessage());
  }

  // A dictionary that fails after it was opened is reported once and asked nothing
  // more (not once per taxon, each restarting its reader); the run ends without
  // replacing the earlier files, whose names would all be lost.
  void dictionaryFailingMidRunIsReportedOnce() {
    QTemporaryDir dir;
    WriteSamplesOfTaxa(dir.path(), 30);
    FaultyJet engine;
    engine.dictionaryFails = true;
    const auto run = RunInto(dir.path(), engine);
    QCOMPARE(engine.dictionaryQueries, 1);  // the first name only, of 30 taxa
    QCOMPARE(engine.failedQueries, 1);
    QVERIFY2(run->host.messages.size() == 1, qPrintable(run->host.messages.join('\n')));
    QVERIFY2(run->host.messages.first().startsWith("Help: Unexpected Error In [- MainForm:ReadSpeciesName, Error Number 3043"),
             qPrintable(run->host.messages.first()));
    QCOMPARE(int(run->result.outcome), int(RunOutcome::Failed));
    QCOMPARE(run->result.errorsReported, 1);
    QVERIFY(run->earlierOutputsIntact);
  }

  // The survey filter's lookup failing (SURVEY_EVENT missing) is reported once and is an
  // error of the run: no sample can be told to belong to a survey, and the earlier files
  // are not replaced by empty ones.
  void surveyLookupFailingEndsTheRun() {
    QTemporaryDir dir;
    WriteSamplesOfTaxa(dir.path(), 20);
    FaultyJet engine;
    engine.failingText = "Inner Join SURVEY_EVENT";
    const auto run = RunInto(dir.path(), engine, [](ExportSettings& s) {
      s.Surveys.SetNames({"Garden Survey", "Pond Survey"});
      s.Surveys.Select(0, false);
      s.Surveys.Select(1);
    });
    QCOMPARE(engine.failedQueries, 1);
    QCOMPARE(run->host.messages.size(), 1);
    QVERIFY2(run->host.messages.first().contains("MainForm:ReadGoodSample, Error Number 3078"),
             qPrintable(run->host.messages.first()));
    QCOMPARE(int(run->result.outcome), int(RunOutcome::Failed));
    QVERIFY(run->result.errorsReported >= 1);
    QVERIFY(run->earlierOutputsIntact);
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
      ExportSettings settings = GeneratedRecorderSettings(version, dir, q, SymbolRule::AbundanceRange, surveyFilter);
      settings.First500Only = first500;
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

  // The tables kept in temporary files give the same DMAP files as the tables kept in
  // memory, on generated databases of twenty thousand records of every shape, with
  // and without a survey filter; the files are in the run's folder while it reads, and
  // gone with the run.
  void tablesInFilesWriteWhatTablesInMemoryWrite_data() {
    QTest::addColumn<QString>("shape");
    QTest::addColumn<int>("version");
    QTest::addColumn<bool>("surveyFilter");
    QTest::newRow("county, 2002") << "county" << int(RecorderVersion::Recorder2002) << false;
    QTest::newRow("moth-trap, 2002, half the surveys") << "moth-trap" << int(RecorderVersion::Recorder2002) << true;
    QTest::newRow("casual, 2002") << "casual" << int(RecorderVersion::Recorder2002) << false;
    QTest::newRow("casual, 2000, half the surveys") << "casual" << int(RecorderVersion::Recorder2000) << true;
  }
  void tablesInFilesWriteWhatTablesInMemoryWrite() {
    QFETCH(QString, shape);
    QFETCH(int, version);
    QFETCH(bool, surveyFilter);
    QTemporaryDir dir;
    QVERIFY(QDir().mkpath(dir.filePath("tmp")));
    const QByteArray tmpBefore = qgetenv("TMPDIR");
    qputenv("TMPDIR", dir.filePath("tmp").toLocal8Bit());
    auto restore = qScopeGuard([&] {
      if (tmpBefore.isNull()) qunsetenv("TMPDIR"); else qputenv("TMPDIR", tmpBefore);
    });
    QCOMPARE(WriteGeneratedRecorder(RecorderVersion(version), 20000, dir.filePath("NBNDATA.MDB"), dir.filePath("NBNDICT.MDB"),
                                    QString(), *NamedRecorderShape(shape)),
             QString());
    const QStringList outputs{"R2K.NAM", "R2K.DIS", "R2K.MPK"};
    QList<QByteArray> written[2];
    for (int store = 0; store < 2; ++store) {
      ExportSettings settings = GeneratedRecorderSettings(version, dir, store, SymbolRule::YearRange, surveyFilter);
      QVERIFY(Validate(settings).ok);
      ScriptedHost host;
      FixedClock clock;
      JetEngine jet(JetEngine::DefaultReaderProgram(), 30,
                    store == 0 ? JetEngine::TableStore::Memory : JetEngine::TableStore::TemporaryFiles);
      // The folder of the tables while the run reads: seen by the engine's next query.
      struct Watching : DatabaseEngine {
        DatabaseEngine* inner;
        QString tmp;
        QStringList* seen;
        struct Db : Database {
          std::unique_ptr<Database> db;
          QString tmp;
          QStringList* seen;
          std::unique_ptr<Recordset> Query(const QString& sql, const QVariantList& values) override {
            for (const QFileInfo& f : QDir(tmp).entryInfoList({"Fenwright-*"}, QDir::Dirs))
              for (const QString& name : QDir(f.filePath()).entryList(QDir::Files))
                if (!seen->contains(name)) *seen << name;
            return db->Query(sql, values);
          }
          void Close() override { db->Close(); }
        };
        std::unique_ptr<Database> Open(const QString& path, const QString& password) override {
          auto d = std::make_unique<Db>();
          d->db = inner->Open(path, password);
          d->tmp = tmp;
          d->seen = seen;
          return d;
        }
      };
      QStringList seen;
      Watching watching;
      watching.inner = &jet;
      watching.tmp = dir.filePath("tmp");
      watching.seen = &seen;
      RunEnvironment env;
      env.programFolder = dir.filePath(QStringLiteral("program%1").arg(store));
      env.clock = &clock;
      env.engines.Set(EngineKind::Jet, &watching);
      const RunResult r = CreateFiles(settings, RecordFilterSet{}, host, env);
      QVERIFY2(r.completed && r.errorsReported == 0, qPrintable(host.messages.join('\n')));
      QVERIFY2(r.recordCount > (surveyFilter ? 4000 : 13000), qPrintable(QString::number(r.recordCount)));
      for (const QString& name : outputs) written[store] << test::ReadBytes(dir.filePath(QStringLiteral("dmap%1/").arg(store) + name));
      QVERIFY(!written[store].contains(QByteArray()));
      // Tables in files: each table read before the last query is in the folder then;
      // in memory, none.
      const QStringList tables = seen.filter(QRegularExpression("^table-\\d+\\.sqlite$"));
      if (store == 0)
        QCOMPARE(tables, QStringList{});
      else
        QVERIFY2(tables.size() >= 4, qPrintable(seen.join(' ')));
      QCOMPARE(QDir(dir.filePath("tmp")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList{});
    }
    for (int i = 0; i < outputs.size(); ++i) QVERIFY2(written[0][i] == written[1][i], qPrintable(outputs[i]));
  }
};

QTEST_MAIN(TestRecorderAccess)
#include "tst_recorder_access.moc"
