#pragma once
// The run's host on a terminal: status texts to standard output (the run sends at most one
// a second besides the phases),
// messages and questions to standard error, questions answered without a person.
#include "export/run_host.h"

#include <QString>
#include <QStringList>
#include <cstdio>
#include <optional>

namespace fenwright::cli {

class TerminalHost : public RunHost {
 public:
  // password: the answer to the password prompt (from --password-file); without one an
  // interactive terminal is asked at a hidden prompt, and otherwise the answer is empty.
  TerminalHost(std::FILE* out, std::FILE* err, std::optional<QString> password);

  void PhaseStarted(RunPhase phase) override;
  void Status(const QString& text) override;
  // A status line a second at most: the terminal is not flooded.
  int UpdatesPerSecond() const override { return 1; }
  void RecordWritten(qint64 recordCount, bool cancellable) override;
  void Progress(qint64, qint64) override {}
  void Finished(const QString& message) override;
  // The species picker's answer: the species named on the command line.
  void SetSpeciesChoice(const QStringList& names) { speciesChoice_ = names; }
  QString SelectSpecies(const QString& workFilePath, bool stripPrefix) override;
  void Warning(const QString& text) override;
  std::optional<QString> AskPassword(const QString& prompt, const QString& title, const QString& current) override;
  StructureAnswer AskStructure(const QString& title, const QString& text) override;
  bool AskRetry(const QString& text) override;
  void ShowMessage(const QString& text, const QString& title) override;
  // Error reports and messages shown so far: a command that met one did not do all it was asked.
  int ProblemsReported() const { return problemsReported_; }

 private:
  void PrintLine(std::FILE* stream, const QString& text);
  QStringList speciesChoice_;

  std::FILE* out_;
  std::FILE* err_;
  std::optional<QString> password_;
  bool passwordUsed_ = false;
  int problemsReported_ = 0;
};

// A line of text as a terminal may show it: control characters (which could move the
// cursor or change the terminal's state) are shown as "^X" or "\\xNN" instead.
QString PrintableOnTerminal(const QString& text);

// Reads a line from the terminal without echoing it; nothing when stdin is no terminal.
std::optional<QString> ReadHiddenLine(const QString& prompt, std::FILE* err);

}  // namespace fenwright::cli
