/*
 * Describes a Recorder 2000 or Recorder 2002 database in memory (surveys, samples with their
 * occurrences, data rows and determinations, taxa and list items) and writes it as Access files
 * with MdbWriter. Every key comes from one RecorderKeys counter, which the database shares with
 * its samples and occurrences through a pointer, so serials never repeat. Write lays out each
 * table through Layout, whose columns depend on the version and on how vague dates are stored.
 * Recorder 2000 gets one file; Recorder 2002 gets a data file and a separate dictionary file for
 * the taxa. Write(folder) then reads the files back with mdbtools and compares row counts.
 */
#include "support/recorder_fixture.h"

#include "support/mdbtools_check.h"

#include <QDir>

namespace fenwright::test {
namespace {

// These fixed keys fill the columns that every written row needs but that the tests do not vary.
const QString kEnteredBy = QStringLiteral("LC00000200000001");
const QString kRecordType = QStringLiteral("NBNSYS0000000001");
const QString kSubstrate = QStringLiteral("NBNSYS0000000004");
const QString kDeterminationType = QStringLiteral("NBNSYS0000000003");
const QString kDeterminerRole = QStringLiteral("NBNSYS0000000003");
const QString kMeasurementUnit = QStringLiteral("NBNSYS0000000009");
const QString kMeasurementType = QStringLiteral("NBNSYS0000000014");
const QString kTaxonListVersion = QStringLiteral("NBNSYS0000000020");
const QString kTaxonRank = QStringLiteral("NBNSYS0000000012");

// Every key column is 16-character text.
MdbColumn Key(const char* name) { return {QString::fromLatin1(name), MdbType::Text, 16}; }
MdbColumn Text(const char* name, int length) { return {QString::fromLatin1(name), MdbType::Text, length}; }
MdbColumn Of(const char* name, MdbType type) { return {QString::fromLatin1(name), type}; }

// Day zero of the day-number scale: day 2 is 1900-01-01.
const QDate kDayZero(1899, 12, 30);

// A vague date's end and type as the database stores them: as given with a type, else
// the start and "D" ("U" without a start).
std::pair<QVariant, QVariant> EndAndType(const QVariant& start, const QVariant& end, const QVariant& type) {
  // With a type given, the end is taken as given even when it is invalid; callers pass start and
  // end already converted.
  if (type.isValid()) return {end, type};
  return {start, start.isValid() ? QStringLiteral("D") : QStringLiteral("U")};
}

// A determination's or sample's vague date as the database stores it.
QVariant VagueDate(const QVariant& value, VagueDateStorage storage) {
  // Null stays Null in both storages.
  if (!value.isValid()) return {};
  const bool isDate = value.typeId() == QMetaType::QDate || value.typeId() == QMetaType::QDateTime;
  bool whole = false;
  const qint64 dayNumber = value.toLongLong(&whole);
  // Only whole values that are neither dates nor strings count as day numbers; text that holds
  // digits does not.
  const bool isNumber = !isDate && value.typeId() != QMetaType::QString && whole;
  // Day-number storage turns a date into its count of days from kDayZero: QDate(1900, 1, 1) gives
  // 2.
  if (storage == VagueDateStorage::DayNumber) {
    if (isDate) {
      const QDate date = value.typeId() == QMetaType::QDate ? value.toDate() : value.toDateTime().date();
      return qint32(kDayZero.daysTo(date));
    }
    return value;  // a day number as it is; anything else the writer refuses
  }
  // Date-time storage turns a day number into midnight of that day, so 2 gives 1900-01-01 00:00;
  // dates and anything else pass unchanged.
  if (isNumber) return QDateTime(kDayZero.addDays(dayNumber), QTime(0, 0));
  return value;
}

// Holds the table layouts of one written database. Each method declares a table's columns with
// AddTable and then adds its rows, filling the columns the tests do not vary with fixed values.
class Layout {
 public:
  Layout(RecorderVersion version, VagueDateStorage storage) : version_(version), storage_(storage) {}

  MdbColumn VagueDateColumn(const char* name) const {
    // Day-number storage uses a long-integer column and the other storage a date-time column, for
    // every vague date column written.
    return Of(name, storage_ == VagueDateStorage::DayNumber ? MdbType::LongInteger : MdbType::DateTime);
  }

  void Surveys(MdbWriter& w, const QList<RecorderNamedRow>& rows, const QVariant& created) const {
    w.AddTable("SURVEY", {Key("SURVEY_KEY"), Text("ITEM_NAME", 100), Of("DESCRIPTION", MdbType::Memo), Key("RUN_BY"),
                          Key("ENTERED_BY"), Of("ENTRY_DATE", MdbType::DateTime)});
    for (const RecorderNamedRow& r : rows) w.AddRow({r.key, r.name, QVariant(), kEnteredBy, kEnteredBy, created});
  }

  void SurveyEvents(MdbWriter& w, const QList<std::pair<QString, QVariant>>& rows, const QVariant& created) const {
    w.AddTable("SURVEY_EVENT", {Key("SURVEY_EVENT_KEY"), VagueDateColumn("VAGUE_DATE_START"), VagueDateColumn("VAGUE_DATE_END"),
                                Text("VAGUE_DATE_TYPE", 2), Text("SPATIAL_REF", 40), Key("LOCATION_KEY"), Key("SURVEY_KEY"),
                                Key("ENTERED_BY"), Of("ENTRY_DATE", MdbType::DateTime)});
    // Survey events carry no date: both ends are Null and the type is "U".
    for (const auto& [key, survey] : rows)
      w.AddRow({key, QVariant(), QVariant(), QStringLiteral("U"), QVariant(), QVariant(), survey, kEnteredBy, created});
  }

  void SampleTypes(MdbWriter& w, const QList<RecorderNamedRow>& rows, const QVariant& created) const {
    w.AddTable("SAMPLE_TYPE", {Key("SAMPLE_TYPE_KEY"), Text("SHORT_NAME", 20), Text("LONG_NAME", 100), Key("ENTERED_BY"),
                               Of("ENTRY_DATE", MdbType::DateTime)});
    for (const RecorderNamedRow& r : rows) w.AddRow({r.key, r.name, r.name, kEnteredBy, created});
  }

  void Qualifiers(MdbWriter& w, const QList<RecorderNamedRow>& rows, const QVariant& created) const {
    w.AddTable("MEASUREMENT_QUALIFIER", {Key("MEASUREMENT_QUALIFIER_KEY"), Text("SHORT_NAME", 40), Text("LONG_NAME", 100),
                                         Key("MEASUREMENT_TYPE_KEY"), Key("ENTERED_BY"), Of("ENTRY_DATE", MdbType::DateTime)});
    for (const RecorderNamedRow& r : rows) w.AddRow({r.key, r.name, r.name, kMeasurementType, kEnteredBy, created});
  }

  void ListItems(MdbWriter& w, const QList<RecorderListItem>& rows, const QVariant& created) const {
    w.AddTable("TAXON_LIST_ITEM", {Key("TAXON_LIST_ITEM_KEY"), Key("TAXON_VERSION_KEY"), Key("TAXON_LIST_VERSION_KEY"),
                                   Key("PREFERRED_NAME"), Of("SORT_CODE", MdbType::LongInteger), Key("TAXON_RANK_KEY"),
                                   Key("ENTERED_BY"), Of("ENTRY_DATE", MdbType::DateTime)});
    // Sort codes count 1, 2, 3 in the order the items were added, and each item is its own
    // preferred name.
    qint32 sortCode = 0;
    for (const RecorderListItem& r : rows)
      w.AddRow({r.key, r.taxonVersionKey, kTaxonListVersion, r.key, ++sortCode, kTaxonRank, kEnteredBy, created});
  }

  void Versions(MdbWriter& w, const QList<std::pair<QString, QString>>& rows, const QVariant& created) const {
    w.AddTable("TAXON_VERSION", {Key("TAXON_VERSION_KEY"), Key("TAXON_KEY"), Text("ATTRIBUTE", 10), Text("AUTHORITY", 40),
                                 Key("ENTERED_BY"), Of("ENTRY_DATE", MdbType::DateTime),
                                 Of("SYSTEM_SUPPLIED_DATA", MdbType::YesNo)});
    // Every version row is marked as system supplied.
    for (const auto& [key, taxon] : rows) w.AddRow({key, taxon, QVariant(), QVariant(), kEnteredBy, created, true});
  }

  void Taxa(MdbWriter& w, const QList<RecorderNamedRow>& rows, const QVariant& created) const {
    w.AddTable("TAXON", {Key("TAXON_KEY"), Text("ITEM_NAME", 100), Text("AUTHORITY", 60), Text("LANGUAGE", 2),
                         Key("ENTERED_BY"), Of("ENTRY_DATE", MdbType::DateTime)});
    for (const RecorderNamedRow& r : rows) w.AddRow({r.key, r.name, QVariant(), QStringLiteral("la"), kEnteredBy, created});
  }

  void Samples(MdbWriter& w, const RecorderDatabase::SampleWalk& walk) const {
    w.AddTable("SAMPLE", {Key("SAMPLE_KEY"), Text("SAMPLE_REFERENCE", 15), VagueDateColumn("VAGUE_DATE_START"),
                          VagueDateColumn("VAGUE_DATE_END"), Text("VAGUE_DATE_TYPE", 2), Text("SPATIAL_REF", 40),
                          Text("SPATIAL_REF_SYSTEM", 4), Key("LOCATION_KEY"), Key("SAMPLE_TYPE_KEY"), Key("SURVEY_EVENT_KEY"),
                          Text("LOCATION_NAME", 100), Of("COMMENT", MdbType::Memo), Key("ENTERED_BY"),
                          Of("ENTRY_DATE", MdbType::DateTime)});
    walk([&](const RecorderSample& s) {
      // The end is converted the same way as the start before EndAndType chooses between it and
      // the start.
      const QVariant date = VagueDate(s.vagueDate, storage_);
      const auto [end, type] = EndAndType(date, VagueDate(s.vagueDateEnd, storage_), s.vagueDateType);
      // A sample's entry date is its first occurrence's, or Null when it has none.
      const QVariant entered = s.occurrences.empty() ? QVariant() : s.occurrences.front().entryDate;
      // The system is written as "OSGB" only when a spatial reference is present.
      w.AddRow({s.key, QVariant(), date, end, type, s.spatialRef,
                s.spatialRef.isValid() ? QVariant(QStringLiteral("OSGB")) : QVariant(), s.locationKey, s.sampleTypeKey,
                s.surveyEventKey, QVariant(), QVariant(), kEnteredBy, entered});
    });
  }

  void Occurrences(MdbWriter& w, const RecorderDatabase::SampleWalk& walk) const {
    w.AddTable("TAXON_OCCURRENCE", {Key("TAXON_OCCURRENCE_KEY"), Of("COMMENT", MdbType::Memo), Of("ZERO_ABUNDANCE", MdbType::YesNo),
                                    Of("CONFIDENTIAL", MdbType::YesNo), Of("VERIFIED", MdbType::Integer),
                                    Of("CHECKED", MdbType::YesNo), Key("SAMPLE_KEY"), Key("SUBSTRATE_KEY"),
                                    Key("RECORD_TYPE_KEY"), Key("ENTERED_BY"), Of("ENTRY_DATE", MdbType::DateTime)});
    // Every occurrence gets ZERO_ABUNDANCE and CONFIDENTIAL false, VERIFIED 0, CHECKED true, and
    // the same substrate and record type.
    walk([&](const RecorderSample& s) {
      for (const RecorderOccurrence& o : s.occurrences)
        w.AddRow({o.key, QVariant(), false, false, 0, true, s.key, kSubstrate, kRecordType, kEnteredBy, o.entryDate});
    });
  }

  void Data(MdbWriter& w, const RecorderDatabase::SampleWalk& walk) const {
    // Recorder 2000 keeps a qualifier as its name in a QUALIFIER text column, and the later layout
    // keys it to MEASUREMENT_QUALIFIER; d.qualifier is written as given, and Qualifier() supplies
    // it in the matching form.
    const bool r2000 = version_ == RecorderVersion::Recorder2000;
    w.AddTable("TAXON_OCCURRENCE_DATA", {Key("TAXON_OCCURRENCE_DATA_KEY"), Key("TAXON_OCCURRENCE_KEY"), Text("DATA", 20),
                                         Text("ACCURACY", 20),
                                         r2000 ? Text("QUALIFIER", 40) : Key("MEASUREMENT_QUALIFIER_KEY"),
                                         Key("MEASUREMENT_UNIT_KEY"), Key("ENTERED_BY"), Of("ENTRY_DATE", MdbType::DateTime)});
    // Data rows take their occurrence's entry date.
    walk([&](const RecorderSample& s) {
      for (const RecorderOccurrence& o : s.occurrences)
        for (const RecorderDataRow& d : o.data)
          w.AddRow({d.key, o.key, d.data, QStringLiteral("Exact"), d.qualifier, kMeasurementUnit, kEnteredBy, o.entryDate});
    });
  }

  void Determinations(MdbWriter& w, const RecorderDatabase::SampleWalk& walk) const {
    w.AddTable("TAXON_DETERMINATION", {Key("TAXON_DETERMINATION_KEY"), Key("TAXON_LIST_ITEM_KEY"), Key("TAXON_OCCURRENCE_KEY"),
                                       VagueDateColumn("VAGUE_DATE_START"), VagueDateColumn("VAGUE_DATE_END"),
                                       Text("VAGUE_DATE_TYPE", 2), Of("COMMENT", MdbType::Memo), Of("PREFERRED", MdbType::YesNo),
                                       Key("DETERMINER"), Key("DETERMINATION_TYPE_KEY"), Key("DETERMINER_ROLE_KEY"),
                                       Key("ENTERED_BY"), Of("ENTRY_DATE", MdbType::DateTime)});
    walk([&](const RecorderSample& s) {
      for (const RecorderOccurrence& o : s.occurrences) {
        // Without an explicit preferred flag, only the first determination of each occurrence is
        // preferred: of three, the first gets true and the others false.
        bool first = true;
        for (const RecorderDetermination& d : o.determinations) {
          const QVariant date = VagueDate(d.vagueDateStart, storage_);
          const auto [end, type] = EndAndType(date, VagueDate(d.vagueDateEnd, storage_), d.vagueDateType);
          w.AddRow({d.key, d.taxonListItemKey, o.key, date, end, type,
                    QVariant(), d.preferred.isValid() ? d.preferred : QVariant(first), d.determiner, kDeterminationType, kDeterminerRole, kEnteredBy, o.entryDate});
          first = false;
        }
      }
    });
  }

 private:
  RecorderVersion version_;
  VagueDateStorage storage_;
};

}  // namespace

// The site prefix is followed by the serial in eight zero-padded digits, so serial 3 with
// "LC000001" gives "LC00000100000003"; one serial counter serves every prefix.
QString RecorderKeys::Next(const char* siteId) {
  return QString::fromLatin1(siteId) + QStringLiteral("%1").arg(next_++, 8, 10, QLatin1Char('0'));
}

RecorderOccurrence& RecorderOccurrence::AddData(const QVariant& value, const QVariant& qualifier) {
  // The key comes from the counter shared with the database, through the pointer set when the
  // occurrence was made.
  data << RecorderDataRow{keys->Next("LC000001"), value, qualifier};
  return *this;
}

RecorderOccurrence& RecorderOccurrence::Determine(const QVariant& taxonListItemKey, const QVariant& vagueDateStart,
                                                  const QVariant& determiner) {
  determinations << RecorderDetermination{keys->Next("LC000001"), taxonListItemKey, vagueDateStart, determiner};
  return *this;
}

RecorderOccurrence& RecorderSample::AddOccurrence(const QVariant& entryDate) {
  // The returned reference lets AddData and Determine calls chain on the new occurrence.
  RecorderOccurrence& o = occurrences.emplace_back();
  o.key = keys->Next("LC000001");
  o.entryDate = entryDate;
  o.keys = keys;
  return o;
}

// The counter lives on the heap, so the pointers that samples and occurrences keep to it do not
// depend on where the database object itself lives.
RecorderDatabase::RecorderDatabase(RecorderVersion version, VagueDateStorage vagueDates)
    : version_(version), vagueDates_(vagueDates), keys_(std::make_unique<RecorderKeys>()) {}

QString RecorderDatabase::AddSurvey(const QVariant& name) {
  surveys << RecorderNamedRow{keys_->Next("LC000001"), name};
  return surveys.last().key;
}

QString RecorderDatabase::AddSurveyEvent(const QVariant& surveyKey) {
  surveyEvents << std::pair{keys_->Next("LC000001"), surveyKey};
  return surveyEvents.last().first;
}

QString RecorderDatabase::AddSampleType(const QVariant& shortName) {
  sampleTypes << RecorderNamedRow{keys_->Next("NBNSYS00"), shortName};
  return sampleTypes.last().key;
}

QString RecorderDatabase::AddQualifier(const QVariant& shortName) {
  qualifiers << RecorderNamedRow{keys_->Next("NBNSYS00"), shortName};
  return qualifiers.last().key;
}

QString RecorderDatabase::AddTaxon(const QVariant& itemName, const QString& versionKey) {
  taxa << RecorderNamedRow{keys_->Next("NHMSYS00"), itemName};
  // Without taxon versions the list item points straight at the taxon key, and no version row is
  // made.
  if (!taxonVersions) return AddListItem(taxa.last().key);
  // A given version key is used as it stands; otherwise a new one comes from the counter.
  versions << std::pair{versionKey.isEmpty() ? keys_->Next("NHMSYS00") : versionKey, taxa.last().key};
  return AddListItem(versions.last().first);
}

QString RecorderDatabase::AddListItem(const QVariant& taxonVersionKey) {
  listItems << RecorderListItem{keys_->Next("NBNSYS00"), taxonVersionKey};
  return listItems.last().key;
}

// Finds the list item, then its taxon through the version rows; an unknown item or version gives
// an empty string.
QString RecorderDatabase::TaxonKey(const QString& listItemKey) const {
  for (const RecorderListItem& item : listItems) {
    if (item.key != listItemKey) continue;
    // Here the item's version key is the taxon key itself, as AddTaxon set it.
    if (!taxonVersions) return item.taxonVersionKey.toString();
    for (const auto& [version, taxon] : versions)
      if (version == item.taxonVersionKey.toString()) return taxon;
  }
  return {};
}

QVariant RecorderDatabase::Qualifier(const QString& shortName) {
  // Recorder 2000 stores qualifiers as text, so the short name itself is the value and no row is
  // added.
  if (version_ == RecorderVersion::Recorder2000) return shortName;
  // Otherwise an existing qualifier with this name is reused, and only a new name adds a row.
  for (const RecorderNamedRow& q : std::as_const(qualifiers))
    if (q.name == QVariant(shortName)) return q.key;
  return AddQualifier(shortName);
}

RecorderSample& RecorderDatabase::AddSample(const QVariant& surveyEventKey, const QVariant& spatialRef,
                                            const QVariant& sampleTypeKey, const QVariant& locationKey) {
  RecorderSample& s = samples.emplace_back();
  s.key = keys_->Next("LC000001");
  s.surveyEventKey = surveyEventKey;
  s.spatialRef = spatialRef;
  s.sampleTypeKey = sampleTypeKey;
  s.locationKey = locationKey;
  s.keys = keys_.get();
  return s;
}

QString RecorderDatabase::Write(const QString& dataPath, const QString& dictionaryPath, const SampleWalk& walk,
                                QDateTime created) const {
  const Layout layout(version_, vagueDates_);
  // created stamps both the lookup tables' entry dates and the files themselves.
  const QVariant when = created;
  MdbWriter::Options options;
  // Only the data file gets the password; the dictionary file is written without one.
  options.password = password;
  options.created = created;
  MdbWriter data(dataPath, options);
  layout.Surveys(data, surveys, when);
  layout.SurveyEvents(data, surveyEvents, when);
  layout.SampleTypes(data, sampleTypes, when);
  // Recorder 2002 always gets a qualifier table, even an empty one; Recorder 2000 gets one only
  // when a qualifier row exists.
  if (version_ == RecorderVersion::Recorder2002 || !qualifiers.isEmpty()) layout.Qualifiers(data, qualifiers, when);
  // Recorder 2000 keeps taxa in the data file; Recorder 2002 keeps them in the dictionary written
  // below.
  if (version_ == RecorderVersion::Recorder2000) {
    layout.ListItems(data, listItems, when);
    if (taxonVersions) layout.Versions(data, versions, when);
    layout.Taxa(data, taxa, when);
  }
  // Each of these four calls runs the walk over the samples once more.
  layout.Samples(data, walk);
  layout.Occurrences(data, walk);
  layout.Data(data, walk);
  layout.Determinations(data, walk);
  QString error;
  // An error names the file, in native separators, before the writer's message.
  if (!data.Finish(&error)) return QDir::toNativeSeparators(dataPath) + QStringLiteral(": ") + error;
  if (version_ == RecorderVersion::Recorder2000) return {};

  MdbWriter::Options dictionaryOptions;
  dictionaryOptions.created = created;
  MdbWriter dictionary(dictionaryPath, dictionaryOptions);
  layout.ListItems(dictionary, listItems, when);
  if (taxonVersions) layout.Versions(dictionary, versions, when);
  layout.Taxa(dictionary, taxa, when);
  if (!dictionary.Finish(&error)) return QDir::toNativeSeparators(dictionaryPath) + QStringLiteral(": ") + error;
  return {};
}

QString RecorderDatabase::Write(const QString& folder) const {
  const QString dataPath = QDir(folder).filePath(QStringLiteral("NBNDATA.MDB"));
  const QString dictionaryPath = QDir(folder).filePath(QStringLiteral("NBNDICT.MDB"));
  // The walk visits the samples in the order they were added.
  const QString error = Write(dataPath, dictionaryPath, [this](const SampleVisitor& visit) {
    for (const RecorderSample& s : samples) visit(s);
  });
  if (!error.isEmpty()) return error;

  // Both files are checked by a reader that is not ours.
  qsizetype occurrences = 0, dataRows = 0, determinations = 0;
  // The expected counts are summed over all samples and occurrences, which are the same rows the
  // walk wrote.
  for (const RecorderSample& s : samples)
    for (const RecorderOccurrence& o : s.occurrences) {
      ++occurrences;
      dataRows += o.data.size();
      determinations += o.determinations.size();
    }
  QList<std::pair<QString, qsizetype>> tables{{"SURVEY", surveys.size()},
                                              {"SURVEY_EVENT", surveyEvents.size()},
                                              {"SAMPLE_TYPE", sampleTypes.size()},
                                              {"SAMPLE", qsizetype(samples.size())},
                                              {"TAXON_OCCURRENCE", occurrences},
                                              {"TAXON_OCCURRENCE_DATA", dataRows},
                                              {"TAXON_DETERMINATION", determinations}};
  // The qualifier table is expected exactly when Write wrote it.
  if (version_ == RecorderVersion::Recorder2002 || !qualifiers.isEmpty())
    tables << std::pair{QStringLiteral("MEASUREMENT_QUALIFIER"), qualifiers.size()};
  QList<std::pair<QString, qsizetype>> dictionaryTables{{"TAXON_LIST_ITEM", listItems.size()}, {"TAXON", taxa.size()}};
  if (taxonVersions) dictionaryTables << std::pair{QStringLiteral("TAXON_VERSION"), versions.size()};
  // Recorder 2000 holds every table in one file, so both lists are checked there together.
  if (version_ == RecorderVersion::Recorder2000) return CheckWithMdbTools(dataPath, tables + dictionaryTables);
  QString check = CheckWithMdbTools(dataPath, tables);
  // The dictionary is checked only when the data file passed, so the first difference found is the
  // one reported.
  if (check.isEmpty()) check = CheckWithMdbTools(dictionaryPath, dictionaryTables);
  return check;
}

}  // namespace fenwright::test
