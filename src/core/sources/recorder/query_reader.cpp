/*
 * Reads Recorder data one query at a time through Database. Begin runs the sample query, counts
 * its rows and leaves the cursor on the first row. NextSample then walks that cursor. Occurrences,
 * DataRows and Determination each run a query keyed on their parent row. Run and Read record the
 * last query (with its values written in) and the last field only when tracked is true, which is
 * for Recorder 6.
 */
#include "sources/recorder/query_reader.h"

#include "base/values.h"

namespace fenwright {

// Each "?" takes the next value in order. For example, "SAMPLE_KEY = ?" with {"AB12"} gives
// "SAMPLE_KEY = 'AB12'". A value that is not a string goes through ValueText without quotes, and
// any "?" beyond the last value stays as it is.
QString ShownQuery(const QString& sql, const QVariantList& values) {
  QString shown;
  qsizetype next = 0;
  for (const QChar c : sql) {
    if (c == QLatin1Char('?') && next < values.size()) {
      const QVariant& v = values[next++];
      shown += v.typeId() == QMetaType::QString ? QLatin1Char('\'') + v.toString() + QLatin1Char('\'') : ValueText(v);
    } else {
      shown += c;
    }
  }
  return shown;
}

QueryReader::QueryReader(Database& database, RecorderQueryOptions options)
    : db_(database), options_(std::move(options)) {}

QString QueryReader::SampleQuery(const RecorderQueryOptions& o) {
  // No surveys means every survey, so the plain query with no join and no marks is used.
  if (!o.recorder6 || o.surveys.isEmpty()) return QStringLiteral("Select * From SAMPLE");
  // There is one mark per survey; three surveys give "In (?,?,?)".
  QStringList marks(o.surveys.size(), QStringLiteral("?"));
  return QStringLiteral(
             "Select SAMPLE.SPATIAL_REF As SAMPLESPATIALREF, * From Sample Inner Join"
             " (SURVEY Inner Join SURVEY_EVENT On SURVEY.SURVEY_KEY = SURVEY_EVENT.SURVEY_KEY)"
             " On SAMPLE.SURVEY_EVENT_KEY = SURVEY_EVENT.SURVEY_EVENT_KEY Where ITEM_NAME In (") +
         marks.join(QLatin1Char(',')) + QLatin1Char(')');
}

std::unique_ptr<Recordset> QueryReader::Run(const QString& sql, const QVariantList& values, bool tracked) {
  if (tracked) lastQuery = ShownQuery(sql, values);
  return db_.Query(sql, values);
}

QVariant QueryReader::Read(Recordset& rows, const QString& field, bool tracked) {
  if (tracked) lastField = field;
  return rows.Field(field);
}

qint64 QueryReader::Begin() {
  QVariantList values;
  for (const QString& s : options_.surveys) values << s;
  // Values are bound only for Recorder 6, because the plain query has no marks to take them.
  samples_ = Run(SampleQuery(options_), options_.recorder6 ? values : QVariantList{}, options_.recorder6);
  started_ = false;
  // An empty result returns 0 without moving. Otherwise the cursor goes to the last row to take
  // the count, then back to the first so NextSample starts there.
  if (samples_->AtEnd()) return 0;
  samples_->MoveLast();
  const qint64 count = samples_->RowCount();
  samples_->MoveFirst();
  return count;
}

bool QueryReader::NextSample(RecorderSampleRow& s) {
  if (!samples_) return false;
  // The first call after Begin reads the row the cursor already stands on; later calls step
  // forward first.
  if (started_) samples_->MoveNext();
  started_ = true;
  if (samples_->AtEnd()) return false;
  const bool r6 = options_.recorder6;
  Recordset& rows = *samples_;
  s.key = Read(rows, QStringLiteral("SAMPLE_KEY"), r6);
  s.sampleTypeKey = Read(rows, QStringLiteral("SAMPLE_TYPE_KEY"), r6);
  const bool joined = r6 && !options_.surveys.isEmpty();
  // The joined query gives the sample's SPATIAL_REF its own alias, which is read here in place of
  // the plain name.
  s.spatialRef = Read(rows, joined ? QStringLiteral("SAMPLESPATIALREF") : QStringLiteral("SPATIAL_REF"), r6);
  // Only sources other than Recorder 6 need the survey event key, since their surveys are tested
  // per sample. Recorder 6 filters surveys in the query itself.
  s.surveyEventKey = r6 ? QVariant() : Read(rows, QStringLiteral("SURVEY_EVENT_KEY"), false);
  s.locationKey = options_.locationKeys ? Read(rows, QStringLiteral("LOCATION_KEY"), false) : QVariant();
  return true;
}

QList<RecorderOccurrenceRow> QueryReader::Occurrences(const RecorderSampleRow& sample) {
  const bool r6 = options_.recorder6;
  QString sql = QStringLiteral("Select * From TAXON_OCCURRENCE Where SAMPLE_KEY = ?");
  QVariantList values{KeyText(sample.key)};
  // The VERIFIED test is added only for Recorder 6 and only when a status other than
  // kAnyRecordStatus is asked for.
  if (r6 && options_.recordStatus != kAnyRecordStatus) {
    sql += QStringLiteral(" And VERIFIED = ?");
    values << options_.recordStatus;
  }
  auto rows = Run(sql, values, r6);
  QList<RecorderOccurrenceRow> out;
  for (; !rows->AtEnd(); rows->MoveNext())
    out.append({Read(*rows, QStringLiteral("TAXON_OCCURRENCE_KEY"), r6), Read(*rows, QStringLiteral("ENTRY_DATE"), r6)});
  return out;
}

QList<RecorderDataValues> QueryReader::DataRows(const RecorderOccurrenceRow& occurrence) {
  const bool r6 = options_.recorder6;
  auto rows = Run(QStringLiteral("Select * From TAXON_OCCURRENCE_DATA Where TAXON_OCCURRENCE_KEY = ?"),
                  {KeyText(occurrence.key)}, r6);
  const QString qualifier = options_.qualifierText ? QStringLiteral("QUALIFIER") : QStringLiteral("MEASUREMENT_QUALIFIER_KEY");
  QList<RecorderDataValues> out;
  for (; !rows->AtEnd(); rows->MoveNext())
    out.append({Read(*rows, QStringLiteral("DATA"), r6), Read(*rows, qualifier, r6)});
  return out;
}

std::optional<RecorderDeterminationRow> QueryReader::Determination(const RecorderOccurrenceRow& occurrence) {
  const bool r6 = options_.recorder6;
  auto rows = Run(QStringLiteral("Select * From TAXON_DETERMINATION Where TAXON_OCCURRENCE_KEY = ?"),
                  {KeyText(occurrence.key)}, r6);
  // The server hands the rows over in any order: the one read is chosen among them.
  std::optional<RecorderDeterminationRow> chosen;
  for (; !rows->AtEnd(); rows->MoveNext()) {
    RecorderDeterminationRow d;
    d.key = Read(*rows, QStringLiteral("TAXON_DETERMINATION_KEY"), r6);
    if (options_.preferredColumn) d.preferred = IsYes(Read(*rows, QStringLiteral("PREFERRED"), r6));
    // Only the key and PREFERRED are read before the test. A row that ReadBefore does not rank
    // ahead of the current choice is skipped without reading its other fields.
    if (chosen && !ReadBefore(d, *chosen)) continue;
    d.vagueDateStart = Read(*rows, QStringLiteral("VAGUE_DATE_START"), r6);
    d.taxonListItemKey = Read(*rows, QStringLiteral("TAXON_LIST_ITEM_KEY"), r6);
    d.determiner = Read(*rows, QStringLiteral("DETERMINER"), r6);
    chosen = std::move(d);
  }
  return chosen;
}

QString QueryReader::RecorderNameKey(const RecorderSampleRow& sample) {
  // This query goes straight to db_ rather than through Run, so lastQuery keeps the previous
  // query. Only the first recorder row and the first name row are used.
  auto recorders = db_.Query(QStringLiteral("Select * From SAMPLE_RECORDER Where SAMPLE_KEY = ?"), {KeyText(sample.key)});
  if (recorders->AtEnd()) return QString();
  const QString seRecorder = KeyText(Dbl(recorders->Field(QStringLiteral("SE_RECORDER_KEY"))));
  auto names = db_.Query(QStringLiteral("Select * From SURVEY_EVENT_RECORDER Where SE_RECORDER_KEY = ?"), {seRecorder});
  if (names->AtEnd()) return QString();
  return KeyText(Dbl(names->Field(QStringLiteral("NAME_KEY"))));
}

QString QueryReader::AdminAreaKey(const QString& locationKey) {
  // Only the first admin area row of the location is used; an empty string is returned when there
  // is none.
  auto areas = db_.Query(QStringLiteral("Select * From LOCATION_ADMIN_AREAS Where LOCATION_KEY = ?"), {KeyText(locationKey)});
  if (areas->AtEnd()) return QString();
  return KeyText(Dbl(areas->Field(QStringLiteral("ADMIN_AREA_KEY"))));
}

}  // namespace fenwright
