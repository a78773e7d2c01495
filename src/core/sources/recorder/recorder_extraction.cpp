#include "sources/recorder/recorder_extraction.h"

#include "base/dates.h"
#include "base/paths.h"
#include "base/run_error.h"
#include "base/values.h"
#include "sources/source_database.h"
#include "sources/record_filter.h"
#include "sources/recorder/query_reader.h"
#include "sources/recorder/stream_reader.h"
#include "sources/source_kinds.h"
#include "spatial/lat_long_ref.h"

#include <cmath>

namespace fenwright {
namespace {

// A value that must hold something to be turned into text.
QString RequiredText(const QVariant& value) {
  if (IsNull(value)) throw RunError(ErrorKind::InvalidUseOfNull, QStringLiteral("Invalid use of Null"));
  return ValueText(value);
}

// ReadDate of a field value in display form: a date value as its "dd/mm/yyyy" text is
// read, anything else as its text.
DisplayDate DisplayOfValue(DateReader& dates, const QVariant& value) {
  if (IsNull(value)) throw RunError(ErrorKind::InvalidUseOfNull, QStringLiteral("Invalid use of Null"));
  if (value.typeId() == QMetaType::QDateTime) return dates.Display(value.toDateTime().date());
  if (value.typeId() == QMetaType::QDate) return dates.Display(value.toDate());
  return dates.Display(ValueText(value));
}

}  // namespace

std::optional<QString> DictionaryFolderMissing(const ExportSettings& settings) {
  if (HasFolder(settings.DataPath)) return std::nullopt;
  return QStringLiteral("Cannot Locate Species Dictionary");
}

QString DictionaryPath(const QString& dataPath) { return FolderPart(dataPath) + QStringLiteral("NBNDICT.MDB"); }

DisplayDate ReadVagueDateStart(DateReader& dates, const QVariant& start) {
  const auto dayNumber = [&](double days) {
    if (std::fabs(days) >= 3'000'000) return DisplayDate{};
    return dates.Display(QDate(1899, 12, 30).addDays(static_cast<qint64>(days)));
  };
  // Recorder keeps the date as a whole number of days, and a whole-number field is read
  // as one: four digits are the days of 26/09/1902 to 17/05/1927, not a bare year (a
  // text field keeps the year reading). Only the shorthands yyyymm and yyyymmdd, which
  // as day numbers would lie centuries ahead, read as their text does.
  const int type = start.typeId();
  if ((type == QMetaType::Int || type == QMetaType::LongLong || type == QMetaType::Short ||
       type == QMetaType::UInt || type == QMetaType::ULongLong || type == QMetaType::UShort) &&
      !IsNull(start)) {
    // The usual 32-bit value read as it is held (the general conversion costs more
    // than the rest of the date).
    const qlonglong n = type == QMetaType::Int ? *static_cast<const int*>(start.constData()) : start.toLongLong();
    if (n < 0) return dayNumber(static_cast<double>(n));
    int digits = 1;
    for (qlonglong rest = n / 10; rest; rest /= 10) ++digits;
    if (digits != 6 && digits != 8) return dayNumber(static_cast<double>(n));
  }
  DisplayDate date = DisplayOfValue(dates, start);
  if (date.isEmpty() && IsNumericValue(start)) date = dayNumber(std::floor(LeadingNumberOfValue(start)));
  return date;
}

// The values of the record being built, kept from one record to the next as the
// recording program keeps them.
struct RecorderExtraction::Record {
  Occurrence occurrence;
  bool undated = false;  // the determination has no start date: the entry date stands
  QString sampleTypeKey;
  QString stageQualifier;
  QString taxonListItemKey;
  QString determiner;
  std::shared_ptr<const RecorderNameFacts> nameFacts;
  RecordKeys keys;
};

RecorderExtraction::RecorderExtraction(const ExtractionSetup& setup)
    : setup_(setup),
      settings_(setup.settings),
      dates_(setup.dates),
      reporter_(setup.prompts, setup.clock),
      password_(setup.settings.DefaultAccessPassword),
      recorder6_(setup.settings.SourceType == SourceCode::Recorder6),
      recordTests_(recorder6_ && setup.filters.FiltersApplied) {
  if (recordTests_) tests_.emplace(setup_.filters);
}

RecorderExtraction::~RecorderExtraction() = default;

std::unique_ptr<Extraction> MakeRecorderExtraction(const ExtractionSetup& setup) {
  return std::make_unique<RecorderExtraction>(setup);
}

ErrorPlace RecorderExtraction::LastPlace() const {
  if (!reader_ || !recorder6_) return {};
  return {reader_->lastField, reader_->lastQuery};
}

void RecorderExtraction::Run(ExtractionRun& run) {
  const ExportSettings& s = settings_;
  const bool r2000 = s.SourceType == SourceCode::Recorder2000;
  // Recorder 6: the program's connection, as it stands (a run does not open another).
  Attempt(run, [&] { database_ = OpenSourceDatabase(setup_.engines, s, password_, run); });
  if (!database_) throw JumpToWrapUp{};
  Database* db = database_.get();
  lookups_ = std::make_unique<RecorderLookups>(*db, reporter_);

  RecorderQueryOptions options;
  // The shape of the database: which determination is Recorder's current one, and how a
  // list item names its taxon.
  Attempt(run, [&] { options.preferredColumn = HasColumn(*db, QStringLiteral("TAXON_DETERMINATION"), QStringLiteral("PREFERRED")); });
  if (recorder6_) Attempt(run, [&] { options.taxonVersions = HasTaxonVersions(*db); });
  if (recorder6_)
    names_ = std::make_unique<Recorder6Names>(*db, setup_.preferredNameSwitch ? *setup_.preferredNameSwitch : ownSwitch_,
                                              s.UsePreferredNames, setup_.filters.PreferredOrder, options.taxonVersions,
                                              reporter_);
  else if (r2000)
    names_ = std::make_unique<OldNames>(*db, reporter_);
  else {
    // The dictionary is opened before a record is read: one that cannot be read ends the
    // run before any earlier output is replaced.
    auto dictionary = std::make_unique<DictionaryNames>(setup_.engines.Engine(EngineKind::Jet),
                                                        NativePath(DictionaryPath(s.DataPath)), reporter_);
    if (!Attempt(run, [&] { dictionary->Open(); })) {
      run.feedback().Fail();
      throw JumpToWrapUp{};
    }
    names_ = std::move(dictionary);
  }

  options.recorder6 = recorder6_;
  options.qualifierText = r2000;
  options.surveys = s.Surveys.AllSurveysSelected() ? QStringList{} : s.Surveys.SelectedNames();
  options.recordStatus = recorder6_ ? setup_.filters.RecordStatus : kAnyRecordStatus;
  options.locationKeys = recordTests_ && (!setup_.filters.SiteKeys.isEmpty() || !setup_.filters.ViceCountyKeys.isEmpty());
  options.recorderKeys = recordTests_ && !setup_.filters.IndividualKeys.isEmpty();

  // One warning at the end for the records dated by their entry date, however the loop
  // ends.
  undatedRecords_ = 0;
  struct UndatedWarning {
    ExtractionRun& run;
    const qint64& count;
    ~UndatedWarning() {
      try {
        if (count > 0) run.Warning(UndatedRecordsWarning(count));
      } catch (...) {
        // the run is ending on its own failure, which is what it reports
      }
    }
  } undatedWarning{run, undatedRecords_};

  // The streams, unless the reference reading is asked for or the database lacks what
  // the streams read (the reference then meets the same gap and names its place).
  if (!setup_.queryPerRow) {
    StreamReader streams(*db, options);
    try {
      reader_ = &streams;
      ReadSamples(run, streams);
      reader_ = nullptr;
      return;
    } catch (const StreamsUnavailable&) {
      reader_ = nullptr;
    }
  }
  QueryReader queries(*db, options);
  reader_ = &queries;
  try {
    ReadSamples(run, queries);
  } catch (...) {
    reader_ = nullptr;
    throw;
  }
  reader_ = nullptr;
}

void RecorderExtraction::ReadSamples(ExtractionRun& run, RecorderReader& reader) {
  const ExportSettings& s = settings_;
  qint64 count = 0;
  // Streams that cannot be opened are given up before anything is read: the caller then
  // reads query by query.
  bool unavailable = false;
  const bool begun = Attempt(run, [&] {
    try {
      count = reader.Begin();
    } catch (const StreamsUnavailable&) {
      unavailable = true;
    }
  });
  if (unavailable) throw StreamsUnavailable("the streams cannot be read");
  if (!begun || count == 0) return;
  Feedback& feedback = run.feedback();
  feedback.Progress(count, 0);

  const bool surveyTest = !recorder6_ && !s.Surveys.AllSurveysSelected();
  const QStringList surveys = s.Surveys.SelectedNames();
  Record record;
  RecorderSampleRow sample;
  qint64 done = 0;
  int failedInARow = 0;
  while (true) {
    bool more = true;
    if (!Attempt(run, [&] { more = reader.NextSample(sample); })) {
      if (++failedInARow > 1) {  // the sample query itself no longer answers
        feedback.Fail();
        break;
      }
    } else {
      failedInARow = 0;
    }
    if (!more) break;

    bool take = true;
    if (surveyTest) {
      QString event;
      take = Attempt(run, [&] { event = KeyText(RequiredText(sample.surveyEventKey)); }) &&
             lookups_->GoodSample(event, surveys);
      EndIfLookupsFailed(run);
    }
    if (take) {
      Attempt(run, [&] { record.sampleTypeKey = KeyText(RequiredText(sample.sampleTypeKey)); });
      const QString spatialRef = ValueText(Dbl(sample.spatialRef));
      record.occurrence.GridRef = grid_.CheckGridRef(StripChar(spatialRef, QLatin1Char(' ')));
      // A GPS position (Recorder's system "LTLN", "51.5000N, 0.1000W") goes to the grid
      // square it falls in; an Irish Grid reference ("OSNI") is taken as it stands.
      if (record.occurrence.GridRef.isEmpty())
        if (const auto position = ReadLatLongRef(spatialRef))
          record.occurrence.GridRef = grid_.CheckGridRef(LatLongToGridRef(*position));
      QList<RecorderOccurrenceRow> occurrences;
      Attempt(run, [&] { occurrences = reader.Occurrences(sample); });
      for (const RecorderOccurrenceRow& occurrence : occurrences) ProcessOccurrence(run, reader, sample, occurrence, record);
    }
    feedback.Progress(count, ++done);
    if (!feedback.KeepGoing()) break;
  }
}

void RecorderExtraction::ProcessOccurrence(ExtractionRun& run, RecorderReader& reader, const RecorderSampleRow& sample,
                                           const RecorderOccurrenceRow& occurrence, Record& r) {
  Attempt(run, [&] {
    const DisplayDate entry = DisplayOfValue(dates_, occurrence.entryDate);
    r.occurrence.RecordDate = entry;
    r.occurrence.ItemDate = entry;
  });
  r.undated = false;
  QList<RecorderDataValues> rows;
  Attempt(run, [&] { rows = reader.DataRows(occurrence); });
  if (rows.isEmpty()) {
    if (!ReadDetermination(run, reader, sample, occurrence, r)) return;
    r.occurrence.CountOne = QStringLiteral("1");
    r.stageQualifier.clear();
    Hand(run, r);
    return;
  }
  for (const RecorderDataValues& row : rows) {
    r.occurrence.CountOne = row.data;
    Attempt(run, [&] {
      r.stageQualifier = RequiredText(row.qualifier);
      if (settings_.SourceType != SourceCode::Recorder2000) r.stageQualifier = KeyText(r.stageQualifier);  // a key
    });
    ReadDetermination(run, reader, sample, occurrence, r);
    Hand(run, r);
  }
}

bool RecorderExtraction::ReadDetermination(ExtractionRun& run, RecorderReader& reader, const RecorderSampleRow& sample,
                                           const RecorderOccurrenceRow& occurrence, Record& r) {
  std::optional<RecorderDeterminationRow> determination;
  Attempt(run, [&] { determination = reader.Determination(occurrence); });
  if (recordTests_) {
    const RecordFilterSet& f = setup_.filters;
    r.keys = {};
    if (!f.IndividualKeys.isEmpty()) Attempt(run, [&] { r.keys.recorder = reader.RecorderNameKey(sample); });
    if (!f.SiteKeys.isEmpty() || !f.ViceCountyKeys.isEmpty()) r.keys.location = KeyText(Dbl(sample.locationKey));
    if (!f.ViceCountyKeys.isEmpty()) Attempt(run, [&] { r.keys.adminArea = reader.AdminAreaKey(r.keys.location); });
  }
  if (!determination) {
    r.taxonListItemKey.clear();
    r.determiner.clear();
    r.nameFacts = {};
    return false;
  }
  // No start date (Recorder leaves it Null for an unknown date and some vague ones): no
  // date is read, and the record keeps the entry date it has.
  r.undated = IsNull(determination->vagueDateStart);
  if (!r.undated)
    Attempt(run, [&] {
      const DisplayDate date = ReadVagueDateStart(dates_, determination->vagueDateStart);
      r.occurrence.RecordDate = date;
      if (!date.isEmpty()) r.occurrence.ItemDate = date;
    });
  Attempt(run, [&] { r.taxonListItemKey = KeyText(RequiredText(determination->taxonListItemKey)); });
  r.determiner = KeyText(Dbl(determination->determiner));
  r.nameFacts = determination->names;
  return true;
}

QString RecorderExtraction::SpeciesName(const QString& key, const RecorderNameFacts* facts) {
  static const RecorderNameFacts kUnread;
  if (key.isEmpty()) return QString();
  // The records of an occurrence's data rows come one after another with the same key.
  if (key != lastNameKey_) {
    lastName_ = names_->Name(key, facts ? *facts : kUnread);
    lastNameKey_ = key;
  }
  return lastName_;
}

// The name, the record tests of Recorder 6, the values the symbol rule reads, and the
// record builder.
void RecorderExtraction::Hand(ExtractionRun& run, Record& r) {
  Occurrence& o = r.occurrence;
  o.TaxonListItemKey = r.taxonListItemKey;
  o.SpeciesName = SpeciesName(r.taxonListItemKey, r.nameFacts.get());
  EndIfLookupsFailed(run);
  if (recordTests_ && !tests_->Passes(dates_.ReadDate(o.RecordDate.text, DateMode::Comparison), r.keys)) return;
  const ExportSettings& s = settings_;
  if (s.SymbolSource == SymbolRule::SampleMethod) o.SampleMethod = lookups_->SampleMethod(r.sampleTypeKey);
  if (s.SymbolSource == SymbolRule::Stage)
    o.Stage = s.SourceType == SourceCode::Recorder2000 ? r.stageQualifier : lookups_->SampleStage(r.stageQualifier);
  EndIfLookupsFailed(run);
  if (run.AddRecord(o) && r.undated) ++undatedRecords_;
}

QString UndatedRecordsWarning(qint64 records) {
  return records == 1 ? QStringLiteral("1 record has a determination without a date: it is dated by its entry date")
                      : QStringLiteral("%1 records have a determination without a date: they are dated by their entry "
                                       "date")
                            .arg(records);
}

// A lookup that failed (reported once) would leave every later record without its name
// or symbol: the run ends, and its records replace no earlier output.
void RecorderExtraction::EndIfLookupsFailed(ExtractionRun& run) {
  if (!lookups_->failed() && !names_->failed()) return;
  run.feedback().Fail();
  throw JumpToWrapUp{};
}

}  // namespace fenwright
