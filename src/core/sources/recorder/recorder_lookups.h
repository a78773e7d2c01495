#pragma once
// The names behind Recorder's keys: the species name of a taxon list item, the short
// names of sample types and measurement qualifiers, and whether a survey event belongs
// to a chosen survey. Each is looked up with the recording program's own query the
// first time a key is met and kept for the run, which gives the per-call answers without
// a query per record. A failure goes to the error report under the lookup's own label
// and gives the empty text; after it that database is asked nothing more in the run
// (a damaged or lost database is reported once, not once per key), and the lookups say
// they failed, so that the run can end without replacing earlier outputs.
#include "app/report_error.h"
#include "engines/database.h"
#include "sources/recorder/recorder_reader.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace fenwright {

// Whether the lookups of one database have met a failure; once they have, they are over.
struct LookupState {
  bool ended = false;
};

// Runs a lookup step under the error report: true when it succeeded; false when it
// failed and the report said to go on (a Retry runs it again). With a state, a step of
// lookups that are over is not run (false), and a failure ends them.
bool ReportedStep(ErrorReporter& reporter, const QString& label, const std::function<void()>& step,
                  LookupState* state = nullptr);

class RecorderLookups {
 public:
  RecorderLookups(Database& database, ErrorReporter& reporter) : db_(database), reporter_(reporter) {}

  // ReadSampleMethod: SAMPLE_TYPE.SHORT_NAME of the key.
  QString SampleMethod(const QString& sampleTypeKey);
  // ReadSampleStage: MEASUREMENT_QUALIFIER.SHORT_NAME of the key.
  QString SampleStage(const QString& qualifierKey);
  // ReadGoodSample: whether the survey event's survey is one of the names (compared
  // exactly, letter case included).
  bool GoodSample(const QString& surveyEventKey, const QStringList& surveys);
  // A lookup failed: the answers since are empty.
  bool failed() const { return state_.ended; }

 private:
  QString ShortName(QHash<QString, QString>& cache, const QString& label, const QString& sql, const QString& key);

  Database& db_;
  ErrorReporter& reporter_;
  LookupState state_;
  QHash<QString, QString> methods_, stages_, surveyOfEvent_;
};

// Whether a dictionary has TAXON_VERSION between TAXON_LIST_ITEM and TAXON (Recorder 6
// and the dictionaries of Recorder 2002): a list item's TAXON_VERSION_KEY then names a
// taxon version, whose TAXON_KEY names the taxon, and the two keys differ.
bool HasTaxonVersions(Database& database);

// The species name of a taxon list item key, as each Recorder version keeps it.
class SpeciesNames {
 public:
  virtual ~SpeciesNames() = default;
  virtual QString Name(const QString& taxonListItemKey) = 0;
  // The same, from what a reader already read of the dictionary (facts.read); without
  // them the names are looked up.
  virtual QString Name(const QString& taxonListItemKey, const RecorderNameFacts& facts) {
    (void)facts;
    return Name(taxonListItemKey);
  }
  // A lookup failed: the names since are empty.
  bool failed() const { return state_.ended; }

 protected:
  LookupState state_;
};

// Recorder 2002: the dictionary NBNDICT.MDB (opened without a password). Open opens it
// and asks it once, before the run reads a record; otherwise it is opened at the first
// name. A dictionary that cannot be opened or read is reported once; its names are empty.
class DictionaryNames : public SpeciesNames {
 public:
  DictionaryNames(DatabaseEngine& engine, QString dictionaryPath, ErrorReporter& reporter)
      : engine_(engine), path_(std::move(dictionaryPath)), reporter_(reporter) {}
  QString Name(const QString& key) override;
  // Opens the dictionary and reads it once; throws RunError ("The species dictionary
  // PATH cannot be read: REASON", with the engine's number) when it cannot.
  void Open();

  // The name query of a list item key, through TAXON_VERSION or straight to TAXON.
  static QString Query(bool taxonVersions);

 private:
  DatabaseEngine& engine_;
  QString path_;
  ErrorReporter& reporter_;
  std::unique_ptr<Database> dictionary_;
  std::optional<bool> taxonVersions_;  // the dictionary has TAXON_VERSION
  QHash<QString, QString> names_;
};

// Recorder 2000: TAXON_LIST_ITEM and TAXON in the data file itself (ReadOldName), with
// TAXON_VERSION between them where the file has it.
class OldNames : public SpeciesNames {
 public:
  OldNames(Database& database, ErrorReporter& reporter) : db_(database), reporter_(reporter) {}
  QString Name(const QString& key) override;

 private:
  Database& db_;
  ErrorReporter& reporter_;
  std::optional<bool> taxonVersions_;
  QHash<QString, QString> names_;
};

// Recorder 6: names from TAXON_LIST_ITEM and TAXON, or preferred names from
// INDEX_TAXON_NAME once the preferred-name switch is on (it comes on with "Use
// &Preferred Names For R6", or at the first key found only in INDEX_TAXON_NAME, and
// stays on as long as the program runs). A name is looked up once per key while the
// switch keeps its state; the name found as the switch came on is not kept, as the
// recording program looks that key up afresh unless it comes again at once.
class Recorder6Names : public SpeciesNames {
 public:
  // taxonVersions: the database has TAXON_VERSION (HasTaxonVersions), as Recorder 6 has.
  Recorder6Names(Database& connection, bool& preferredSwitch, bool usePreferredNames, bool preferredOrder,
                 bool taxonVersions, ErrorReporter& reporter)
      : db_(connection), switch_(preferredSwitch), usePreferred_(usePreferredNames), preferredOrder_(preferredOrder),
        taxonVersions_(taxonVersions), reporter_(reporter) {}
  QString Name(const QString& key) override;
  QString Name(const QString& key, const RecorderNameFacts& facts) override;

 private:
  QString PreferredName(const QString& key, const RecorderNameFacts* facts);

  Database& db_;
  bool& switch_;
  bool usePreferred_;
  bool preferredOrder_;
  bool taxonVersions_;
  ErrorReporter& reporter_;
  QHash<QString, QString> listed_, preferred_;
};

}  // namespace fenwright
