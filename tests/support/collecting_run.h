#pragma once
// An extraction run that keeps every occurrence a source hands over, for tests of what
// a source puts into its records. Failures are noted and gone on from.
#include "sources/extraction.h"

#include <QList>
#include <QStringList>
#include <exception>
#include <limits>

namespace fenwright::test {

class CollectingRun : public ExtractionRun {
 public:
  bool AddRecord(const Occurrence& occurrence) override {
    occurrences << occurrence;
    return true;
  }
  qint64 RecordCount() const override { return occurrences.size(); }
  void Progress(qint64 maximum, qint64 value) override {
    progressMaximum = maximum;
    progressValue = value;
  }
  bool KeepRunning() override { return keepRunningCalls++ < keepRunningFor; }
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
  qint64 keepRunningFor = std::numeric_limits<qint64>::max();
  qint64 keepRunningCalls = 0;
};

}  // namespace fenwright::test
