#pragma once
// The Recorder loop's reads as the recording program makes them: one query per sample
// for its occurrences, one per occurrence for its data rows, one per data row for the
// determination, with the program's own query texts (values bound, never pasted). The
// reference for the faster StreamReader, and the reader that names the place where a
// database's structure differs.
#include "engines/database.h"
#include "sources/recorder/recorder_reader.h"

#include <memory>

namespace fenwright {

class QueryReader : public RecorderReader {
 public:
  QueryReader(Database& database, RecorderQueryOptions options);

  qint64 Begin() override;
  bool NextSample(RecorderSampleRow& sample) override;
  QList<RecorderOccurrenceRow> Occurrences(const RecorderSampleRow& sample) override;
  QList<RecorderDataValues> DataRows(const RecorderOccurrenceRow& occurrence) override;
  std::optional<RecorderDeterminationRow> Determination(const RecorderOccurrenceRow& occurrence) override;
  QString RecorderNameKey(const RecorderSampleRow& sample) override;
  QString AdminAreaKey(const QString& locationKey) override;

  // The sample query: "Select * From SAMPLE", or for Recorder 6 with surveys chosen the
  // query joining SURVEY_EVENT and SURVEY, with a "?" per survey name.
  static QString SampleQuery(const RecorderQueryOptions& options);

 private:
  std::unique_ptr<Recordset> Run(const QString& sql, const QVariantList& values, bool tracked);
  QVariant Read(Recordset& rows, const QString& field, bool tracked);

  Database& db_;
  RecorderQueryOptions options_;
  std::unique_ptr<Recordset> samples_;
  bool started_ = false;
};

// A query as the structure message shows it: each "?" replaced by its value in quotes.
QString ShownQuery(const QString& sql, const QVariantList& values);

}  // namespace fenwright
