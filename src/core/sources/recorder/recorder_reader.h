#pragma once
// What the Recorder loop reads: samples, each sample's taxon occurrences, each
// occurrence's measurement data rows and its determination, and for the record filters a
// sample's recorder and a location's administrative area. Two readers give the same
// answers: one runs the recording program's own query per sample, occurrence and row
// (QueryReader, the reference), the other reads each table in one ordered stream and
// merges them (StreamReader, for speed over a network).
#include "sources/record_filter.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <memory>
#include <optional>

namespace fenwright {

class Database;

// Field values as the database gives them (an invalid QVariant is Null).
struct RecorderSampleRow {
  QVariant key;             // SAMPLE_KEY
  QVariant sampleTypeKey;   // SAMPLE_TYPE_KEY
  QVariant spatialRef;      // SPATIAL_REF, or SAMPLESPATIALREF of the survey query
  QVariant surveyEventKey;  // SURVEY_EVENT_KEY (Access survey filter)
  QVariant locationKey;     // LOCATION_KEY (Recorder 6 site and vice-county filters)
};

struct RecorderOccurrenceRow {
  QVariant key;        // TAXON_OCCURRENCE_KEY
  QVariant entryDate;  // ENTRY_DATE
};

struct RecorderDataValues {
  QVariant data;       // DATA
  QVariant qualifier;  // MEASUREMENT_QUALIFIER_KEY, or QUALIFIER for Recorder 2000
};

// What Recorder 6's name lookups would find for a determination's taxon list item key,
// read with the determination: its TAXON_LIST_ITEM and TAXON names, its INDEX_TAXON_NAME
// row and the row of its recommended key. The keys are those tables' primary keys, so
// each lookup finds at most the one row.
struct RecorderNameFacts {
  bool read = false;           // false: the names are to be looked up
  QVariant listedName;         // TAXON.ITEM_NAME through TAXON_LIST_ITEM (Null: no row)
  bool indexed = false;        // the key has an INDEX_TAXON_NAME row
  QVariant preferredName;      // its PREFERRED_NAME
  QVariant recommendedKey;     // its RECOMMENDED_TAXON_LIST_ITEM_KEY
  bool recommendedIndexed = false;  // the recommended key has an INDEX_TAXON_NAME row
  QVariant actualName;         // that row's ACTUAL_NAME
  QVariant sortOrder;          // that row's SORT_ORDER
};

struct RecorderDeterminationRow {
  QVariant key;               // TAXON_DETERMINATION_KEY
  bool preferred = false;     // PREFERRED is yes (Recorder's current determination)
  QVariant vagueDateStart;    // VAGUE_DATE_START
  QVariant taxonListItemKey;  // TAXON_LIST_ITEM_KEY
  QVariant determiner;        // DETERMINER
  // Read with the determination (shared by every determination of the key); none: the
  // names are looked up.
  std::shared_ptr<const RecorderNameFacts> names;
};

// Which of an occurrence's determinations is read: the one Recorder marks as its current
// one (PREFERRED), else the one with the lowest key; among several marked, the lowest
// key. True when a is to be read rather than b. Both readers choose with this, so that
// they agree whatever order the server hands the rows over in.
bool ReadBefore(const RecorderDeterminationRow& a, const RecorderDeterminationRow& b);

// Keys in the order the servers sort them: Recorder's keys are letters and digits,
// sorted without regard to letter case; trailing spaces are no part of a key.
int CompareKeys(const QString& a, const QString& b);

// Whether a table of the database has the column: false when the table or the column is
// missing. Any other failure is thrown.
bool HasColumn(Database& database, const QString& table, const QString& column);

// What a reader needs to know of the run.
struct RecorderQueryOptions {
  bool recorder6 = false;            // the survey filter in the sample query; VERIFIED
  bool qualifierText = false;        // Recorder 2000: QUALIFIER instead of MEASUREMENT_QUALIFIER_KEY
  QStringList surveys;               // the selected survey names; empty: every survey
  int recordStatus = kAnyRecordStatus;  // else the VERIFIED value to match
  bool locationKeys = false;         // LOCATION_KEY is read (site or vice-county filter)
  bool recorderKeys = false;         // the samples' recorders are looked up (recorder filter)
  bool preferredColumn = false;      // TAXON_DETERMINATION has PREFERRED
  bool taxonVersions = false;        // Recorder 6: names go through TAXON_VERSION
};

class RecorderReader {
 public:
  virtual ~RecorderReader() = default;

  // Runs the sample query; returns the number of samples.
  virtual qint64 Begin() = 0;
  // The next sample; false after the last.
  virtual bool NextSample(RecorderSampleRow& sample) = 0;
  // The occurrences of the sample just read, in the order read.
  virtual QList<RecorderOccurrenceRow> Occurrences(const RecorderSampleRow& sample) = 0;
  virtual QList<RecorderDataValues> DataRows(const RecorderOccurrenceRow& occurrence) = 0;
  // The determination of an occurrence that is read (ReadBefore), if it has one.
  virtual std::optional<RecorderDeterminationRow> Determination(const RecorderOccurrenceRow& occurrence) = 0;
  // NAME_KEY of the sample's first recorder (SAMPLE_RECORDER, then SURVEY_EVENT_RECORDER);
  // empty when a row is missing.
  virtual QString RecorderNameKey(const RecorderSampleRow& sample) = 0;
  // ADMIN_AREA_KEY of the location's first administrative area; empty when none.
  virtual QString AdminAreaKey(const QString& locationKey) = 0;

  // The last field asked for and the last query run (Recorder 6's structure message).
  QString lastField;
  QString lastQuery;
};

}  // namespace fenwright
