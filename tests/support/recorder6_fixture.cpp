/*
 * Collects a Recorder 6 test case as rows in memory and writes them into a new PostgreSQL schema
 * on the test server. The Add methods queue one row each under a key from NewKey. On first need
 * they also create a default survey, one survey event per survey, a sample type, a qualifier and a
 * determiner, and they remember which survey event each sample belongs to so that AddRecorder can
 * link to it. Load creates the schema, runs the schema statements and inserts the queued rows in
 * the order they were added; the destructor drops that schema again.
 */
#include "support/recorder6_fixture.h"

#include "engines/odbc/odbc_engine.h"
#include "support/test_files.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QRandomGenerator>

namespace fenwright::test {
namespace {

// Rows with an entry date get this one, except occurrences, which carry their own.
const QDateTime kEntered(QDate(2001, 1, 1), QTime(9, 0), Qt::UTC);
const QString kEnteredBy = QStringLiteral("TESTDATA00000001");

}  // namespace

QString TestServerConnection(QString* error) {
  const QString dir = qEnvironmentVariable("FENWRIGHT_PG_TEST_DIR");
  QFile file(dir + QStringLiteral("/odbc.txt"));
  // The empty check comes first, so when the variable is unset no "/odbc.txt" at the file-system
  // root is opened.
  if (dir.isEmpty() || !file.open(QIODevice::ReadOnly)) {
    if (error)
      *error = QStringLiteral("No PostgreSQL test server: run the tests through ctest, which starts one "
                              "(scripts/pg-test-server start DIR, with FENWRIGHT_PG_TEST_DIR=DIR)");
    return {};
  }
  // Trimmed so that a trailing newline in the file does not end up in the connection text.
  return QString::fromUtf8(file.readAll()).trimmed();
}

QStringList Recorder6SchemaStatements() {
  QString sql;
  // Comment lines are dropped whole; a "--" comment after code on the same line stays.
  for (const QString& line : QString::fromUtf8(ReadBytes(SourceDir() + QStringLiteral("/tests/support/recorder6/schema.sql")))
                                 .split(QLatin1Char('\n')))
    if (!line.trimmed().startsWith(QLatin1String("--"))) sql += line + QLatin1Char('\n');
  QStringList statements;
  // The rest is cut at every semicolon and each piece is trimmed; blank pieces, such as the one
  // after the last semicolon, are skipped.
  for (const QString& s : sql.split(QLatin1Char(';')))
    if (!s.trimmed().isEmpty()) statements << s.trimmed();
  return statements;
}

Recorder6Case::Recorder6Case() = default;

Recorder6Case::~Recorder6Case() {
  // There is nothing to drop when Load found no server or never got as far as naming a schema.
  if (schema_.isEmpty() || server_.isEmpty()) return;
  try {
    // A fresh engine and connection on the server's own text, since the case's connection text is
    // not stored.
    OdbcEngine engine(10);
    auto db = engine.Open(server_, {});
    db->Query(QStringLiteral("DROP SCHEMA %1 CASCADE").arg(schema_));
  } catch (const RunError&) {
    // the server is stopped with its cluster in any case
  }
}

QString Recorder6Case::NewKey(const QString& tag) {
  // The tag is cut or padded with 'X' to six characters and followed by the serial as ten
  // zero-padded digits: if it is the case's third key, tag "AB" gives "ABXXXX0000000003".
  return tag.left(6).leftJustified(6, QLatin1Char('X')) + QStringLiteral("%1").arg(++serial_, 10, 10, QLatin1Char('0'));
}

QString Recorder6Case::Add(const QString& table, const QStringList& columns, const QVariantList& values) {
  // Rows are only queued here; nothing reaches the server before Load.
  rows_.append({table, columns, values});
  // The first value is taken as the row's key; for sample_recorder that is the sample's key.
  return values.value(0).toString();
}

QString Recorder6Case::AddSurvey(const QString& name) {
  return Add(QStringLiteral("survey"), {"survey_key", "item_name", "entered_by", "entry_date"},
             {NewKey("SURVEY"), name, kEnteredBy, kEntered});
}

QString Recorder6Case::DefaultSurveyEvent(const QString& survey) {
  // There is one survey event per survey, created on first use and reused by every later sample of
  // that survey.
  auto it = eventOfSurvey_.constFind(survey);
  if (it != eventOfSurvey_.constEnd()) return it.value();
  const QString event = Add(QStringLiteral("survey_event"),
                            {"survey_event_key", "vague_date_start", "vague_date_end", "vague_date_type", "survey_key",
                             "entered_by", "entry_date"},
                            {NewKey("SVEVNT"), 36526, 36526, "D", survey, kEnteredBy, kEntered});
  eventOfSurvey_.insert(survey, event);
  return event;
}

QString Recorder6Case::AddSample(const Sample& sample) {
  QString survey = sample.survey;
  if (survey.isEmpty()) {
    // The default survey and sample type are made once per case, on the first sample that needs
    // them, so their rows are queued before that sample's row.
    if (defaultSurvey_.isEmpty()) defaultSurvey_ = AddSurvey(QStringLiteral("Survey"));
    survey = defaultSurvey_;
  }
  QString type = sample.sampleType;
  if (type.isEmpty()) {
    if (defaultSampleType_.isEmpty()) defaultSampleType_ = AddSampleType(QStringLiteral("Field record"));
    type = defaultSampleType_;
  }
  const QString event = DefaultSurveyEvent(survey);
  // An empty spatial reference system or site becomes Null rather than empty text; spatialRef is
  // passed as given, Null included.
  const QString key = Add(QStringLiteral("sample"),
                          {"sample_key", "vague_date_start", "vague_date_end", "vague_date_type", "spatial_ref",
                           "spatial_ref_system", "sample_type_key", "location_key", "survey_event_key", "entered_by",
                           "entry_date"},
                          {sample.key.isEmpty() ? NewKey("SAMPLE") : sample.key, 36526, 36526, "D", sample.spatialRef,
                           sample.spatialRefSystem.isEmpty() ? QVariant() : QVariant(sample.spatialRefSystem), type,
                           sample.site.isEmpty() ? QVariant() : QVariant(sample.site), event, kEnteredBy, kEntered});
  // Kept so that AddRecorder can tie a recorder to this sample's survey event.
  eventOfSample_.insert(key, event);
  return key;
}

QString Recorder6Case::AddOccurrence(const QString& sample, const Occurrence& occurrence) {
  return Add(QStringLiteral("taxon_occurrence"),
             {"taxon_occurrence_key", "comment", "verified", "sample_key", "entered_by", "entry_date"},
             {NewKey("OCCURR"), occurrence.comment, occurrence.verified, sample, kEnteredBy, occurrence.entryDate});
}

QString Recorder6Case::AddData(const QString& occurrence, const QVariant& data, const QString& qualifier) {
  QString q = qualifier;
  if (q.isEmpty()) {
    // As with the other defaults, the "Count" qualifier is queued once, before the first data row
    // that needs it.
    if (defaultQualifier_.isEmpty()) defaultQualifier_ = AddQualifier(QStringLiteral("Count"));
    q = defaultQualifier_;
  }
  return Add(QStringLiteral("taxon_occurrence_data"),
             {"taxon_occurrence_data_key", "taxon_occurrence_key", "data", "measurement_qualifier_key", "entered_by",
              "entry_date"},
             {NewKey("TXDATA"), occurrence, data, q, kEnteredBy, kEntered});
}

QString Recorder6Case::AddDetermination(const QString& occurrence, const QString& taxonListItem,
                                        const QVariant& vagueDateStart, const QString& determiner) {
  // Builds a Determination whose other fields keep their defaults (preferred, a new key) and
  // passes it on.
  Determination d;
  d.vagueDateStart = vagueDateStart;
  d.determiner = determiner;
  return AddDetermination(occurrence, taxonListItem, d);
}

QString Recorder6Case::AddDetermination(const QString& occurrence, const QString& taxonListItem,
                                        const Determination& determination) {
  QString who = determination.determiner;
  if (who.isEmpty()) {
    if (defaultDeterminer_.isEmpty()) defaultDeterminer_ = AddIndividual(QStringLiteral("Ann"), QStringLiteral("Determiner"));
    who = defaultDeterminer_;
  }
  // Start and end both take this date; a Null date gets vague date type "U", any other date "D".
  const QVariant& date = determination.vagueDateStart;
  return Add(QStringLiteral("taxon_determination"),
             {"taxon_determination_key", "taxon_list_item_key", "taxon_occurrence_key", "vague_date_start",
              "vague_date_end", "vague_date_type", "preferred", "determiner", "entered_by", "entry_date"},
             {determination.key.isEmpty() ? NewKey("TXDETM") : determination.key, taxonListItem, occurrence, date, date,
              date.isValid() ? "D" : "U", determination.preferred, who, kEnteredBy, kEntered});
}

QString Recorder6Case::AddTaxon(const Taxon& taxon) {
  // The list item key is made even for an unlisted taxon, so an indexed but unlisted taxon gets an
  // index row that points at an item with no TAXON_LIST_ITEM row.
  const QString item = NewKey("TAXLST");
  if (taxon.listed) {
    const QString key = Add(QStringLiteral("taxon"), {"taxon_key", "item_name", "entered_by", "entry_date"},
                            {NewKey("TAXONK"), taxon.name, kEnteredBy, kEntered});
    const QString version = taxon.versionKey.isEmpty() ? NewKey("TAXVER") : taxon.versionKey;
    Add(QStringLiteral("taxon_version"), {"taxon_version_key", "taxon_key", "entered_by", "entry_date"},
        {version, key, kEnteredBy, kEntered});
    // Only listed taxa get an entry, so TaxonKeyOf gives an empty string for the others.
    taxonOfItem_.insert(item, key);
    // With no recommended key, the item is its own preferred name.
    Add(QStringLiteral("taxon_list_item"),
        {"taxon_list_item_key", "taxon_version_key", "preferred_name", "entered_by", "entry_date"},
        {item, version, taxon.recommendedKey.isEmpty() ? item : taxon.recommendedKey, kEnteredBy, kEntered});
  }
  if (taxon.indexed)
    Add(QStringLiteral("index_taxon_name"),
        {"taxon_list_item_key", "actual_name", "preferred_name", "sort_order", "recommended_taxon_list_item_key"},
        {item, taxon.name, taxon.preferredName.isEmpty() ? taxon.name : taxon.preferredName,
         taxon.sortOrder.isEmpty() ? QVariant() : QVariant(taxon.sortOrder),
         taxon.recommendedKey.isEmpty() ? item : taxon.recommendedKey});
  return item;
}

QString Recorder6Case::AddSampleType(const QString& shortName) {
  return Add(QStringLiteral("sample_type"), {"sample_type_key", "short_name", "long_name", "entered_by", "entry_date"},
             {NewKey("SMTYPE"), shortName, shortName, kEnteredBy, kEntered});
}

QString Recorder6Case::AddQualifier(const QString& shortName) {
  return Add(QStringLiteral("measurement_qualifier"),
             {"measurement_qualifier_key", "short_name", "long_name", "entered_by", "entry_date"},
             {NewKey("MQUALI"), shortName, shortName, kEnteredBy, kEntered});
}

QString Recorder6Case::AddIndividual(const QString& forename, const QString& surname, const QString& key) {
  // An empty forename is stored as Null; the surname is always stored as given.
  return Add(QStringLiteral("individual"), {"name_key", "forename", "surname", "entered_by", "entry_date"},
             {key.isEmpty() ? NewKey("INDIVD") : key, forename.isEmpty() ? QVariant() : QVariant(forename), surname, kEnteredBy, kEntered});
}

QString Recorder6Case::EventOfSample(const QString& sample) const { return eventOfSample_.value(sample); }

QString Recorder6Case::AddRecorder(const QString& sample, const QString& individual) {
  // EventOfSample gives an empty key for a sample not made by AddSample.
  const QString seRecorder =
      Add(QStringLiteral("survey_event_recorder"),
          {"se_recorder_key", "name_key", "survey_event_key", "entered_by", "entry_date"},
          {NewKey("SEREC0"), individual, EventOfSample(sample), kEnteredBy, kEntered});
  Add(QStringLiteral("sample_recorder"), {"sample_key", "se_recorder_key", "entered_by", "entry_date"},
      {sample, seRecorder, kEnteredBy, kEntered});
  return seRecorder;
}

QString Recorder6Case::AddSite(const QString& name, const QVariant& fileCode, const QString& key) {
  // Every site gets the same fixed spatial reference and system; only the name, file code and key
  // vary.
  const QString location = Add(QStringLiteral("location"),
                               {"location_key", "spatial_ref", "spatial_ref_system", "file_code", "entered_by",
                                "entry_date"},
                               {key.isEmpty() ? NewKey("LOCATN") : key, "TQ1234", "OSGB", fileCode, kEnteredBy, kEntered});
  // Further names added through AddSiteName are also marked preferred.
  AddSiteName(location, name);
  return location;
}

QString Recorder6Case::AddSiteName(const QString& site, const QString& name) {
  return Add(QStringLiteral("location_name"),
             {"location_name_key", "item_name", "preferred", "location_key", "entered_by", "entry_date"},
             {NewKey("LOCNAM"), name, true, site, kEnteredBy, kEntered});
}

QString Recorder6Case::AddViceCounty(const QString& name, const QString& key, bool irish) {
  return Add(QStringLiteral("admin_area"),
             {"admin_area_key", "item_name", "admin_type_key", "entered_by", "entry_date"},
             {key.isEmpty() ? NewKey("ADMARE") : key, name, irish ? "NBNSYS0000000036" : "NBNSYS0000000032", kEnteredBy,
              kEntered});
}

void Recorder6Case::PlaceInViceCounty(const QString& site, const QString& viceCounty) {
  Add(QStringLiteral("location_admin_areas"),
      {"location_admin_areas_key", "location_key", "admin_area_key", "entered_by", "entry_date"},
      {NewKey("LOCADM"), site, viceCounty, kEnteredBy, kEntered});
}

QString Recorder6Case::Load(QString* error) {
  server_ = TestServerConnection(error);
  if (server_.isEmpty()) return {};
  // The schema name joins the process id with the low 48 bits of a random number in hex, which
  // makes a clash between runs on one server unlikely.
  schema_ = QStringLiteral("r6_%1_%2")
                .arg(QCoreApplication::applicationPid())
                .arg(QRandomGenerator::global()->generate64() & 0xffffffffffffull, 0, 16);
  // Every connection the engine opens on the case's text looks in the case's schema.
  const QString connection = server_ + QStringLiteral(";ConnSettings={SET search_path TO %1}").arg(schema_);
  try {
    OdbcEngine engine(10);
    auto server = engine.Open(server_, {});
    // The schema is created over the plain server connection before any connection whose search
    // path names it is opened.
    server->Query(QStringLiteral("CREATE SCHEMA %1").arg(schema_));
    auto db = engine.Open(connection, {});
    // The tables are created through the case's connection, so they land in the case's schema.
    for (const QString& statement : Recorder6SchemaStatements()) db->Query(statement);
    for (const Row& row : rows_) {
      // One "?" per column, so the values reach the server bound rather than spliced into the
      // text.
      QStringList marks(row.columns.size(), QStringLiteral("?"));
      // Rows go in in the order they were added, and the first failing statement ends the load.
      db->Query(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                    .arg(row.table, row.columns.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
                row.values);
    }
  } catch (const RunError& e) {
    // On error no connection text is returned, but schema_ and server_ stay set, so the destructor
    // still tries to drop the schema.
    if (error) *error = e.message();
    return {};
  }
  return connection;
}

}  // namespace fenwright::test
