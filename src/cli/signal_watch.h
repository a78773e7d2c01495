#pragma once
// Ctrl-C and SIGTERM on the command line. The first Ctrl-C asks a run that can be
// cancelled to stop after its current sample (through the run's feedback); otherwise,
// and on a second Ctrl-C or a SIGTERM, the program's temporary files are removed and it
// ends at once (status 130 or 143): an interrupted export leaves nothing behind and
// replaces no DMAP file.
#include <atomic>
#include <cstdio>

namespace fenwright {
class Feedback;
}

namespace fenwright::cli {

class SignalWatch {
 public:
  // err receives the notice of the first Ctrl-C.
  explicit SignalWatch(std::FILE* err);
  ~SignalWatch();
  SignalWatch(const SignalWatch&) = delete;
  SignalWatch& operator=(const SignalWatch&) = delete;

  // The run the first Ctrl-C asks to stop, instead of ending the program; null: none.
  void StopOnInterrupt(Feedback* run) { run_ = run; }

 private:
  void Watch();

  std::FILE* err_;
  std::atomic<Feedback*> run_{nullptr};
  bool stopAsked_ = false;  // the watching thread's own
  int pipe_[2] = {-1, -1};
  struct Thread;
  Thread* thread_ = nullptr;
};

}  // namespace fenwright::cli
