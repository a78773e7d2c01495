/*
 * Turns SIGINT and SIGTERM into work on an ordinary thread. The handler only writes the signal
 * number as one byte to a pipe, and the watching thread reads it, then stops the run or cleans up
 * and exits. The destructor restores default handling and closes the write end, which ends the
 * thread's read loop. Off Unix nothing is installed.
 */
#include "signal_watch.h"

#include "base/feedback.h"
#include "base/temporary_files.h"

#include <thread>
#ifdef Q_OS_UNIX
#include <csignal>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace fenwright::cli {

struct SignalWatch::Thread {
  std::thread thread;
};

#ifdef Q_OS_UNIX
namespace {

int gWritePipe = -1;

extern "C" void OnSignal(int signal) {
  const unsigned char byte = static_cast<unsigned char>(signal);
  // The write end is non-blocking, so a full pipe drops the byte instead of stalling the handler.
  if (gWritePipe >= 0) (void)!::write(gWritePipe, &byte, 1);
}

}  // namespace

SignalWatch::SignalWatch(std::FILE* err) : err_(err) {
  // Without a pipe, no handler or thread is set up, and the null thread_ makes the destructor
  // return at once.
  if (::pipe(pipe_) != 0) return;
  ::fcntl(pipe_[1], F_SETFL, O_NONBLOCK);
  gWritePipe = pipe_[1];
  struct sigaction action = {};
  action.sa_handler = &OnSignal;
  sigemptyset(&action.sa_mask);
  ::sigaction(SIGINT, &action, nullptr);
  ::sigaction(SIGTERM, &action, nullptr);
  thread_ = new Thread{std::thread([this] { Watch(); })};
}

SignalWatch::~SignalWatch() {
  if (!thread_) return;
  struct sigaction action = {};
  action.sa_handler = SIG_DFL;
  ::sigaction(SIGINT, &action, nullptr);
  ::sigaction(SIGTERM, &action, nullptr);
  gWritePipe = -1;
  ::close(pipe_[1]);  // ends the watching thread
  thread_->thread.join();
  ::close(pipe_[0]);
  delete thread_;
}

void SignalWatch::Watch() {
  unsigned char signal = 0;
  while (::read(pipe_[0], &signal, 1) == 1) {
    Feedback* run = run_.load();
    // Only the first Ctrl-C with a run registered asks it to stop; a repeat, SIGTERM, or no run
    // ends the process.
    if (signal == SIGINT && run && !stopAsked_) {
      stopAsked_ = true;
      run->RequestStop();
      std::fputs("Stopping after the current sample (Ctrl-C again ends the program at once)\n", err_);
      std::fflush(err_);
      continue;
    }
    RemoveRegisteredTemporaryFilesBeforeExit();
    std::fputs(signal == SIGINT ? "Interrupted\n" : "Terminated\n", err_);
    std::fflush(err_);
    ::_exit(128 + signal);
  }
}
#else
SignalWatch::SignalWatch(std::FILE* err) : err_(err) {}
SignalWatch::~SignalWatch() = default;
void SignalWatch::Watch() {}
#endif

}  // namespace fenwright::cli
