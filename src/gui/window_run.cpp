/*
 * Runs an export on a worker thread and routes its callbacks to the window's thread.
 * ExportRunner::Start builds a RunEnvironment and starts a QThread running CreateFiles with a
 * WindowRunHost. When the thread finishes, the runner deletes it and emits finished. The host
 * posts display updates as queued calls that do not wait. It asks questions through blocking
 * queued calls, so the worker sleeps until the window answers. Species selection waits on a
 * promise instead, fulfilled by the picker's callback. The runner's Feedback is shared with the
 * run, so RequestStop reaches its loops.
 */
#include "window_run.h"

#include "app/report_error.h"
#include "export/taxon_selection.h"

#include <QEventLoop>
#include <QMetaObject>
#include <QThread>
#include <exception>
#include <future>
#include <memory>

namespace fenwright::gui {

WindowRunHost::WindowRunHost(QObject* context, RunDisplay& display) : context_(context), display_(display) {}

template <typename F>
void WindowRunHost::Post(F call) {
  // The call is copied and runs later on context's thread; the caller does not wait.
  QMetaObject::invokeMethod(context_, std::move(call), Qt::QueuedConnection);
}

template <typename F>
auto WindowRunHost::Ask(F question) -> decltype(question()) {
  using Answer = decltype(question());
  // On the window's thread a blocking queued call would wait on itself, so the question runs
  // directly there.
  if (QThread::currentThread() == context_->thread()) return question();
  Answer answer{};
  // Capturing by reference holds up because the blocking call returns only after the question has
  // run and answer is written.
  QMetaObject::invokeMethod(context_, [&] { answer = question(); }, Qt::BlockingQueuedConnection);
  return answer;
}

void WindowRunHost::Status(const QString& text) {
  // display is captured by reference and text by value, because the call runs after Status has
  // returned.
  Post([&display = display_, text] { display.RunStatus(text); });
}

void WindowRunHost::Progress(qint64 maximum, qint64 value) {
  Post([&display = display_, maximum, value] { display.RunProgress(maximum, value); });
}

void WindowRunHost::ProgressVisible(bool visible) {
  Post([&display = display_, visible] { display.RunProgressVisible(visible); });
}

void WindowRunHost::SetEnables(bool enabled) {
  Post([&display = display_, enabled] { display.RunEnables(enabled); });
}

void WindowRunHost::ShowMessage(const QString& text, const QString& title) {
  // true only gives Ask a value to carry; the message itself returns nothing.
  Ask([&] {
    display_.RunPrompts().ShowMessage(text, title);
    return true;
  });
}

bool WindowRunHost::AskRetry(const QString& text) {
  return Ask([&] { return display_.RunPrompts().AskRetry(text); });
}

std::optional<QString> WindowRunHost::AskPassword(const QString& prompt, const QString& title,
                                                  const QString& current) {
  return Ask([&] {
    auto answer = display_.RunPrompts().AskPassword(prompt, title, current);
    // The display hears of the password on the window's thread before the worker resumes.
    if (answer) display_.RunPasswordGiven(*answer);
    return answer;
  });
}

StructureAnswer WindowRunHost::AskStructure(const QString& title, const QString& text) {
  return Ask([&] { return display_.RunPrompts().AskStructure(title, text); });
}

QString WindowRunHost::SelectSpecies(const QString& workFilePath, bool stripPrefix) {
  // The names are read on the worker before anything is posted, so an unreadable file fails the
  // run there.
  const QStringList names = SpeciesInWorkFile(workFilePath, stripPrefix);
  // shared_ptr keeps the promise alive inside the callback. The worker blocks in get until the
  // picker's answer arrives through it.
  auto answer = std::make_shared<std::promise<QString>>();
  std::future<QString> chosen = answer->get_future();
  Post([&display = display_, names, answer] {
    display.RunSelectSpecies(names, [answer](const QString& selection) { answer->set_value(selection); });
  });
  return chosen.get();
}

ExportRunner::ExportRunner(RunDisplay& display, QObject* context) : display_(display), context_(context) {}

// Waiting here keeps the run's thread from outliving the members it uses.
ExportRunner::~ExportRunner() { WaitUntilFinished(); }

bool ExportRunner::Start(const ExportSettings& settings, const RecordFilterSet& filters,
                         const QString& programFolder, const EngineSet& engines, bool* preferredNameSwitch,
                         MapOutputFactory extraOutputs) {
  // Only one run at a time; a second Start while a thread exists changes nothing.
  if (thread_) return false;
  feedback_.Reset();  // a click before this run asks nothing of it
  RunEnvironment environment;
  environment.programFolder = programFolder;
  environment.engines = engines;
  environment.preferredNameSwitch = preferredNameSwitch;
  environment.feedback = &feedback_;
  environment.extraOutputs = std::move(extraOutputs);
  // settings, filters and environment are copied into the thread's function. environment.feedback
  // points at this runner's member.
  thread_ = QThread::create([this, settings, filters, environment] {
    WindowRunHost host(context_, display_);
    try {
      result_ = CreateFiles(settings, filters, host, environment);
    } catch (const std::exception& error) {
      // Nothing may escape the thread; the window comes back either way.
      host.ShowMessage(UnexpectedErrorText(QStringLiteral("MainForm:CreateFiles"), 0, QString::fromLocal8Bit(error.what())),
                       QStringLiteral("Help"));
    }
  });
  thread_->setObjectName(QStringLiteral("export run"));
  // Queued, so ThreadFinished runs in this object's event loop rather than on the ending thread.
  connect(thread_, &QThread::finished, this, &ExportRunner::ThreadFinished, Qt::QueuedConnection);
  // The previous result is cleared before the thread can write a new one.
  result_ = RunResult{};
  thread_->start();
  return true;
}

void ExportRunner::ThreadFinished() {
  if (!thread_) return;
  // wait makes sure the thread has fully returned before it is deleted.
  thread_->wait();
  delete thread_;
  thread_ = nullptr;
  // thread_ is null before finished is emitted, so handlers see active() false and may Start
  // again.
  emit finished();
}

void ExportRunner::WaitUntilFinished() {
  if (!thread_) return;
  // A local loop keeps the window's events flowing, the run's blocking questions among them, until
  // finished quits it.
  QEventLoop loop;
  connect(this, &ExportRunner::finished, &loop, &QEventLoop::quit);
  if (thread_) loop.exec();
}

}  // namespace fenwright::gui
