/*
 * Serves a run from a terminal: phases and status lines go to out, while warnings, questions and
 * messages go to err, each made printable and flushed at once. Questions are answered without a
 * person: structure questions No, retries Cancel, and the password from the file once, otherwise
 * from a hidden prompt. Refusals, missing passwords, retries and messages each add to
 * ProblemsReported. On Unix, echo is off only while the hidden line is read.
 */
#include "terminal_host.h"

#include "export/taxon_selection.h"

#include <cstring>
#include <string>
#ifdef Q_OS_UNIX
#include <csignal>
#include <termios.h>
#include <unistd.h>
#endif

namespace fenwright::cli {

#ifdef Q_OS_UNIX
namespace {

// The terminal as it was before the hidden prompt turned echo off, put back on every
// way out of the prompt: the line read, the end of input, an exception, and a signal
// (Ctrl-C, Ctrl-\, SIGTERM, a closed terminal), whoever handles that signal next.
termios gSavedTerminal{};
constexpr int kSignals[] = {SIGINT, SIGQUIT, SIGTERM, SIGHUP};
// Each signal's earlier disposition, in kSignals order, so the restoring handler and the
// destructor can put it back.
struct sigaction gPrevious[sizeof(kSignals) / sizeof(kSignals[0])];

extern "C" void RestoreTerminalOnSignal(int signal) {
  tcsetattr(STDIN_FILENO, TCSANOW, &gSavedTerminal);
  // Only the signal being handled is reinstated; the others keep this handler until the prompt
  // object is destroyed.
  for (size_t i = 0; i < sizeof(kSignals) / sizeof(kSignals[0]); ++i)
    if (kSignals[i] == signal) ::sigaction(signal, &gPrevious[i], nullptr);
  ::raise(signal);  // on to the handler that was there before, or the default action
}

class HiddenInput {
 public:
  HiddenInput() {
    // If the terminal settings cannot be read, nothing is changed and the destructor does nothing.
    ok_ = tcgetattr(STDIN_FILENO, &gSavedTerminal) == 0;
    if (!ok_) return;
    struct sigaction action = {};
    action.sa_handler = &RestoreTerminalOnSignal;
    sigemptyset(&action.sa_mask);
    for (size_t i = 0; i < sizeof(kSignals) / sizeof(kSignals[0]); ++i) {
      ::sigaction(kSignals[i], nullptr, &gPrevious[i]);
      if (gPrevious[i].sa_handler != SIG_IGN) ::sigaction(kSignals[i], &action, nullptr);  // an ignored signal stays so
    }
    termios quiet = gSavedTerminal;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    // TCSAFLUSH discards input typed before the prompt, so it cannot become part of the password.
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
  }
  ~HiddenInput() {
    if (!ok_) return;
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &gSavedTerminal);
    for (size_t i = 0; i < sizeof(kSignals) / sizeof(kSignals[0]); ++i) ::sigaction(kSignals[i], &gPrevious[i], nullptr);
  }
  HiddenInput(const HiddenInput&) = delete;
  HiddenInput& operator=(const HiddenInput&) = delete;

 private:
  bool ok_ = false;
};

}  // namespace
#endif

TerminalHost::TerminalHost(std::FILE* out, std::FILE* err, std::optional<QString> password)
    : out_(out), err_(err), password_(std::move(password)) {}

QString PrintableOnTerminal(const QString& text) {
  QString out;
  out.reserve(text.size());
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    // Controls below space, except newline, get caret form by adding 0x40: tab 0x09 gives "^I" and
    // ESC 0x1B gives "^[".
    if (u < 0x20 && u != u'\n') out += QLatin1Char('^') + QChar(u + 0x40);
    else if (u == 0x7F) out += QStringLiteral("^?");
    else if (u >= 0x80 && u < 0xA0) out += QStringLiteral("\\x%1").arg(u, 2, 16, QLatin1Char('0'));
    else out += c;
  }
  return out;
}

void TerminalHost::PrintLine(std::FILE* stream, const QString& text) {
  const QByteArray bytes = PrintableOnTerminal(text).toLocal8Bit();
  std::fwrite(bytes.constData(), 1, bytes.size(), stream);
  std::fputc('\n', stream);
  std::fflush(stream);
}

void TerminalHost::PhaseStarted(RunPhase phase) { PrintLine(out_, PhaseText(phase)); }

void TerminalHost::Status(const QString& text) { PrintLine(out_, text); }

void TerminalHost::RecordWritten(qint64 recordCount, bool) { PrintLine(out_, RecordStatusText(recordCount, false)); }

void TerminalHost::Finished(const QString& message) { PrintLine(out_, message); }

QString TerminalHost::SelectSpecies(const QString& workFilePath, bool stripPrefix) {
  const QStringList names = SpeciesInWorkFile(workFilePath, stripPrefix);
  QList<bool> selected;
  // A species is selected when its name was given on the command line; names must match exactly.
  for (const QString& name : names) selected << speciesChoice_.contains(name);
  for (const QString& wanted : speciesChoice_)
    if (!names.contains(wanted)) PrintLine(err_, QStringLiteral("Warning: no record of the species \"%1\"").arg(wanted));
  return SpeciesSelection(names, selected);
}

void TerminalHost::Warning(const QString& text) { PrintLine(err_, QStringLiteral("Warning: ") + text); }

std::optional<QString> TerminalHost::AskPassword(const QString& prompt, const QString& title, const QString&) {
  PrintLine(err_, title);
  if (password_ && !passwordUsed_) {
    passwordUsed_ = true;  // the file's password is tried once; a refusal ends the run
    return password_;
  }
  // A password refused or not given leaves the command without what it was to read:
  // a problem its exit status shows.
  if (password_) {
    ++problemsReported_;
    PrintLine(err_, QStringLiteral("The password was refused"));
    return QString();
  }
  const auto typed = ReadHiddenLine(prompt + QStringLiteral(": "), err_);
  // Off a terminal, ReadHiddenLine gives an empty text, which counts as no password given.
  if (!typed || typed->isEmpty()) {
    ++problemsReported_;
    PrintLine(err_, QStringLiteral("No password was given (give it with --password-file FILE)"));
  }
  return typed;
}

StructureAnswer TerminalHost::AskStructure(const QString& title, const QString& text) {
  PrintLine(err_, title + QStringLiteral(": ") + text);
  PrintLine(err_, QStringLiteral("(answered No: the run ends)"));
  return StructureAnswer::No;
}

bool TerminalHost::AskRetry(const QString& text) {
  // Counted as a problem even though the run goes on, so a command checking ProblemsReported exits
  // with failure.
  ++problemsReported_;
  PrintLine(err_, text);
  PrintLine(err_, QStringLiteral("(answered Cancel: the run goes on)"));
  return false;
}

void TerminalHost::ShowMessage(const QString& text, const QString&) {
  ++problemsReported_;
  PrintLine(err_, text);
}

std::optional<QString> ReadHiddenLine(const QString& prompt, std::FILE* err) {
#ifdef Q_OS_UNIX
  // Without a terminal the prompt is not shown, and the answer is empty rather than read from
  // piped input.
  if (!isatty(STDIN_FILENO)) return QString();
  std::fputs(prompt.toLocal8Bit().constData(), err);
  std::fflush(err);
  std::string line;
  {
    HiddenInput hidden;
    int c;
    while ((c = std::fgetc(stdin)) != EOF && c != '\n') line.push_back(static_cast<char>(c));
  }
  std::fputc('\n', err);
  // Drops a trailing carriage return left by a CRLF line.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return QString::fromLocal8Bit(line.data(), static_cast<qsizetype>(line.size()));
#else
  Q_UNUSED(prompt);
  Q_UNUSED(err);
  return QString();
#endif
}

}  // namespace fenwright::cli
