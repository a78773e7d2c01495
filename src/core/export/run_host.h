#pragma once
// What the export run asks of whoever started it: the window, the command line or a
// test. The run does not know which.
#include "app/prompts.h"

#include <QString>

namespace fenwright {

enum class RunPhase {
  CreatingFiles,
  ExtractingData,
  SortingData,
  CreatingOutputFiles,
  CreatingSymbols,
  DrawingMaps,  // the caller's outputs (the drawn maps) are finished after the key
};
// The status text of a phase: "Creating Files", "Extracting Data", ...
QString PhaseText(RunPhase phase);
// "Record N", followed by the cancel hint while the run can be cancelled.
QString RecordStatusText(qint64 recordCount, bool cancellable);

class RunHost : public Prompts {
 public:
  // A new phase; delivered at once. The window shows PhaseText(phase).
  virtual void PhaseStarted(RunPhase phase) { Status(PhaseText(phase)); }
  // The status bar's text.
  virtual void Status(const QString& text) = 0;

  // The run's frequent updates reach the host at most UpdatesPerSecond() times a
  // second, the latest each time (0: every one, for tests).
  virtual int UpdatesPerSecond() const { return 30; }
  virtual void RecordWritten(qint64 recordCount, bool cancellable) { Status(RecordStatusText(recordCount, cancellable)); }
  virtual void SpeciesStarted(const QString& name) { Status(name); }
  virtual void Progress(qint64 maximum, qint64 value) = 0;

  virtual void ProgressVisible(bool visible) { (void)visible; }
  // The window's controls, disabled for the run.
  virtual void SetEnables(bool enabled) { (void)enabled; }
  // The completion message, shown last.
  virtual void Finished(const QString& message) { Status(message); }
  // Something the user should know that does not stop the run (a dropped last line,
  // empty outputs).
  virtual void Warning(const QString& text) { ShowMessage(text, QStringLiteral("Help")); }

  // The species picker over the sorted work file: "[name][name]...", empty for all.
  virtual QString SelectSpecies(const QString& workFilePath, bool stripPrefix) {
    (void)workFilePath;
    (void)stripPrefix;
    return {};
  }
};

}  // namespace fenwright
