#pragma once
// Recorder 2002 and Recorder 2000 Access databases described by what they hold: surveys
// and their events, samples with a spatial reference and a sample type, taxon
// occurrences with their entry date, measurement data rows and determinations, and the
// species dictionary.
//
// Recorder 2002 keeps its records in NBNDATA.MDB and the dictionary (TAXON_LIST_ITEM,
// TAXON) in NBNDICT.MDB beside it; a data row's qualifier is a MEASUREMENT_QUALIFIER_KEY.
// Recorder 2000 holds everything in NBNDATA.MDB; a data row's qualifier is the text field
// QUALIFIER (its MEASUREMENT_QUALIFIER table is written only when rows were added to it).
// Keys are 16-character texts as Recorder makes them (a site ID and a sequence); every
// key the builder makes is different from every other.
//
//   RecorderDatabase db(RecorderVersion::Recorder2002);
//   const QString bufo = db.AddTaxon("Bufo bufo");
//   RecorderSample& s = db.AddSample(db.AddSurveyEvent(db.AddSurvey("Garden Survey")), "TQ 123 456",
//                                    db.AddSampleType("Field Observation"));
//   s.AddOccurrence(QDate(1998, 5, 12)).Determine(bufo, QDate(1998, 5, 1))
//       .AddData("3", db.Qualifier("Adult")).AddData("12").AddData("C");
//   s.AddOccurrence(QDate(1998, 5, 12));  // neither data rows nor a determination
//   QCOMPARE(db.Write(dir.path()), QString());
#include "support/mdb_writer.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>
#include <deque>
#include <functional>
#include <memory>

namespace fenwright::test {

enum class RecorderVersion { Recorder2002, Recorder2000 };

// How the vague dates (VAGUE_DATE_START, VAGUE_DATE_END) are stored: as Recorder does,
// a Long Integer day number (days since 30/12/1899, which is day 0), or as Date/Time.
enum class VagueDateStorage { DayNumber, DateTime };

// The key maker of one database: a site ID and a running number, as Recorder's keys.
class RecorderKeys {
 public:
  QString Next(const char* siteId);

 private:
  qint64 next_ = 1;
};

// Every value that may be Null is a QVariant, an invalid one being Null. Name keys
// (DETERMINER, ENTERED_BY) come from another site, "LC000002".
struct RecorderDataRow {
  QString key;         // TAXON_OCCURRENCE_DATA_KEY
  QVariant data;       // DATA, text
  QVariant qualifier;  // MEASUREMENT_QUALIFIER_KEY (2002) or QUALIFIER text (2000)
};

struct RecorderDetermination {
  QString key;               // TAXON_DETERMINATION_KEY
  QVariant taxonListItemKey;  // TAXON_LIST_ITEM_KEY
  // VAGUE_DATE_START: a QDate (or QDateTime) stored in the database's form, or a whole
  // number taken as the day number itself.
  QVariant vagueDateStart;
  QVariant determiner;  // DETERMINER, a name key
  // PREFERRED, Recorder's current determination; invalid: yes for the occurrence's
  // first determination only.
  QVariant preferred = {};
  // VAGUE_DATE_TYPE ("D", "DD", "O", "Y", "-Y", "U", ...) and VAGUE_DATE_END as given
  // (in the start's forms); with no type, the end is the start and the type "D" (or
  // "U" with no start).
  QVariant vagueDateType = {};
  QVariant vagueDateEnd = {};
};

struct RecorderOccurrence {
  QString key;         // TAXON_OCCURRENCE_KEY
  QVariant entryDate;  // ENTRY_DATE, QDate or QDateTime
  QList<RecorderDataRow> data;
  QList<RecorderDetermination> determinations;  // in row order; the first is the one read

  // Adds a data row with a key of its own.
  RecorderOccurrence& AddData(const QVariant& value, const QVariant& qualifier = {});
  // Adds a determination. The determiner defaults to one fixed name key.
  RecorderOccurrence& Determine(const QVariant& taxonListItemKey, const QVariant& vagueDateStart,
                                const QVariant& determiner = QStringLiteral("LC00000200000001"));

  RecorderKeys* keys = nullptr;  // set by AddOccurrence
};

struct RecorderSample {
  QString key;             // SAMPLE_KEY
  QVariant surveyEventKey;  // SURVEY_EVENT_KEY
  QVariant spatialRef;     // SPATIAL_REF, text
  QVariant sampleTypeKey;  // SAMPLE_TYPE_KEY
  QVariant locationKey;    // LOCATION_KEY
  QVariant vagueDate;      // the sample's own VAGUE_DATE_START and _END, as a determination's
  QVariant vagueDateType;  // with vagueDateEnd, as a determination's
  QVariant vagueDateEnd;
  std::deque<RecorderOccurrence> occurrences;  // a reference to one stays valid

  RecorderOccurrence& AddOccurrence(const QVariant& entryDate);

  RecorderKeys* keys = nullptr;  // set by AddSample
};

struct RecorderNamedRow {
  QString key;
  QVariant name;
};
struct RecorderListItem {
  QString key;                // TAXON_LIST_ITEM_KEY
  // TAXON_VERSION_KEY: a TAXON_VERSION row's key where the dictionary has that table,
  // else joined to TAXON.TAXON_KEY
  QVariant taxonVersionKey;
};

class RecorderDatabase {
 public:
  explicit RecorderDatabase(RecorderVersion version, VagueDateStorage vagueDates = VagueDateStorage::DayNumber);
  RecorderDatabase(const RecorderDatabase&) = delete;
  RecorderDatabase& operator=(const RecorderDatabase&) = delete;

  RecorderVersion version() const { return version_; }
  VagueDateStorage vagueDates() const { return vagueDates_; }
  // The database password of NBNDATA.MDB (the dictionary never has one).
  QString password;
  // The dictionary has TAXON_VERSION between TAXON_LIST_ITEM and TAXON, as Recorder
  // 2002's NBNDICT.MDB: AddTaxon then gives each taxon a version with a key of its own.
  // Set before the first AddTaxon.
  bool taxonVersions = false;

  // Each Add makes a new row and returns its key.
  QString AddSurvey(const QVariant& name);
  QString AddSurveyEvent(const QVariant& surveyKey);
  QString AddSampleType(const QVariant& shortName);
  QString AddQualifier(const QVariant& shortName);  // MEASUREMENT_QUALIFIER
  // A taxon (TAXON) and a list item (TAXON_LIST_ITEM) naming it; returns the list item
  // key, which determinations carry.
  // With taxonVersions, versionKey (when given) is the version's key, which may be some
  // other taxon's TAXON_KEY.
  QString AddTaxon(const QVariant& itemName, const QString& versionKey = {});
  // A further list item for a taxon key (which need not be in TAXON, or may be Null).
  QString AddListItem(const QVariant& taxonVersionKey);
  // The taxon key that a list item made by AddTaxon names.
  QString TaxonKey(const QString& listItemKey) const;

  // What a data row holds for the qualifier with this short name: for Recorder 2002 the
  // key of its MEASUREMENT_QUALIFIER row (made on first use), for Recorder 2000 the text.
  QVariant Qualifier(const QString& shortName);

  RecorderSample& AddSample(const QVariant& surveyEventKey, const QVariant& spatialRef,
                            const QVariant& sampleTypeKey = {}, const QVariant& locationKey = {});

  // Writes NBNDATA.MDB, and for Recorder 2002 NBNDICT.MDB, into folder, and reads them
  // back with mdbtools. Empty when both are sound, else what failed.
  QString Write(const QString& folder) const;

  // For large databases: the samples come from walk, which calls its visitor once per
  // sample in order and is walked once per table that holds sample data, instead of
  // from AddSample. Writes to the given paths (dictionaryPath is ignored for Recorder
  // 2000) without the mdbtools check. Empty when written, else what failed.
  using SampleVisitor = std::function<void(const RecorderSample&)>;
  using SampleWalk = std::function<void(const SampleVisitor&)>;
  QString Write(const QString& dataPath, const QString& dictionaryPath, const SampleWalk& walk,
                QDateTime created = QDateTime(QDate(2010, 4, 17), QTime(9, 30))) const;

  // The rows of the small tables, in order.
  QList<RecorderNamedRow> surveys, sampleTypes, qualifiers, taxa;
  QList<std::pair<QString, QVariant>> surveyEvents;  // key, SURVEY_KEY
  QList<RecorderListItem> listItems;
  QList<std::pair<QString, QString>> versions;  // TAXON_VERSION: key, TAXON_KEY
  std::deque<RecorderSample> samples;

 private:
  RecorderVersion version_;
  VagueDateStorage vagueDates_;
  std::unique_ptr<RecorderKeys> keys_;
};

}  // namespace fenwright::test
