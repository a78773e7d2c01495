#pragma once
// A run host with answers given in advance, recording everything the run showed. It
// takes every update (no throttling), so tests see each record and species.
#include "export/run_host.h"

#include <QStringList>
#include <functional>
#include <optional>

namespace fenwright::test {

class ScriptedHost : public RunHost {
 public:
  void Status(const QString& text) override { statuses << text; }
  int UpdatesPerSecond() const override { return 0; }
  void RecordWritten(qint64 recordCount, bool cancellable) override {
    lastRecordCount = recordCount;
    recordsCancellable = cancellable;
  }
  void Progress(qint64 maximum, qint64 value) override {
    progressMaximum = maximum;
    progressValue = value;
    ++progressUpdates;
    if (onProgress) onProgress(value);
  }
  void ProgressVisible(bool visible) override { progressVisible << visible; }
  void SetEnables(bool enabled) override { enables << enabled; }
  void Warning(const QString& text) override { warnings << text; }
  std::optional<QString> AskPassword(const QString& prompt, const QString& title, const QString& current) override;
  StructureAnswer AskStructure(const QString& title, const QString& text) override;
  std::optional<QString> AskText(const QString& prompt, const QString& title, const QString& current) override;
  bool AskRetry(const QString& text) override;
  void ShowMessage(const QString& text, const QString& title) override { messages << title + ": " + text; }
  QString SelectSpecies(const QString& workFilePath, bool stripPrefix) override {
    picked << workFilePath + (stripPrefix ? " (prefixes stripped)" : "");
    return speciesSelection;
  }

  // Answers, used in order; when they run out: an empty password, No, Cancel, and a
  // cancelled input box.
  QStringList passwords;
  QStringList texts;
  QList<StructureAnswer> structureAnswers;
  QList<bool> retryAnswers;
  QString speciesSelection;
  // Sees every progress value as the run shows it (a stop can be asked for there).
  std::function<void(qint64 value)> onProgress;

  // What the run showed.
  QStringList statuses;
  QStringList messages;
  QStringList warnings;
  QStringList questions;
  QStringList picked;
  QList<bool> enables;
  QList<bool> progressVisible;
  qint64 lastRecordCount = 0;
  bool recordsCancellable = false;  // "Click Progress Bar To Cancel" was offered
  qint64 progressMaximum = 0;
  qint64 progressValue = 0;
  qint64 progressUpdates = 0;
};

}  // namespace fenwright::test
