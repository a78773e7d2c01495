#pragma once
// An extraction run that keeps every occurrence a source hands over, for tests of what
// a source puts into its records. Failures are noted and gone on from. Its feedback
// stops the loop as the export run's does for the settings given.
#include "app/export_settings.h"
#include "sources/extraction.h"
#include "sources/source_kinds.h"

#include <QList>
#include <QStringList>
#include <exception>

namespace fenwright::test {

class CollectingRun : public ExtractionRun {
 public:
  explicit CollectingRun(const ExportSettings& settings = {}) {
    feedback_.Begin(ExtractionStopRules(settings), [this](qint64 maximum, qint64 value) {
      progressMaximum = maximum;
      progressValue = value;
    });
  }
  bool AddRecord(const Occurrence& occurrence) override {
    occurrences << occurrence;
    feedback_.RecordKept();
    return true;
  }
  Feedback& feedback() override { return feedback_; }
  bool RetryAfterFailure() override {
    try {
      throw;
    } catch (const std::exception& e) {
      failures << QString::fromLocal8Bit(e.what());
    } catch (...) {
      failures << QStringLiteral("(unknown failure)");
    }
    return false;
  }
  std::optional<QString> AskPassword(const QString&) override {
    if (passwords.isEmpty()) return std::nullopt;
    return passwords.takeFirst();
  }
  void DateWarning(const QString& text) override { dateWarnings << text; }
  void Warning(const QString& text) override { warnings << text; }

  QList<Occurrence> occurrences;
  QStringList failures, dateWarnings, warnings, passwords;
  qint64 progressMaximum = 0, progressValue = 0;

 private:
  Feedback feedback_;
};

}  // namespace fenwright::test
