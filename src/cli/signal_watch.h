#pragma once
// Ctrl-C and SIGTERM on the command line. The first Ctrl-C asks a run that can be
// cancelled to stop after its current sample; otherwise, and on a second Ctrl-C or a
// SIGTERM, the program's temporary files are removed and it ends at once (status 130
// or 143): an interrupted export leaves nothing behind and replaces no DMAP file.
#include <atomic>
#include <cstdio>

namespace fenwright::cli {

class SignalWatch {
 public:
  // err receives the notice of the first Ctrl-C.
  explicit SignalWatch(std::FILE* err);
  ~SignalWatch();
  SignalWatch(const SignalWatch&) = delete;
  SignalWatch& operator=(const SignalWatch&) = delete;

  // Whether the first Ctrl-C only asks the run to stop.
  void SetCancellable(bool cancellable) { cancellable_ = cancellable; }
  bool KeepRunning() const { return keepRunning_.load(); }

 private:
  void Watch();

  std::FILE* err_;
  std::atomic<bool> cancellable_{false};
  std::atomic<bool> keepRunning_{true};
  int pipe_[2] = {-1, -1};
  struct Thread;
  Thread* thread_ = nullptr;
};

}  // namespace fenwright::cli
