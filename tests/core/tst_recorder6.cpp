// Recorder 6 on a real database server (PostgreSQL through psqlODBC standing in for SQL
// Server): the extraction with its record filters, the name lookups with the
// preferred-name switch, cancelling, the structure message, and the streamed reading
// giving the same DMAP files as the recording program's query-per-row reading.
#include "base/dates.h"
#include "base/input_files.h"
#include "engines/odbc/odbc_engine.h"
#include "export/run.h"
#include "sources/recorder/query_reader.h"
#include "sources/recorder/recorder_extraction.h"
#include "sources/source_kinds.h"
#include "sources/value_lists.h"
#include "spatial/lat_long_ref.h"
#include "support/collecting_run.h"
#include "support/fixed_clock.h"
#include "support/memory_database.h"
#include "support/recorder6_fixture.h"
#include "support/scripted_host.h"
#include "support/test_files.h"

#include <QDir>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

using namespace fenwright;
using namespace fenwright::test;

namespace {

// The connection as the run sees it, counting what it is asked: the streamed reading
// opens a handful of streams and few queries, the reference reading a query per row.
class CountingDatabase : public Database {
 public:
  explicit CountingDatabase(std::unique_ptr<Database> db) : db_(std::move(db)) {}
  std::unique_ptr<Recordset> Query(const QString& sql, const QVariantList& values) override {
    ++queries;
    return db_->Query(sql, values);
  }
  std::unique_ptr<Recordset> Stream(const QString& sql, const QVariantList& values) override {
    ++streams;
    streamTexts << sql;
    return db_->Stream(sql, values);
  }
  void Close() override { db_->Close(); }
  int queries = 0, streams = 0;
  QStringList streamTexts;

 private:
  std::unique_ptr<Database> db_;
};

struct Run6 {
  RunResult result;
  QByteArray names, distribution;
  ScriptedHost host;
  int queries = 0, streams = 0;
  QStringList streamTexts;
};

// Exports a loaded case: the run's settings and filters as given, through the streams
// or query by query; with stopAtSample, a stop is asked for while that sample is shown.
std::unique_ptr<Run6> Export(const QString& connection, ExportSettings settings, const RecordFilterSet& filters,
                             bool queryPerRow, bool* preferredSwitch = nullptr, qint64 stopAtSample = -1) {
  auto out = std::make_unique<Run6>();
  QTemporaryDir dir;
  settings.SourceType = SourceCode::Recorder6;
  settings.DataPath = connection;
  settings.DmapPath = dir.filePath("DMAPW.EXE");
  OdbcEngine engine(10);
  CountingDatabase db(engine.Open(connection, QString()));
  FixedClock clock(QDateTime(QDate(2026, 3, 4), QTime(10, 0)));
  RunEnvironment env;
  env.programFolder = dir.filePath("program");
  env.clock = &clock;
  env.queryPerRow = queryPerRow;
  KeptEngine server(db);
  env.engines.Set(EngineKind::Odbc, &server);
  bool ownSwitch = false;
  env.preferredNameSwitch = preferredSwitch ? preferredSwitch : &ownSwitch;
  Feedback feedback;
  env.feedback = &feedback;
  if (stopAtSample >= 0)
    out->host.onProgress = [&](qint64 samplesDone) {
      if (samplesDone == stopAtSample) feedback.RequestStop();
    };
  out->result = CreateFiles(settings, filters, out->host, env);
  out->host.onProgress = nullptr;
  out->names = test::ReadBytes(dir.filePath("R2K.NAM"));
  out->distribution = test::ReadBytes(dir.filePath("R2K.DIS"));
  out->queries = db.queries;
  out->streams = db.streams;
  out->streamTexts = db.streamTexts;
  return out;
}

// Copies a row of a loaded case `count` times under new keys (PREFIX and a 13-digit
// number), each copy's `links` columns pointing to the copies of another table made
// with the given prefix: thousands of rows without thousands of statements.
void CopyRows(Database& db, const QString& table, const QString& keyColumn, const QString& templateKey, int count,
              const QString& prefix, const QHash<QString, QString>& links = {}) {
  QStringList columns;
  for (auto rows = db.Query("Select column_name As c From information_schema.columns Where table_schema = "
                            "current_schema() And table_name = ? Order By ordinal_position",
                            {table});
       !rows->AtEnd(); rows->MoveNext())
    columns << rows->Field("C").toString();
  QStringList values;
  for (const QString& column : columns) {
    if (column == keyColumn) values << QStringLiteral("'%1' || lpad(i::text, 13, '0')").arg(prefix);
    else if (links.contains(column)) values << QStringLiteral("'%1' || lpad(i::text, 13, '0')").arg(links[column]);
    else values << "t." + column;
  }
  db.Query(QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %1 t, generate_series(1, ?) i WHERE t.%4 = ?")
               .arg(table, columns.join(','), values.join(','), keyColumn),
           {count, templateKey});
}

// A case of `samples` samples, each with one determined occurrence of Bufo bufo.
QString ManySamples(Recorder6Case& c, int samples) {
  Recorder6Taxon t;
  t.name = "Bufo bufo";
  const QString bufo = c.AddTaxon(t);
  const QString sample = c.AddSample();
  const QString occurrence = c.AddOccurrence(sample);
  const QString determination = c.AddDetermination(occurrence, bufo);
  QString error;
  const QString connection = c.Load(&error);
  if (connection.isEmpty()) return {};
  OdbcEngine engine(10);
  auto db = engine.Open(connection, QString());
  CopyRows(*db, "sample", "sample_key", sample, samples - 1, "SMP");
  CopyRows(*db, "taxon_occurrence", "taxon_occurrence_key", occurrence, samples - 1, "OCC", {{"sample_key", "SMP"}});
  CopyRows(*db, "taxon_determination", "taxon_determination_key", determination, samples - 1, "DET",
           {{"taxon_occurrence_key", "OCC"}});
  return connection;
}

// The DMAP files of an earlier run, which a run that fails must leave as they were.
const QList<std::pair<QString, QByteArray>> kEarlierOutputs{
    {"R2K.NAM", "  1  Earlier species\r\n"}, {"R2K.DIS", " 1\r\nSU1234  1\r\n  -1\r\n"}, {"R2K.MPK", "'Key to Symbols\r\n"}};

// A run over a loaded case into a folder holding the earlier outputs; `during` sees each
// sample's progress (and may stop the run or cut its connection there).
struct OutcomeRun {
  QTemporaryDir dir;
  ScriptedHost host;
  Feedback feedback;
  RunResult result;
  RunResult Go(const QString& connection, bool writeWhenStopped, const std::function<void(qint64)>& during,
               bool queryPerRow = false) {
    for (const auto& [name, bytes] : kEarlierOutputs) test::WriteBytes(dir.filePath(name), bytes);
    ExportSettings settings;
    settings.SourceType = SourceCode::Recorder6;
    settings.DataPath = connection;
    settings.DmapPath = dir.filePath("DMAPW.EXE");
    OdbcEngine engine(10);
    auto db = engine.Open(connection, QString());
    FixedClock clock(QDateTime(QDate(2026, 3, 4), QTime(10, 0)));
    RunEnvironment env;
    env.programFolder = dir.filePath("program");
    env.clock = &clock;
    KeptEngine server(*db);
    env.engines.Set(EngineKind::Odbc, &server);
    bool ownSwitch = false;
    env.preferredNameSwitch = &ownSwitch;
    env.feedback = &feedback;
    env.writeWhenStopped = writeWhenStopped;
    env.queryPerRow = queryPerRow;
    host.onProgress = during;
    result = CreateFiles(settings, RecordFilterSet{}, host, env);
    host.onProgress = nullptr;
    return result;
  }
  bool EarlierOutputsIntact() const {
    for (const auto& [name, bytes] : kEarlierOutputs)
      if (test::ReadBytes(dir.filePath(name)) != bytes) return false;
    // Nothing else is left in the folder: no part-written file.
    return QDir(dir.path()).entryList(QDir::Files) == QStringList({"R2K.DIS", "R2K.MPK", "R2K.NAM"});
  }
};

// The records an extraction hands over, each as "name|grid reference|date|count|key",
// sorted (the reference reading takes the samples in the server's order), with the
// warnings and failures of the run.
struct Collected {
  QStringList records, warnings, failures;
  bool preferredSwitch = false;
};
Collected Collect(const QString& connection, const RecordFilterSet& filters, bool queryPerRow) {
  ExportSettings settings;
  settings.SourceType = SourceCode::Recorder6;
  settings.DataPath = connection;
  OdbcEngine engine(10);
  auto db = engine.Open(connection, QString());
  KeptEngine server(*db);
  EngineSet engines;
  engines.Set(EngineKind::Odbc, &server);
  FixedClock clock;
  DateReader dates(&clock);
  ScriptedHost prompts;
  Collected out;
  const ExtractionSetup setup{settings, filters, engines, dates, prompts, clock, InputFiles::Disk(), queryPerRow,
                              &out.preferredSwitch};
  CollectingRun run(settings);
  KindOf(settings.SourceType).makeExtraction(setup)->Run(run);
  for (const Occurrence& o : run.occurrences)
    out.records << QStringList{o.SpeciesName, o.GridRef, o.RecordDate.text, o.CountOne.toString(), o.TaxonListItemKey}
                       .join('|');
  out.records.sort();
  out.warnings = run.warnings;
  out.failures = run.failures + prompts.messages;
  return out;
}

QStringList Names(const QByteArray& namesFile) {
  QStringList names;
  for (const QByteArray& line : namesFile.split('\n'))
    if (line.trimmed().size()) names << QString::fromLatin1(line.trimmed()).section(QStringLiteral("  "), 1);
  return names;
}

}  // namespace

class TestRecorder6 : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() {
    QString error;
    if (TestServerConnection(&error).isEmpty()) QFAIL(qPrintable("the test server is not running: " + error));
  }

  // Samples, occurrences, data rows and determinations, the record filters and the
  // lookups, through both readings: the same records.
  void filters_data() {
    QTest::addColumn<QString>("what");
    QTest::newRow("everything") << "all";
    QTest::newRow("two surveys (joined sample query)") << "surveys";
    QTest::newRow("verified only") << "verified";
    QTest::newRow("dates") << "dates";
    QTest::newRow("sites") << "sites";
    QTest::newRow("recorders") << "recorders";
    QTest::newRow("vice counties") << "vicecounties";
    QTest::newRow("first 500") << "first500";
    QTest::newRow("preferred names in order") << "preferred";
  }
  void filters() {
    QFETCH(QString, what);
    Recorder6Case c;
    QRandomGenerator random(7);
    QStringList taxa;
    for (int i = 0; i < 40; ++i) {
      Recorder6Taxon t;
      t.name = QStringLiteral("Species %1 %2").arg(QChar('A' + i % 26)).arg(i);
      t.preferredName = i % 5 == 0 ? t.name + " agg." : QString();
      t.sortOrder = QStringLiteral("%1").arg(900 - i, 5, 10, QLatin1Char('0'));
      taxa << c.AddTaxon(t);
    }
    const QStringList surveys{c.AddSurvey("Garden Survey"), c.AddSurvey("Bird's Nest"), c.AddSurvey("Pond Survey")};
    const QString person1 = c.AddIndividual("Ann", "Smith"), person2 = c.AddIndividual("Bob", "Jones");
    const QString vc1 = c.AddViceCounty("Cambridgeshire"), vc2 = c.AddViceCounty("Norfolk");
    QStringList sites;
    for (int i = 0; i < 6; ++i) {
      sites << c.AddSite(QStringLiteral("Site %1").arg(i), i == 0 ? QVariant() : QVariant(QStringLiteral("YH%1").arg(i)));
      if (i % 3) c.PlaceInViceCounty(sites.last(), i % 2 ? vc1 : vc2);
    }
    const QString adult = c.AddQualifier("Adult"), larva = c.AddQualifier("Larva");
    for (int s = 0; s < 150; ++s) {
      Recorder6Sample sample;
      sample.spatialRef = QStringLiteral("TQ %1 %2").arg(random.bounded(100)).arg(random.bounded(100));
      sample.survey = surveys[s % 3];
      sample.site = s % 7 == 0 ? QString() : sites[s % 6];  // some samples have no site
      const QString key = c.AddSample(sample);
      if (s % 4) c.AddRecorder(key, s % 2 ? person1 : person2);
      for (int o = 0, n = random.bounded(1, 9); o < n; ++o) {
        Recorder6Occurrence occurrence;
        occurrence.verified = random.bounded(3);
        occurrence.entryDate = QDateTime(QDate(1990 + random.bounded(20), 1, 1).addDays(random.bounded(365)), QTime(0, 0), Qt::UTC);
        const QString occ = c.AddOccurrence(key, occurrence);
        if (random.bounded(10)) c.AddDetermination(occ, taxa[random.bounded(taxa.size())], 32000 + random.bounded(7000));
        for (int d = 0, m = random.bounded(4); d < m; ++d)
          c.AddData(occ, QString::number(random.bounded(1, 30)), d % 2 ? adult : larva);
      }
    }
    QString error;
    const QString connection = c.Load(&error);
    QVERIFY2(!connection.isEmpty(), qPrintable(error));

    ExportSettings settings;
    settings.SymbolSource = SymbolRule::NumericAbundance;
    RecordFilterSet filters;
    if (what == "surveys") {
      settings.Surveys.SetNames({"Garden Survey", "Bird's Nest", "Pond Survey"});
      settings.Surveys.Select(0, false);
      settings.Surveys.Select(1);
      settings.Surveys.Select(2);
    } else if (what == "first500") {
      settings.First500Only = true;
    } else if (what != "all") {
      filters.FiltersApplied = true;
      filters.FromDate = "18500101";
      filters.ToDate = "20261231";
      if (what == "verified") filters.RecordStatus = 2;
      if (what == "dates") filters.FromDate = "19950101", filters.ToDate = "19981231";
      if (what == "sites") filters.SiteKeys = "[" + sites[1] + "][" + sites[2] + "]";
      if (what == "recorders") filters.IndividualKeys = "[" + person1 + "]";
      if (what == "vicecounties") filters.ViceCountyKeys = "[" + vc1 + "]";
      if (what == "preferred") {
        settings.UsePreferredNames = true;
        filters.PreferredOrder = true;
      }
    }
    const auto streams = Export(connection, settings, filters, false);
    const auto queries = Export(connection, settings, filters, true);
    QVERIFY2(streams->result.completed && streams->result.errorsReported == 0, qPrintable(streams->host.messages.join('\n')));
    QVERIFY2(queries->result.completed && queries->result.errorsReported == 0, qPrintable(queries->host.messages.join('\n')));
    QVERIFY(streams->result.recordCount > 0);
    // The streams were read, not given up for the reference reading.
    QVERIFY2(streams->streams >= 2 && streams->queries < 40,
             qPrintable(QStringLiteral("%1 streams, %2 queries").arg(streams->streams).arg(streams->queries)));
    // The occurrences came in two halves, split at a sample key, and read as one stream.
    QCOMPARE(streams->streamTexts.filter("TAXON_OCCURRENCE.SAMPLE_KEY < ?").size(), 1);
    QCOMPARE(streams->streamTexts.filter("TAXON_OCCURRENCE.SAMPLE_KEY >= ?").size(), 1);
    QCOMPARE(streams->result.recordCount, queries->result.recordCount);
    QVERIFY(streams->names == queries->names);
    QVERIFY(streams->distribution == queries->distribution);
    const auto all = Export(connection, ExportSettings{}, RecordFilterSet{}, false);
    if (what == "first500") QVERIFY(streams->result.recordCount > 500 && streams->result.recordCount < all->result.recordCount);
    else if (what != "all" && what != "preferred") QVERIFY(streams->result.recordCount < all->result.recordCount);
  }

  // Recorder 6 as it is: list items naming taxon versions (whose keys differ from the
  // taxa's, one equal to another taxon's key), Recorder's current determination with the
  // higher key written first, PREFERRED as psqlODBC reads a bit column (a boolean, read
  // as text) or a smallint, or no such column (the lowest key then), a determination
  // without a date and one of 1913, and keys shorter than char(16) that the server pads.
  // Every key filter finds the short keys; both readings give the same records and DMAP
  // files.
  void recorderShapes_data() {
    QTest::addColumn<QString>("preferredColumn");
    QTest::addColumn<QString>("filter");
    for (const char* column : {"boolean", "smallint", "absent"})
      for (const char* filter : {"none", "sites", "recorders", "vice counties"})
        QTest::newRow(qPrintable(QStringLiteral("PREFERRED %1, filter %2").arg(column, filter))) << column << filter;
  }
  void recorderShapes() {
    QFETCH(QString, preferredColumn);
    QFETCH(QString, filter);
    Recorder6Case c;
    Recorder6Taxon t;
    t.name = "Bufo bufo";
    const QString bufo = c.AddTaxon(t);
    t.name = "Rana temporaria";
    const QString rana = c.AddTaxon(t);
    t.name = "Triturus cristatus";
    t.versionKey = c.TaxonKeyOf(bufo);  // a direct join would name it Bufo bufo
    const QString newt = c.AddTaxon(t);
    const QString site = c.AddSite("Fen", QVariant(), "LOC2");
    const QString otherSite = c.AddSite("Wood");
    c.PlaceInViceCounty(site, c.AddViceCounty("Cambridgeshire", "VC29"));
    c.PlaceInViceCounty(otherSite, c.AddViceCounty("Norfolk"));
    const QString person = c.AddIndividual("Ann", "Smith", "IND7");
    Recorder6Sample atFen;
    atFen.key = "SAM1";
    atFen.site = site;
    const QString fenSample = c.AddSample(atFen);
    c.AddRecorder(fenSample, person);
    Recorder6Sample inWood;
    inWood.site = otherSite;
    inWood.spatialRef = "SU 1 2";
    const QString woodSample = c.AddSample(inWood);
    c.AddRecorder(woodSample, c.AddIndividual("Bob", "Jones"));
    const auto day = [](int y, int m, int d) { return int(QDate(1899, 12, 30).daysTo(QDate(y, m, d))); };
    // Rana is the current determination: the higher key, written first.
    const QString pair = c.AddOccurrence(fenSample);
    c.AddDetermination(pair, rana, Recorder6Determination{day(2004, 7, 1), {}, true, "TXDETM9999999999"});
    c.AddDetermination(pair, bufo, Recorder6Determination{day(2004, 6, 1), {}, false, {}});
    Recorder6Occurrence entered;
    entered.entryDate = QDateTime(QDate(2005, 2, 2), QTime(0, 0), Qt::UTC);
    c.AddDetermination(c.AddOccurrence(fenSample, entered), newt, Recorder6Determination{QVariant(), {}, true, {}});
    c.AddDetermination(c.AddOccurrence(fenSample), newt, 5000);  // 08/09/1913
    const QString counted = c.AddOccurrence(fenSample);
    c.AddDetermination(counted, bufo);
    c.AddData(counted, "4");
    c.AddData(counted, "5");
    c.AddDetermination(c.AddOccurrence(woodSample), rana, day(1999, 5, 5));
    QString error;
    const QString connection = c.Load(&error);
    QVERIFY2(!connection.isEmpty(), qPrintable(error));
    {
      OdbcEngine engine(10);
      auto db = engine.Open(connection, QString());
      if (preferredColumn == "smallint") {
        db->Query("ALTER TABLE taxon_determination ALTER COLUMN preferred DROP DEFAULT");
        db->Query("ALTER TABLE taxon_determination ALTER COLUMN preferred TYPE smallint USING "
                  "(CASE WHEN preferred THEN 1 ELSE 0 END)");
      } else if (preferredColumn == "absent") {
        db->Query("ALTER TABLE taxon_determination DROP COLUMN preferred");
      }
    }

    RecordFilterSet filters;
    if (filter != "none") {
      filters.FiltersApplied = true;
      filters.FromDate = "18500101";
      filters.ToDate = "20261231";
      if (filter == "sites") filters.SiteKeys = "[LOC2]";
      if (filter == "recorders") filters.IndividualKeys = "[IND7]";
      if (filter == "vice counties") filters.ViceCountyKeys = "[VC29]";
    }
    QStringList expected{
        preferredColumn == "absent" ? "Bufo bufo|TQ123456|01/06/2004|1|" + bufo : "Rana temporaria|TQ123456|01/07/2004|1|" + rana,
        "Triturus cristatus|TQ123456|02/02/2005|1|" + newt, "Triturus cristatus|TQ123456|08/09/1913|1|" + newt,
        "Bufo bufo|TQ123456|01/01/2000|4|" + bufo, "Bufo bufo|TQ123456|01/01/2000|5|" + bufo};
    if (filter == "none") expected << "Rana temporaria|SU12|05/05/1999|1|" + rana;
    expected.sort();
    for (bool queryPerRow : {false, true}) {
      const Collected got = Collect(connection, filters, queryPerRow);
      QVERIFY2(got.failures.isEmpty(), qPrintable(got.failures.join('\n')));
      QCOMPARE(got.records, expected);
      QCOMPARE(got.warnings, QStringList{UndatedRecordsWarning(1)});
      QVERIFY(!got.preferredSwitch);  // every listed name was found
    }
    const auto streams = Export(connection, ExportSettings{}, filters, false);
    const auto queries = Export(connection, ExportSettings{}, filters, true);
    QVERIFY2(streams->result.completed && streams->result.errorsReported == 0, qPrintable(streams->host.messages.join('\n')));
    QVERIFY2(queries->result.completed && queries->result.errorsReported == 0, qPrintable(queries->host.messages.join('\n')));
    QVERIFY(streams->streams >= 2);  // the streams were read, not given up
    QCOMPARE(streams->result.recordCount, qint64(expected.size()));
    QVERIFY(streams->names == queries->names);
    QVERIFY(streams->distribution == queries->distribution);
    QCOMPARE(streams->host.warnings, QStringList{"1 record has a determination without a date: it is dated by its entry date"});
    QCOMPARE(queries->host.warnings, streams->host.warnings);
  }

  // A GPS sample (Recorder's "LTLN") is placed in the grid square it falls in, British
  // or Irish; an Irish Grid sample ("OSNI") as it stands; another system stays
  // unplaceable. Both readings alike.
  void samplesOfOtherSystems() {
    Recorder6Case c;
    Recorder6Taxon t;
    t.name = "Bufo bufo";
    const QString bufo = c.AddTaxon(t);
    const QList<std::pair<QString, QString>> samples{{"51.5000N, 0.1000W", "LTLN"}, {"54.597N, 5.930W", "LTLN"},
                                                     {"J 345 678", "OSNI"}, {"30U 699000 5710000", "UTM"}};
    for (const auto& [reference, system] : samples) {
      Recorder6Sample sample;
      sample.spatialRef = reference;
      sample.spatialRefSystem = system;
      c.AddDetermination(c.AddOccurrence(c.AddSample(sample)), bufo);
    }
    const QString connection = c.Load();
    QVERIFY(!connection.isEmpty());
    const QString london = LatLongToGridRef(*ReadLatLongRef("51.5000N, 0.1000W"));
    const QString belfast = LatLongToGridRef(*ReadLatLongRef("54.597N, 5.930W"));
    QVERIFY(london.startsWith("TQ") && london.size() == 8);
    QVERIFY(belfast.startsWith("J") && belfast.size() == 5);
    QStringList expected;
    for (const QString& grid : {london, belfast, QString("J345678"), QString()})
      expected << "Bufo bufo|" + grid + "|01/01/2000|1|" + bufo;
    expected.sort();
    for (bool queryPerRow : {false, true}) {
      const Collected got = Collect(connection, RecordFilterSet{}, queryPerRow);
      QVERIFY2(got.failures.isEmpty(), qPrintable(got.failures.join('\n')));
      QCOMPARE(got.records, expected);
    }
  }

  // The dates a record passes: the range is inclusive, a year-only date sorts in June.
  void dateRange() {
    Recorder6Case c;
    Recorder6Taxon t;
    t.name = "Bufo bufo";
    const QString bufo = c.AddTaxon(t);
    const QString sample = c.AddSample();
    for (const QDate& d : {QDate(1998, 12, 31), QDate(1999, 1, 1), QDate(1997, 12, 31)})
      c.AddDetermination(c.AddOccurrence(sample), bufo, int(QDate(1899, 12, 30).daysTo(d)));
    const QString connection = c.Load();
    RecordFilterSet filters;
    filters.FiltersApplied = true;
    filters.FromDate = "19980101";
    filters.ToDate = "19981231";
    const auto got = Export(connection, ExportSettings{}, filters, false);
    QCOMPARE(got->result.recordCount, 1);
  }

  // An empty location key passes the site filter: a sample without a site is kept.
  void sampleWithoutSitePassesTheSiteFilter() {
    Recorder6Case c;
    Recorder6Taxon t;
    t.name = "Bufo bufo";
    const QString bufo = c.AddTaxon(t);
    const QString site = c.AddSite("Fen");
    const QString other = c.AddSite("Wood");
    Recorder6Sample atFen, atWood, nowhere;
    atFen.site = site;
    atWood.site = other;
    for (const Recorder6Sample& s : {atFen, atWood, nowhere}) c.AddDetermination(c.AddOccurrence(c.AddSample(s)), bufo);
    const QString connection = c.Load();
    RecordFilterSet filters;
    filters.FiltersApplied = true;
    filters.FromDate = "18500101";
    filters.ToDate = "20261231";
    filters.SiteKeys = "[" + site + "]";
    QCOMPARE(Export(connection, ExportSettings{}, filters, false)->result.recordCount, 2);
  }

  // The preferred-name switch: off, a listed name is the list's name; a key found only
  // in INDEX_TAXON_NAME gives its preferred name and turns the switch on for good, so
  // later names are the recommended entries' names, in later runs too.
  void preferredNameSwitch() {
    Recorder6Case c;
    Recorder6Taxon listed{"Rana temporaria", "Rana temporaria L.", {}, "00200"};
    Recorder6Taxon recommended{"Bufo bufo", {}, {}, "00120"};
    const QString bufoKey = c.AddTaxon(recommended);
    Recorder6Taxon synonym{"Bufo vulgaris", "Bufo bufo (preferred)", bufoKey, "00999"};
    synonym.listed = false;  // only in INDEX_TAXON_NAME
    Recorder6Taxon orphan{"Lost name", "Lost name (preferred)", "NBNSYS9999999999", "00001"};
    orphan.listed = false;   // its recommended key has no row
    const QString rana = c.AddTaxon(listed), vulgaris = c.AddTaxon(synonym), lost = c.AddTaxon(orphan);
    for (const QString& key : {rana, vulgaris, rana, lost})
      c.AddDetermination(c.AddOccurrence(c.AddSample()), key);
    const QString connection = c.Load();
    bool preferred = false;
    const auto first = Export(connection, ExportSettings{}, RecordFilterSet{}, true, &preferred);
    // Rana listed; Bufo vulgaris's preferred name (the switch comes on); then Rana's
    // recommended entry (itself); the lost name keeps its preferred name.
    QCOMPARE(Names(first->names), (QStringList{"Bufo bufo (preferred)", "Lost name (preferred)", "Rana temporaria"}));
    QVERIFY(preferred);
    // The switch stays on: the next run gives preferred names from the start.
    const auto second = Export(connection, ExportSettings{}, RecordFilterSet{}, false, &preferred);
    QCOMPARE(Names(second->names), (QStringList{"Bufo bufo", "Lost name (preferred)", "Rana temporaria"}));
    // With preferred names and the preferred order, the sort prefix orders the species
    // and the names file leaves it out.
    ExportSettings settings;
    settings.UsePreferredNames = true;
    RecordFilterSet order;
    order.FiltersApplied = true;
    order.FromDate = "18500101";
    order.ToDate = "20261231";
    order.PreferredOrder = true;
    bool fresh = false;
    const auto ordered = Export(connection, settings, order, false, &fresh);
    QCOMPARE(Names(ordered->names), (QStringList{"Lost name (preferred)", "Bufo bufo", "Rana temporaria"}));
  }

  // Cancelling (a click on the progress bar) stops after the sample in hand.
  void cancelAfterSamples() {
    Recorder6Case c;
    Recorder6Taxon t;
    t.name = "Bufo bufo";
    const QString bufo = c.AddTaxon(t);
    for (int s = 0; s < 10; ++s) {
      const QString sample = c.AddSample();
      for (int o = 0; o < 3; ++o) c.AddDetermination(c.AddOccurrence(sample), bufo);
    }
    const QString connection = c.Load();
    const auto got = Export(connection, ExportSettings{}, RecordFilterSet{}, false, nullptr, 5);
    QVERIFY(got->result.completed);
    QCOMPARE(got->result.recordCount, 5 * 3);  // asked while the fifth sample was shown: it stops after it
    QCOMPARE(got->result.stopReason, StopReason::Requested);
    QCOMPARE(got->host.lastRecordCount, 15);
    QVERIFY(got->host.recordsCancellable);  // the status offers "Click Progress Bar To Cancel"
    // The run says that its files hold only part of the data.
    QCOMPARE(int(got->result.outcome), int(RunOutcome::Stopped));
    QCOMPARE(got->result.outcomeMessage, QStringLiteral("Stopped after 15 records: the DMAP files hold only these"));
    QCOMPARE(got->host.statuses.last(), got->result.outcomeMessage);
    QCOMPARE(Names(got->names), QStringList{"Bufo bufo"});
  }

  // A stop on request where the caller keeps the earlier files (the command line's
  // Ctrl-C): nothing is written, and the run says so.
  void stopThatKeepsTheEarlierFiles() {
    Recorder6Case c;
    const QString connection = ManySamples(c, 40);
    QVERIFY(!connection.isEmpty());
    OutcomeRun run;
    run.Go(connection, false, [&](qint64 done) {
      if (done == 5) run.feedback.RequestStop();
    });
    QCOMPARE(int(run.result.outcome), int(RunOutcome::NothingWritten));
    QCOMPARE(run.result.stopReason, StopReason::Requested);
    QVERIFY(!run.result.completed);
    QCOMPARE(run.result.recordCount, 5);
    QCOMPARE(run.result.outcomeMessage,
             QStringLiteral("Stopped after 5 records: no DMAP file was written, the earlier files are as they were"));
    QCOMPARE(run.host.statuses.last(), run.result.outcomeMessage);
    QVERIFY(run.EarlierOutputsIntact());
  }

  // The server's connections cut while the samples are read: the run reports the lost
  // connection, says that it failed, and leaves the earlier DMAP files byte for byte
  // as they were; the records read before the cut are not written anywhere.
  void lostConnectionReplacesNothing_data() {
    QTest::addColumn<bool>("queryPerRow");
    QTest::newRow("streams") << false;
    QTest::newRow("query per row") << true;
  }
  void lostConnectionReplacesNothing() {
    QFETCH(bool, queryPerRow);
    Recorder6Case c;
    const QString loaded = ManySamples(c, 8000);
    QVERIFY(!loaded.isEmpty());
    // The run's connections carry a name of their own, by which they are cut.
    const QString tag = c.schema() + "_cut";
    QString connection = loaded;
    connection.replace("ConnSettings={SET search_path TO " + c.schema() + "}",
                       "ConnSettings={SET search_path TO " + c.schema() + ";SET application_name TO '" + tag + "'}");
    QVERIFY(connection != loaded);
    OdbcEngine engine(10);
    auto killer = engine.Open(loaded, QString());
    int cut = 0;
    OutcomeRun run;
    run.Go(connection, true, [&](qint64 done) {
      if (done != 50 || cut) return;
      auto rows = killer->Query("Select Count(pg_terminate_backend(pid)) As n From pg_stat_activity Where "
                                "application_name = ?",
                                {tag});
      cut = rows->Field("N").toInt();
    }, queryPerRow);
    QVERIFY2(cut >= 1, "the run's connection was found and cut");
    QCOMPARE(int(run.result.outcome), int(RunOutcome::Failed));
    QCOMPARE(run.result.stopReason, StopReason::Failed);
    QVERIFY(!run.result.completed);
    QVERIFY(run.result.recordCount >= 50 && run.result.recordCount < 8000);
    QVERIFY(run.result.errorsReported >= 1);
    QVERIFY2(run.host.messages.join('\n').contains("Error Number 3709"), qPrintable(run.host.messages.join('\n')));
    QCOMPARE(run.result.outcomeMessage, FailedMessage());
    QCOMPARE(run.host.statuses.last(), FailedMessage());
    for (const QString& status : run.host.statuses) QVERIFY(!status.startsWith("Export Complete"));
    QVERIFY(run.EarlierOutputsIntact());
  }

  // The filter window's lists: a site per name with its file code (a Null code shows
  // "{}"), a recorder's name trimmed, the vice counties, British and Irish, only; each
  // ending in its key, without the spaces the server pads a short key with.
  void filterLists() {
    Recorder6Case c;
    const QString fen = c.AddSite("Fen Reserve", "yh");
    c.AddSiteName(fen, "Wicken Fen");
    const QString wood = c.AddSite("Wood", QVariant(), "LOC9");
    const QString ann = c.AddIndividual("Ann", "Smith");
    const QString single = c.AddIndividual("", "Moth Group");
    const QString vc = c.AddViceCounty("Cambridgeshire");
    const QString down = c.AddViceCounty("Down", "H38", true);
    const QString connection = c.Load();
    OdbcEngine engine(10);
    auto db = engine.Open(connection, QString());
    KeptEngine server(*db);
    EngineSet engines;
    engines.Set(EngineKind::Odbc, &server);
    ScriptedHost prompts;
    FixedClock clock;
    QStringList sites = ReadFilterList(engines, FilterList::Sites, prompts, clock);
    sites.sort();
    QCOMPARE(sites, (QStringList{"Fen Reserve {YH} [" + fen + "]", "Wicken Fen {YH} [" + fen + "]", "Wood {} [LOC9]"}));
    QStringList people = ReadFilterList(engines, FilterList::Individuals, prompts, clock);
    QVERIFY(people.contains("Ann Smith [" + ann + "]"));
    QVERIFY(people.contains("Moth Group [" + single + "]"));
    QStringList viceCounties = ReadFilterList(engines, FilterList::ViceCounties, prompts, clock);
    viceCounties.sort();
    QCOMPARE(viceCounties, (QStringList{"Cambridgeshire [" + vc + "]", "Down [" + down + "]"}));
    QVERIFY(prompts.messages.isEmpty());
    QCOMPARE(SelectVia(sites, "yh"), (QList<bool>{true, true, false}));
  }

  // A database without a field the loop reads: the structure question names the field
  // and the query as the recording program would.
  void structureQuestionNamesThePlace() {
    Recorder6Case c;
    Recorder6Taxon t;
    t.name = "Bufo bufo";
    const QString bufo = c.AddTaxon(t);
    const QString sample = c.AddSample();
    c.AddDetermination(c.AddOccurrence(sample), bufo);
    const QString connection = c.Load();
    {
      OdbcEngine engine(10);
      auto db = engine.Open(connection, QString());
      db->Query("ALTER TABLE taxon_occurrence DROP COLUMN entry_date");
    }
    const auto got = Export(connection, ExportSettings{}, RecordFilterSet{}, false);
    QCOMPARE(got->host.questions.size(), 1);
    QVERIFY2(got->host.questions.first().startsWith(
                 "Recorder 6: The Database Structure Is Not Quite What The Program Expected - Have You Selected The "
                 "Correct Data Source (Last Field = ENTRY_DATE, Last Query = Select * From TAXON_OCCURRENCE Where "
                 "SAMPLE_KEY = '" + sample + "'"),
             qPrintable(got->host.questions.first()));
    QVERIFY(!got->result.completed);  // answered No
  }
};

QTEST_GUILESS_MAIN(TestRecorder6)
#include "tst_recorder6.moc"
