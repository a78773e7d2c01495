#pragma once
// The export run behind the main window: CreateFiles on a thread of its own, so that the
// window repaints and the progress bar takes a click while it runs. What the run shows
// goes to the window's thread as queued calls; what it asks is asked there while the
// run waits for the answer.
#include "app/prompts.h"
#include "export/run.h"

#include <QObject>
#include <QStringList>
#include <functional>

class QThread;

namespace fenwright::gui {

// The window's side of a run; every call arrives on the window's thread.
class RunDisplay {
 public:
  virtual ~RunDisplay() = default;
  virtual void RunStatus(const QString& text) = 0;
  virtual void RunProgress(qint64 maximum, qint64 value) = 0;
  virtual void RunProgressVisible(bool visible) = 0;
  virtual void RunEnables(bool enabled) = 0;
  virtual Prompts& RunPrompts() = 0;
  // The run's password question was answered with this password.
  virtual void RunPasswordGiven(const QString& password) { (void)password; }
  // The species picker over these names; `done` is called once with its answer
  // ("[name]...", empty for every species), while the run waits for it.
  virtual void RunSelectSpecies(const QStringList& names, std::function<void(const QString&)> done) = 0;
};

// The run's host, living on the run's thread.
class WindowRunHost : public RunHost {
 public:
  // context: an object of the window's thread that the calls are queued to.
  WindowRunHost(QObject* context, RunDisplay& display);

  void Status(const QString& text) override;
  void Progress(qint64 maximum, qint64 value) override;
  void ProgressVisible(bool visible) override;
  void SetEnables(bool enabled) override;

  void ShowMessage(const QString& text, const QString& title) override;
  bool AskRetry(const QString& text) override;
  std::optional<QString> AskPassword(const QString& prompt, const QString& title, const QString& current) override;
  StructureAnswer AskStructure(const QString& title, const QString& text) override;
  // The species of the work file are read on the run's thread (a file that cannot be
  // read fails the run there); the picker is shown on the window's thread.
  QString SelectSpecies(const QString& workFilePath, bool stripPrefix) override;

 private:
  template <typename F>
  void Post(F call);
  template <typename F>
  auto Ask(F question) -> decltype(question());

  QObject* context_;
  RunDisplay& display_;
};

class ExportRunner : public QObject {
  Q_OBJECT
 public:
  ExportRunner(RunDisplay& display, QObject* context);
  ~ExportRunner() override;

  // Starts a run unless one is running; false when one is. engines and
  // preferredNameSwitch: the program's engines (Recorder 6's connection among them) and
  // its preferred-name switch, which outlive the run. extraOutputs: the drawn maps the
  // user chose, made by the run as it starts (RunEnvironment::extraOutputs).
  bool Start(const ExportSettings& settings, const RecordFilterSet& filters, const QString& programFolder,
             const EngineSet& engines, bool* preferredNameSwitch = nullptr, MapOutputFactory extraOutputs = {});
  bool active() const { return thread_ != nullptr; }

  // A click on the progress bar or closing the window asks the run to stop; a loop that
  // can be cancelled stops after its current step.
  bool keepRunning() const { return !feedback_.stopRequested(); }
  void RequestStop() { feedback_.RequestStop(); }

  // Lets the window's events run (the run's questions among them) until the run ends.
  void WaitUntilFinished();
  const RunResult& lastResult() const { return result_; }

 signals:
  void finished();

 private:
  void ThreadFinished();

  RunDisplay& display_;
  QObject* context_;
  Feedback feedback_;
  QThread* thread_ = nullptr;
  RunResult result_;
};

}  // namespace fenwright::gui
