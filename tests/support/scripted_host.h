#pragma once
// A run host with answers given in advance, recording everything the run showed.
#include "export/run_host.h"

#include <QStringList>
#include <optional>

namespace fenwright::test {

class ScriptedHost : public RunHost {
 public:
  void Status(const QString& text) override { statuses << text; }
  void RecordWritten(qint64 recordCount, bool) override { lastRecordCount = recordCount; }
  void Progress(qint64, qint64 maximum, qint64 value) override {
    progressMaximum = maximum;
    progressValue = value;
  }
  void SetEnables(bool enabled) override { enables << enabled; }
  std::optional<QString> AskPassword(const QString& prompt, const QString& title, const QString& current) override;
  StructureAnswer AskStructure(const QString& title, const QString& text) override;
  bool AskRetry(const QString& text) override;
  void ShowMessage(const QString& text, const QString& title) override { messages << title + ": " + text; }
  QString SelectSpecies(const QString&, bool) override { return speciesSelection; }

  // Answers, used in order; when they run out: an empty password, No, Cancel.
  QStringList passwords;
  QList<StructureAnswer> structureAnswers;
  QList<bool> retryAnswers;
  QString speciesSelection;

  // What the run showed.
  QStringList statuses;
  QStringList messages;
  QStringList questions;
  QList<bool> enables;
  qint64 lastRecordCount = 0;
  qint64 progressMaximum = 0;
  qint64 progressValue = 0;
};

}  // namespace fenwright::test
