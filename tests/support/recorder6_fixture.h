#pragma once
// Recorder 6 databases for tests, on the PostgreSQL test server that ctest starts
// (scripts/pg-test-server, fixture "pg_server"). A case is described by intent (samples,
// occurrences, data rows, determinations, taxa, recorders, sites, vice counties,
// verification status); Load() writes it into a fresh schema through the ODBC engine,
// with bound values, and gives the connection text that reaches it.
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace fenwright::test {

// The ODBC connection text of the test server, read from $FENWRIGHT_PG_TEST_DIR/odbc.txt.
// Empty, with `error` set, when the server is not running.
QString TestServerConnection(QString* error = nullptr);

// The statements of the Recorder 6 schema (tests/support/recorder6/schema.sql).
QStringList Recorder6SchemaStatements();

struct Recorder6Sample {
  QVariant spatialRef = QStringLiteral("TQ 123 456");  // Null allowed
  QString survey;      // a survey key; empty: the case's default survey
  QString sampleType;  // a sample type key; empty: the default "Field record" type
  QString site;        // a location key; empty: no site
  QString key;         // SAMPLE_KEY; empty: a new one
  QString spatialRefSystem = QStringLiteral("OSGB");  // SPATIAL_REF_SYSTEM
};
struct Recorder6Occurrence {
  QDateTime entryDate = QDateTime(QDate(2001, 6, 1), QTime(0, 0), Qt::UTC);
  int verified = 0;  // 0 unverified, 1 failed or pending, 2 verified
  QVariant comment;
};
struct Recorder6Taxon {
  QString name;              // TAXON.ITEM_NAME and INDEX_TAXON_NAME.ACTUAL_NAME
  QString preferredName;     // INDEX_TAXON_NAME.PREFERRED_NAME; empty: the name
  QString recommendedKey;    // INDEX_TAXON_NAME.RECOMMENDED_TAXON_LIST_ITEM_KEY; empty: itself
  QString sortOrder;         // INDEX_TAXON_NAME.SORT_ORDER
  bool listed = true;        // has TAXON_LIST_ITEM, TAXON_VERSION and TAXON rows
  bool indexed = true;       // has an INDEX_TAXON_NAME row
  // TAXON_VERSION_KEY of its list item; empty: a new key, different from the taxon's.
  // It may be another taxon's TAXON_KEY.
  QString versionKey;
};
struct Recorder6Determination {
  QVariant vagueDateStart = 36526;  // Null allowed (an unknown date)
  QString determiner;               // empty: the case's default determiner
  bool preferred = true;            // PREFERRED: Recorder's current determination
  QString key;                      // TAXON_DETERMINATION_KEY; empty: a new one
};

class Recorder6Case {
 public:
  using Sample = Recorder6Sample;
  using Occurrence = Recorder6Occurrence;
  using Taxon = Recorder6Taxon;
  using Determination = Recorder6Determination;

  Recorder6Case();
  ~Recorder6Case();  // drops the loaded schema
  Recorder6Case(const Recorder6Case&) = delete;
  Recorder6Case& operator=(const Recorder6Case&) = delete;

  // Each returns the new row's 16-character key.
  QString AddSurvey(const QString& name);
  QString AddSample(const Sample& sample = {});
  QString AddOccurrence(const QString& sample, const Occurrence& occurrence = {});
  QString AddData(const QString& occurrence, const QVariant& data, const QString& qualifier = {});
  QString AddDetermination(const QString& occurrence, const QString& taxonListItem,
                           const QVariant& vagueDateStart = 36526, const QString& determiner = {});
  QString AddDetermination(const QString& occurrence, const QString& taxonListItem, const Determination& determination);
  QString AddTaxon(const Taxon& taxon);
  // The TAXON_KEY behind a list item made by AddTaxon.
  QString TaxonKeyOf(const QString& taxonListItem) const { return taxonOfItem_.value(taxonListItem); }
  QString AddSampleType(const QString& shortName);
  QString AddQualifier(const QString& shortName);
  QString AddIndividual(const QString& forename, const QString& surname, const QString& key = {});
  // The individual recorded the sample (SURVEY_EVENT_RECORDER and SAMPLE_RECORDER rows).
  QString AddRecorder(const QString& sample, const QString& individual);
  // A location with one name; FILE_CODE may be Null.
  QString AddSite(const QString& name, const QVariant& fileCode = QVariant(), const QString& key = {});
  QString AddSiteName(const QString& site, const QString& name);
  // A vice county: a British one (admin type NBNSYS0000000032) or an Irish one
  // (NBNSYS0000000036).
  QString AddViceCounty(const QString& name, const QString& key = {}, bool irish = false);
  void PlaceInViceCounty(const QString& site, const QString& viceCounty);

  // Writes the case into a schema of its own. Returns the ODBC connection text that
  // reaches it (empty, with `error` set, on failure).
  QString Load(QString* error = nullptr);
  const QString& schema() const { return schema_; }

 private:
  struct Row {
    QString table;
    QStringList columns;
    QVariantList values;
  };
  QString NewKey(const QString& tag);
  QString Add(const QString& table, const QStringList& columns, const QVariantList& values);
  QString DefaultSurveyEvent(const QString& survey);
  QString EventOfSample(const QString& sample) const;

  QList<Row> rows_;
  int serial_ = 0;
  QString defaultSurvey_, defaultSampleType_, defaultQualifier_, defaultDeterminer_;
  QHash<QString, QString> eventOfSurvey_;   // survey key → its survey event
  QHash<QString, QString> eventOfSample_;   // sample key → its survey event
  QHash<QString, QString> taxonOfItem_;     // list item key → its taxon
  QString schema_;
  QString server_;  // the connection text of the server, for dropping the schema
};

}  // namespace fenwright::test
