#pragma once
// Reads of the data source that the windows wait for (the value lists, the survey names,
// the filter window's lists, opening the SQL Server connection) run on a thread of their
// own. Meanwhile the window's thread goes on with its events: the windows repaint and
// the busy pointer shows, but the user's input to the windows that were open when the
// read began waits until it ends (a dialog the read opens takes input as usual). The
// read's questions and messages are asked on the window's thread, while the read waits
// for the answer.
#include "app/prompts.h"

#include <QString>
#include <functional>
#include <optional>
#include <type_traits>

namespace fenwright::gui {

// The Prompts of a worker thread: each call is made on the window's thread (through
// `target`) while the worker waits; a call from the window's thread goes straight
// through. The busy pointer gives way to the normal one while a question is open.
class ThreadPrompts : public Prompts {
 public:
  explicit ThreadPrompts(Prompts& target) : target_(target) {}
  void ShowMessage(const QString& text, const QString& title) override;
  bool AskRetry(const QString& text) override;
  std::optional<QString> AskPassword(const QString& prompt, const QString& title, const QString& current) override;
  StructureAnswer AskStructure(const QString& title, const QString& text) override;
  std::optional<QString> AskText(const QString& prompt, const QString& title, const QString& current) override;

 private:
  template <typename F>
  auto OnWindowThread(F question) -> decltype(question());
  Prompts& target_;
};

class BusyWork {
 public:
  // Runs work(prompts) on a thread of its own and returns its result when it has ended,
  // the window's events going on meanwhile. An exception that escapes the work is
  // reported as an unexpected error under `label` ("MainForm:Examples"); the result is
  // then a default one.
  template <typename F>
  static auto Run(Prompts& prompts, const QString& label, F work) -> std::invoke_result_t<F, Prompts&> {
    using Result = std::invoke_result_t<F, Prompts&>;
    if constexpr (std::is_void_v<Result>) {
      RunOnThread(prompts, label, [&](Prompts& p) { work(p); });
    } else {
      Result result{};
      RunOnThread(prompts, label, [&](Prompts& p) { result = work(p); });
      return result;
    }
  }

  // Whether a read is going on (the user's input waits).
  static bool Active();

 private:
  static void RunOnThread(Prompts& prompts, const QString& label, const std::function<void(Prompts&)>& work);
};

}  // namespace fenwright::gui
