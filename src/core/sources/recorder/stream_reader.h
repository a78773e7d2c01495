#pragma once
// The Recorder loop's reads in two streams, each one query ordered by the sample key:
// the samples, and the occurrences joined to their data rows and determinations (then
// ordered by occurrence, determination and data row keys); the two are merged as they
// arrive. Recorder 6's names are read once for every taxon list item a determination
// names. Over a network this costs a handful of round trips instead of several per
// occurrence; on an Access database a few sorted scans instead of millions of lookups.
//
// It gives what QueryReader gives, with its choices of order made explicit: samples come
// in key order, an occurrence's data rows in key order, and its determination is chosen
// as QueryReader chooses it (ReadBefore). Both streams are ordered by the same column of the same joined SAMPLE, and
// the merge matches keys for equality; it compares them for order only to pass over rows
// no sample claims, and only while the samples' keys come in the order it expects.
#include "engines/database.h"
#include "sources/recorder/recorder_reader.h"

#include <QHash>
#include <memory>
#include <stdexcept>
#include <vector>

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

  // The queries of the streams, for tests and benchmarks. The occurrences of Recorder 6
  // are read in two halves, split at a sample key: the server sorts both at once, and
  // hands the first half over sooner. Read one after the other, they are the whole
  // stream in the server's order.
  enum class Half { Whole, Before, From };
  QString SampleStreamQuery() const;
  QString OccurrenceStreamQuery(Half half = Half::Whole) const;
  // The sample key in the middle of the SAMPLE table, where Recorder 6's occurrences are
  // split; none when the server cannot say (or there are fewer than two samples).
  static QString SplitKeyQuery();
  static QString NameFactsQuery(bool taxonVersions);
  QString RecorderStreamQuery() const;

 private:
  class Stream;
  QVariantList Values() const;
  QString Joined(const QString& table, const QString& joinToSample) const;
  QString Where(const QString& first = QString()) const;
  void LoadNameFacts();
  std::optional<QString> SplitKey();
  void SkipUnclaimed(Stream& stream) const;

  Database& db_;
  RecorderQueryOptions options_;
  std::unique_ptr<Stream> samples_, occurrences_, recorders_;
  QString sampleKey_;  // the sample being read
  bool keyOrderKnown_ = true;  // the sample keys so far came in CompareKeys order
  // The current sample's occurrences, and their data rows and determinations in the
  // same order.
  struct OccurrenceDetails {
    QString key;
    QString lastDetermination;  // the key of the determination rows being read
    QList<RecorderDataValues> data;
    std::optional<RecorderDeterminationRow> determination;
  };
  const OccurrenceDetails* Details(const RecorderOccurrenceRow& occurrence);
  QList<RecorderOccurrenceRow> sampleOccurrences_;
  // Kept from sample to sample and filled again (the first detailCount_ are the current
  // sample's): a sample's occurrences cost no allocations once the buffers have grown.
  std::vector<OccurrenceDetails> details_;
  size_t detailCount_ = 0;
  size_t lastDetails_ = 0;
  QString recorderName_;
  QHash<QString, QString> adminAreas_;
  // Recorder 6: what the name lookups would find, by taxon list item key.
  QHash<QString, std::shared_ptr<const RecorderNameFacts>> nameFacts_;
};

}  // namespace fenwright
