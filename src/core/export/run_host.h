#pragma once
// What the export run asks of whoever started it: the window, the command line or a
// test. The run does not know which.
#include <QString>
#include <optional>

namespace fenwright {

enum class StructureAnswer { Yes, No, Cancel };

class RunHost {
 public:
  virtual ~RunHost() = default;

  // The status bar text.
  virtual void Status(const QString& text) = 0;
  // After every written record; the default shows "Record N" in the status bar.
  virtual void RecordWritten(qint64 recordCount, bool recorder6);
  // The progress bar.
  virtual void Progress(qint64 minimum, qint64 maximum, qint64 value) = 0;
  virtual void ProgressVisible(bool visible) { (void)visible; }
  // Cleared by a click on the progress bar; only the Recorder 6 loop looks.
  virtual bool KeepRunning() { return true; }
  // The window's controls, disabled for the run.
  virtual void SetEnables(bool enabled) { (void)enabled; }

  // "Enter Password" / "Database Is Password Protected"; no value or an empty one ends
  // the attempt.
  virtual std::optional<QString> AskPassword(const QString& prompt, const QString& title, const QString& current) = 0;
  // The structure question (Yes, No, Cancel; No is the default).
  virtual StructureAnswer AskStructure(const QString& title, const QString& text) = 0;
  // The locking question (Retry or Cancel); true for Retry.
  virtual bool AskRetry(const QString& text) = 0;
  // An information message box.
  virtual void ShowMessage(const QString& text, const QString& title) = 0;
  // The species picker over the sorted work file: "[name][name]...", empty for all.
  virtual QString SelectSpecies(const QString& workFilePath, bool stripPrefix) {
    (void)workFilePath;
    (void)stripPrefix;
    return {};
  }
};

}  // namespace fenwright
