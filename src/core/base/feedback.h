#pragma once
// How a stop request reaches a long loop, and how the loop tells how far it has come:
// one small object that every extraction loop asks, after QGIS's QgsFeedback.
//
// Whoever starts the work (the window, the command line, a test) keeps the object and
// may ask for a stop from any thread: a click on the progress bar, Escape, closing the
// window, Ctrl-C. Whoever runs the work sets its rules before the loop starts: a record
// limit ("&First 500 Records Only") and whether a stop request is honoured. The loop
// reports its position and asks, after every step of its main loop (a sample, a row, a
// line), whether to go on; it stops when told. The first reason to stop is kept, so that
// the runner can tell a run that read its whole source from one the user stopped, one
// cut at the record limit and one whose source failed under it.
#include <QtGlobal>
#include <atomic>
#include <functional>

namespace fenwright {

enum class StopReason {
  None,         // not stopped: the loop read (or is reading) its whole input
  RecordLimit,  // more records than the limit were kept
  Requested,    // someone asked it to stop
  Failed,       // its input failed under it (a lost connection): what it read is not the whole
};

struct StopRules {
  qint64 recordLimit = 0;       // more kept records than this stop the loop; 0: no limit
  bool stopsOnRequest = true;   // false: a request is kept, and the loop runs to its end
  // A request also ends a long step inside a step of the loop (ThrowIfStopRequested):
  // for a runner that keeps nothing of a stopped run. One that maps what was read lets
  // the loop reach its first check instead.
  bool stopsInsideSteps = false;
};

// Thrown by a long step inside one step of a loop (the Access engine reading a whole
// table the first time a query names it) when it stops because a stop was asked for: the
// feedback's reason is then Requested, and the runner ends the loop as a stop, not a
// failure.
struct StoppedOnRequest {};

class Feedback {
 public:
  // ---- any thread ----------------------------------------------------------------
  void RequestStop() noexcept { stopRequested_.store(true); }
  bool stopRequested() const noexcept { return stopRequested_.load(); }
  // The records kept so far, for a display of progress on another thread.
  qint64 records() const noexcept { return records_.load(); }
  StopReason stopReason() const noexcept { return reason_.load(); }

  // ---- whoever starts the work, before it starts -----------------------------------
  // Forgets an earlier request, count and reason.
  void Reset();

  // ---- whoever runs the work, before its loop starts -------------------------------
  // Sets the rules and starts the count and the reason afresh; a request made already
  // stays. `progress` receives the loop's position (on the loop's thread).
  void Begin(StopRules rules, std::function<void(qint64 maximum, qint64 value)> progress = {});
  // One record more was kept.
  void RecordKept() noexcept { records_.fetch_add(1, std::memory_order_relaxed); }

  // ---- the loop ----------------------------------------------------------------------
  // Where the loop stands in its input (samples, rows or bytes), for the progress bar.
  void Progress(qint64 maximum, qint64 value);
  // After each step of the main loop: false when the loop is to stop now, with
  // stopReason() saying why. Once false, always false.
  bool KeepGoing();
  // For a long step inside a step of the loop, on the loop's thread: throws
  // StoppedOnRequest when the loop is to stop on request now (under stopsInsideSteps).
  void ThrowIfStopRequested();
  // The loop's input failed and the loop gives up on it: it stops with Failed, unless it
  // had stopped already for another reason.
  void Fail() { Stop(StopReason::Failed); }

 private:
  bool Stop(StopReason reason);

  std::atomic<bool> stopRequested_{false};
  std::atomic<qint64> records_{0};
  std::atomic<StopReason> reason_{StopReason::None};
  StopRules rules_;
  std::function<void(qint64, qint64)> progress_;
};

}  // namespace fenwright
