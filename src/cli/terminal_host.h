#pragma once
// The run's host on a terminal: status texts to standard output without flooding it,
// messages and questions to standard error, questions answered without a person.
#include "export/run_host.h"

#include <QElapsedTimer>
#include <QString>
#include <cstdio>
#include <optional>

namespace fenwright::cli {

class TerminalHost : public RunHost {
 public:
  // password: the answer to the password prompt (from --password-file); without one an
  // interactive terminal is asked at a hidden prompt, and otherwise the answer is empty.
  TerminalHost(std::FILE* out, std::FILE* err, std::optional<QString> password);

  void Status(const QString& text) override;
  void RecordWritten(qint64 recordCount, bool recorder6) override;
  void Progress(qint64, qint64, qint64) override {}
  std::optional<QString> AskPassword(const QString& prompt, const QString& title, const QString& current) override;
  StructureAnswer AskStructure(const QString& title, const QString& text) override;
  bool AskRetry(const QString& text) override;
  void ShowMessage(const QString& text, const QString& title) override;

 private:
  bool Due();
  void PrintLine(std::FILE* stream, const QString& text);

  std::FILE* out_;
  std::FILE* err_;
  std::optional<QString> password_;
  bool passwordUsed_ = false;
  QElapsedTimer sinceLastLine_;
};

// Reads a line from the terminal without echoing it; nothing when stdin is no terminal.
std::optional<QString> ReadHiddenLine(const QString& prompt, std::FILE* err);

}  // namespace fenwright::cli
