#pragma once
// The Recorder loop's reads in a few streams: samples, occurrences joined to their data
// rows, and determinations each come from one query ordered by the sample key (then the
// occurrence key), and are merged as they arrive; Recorder 6's names are read once for
// every taxon list item a determination names. Over a network this costs a handful of
// round trips instead of several per occurrence; on an Access database a handful of
// sorted scans instead of millions of lookups.
//
// It gives what QueryReader gives, with its choices of order made explicit: samples come
// in key order (the order SQL Server reads its SAMPLE table, clustered on the key), an
// occurrence's data rows in key order, and its first determination is the one with the
// lowest key. The merge compares keys for equality only, never for order, so it does not
// depend on how the server collates text: every stream is ordered by the same column of
// the same joined SAMPLE.
#include "engines/database.h"
#include "sources/recorder/recorder_reader.h"

#include <QHash>
#include <memory>
#include <stdexcept>

namespace fenwright {

// Thrown by Begin when the database lacks a table or field the streams read: the
// caller reads with QueryReader instead, which names the place as the program would.
struct StreamsUnavailable : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class StreamReader : public RecorderReader {
 public:
  StreamReader(Database& database, RecorderQueryOptions options);
  ~StreamReader() override;

  qint64 Begin() override;
  bool NextSample(RecorderSampleRow& sample) override;
  QList<RecorderOccurrenceRow> Occurrences(const RecorderSampleRow& sample) override;
  QList<RecorderDataValues> DataRows(const RecorderOccurrenceRow& occurrence) override;
  std::optional<RecorderDeterminationRow> Determination(const RecorderOccurrenceRow& occurrence) override;
  QString RecorderNameKey(const RecorderSampleRow& sample) override;
  QString AdminAreaKey(const QString& locationKey) override;

  // The queries of the streams, for tests and benchmarks.
  QString SampleStreamQuery() const;
  QString OccurrenceStreamQuery() const;
  QString DeterminationStreamQuery() const;
  static QString NameFactsQuery();
  QString RecorderStreamQuery() const;

 private:
  class Stream;
  QVariantList Values() const;
  QString Joined(const QString& table, const QString& joinToSample) const;
  QString Where(const QString& first = QString()) const;
  void LoadNameFacts();
  static int CompareKeys(const QString& a, const QString& b);
  void SkipUnclaimed(Stream& stream) const;

  Database& db_;
  RecorderQueryOptions options_;
  std::unique_ptr<Stream> samples_, occurrences_, determinations_, recorders_;
  QString sampleKey_;  // the sample being read
  QString lastOccurrence_;
  bool keyOrderKnown_ = true;  // the sample keys so far came in CompareKeys order
  // The current sample's occurrences, their data rows and determinations by occurrence
  // key, and its recorder.
  QList<RecorderOccurrenceRow> sampleOccurrences_;
  QHash<QString, QList<RecorderDataValues>> dataRows_;
  QHash<QString, RecorderDeterminationRow> determinationRows_;
  QString recorderName_;
  QHash<QString, QString> adminAreas_;
  // Recorder 6: what the name lookups would find, by taxon list item key.
  QHash<QString, RecorderNameFacts> nameFacts_;
};

}  // namespace fenwright
