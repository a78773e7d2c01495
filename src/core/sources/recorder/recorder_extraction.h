#pragma once
// The Recorder extraction: samples, each sample's taxon occurrences, each occurrence's
// measurement data rows and determination, one record per data row (or one for an
// occurrence that has a determination and no data rows), with the survey filter, the
// record filters of Recorder 6 and the name and short-name lookups. Recorder 2002 and
// 2000 are read from their Access files, Recorder 6 from its SQL Server.
#include "app/report_error.h"
#include "base/dates.h"
#include "sources/extraction.h"
#include "sources/record_filter.h"
#include "sources/source_kinds.h"
#include "sources/recorder/recorder_lookups.h"
#include "sources/recorder/recorder_reader.h"
#include "spatial/grid_ref.h"

#include <memory>
#include <optional>

namespace fenwright {

struct ExportSettings;
class DateReader;

class RecorderExtraction : public Extraction {
 public:
  explicit RecorderExtraction(const ExtractionSetup& setup);
  ~RecorderExtraction() override;

  void Run(ExtractionRun& run) override;
  ErrorPlace LastPlace() const override;

 private:
  struct Record;
  void ReadSamples(ExtractionRun& run, RecorderReader& reader);
  void ProcessOccurrence(ExtractionRun& run, RecorderReader& reader, const RecorderSampleRow& sample,
                         const RecorderOccurrenceRow& occurrence, Record& record);
  bool ReadDetermination(ExtractionRun& run, RecorderReader& reader, const RecorderSampleRow& sample,
                         const RecorderOccurrenceRow& occurrence, Record& record);
  void Hand(ExtractionRun& run, Record& record);
  void EndIfLookupsFailed(ExtractionRun& run);
  QString SpeciesName(const QString& taxonListItemKey, const RecorderNameFacts* facts);

  const ExtractionSetup setup_;  // a copy: the bundle of references may be a temporary
  const ExportSettings& settings_;
  DateReader& dates_;
  ErrorReporter reporter_;  // the lookups' own error reports
  GridRefChecker grid_;
  QString password_;
  std::unique_ptr<Database> database_;
  std::unique_ptr<RecorderLookups> lookups_;
  std::unique_ptr<SpeciesNames> names_;
  RecorderReader* reader_ = nullptr;
  bool recorder6_;
  bool recordTests_;  // the date, site, recorder and vice-county tests are made
  std::optional<RecordTests> tests_;  // with their key lists read once
  QString lastNameKey_, lastName_;  // a name is looked up only when the key changes
  bool ownSwitch_ = false;          // the preferred-name switch when the program keeps none
  qint64 undatedRecords_ = 0;       // records written with their entry date for want of a determination date
};

std::unique_ptr<Extraction> MakeRecorderExtraction(const ExtractionSetup& setup);

// "Cannot Locate Species Dictionary": Recorder 2002 names species from NBNDICT.MDB beside
// the data file, so the data path must name a folder.
std::optional<QString> DictionaryFolderMissing(const ExportSettings& settings);
// The dictionary of a Recorder 2002 data path: its folder and "NBNDICT.MDB" ("\\" and "/"
// both end a folder).
QString DictionaryPath(const QString& dataPath);

// A determination's vague start date as the program reads it: a whole number is a day
// number counted from 30/12/1899 (but for the shorthands yyyymm and yyyymmdd); anything
// else is its text read as a date, else, when it is a number, a day number.
DisplayDate ReadVagueDateStart(DateReader& dates, const QVariant& start);

// The run's one warning about records whose determination has no start date (VAGUE_DATE_START
// Null): they are written with their entry date.
QString UndatedRecordsWarning(qint64 records);

}  // namespace fenwright
