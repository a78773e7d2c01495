#include "sources/recorder/stream_reader.h"

#include "base/values.h"

namespace fenwright {

// One ordered query read a row ahead: the row is kept until the merge takes it. A stream
// may come in parts, queries whose rows follow each other in order. All are opened at
// construction, and an engine may still be executing them then: Start waits for the
// first row, so that the streams' queries run on the server side by side.
class StreamReader::Stream {
 public:
  struct Part {
    QString sql;
    QVariantList values;
  };
  Stream(Database& db, const QList<Part>& parts, const QStringList& fields) : fields_(fields) {
    for (const Part& p : parts) parts_.push_back(db.Stream(p.sql, p.values));
  }
  Stream(Database& db, const QString& sql, const QVariantList& values, const QStringList& fields)
      : Stream(db, QList<Part>{{sql, values}}, fields) {}
  // Waits for the first row and reads all its fields, so that a field the query lacks is
  // found while the streams open.
  void Start() {
    Load();
    if (!atEnd_)
      for (int i = 0; i < fields_.size(); ++i) Value(i);
  }
  bool AtEnd() const { return atEnd_; }
  // A field of the current row, read from the recordset when first asked for: many rows
  // are passed over after their keys are compared.
  const QVariant& Value(int i) const {
    if (!(loaded_ & (1u << i))) {
      const Recordset& part = *parts_[current_];
      row_[i] = positions_[i] >= 0 ? part.FieldAt(positions_[i]) : part.Field(fields_[i]);
      loaded_ |= 1u << i;
    }
    return row_[i];
  }
  QString Key(int i) const { return KeyText(Value(i)); }
  // The key of a field as KeyText gives it, read in place where the engine can: the
  // view holds until the stream moves.
  QStringView KeyView(int i) const {
    QStringView text;
    switch (Cell(i, text)) {
      case Recordset::TextCell::Null:
        return QStringView(u"");
      case Recordset::TextCell::Text:
        return TrimmedKey(text);
      case Recordset::TextCell::Unavailable:
        break;
    }
    QString& key = keys_[size_t(i)];
    key = Key(i);
    return key;
  }
  bool IsNullAt(int i) const {
    QStringView text;
    const Recordset::TextCell cell = Cell(i, text);
    return cell == Recordset::TextCell::Unavailable ? IsNull(Value(i)) : cell == Recordset::TextCell::Null;
  }
  void Next() {
    parts_[current_]->MoveNext();
    Load();
  }
  qint64 Count() { return parts_.front()->RowCount(); }

 private:
  Recordset::TextCell Cell(int i, QStringView& text) const {
    if (positions_[i] < 0) return Recordset::TextCell::Unavailable;
    return parts_[current_]->TextAt(positions_[i], text);
  }
  void Load() {
    while (parts_[current_]->AtEnd() && current_ + 1 < parts_.size()) {
      parts_[current_++].reset();
      positioned_ = false;
    }
    atEnd_ = parts_[current_]->AtEnd();
    loaded_ = 0;
    if (atEnd_) return;
    row_.resize(fields_.size());
    if (!positioned_) {
      // Each part's positions, found once (a field the query lacks throws here).
      positions_.assign(size_t(fields_.size()), -1);
      keys_.resize(size_t(fields_.size()));
      for (int i = 0; i < fields_.size(); ++i) positions_[size_t(i)] = parts_[current_]->FieldIndex(fields_[i]);
      positioned_ = true;
    }
  }
  std::vector<std::unique_ptr<Recordset>> parts_;
  size_t current_ = 0;
  QStringList fields_;  // at most 32
  std::vector<int> positions_;  // of the fields in the current part; -1: read by name
  bool positioned_ = false;
  mutable QVariantList row_;
  mutable std::vector<QString> keys_;  // keys read whole, where a view cannot be had
  mutable quint32 loaded_ = 0;
  bool atEnd_ = true;
};

StreamReader::StreamReader(Database& database, RecorderQueryOptions options)
    : db_(database), options_(std::move(options)) {}

StreamReader::~StreamReader() = default;

QVariantList StreamReader::Values() const {
  QVariantList values;
  if (options_.recorder6) {
    for (const QString& s : options_.surveys) values << s;
    if (options_.recordStatus != kAnyRecordStatus) values << options_.recordStatus;
  }
  return values;
}

// A table joined to SAMPLE (through the tables between, given as joinToSample) and, for
// Recorder 6 with surveys chosen, to SURVEY_EVENT and SURVEY.
QString StreamReader::Joined(const QString& table, const QString& joinToSample) const {
  QString from = table + joinToSample;
  // A join is bracketed before the next one (as Jet wants); a lone table is not, since
  // SQL Server and PostgreSQL take no brackets around a table name.
  if (options_.recorder6 && !options_.surveys.isEmpty())
    from = (joinToSample.isEmpty() ? from : QLatin1Char('(') + from + QLatin1Char(')')) + QStringLiteral(
                                          " Inner Join (SURVEY Inner Join SURVEY_EVENT On SURVEY.SURVEY_KEY = "
                                          "SURVEY_EVENT.SURVEY_KEY) On SAMPLE.SURVEY_EVENT_KEY = SURVEY_EVENT.SURVEY_EVENT_KEY");
  return from;
}

QString StreamReader::Where(const QString& first) const {
  QStringList conditions;
  if (!first.isEmpty()) conditions << first;
  if (options_.recorder6 && !options_.surveys.isEmpty()) {
    QStringList marks(options_.surveys.size(), QStringLiteral("?"));
    conditions << QStringLiteral("SURVEY.ITEM_NAME In (") + marks.join(QLatin1Char(',')) + QLatin1Char(')');
  }
  if (options_.recorder6 && options_.recordStatus != kAnyRecordStatus) conditions << QStringLiteral("TAXON_OCCURRENCE.VERIFIED = ?");
  return conditions.isEmpty() ? QString() : QStringLiteral(" Where ") + conditions.join(QStringLiteral(" And "));
}

namespace {
const QString kOccurrenceToSample = QStringLiteral(" Inner Join SAMPLE On SAMPLE.SAMPLE_KEY = TAXON_OCCURRENCE.SAMPLE_KEY");

// The half's test of the sample key (bound after the other values) added to a Where. It
// tests the occurrence's own key, the same as the sample's through the join: the server
// can then leave the other half's occurrences out before joining their rows.
QString HalfCondition(const QString& where, StreamReader::Half half) {
  if (half == StreamReader::Half::Whole) return where;
  const QString test = half == StreamReader::Half::Before ? QStringLiteral("TAXON_OCCURRENCE.SAMPLE_KEY < ?")
                                                          : QStringLiteral("TAXON_OCCURRENCE.SAMPLE_KEY >= ?");
  return where.isEmpty() ? QStringLiteral(" Where ") + test : where + QStringLiteral(" And ") + test;
}
}  // namespace

QString StreamReader::SampleStreamQuery() const {
  QString sql = QStringLiteral("Select SAMPLE.SAMPLE_KEY, SAMPLE.SAMPLE_TYPE_KEY, SAMPLE.SPATIAL_REF");
  if (!options_.recorder6) sql += QStringLiteral(", SAMPLE.SURVEY_EVENT_KEY");
  if (options_.locationKeys) sql += QStringLiteral(", SAMPLE.LOCATION_KEY");
  // The verified filter belongs to the occurrences: the samples are all read.
  RecorderQueryOptions samplesOnly = options_;
  samplesOnly.recordStatus = kAnyRecordStatus;
  StreamReader plain(db_, samplesOnly);
  return sql + QStringLiteral(" From ") + plain.Joined(QStringLiteral("SAMPLE"), QString()) + plain.Where() +
         QStringLiteral(" Order By SAMPLE.SAMPLE_KEY");
}

QString StreamReader::SplitKeyQuery() {
  return QStringLiteral(
      "Select NUMBERED.SAMPLE_KEY From (Select SAMPLE.SAMPLE_KEY, ROW_NUMBER() Over (Order By SAMPLE.SAMPLE_KEY) As "
      "POSITION, COUNT(*) Over () As TOTAL From SAMPLE) NUMBERED Where NUMBERED.TOTAL > 1 And NUMBERED.POSITION = "
      "(NUMBERED.TOTAL + 1) / 2 + 1");
}

std::optional<QString> StreamReader::SplitKey() {
  try {
    auto rows = db_.Query(SplitKeyQuery());
    if (rows->AtEnd()) return std::nullopt;
    const QString key = KeyText(rows->Field(QStringLiteral("SAMPLE_KEY")));
    if (key.isEmpty()) return std::nullopt;
    return key;
  } catch (const RunError& e) {
    // A server without window functions reads the occurrences whole.
    if (e.kind() == ErrorKind::ConnectionClosed) throw;
    return std::nullopt;
  }
}

QString StreamReader::OccurrenceStreamQuery(Half half) const {
  // Each occurrence with its data rows and its determinations: a row for every pair of
  // the two (Null keys where it has none), its determinations in key order and, within
  // each, its data rows in key order.
  const QString qualifier = options_.qualifierText ? QStringLiteral("QUALIFIER") : QStringLiteral("MEASUREMENT_QUALIFIER_KEY");
  return QStringLiteral(
             "Select SAMPLE.SAMPLE_KEY, TAXON_OCCURRENCE.TAXON_OCCURRENCE_KEY, TAXON_OCCURRENCE.ENTRY_DATE, "
             "TAXON_OCCURRENCE_DATA.TAXON_OCCURRENCE_DATA_KEY As DATA_KEY, TAXON_OCCURRENCE_DATA.DATA, "
             "TAXON_OCCURRENCE_DATA.") +
         qualifier +
         QStringLiteral(
             ", TAXON_DETERMINATION.TAXON_DETERMINATION_KEY As DETERMINATION_KEY, TAXON_DETERMINATION.VAGUE_DATE_START, "
             "TAXON_DETERMINATION.TAXON_LIST_ITEM_KEY, TAXON_DETERMINATION.DETERMINER") +
         (options_.preferredColumn ? QStringLiteral(", TAXON_DETERMINATION.PREFERRED") : QString()) + QStringLiteral(" From ") +
         Joined(QStringLiteral("(((TAXON_OCCURRENCE Left Join TAXON_OCCURRENCE_DATA On "
                               "TAXON_OCCURRENCE_DATA.TAXON_OCCURRENCE_KEY = TAXON_OCCURRENCE.TAXON_OCCURRENCE_KEY)"
                               " Left Join TAXON_DETERMINATION On "
                               "TAXON_DETERMINATION.TAXON_OCCURRENCE_KEY = TAXON_OCCURRENCE.TAXON_OCCURRENCE_KEY)"),
                kOccurrenceToSample + QLatin1Char(')')) +
         HalfCondition(Where(), half) +
         QStringLiteral(" Order By SAMPLE.SAMPLE_KEY, TAXON_OCCURRENCE.TAXON_OCCURRENCE_KEY, "
                        "TAXON_DETERMINATION.TAXON_DETERMINATION_KEY, TAXON_OCCURRENCE_DATA.TAXON_OCCURRENCE_DATA_KEY");
}

QString StreamReader::NameFactsQuery(bool taxonVersions) {
  // What Recorder 6's name lookups would find, for every taxon list item key a
  // determination names, joined on the dictionary's primary keys: one row per key. A
  // list item names its taxon through TAXON_VERSION where the database has it.
  const QString taxon = taxonVersions
                            ? QStringLiteral(" Left Join TAXON_VERSION On TAXON_VERSION.TAXON_VERSION_KEY = "
                                             "TAXON_LIST_ITEM.TAXON_VERSION_KEY)"
                                             " Left Join TAXON On TAXON.TAXON_KEY = TAXON_VERSION.TAXON_KEY)")
                            : QStringLiteral(" Left Join TAXON On TAXON.TAXON_KEY = TAXON_LIST_ITEM.TAXON_VERSION_KEY)");
  return QStringLiteral(
      "Select NAMED.TAXON_LIST_ITEM_KEY, TAXON.ITEM_NAME As LISTED_NAME, "
      "NAME_INDEX.TAXON_LIST_ITEM_KEY As INDEXED_KEY, NAME_INDEX.PREFERRED_NAME As INDEXED_PREFERRED_NAME, "
      "NAME_INDEX.RECOMMENDED_TAXON_LIST_ITEM_KEY As INDEXED_RECOMMENDED_KEY, "
      "RECOMMENDED_INDEX.TAXON_LIST_ITEM_KEY As RECOMMENDED_KEY, RECOMMENDED_INDEX.ACTUAL_NAME As RECOMMENDED_NAME, "
      "RECOMMENDED_INDEX.SORT_ORDER As RECOMMENDED_SORT_ORDER From "
      "(((") + (taxonVersions ? QStringLiteral("(") : QString()) +
         QStringLiteral(
             "(Select Distinct TAXON_LIST_ITEM_KEY From TAXON_DETERMINATION) NAMED"
             " Left Join TAXON_LIST_ITEM On TAXON_LIST_ITEM.TAXON_LIST_ITEM_KEY = NAMED.TAXON_LIST_ITEM_KEY)") +
         taxon +
         QStringLiteral(
      " Left Join INDEX_TAXON_NAME NAME_INDEX On NAME_INDEX.TAXON_LIST_ITEM_KEY = NAMED.TAXON_LIST_ITEM_KEY)"
      " Left Join INDEX_TAXON_NAME RECOMMENDED_INDEX On RECOMMENDED_INDEX.TAXON_LIST_ITEM_KEY = "
      "NAME_INDEX.RECOMMENDED_TAXON_LIST_ITEM_KEY");
}

QString StreamReader::RecorderStreamQuery() const {
  RecorderQueryOptions samplesOnly = options_;
  samplesOnly.recordStatus = kAnyRecordStatus;
  StreamReader plain(db_, samplesOnly);
  return QStringLiteral("Select SAMPLE.SAMPLE_KEY, SAMPLE_RECORDER.SE_RECORDER_KEY, SURVEY_EVENT_RECORDER.NAME_KEY From ") +
         plain.Joined(QStringLiteral("((SAMPLE_RECORDER Left Join SURVEY_EVENT_RECORDER On "
                                     "SURVEY_EVENT_RECORDER.SE_RECORDER_KEY = SAMPLE_RECORDER.SE_RECORDER_KEY)"),
                      QStringLiteral(" Inner Join SAMPLE On SAMPLE.SAMPLE_KEY = SAMPLE_RECORDER.SAMPLE_KEY)")) +
         plain.Where() + QStringLiteral(" Order By SAMPLE.SAMPLE_KEY, SAMPLE_RECORDER.SE_RECORDER_KEY");
}

qint64 StreamReader::Begin() {
  QVariantList surveys;
  if (options_.recorder6)
    for (const QString& s : options_.surveys) surveys << s;
  const QVariantList all = Values();
  try {
    QStringList sampleFields{QStringLiteral("SAMPLE_KEY"), QStringLiteral("SAMPLE_TYPE_KEY"), QStringLiteral("SPATIAL_REF")};
    if (!options_.recorder6) sampleFields << QStringLiteral("SURVEY_EVENT_KEY");
    if (options_.locationKeys) sampleFields << QStringLiteral("LOCATION_KEY");
    // The occurrences first: the server's longest work (the sort of every occurrence row)
    // goes on while the other queries open and the names load.
    QList<Stream::Part> occurrenceParts;
    const std::optional<QString> split = options_.recorder6 ? SplitKey() : std::nullopt;
    if (split) {
      occurrenceParts << Stream::Part{OccurrenceStreamQuery(Half::Before), all + QVariantList{*split}}
                      << Stream::Part{OccurrenceStreamQuery(Half::From), all + QVariantList{*split}};
    } else {
      occurrenceParts << Stream::Part{OccurrenceStreamQuery(), all};
    }
    occurrences_ = std::make_unique<Stream>(
        db_, occurrenceParts,
        QStringList{QStringLiteral("SAMPLE_KEY"), QStringLiteral("TAXON_OCCURRENCE_KEY"), QStringLiteral("ENTRY_DATE"),
                    QStringLiteral("DATA_KEY"), QStringLiteral("DATA"),
                    options_.qualifierText ? QStringLiteral("QUALIFIER") : QStringLiteral("MEASUREMENT_QUALIFIER_KEY"),
                    QStringLiteral("DETERMINATION_KEY"), QStringLiteral("VAGUE_DATE_START"),
                    QStringLiteral("TAXON_LIST_ITEM_KEY"), QStringLiteral("DETERMINER"), QStringLiteral("PREFERRED")}
            .mid(0, options_.preferredColumn ? 11 : 10));
    samples_ = std::make_unique<Stream>(db_, SampleStreamQuery(), surveys, sampleFields);
    if (options_.recorderKeys)
      recorders_ = std::make_unique<Stream>(
          db_, RecorderStreamQuery(), surveys,
          QStringList{QStringLiteral("SAMPLE_KEY"), QStringLiteral("SE_RECORDER_KEY"), QStringLiteral("NAME_KEY")});
    if (options_.recorder6) LoadNameFacts();
    samples_->Start();
    occurrences_->Start();
    if (recorders_) recorders_->Start();
    return samples_->AtEnd() ? 0 : samples_->Count();
  } catch (const RunError& e) {
    // A table or field missing, or a query this server does not take: the reference
    // reading takes over. The database itself failing is said as it is.
    if (e.kind() == ErrorKind::TableMissing || e.kind() == ErrorKind::FieldMissing ||
        e.kind() == ErrorKind::ObjectOpen || e.kind() == ErrorKind::Other)
      throw StreamsUnavailable(e.what());
    throw;
  }
}

void StreamReader::SkipUnclaimed(Stream& stream) const {
  // The next row is as a rule the sample's own: found in place, without a comparison.
  while (!stream.AtEnd() && !SameTextFromEnd(stream.KeyView(0), sampleKey_) && CompareKeys(stream.Key(0), sampleKey_) < 0)
    stream.Next();
}

bool StreamReader::NextSample(RecorderSampleRow& s) {
  if (!samples_ || samples_->AtEnd()) return false;
  s.key = samples_->Value(0);
  s.sampleTypeKey = samples_->Value(1);
  s.spatialRef = samples_->Value(2);
  int next = 3;
  s.surveyEventKey = options_.recorder6 ? QVariant() : samples_->Value(next++);
  s.locationKey = options_.locationKeys ? samples_->Value(next++) : QVariant();
  const QString previous = sampleKey_;
  sampleKey_ = KeyText(s.key);
  samples_->Next();
  // The streams are separate queries, each seeing the database as it was when it ran: a
  // sample added or deleted in between leaves rows in the other streams that no sample
  // of this stream claims, and they would hold their stream up for good. Such rows are
  // passed over when their key sorts before this sample's, as long as the keys seen so
  // far sort here as the server sorted them.
  if (!previous.isEmpty() && CompareKeys(previous, sampleKey_) >= 0) keyOrderKnown_ = false;
  if (keyOrderKnown_) {
    SkipUnclaimed(*occurrences_);
    if (recorders_) SkipUnclaimed(*recorders_);
  }

  // Everything of the sample, gathered from the streams (also when the loop passes the
  // sample over, so that the streams stay in step).
  sampleOccurrences_.clear();
  detailCount_ = 0;
  recorderName_.clear();
  QString firstDetermination;  // the key of the occurrence's first determination row
  // The keys are compared where the rows hold them: only an occurrence's or a
  // determination's first row has its values read.
  for (; !occurrences_->AtEnd() && SameTextFromEnd(occurrences_->KeyView(0), sampleKey_); occurrences_->Next()) {
    const QStringView occurrence = occurrences_->KeyView(1);
    const QStringView determination = occurrences_->KeyView(6);
    const bool firstRow = detailCount_ == 0 || !SameTextFromEnd(occurrence, details_[detailCount_ - 1].key);
    if (firstRow) {
      sampleOccurrences_.append({occurrences_->Value(1), occurrences_->Value(2)});
      if (detailCount_ == details_.size()) details_.emplace_back();
      OccurrenceDetails& d = details_[detailCount_++];
      d.key = occurrence.toString();
      d.lastDetermination.clear();
      d.data.clear();
      d.determination.reset();
      firstDetermination = determination.toString();
    }
    OccurrenceDetails& d = details_[detailCount_ - 1];
    // A determination's first row (the data rows repeat for each): the one read is
    // chosen among them.
    if (!occurrences_->IsNullAt(6) && (firstRow || !SameTextFromEnd(determination, d.lastDetermination))) {
      d.lastDetermination = determination.toString();
      RecorderDeterminationRow row;
      row.key = occurrences_->Value(6);
      row.preferred = options_.preferredColumn && IsYes(occurrences_->Value(10));
      if (!d.determination || ReadBefore(row, *d.determination)) {
        row.vagueDateStart = occurrences_->Value(7);
        row.taxonListItemKey = occurrences_->Value(8);
        row.determiner = occurrences_->Value(9);
        if (options_.recorder6) row.names = nameFacts_.value(KeyText(row.taxonListItemKey));
        d.determination = std::move(row);
      }
    }
    // The data rows repeat for each further determination: read with the first.
    if (!SameTextFromEnd(determination, firstDetermination)) continue;
    if (!occurrences_->IsNullAt(3)) d.data.append({occurrences_->Value(4), occurrences_->Value(5)});
  }
  if (recorders_) {
    bool first = true;
    for (; !recorders_->AtEnd() && recorders_->Key(0) == sampleKey_; recorders_->Next()) {
      if (first) recorderName_ = KeyText(Dbl(recorders_->Value(2)));
      first = false;
    }
  }
  return true;
}

void StreamReader::LoadNameFacts() {
  auto rows = db_.Stream(NameFactsQuery(options_.taxonVersions));
  for (; !rows->AtEnd(); rows->MoveNext()) {
    RecorderNameFacts n;
    n.read = true;
    n.listedName = rows->Field(QStringLiteral("LISTED_NAME"));
    n.indexed = !IsNull(rows->Field(QStringLiteral("INDEXED_KEY")));
    n.preferredName = rows->Field(QStringLiteral("INDEXED_PREFERRED_NAME"));
    n.recommendedKey = rows->Field(QStringLiteral("INDEXED_RECOMMENDED_KEY"));
    n.recommendedIndexed = !IsNull(rows->Field(QStringLiteral("RECOMMENDED_KEY")));
    n.actualName = rows->Field(QStringLiteral("RECOMMENDED_NAME"));
    n.sortOrder = rows->Field(QStringLiteral("RECOMMENDED_SORT_ORDER"));
    nameFacts_.insert(KeyText(rows->Field(QStringLiteral("TAXON_LIST_ITEM_KEY"))),
                      std::make_shared<const RecorderNameFacts>(std::move(n)));
  }
}

QList<RecorderOccurrenceRow> StreamReader::Occurrences(const RecorderSampleRow&) { return sampleOccurrences_; }

const StreamReader::OccurrenceDetails* StreamReader::Details(const RecorderOccurrenceRow& occurrence) {
  // The loop asks for the occurrences in the order they were read: the search starts at
  // the last one found.
  const QString key = KeyText(occurrence.key);
  for (size_t n = 0, size = detailCount_; n < size; ++n) {
    const size_t i = (lastDetails_ + n) % size;
    if (SameTextFromEnd(details_[i].key, key)) {
      lastDetails_ = i;
      return &details_[i];
    }
  }
  return nullptr;
}

QList<RecorderDataValues> StreamReader::DataRows(const RecorderOccurrenceRow& occurrence) {
  const OccurrenceDetails* d = Details(occurrence);
  return d ? d->data : QList<RecorderDataValues>{};
}

std::optional<RecorderDeterminationRow> StreamReader::Determination(const RecorderOccurrenceRow& occurrence) {
  const OccurrenceDetails* d = Details(occurrence);
  return d ? d->determination : std::nullopt;
}

QString StreamReader::RecorderNameKey(const RecorderSampleRow&) { return recorderName_; }

QString StreamReader::AdminAreaKey(const QString& locationKey) {
  const QString key = KeyText(locationKey);
  if (const auto found = adminAreas_.constFind(key); found != adminAreas_.constEnd()) return *found;
  auto areas = db_.Query(QStringLiteral("Select * From LOCATION_ADMIN_AREAS Where LOCATION_KEY = ?"), {key});
  const QString area = areas->AtEnd() ? QString() : KeyText(Dbl(areas->Field(QStringLiteral("ADMIN_AREA_KEY"))));
  adminAreas_.insert(key, area);
  return area;
}

}  // namespace fenwright
