#pragma once
// The time of day as the program sees it: the run's timing, "T" in dates and the pause
// between silent retries. Tests hand in a clock of their own.
#include <QDateTime>

namespace fenwright {

class Clock {
 public:
  virtual ~Clock() = default;
  virtual QDateTime Now() const = 0;
  QDate Today() const { return Now().date(); }
  // A short wait, in milliseconds.
  virtual void Pause(int milliseconds) const = 0;
};

// The computer's own clock.
const Clock& SystemClock();

}  // namespace fenwright
