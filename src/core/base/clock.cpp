/*
 * ComputerClock answers Clock with QDateTime's current time and QThread::msleep, and SystemClock
 * hands out one function-static instance made on the first call.
 */
#include "base/clock.h"

#include <QThread>

namespace fenwright {
namespace {

class ComputerClock : public Clock {
 public:
  QDateTime Now() const override { return QDateTime::currentDateTime(); }
  void Pause(int milliseconds) const override {
    // A pause of zero or less returns at once, which happens whenever ReportError's random draw is
    // below 50.
    if (milliseconds > 0) QThread::msleep(static_cast<unsigned long>(milliseconds));
  }
};

}  // namespace

const Clock& SystemClock() {
  static const ComputerClock kClock;
  return kClock;
}

}  // namespace fenwright
