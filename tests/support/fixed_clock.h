#pragma once
// A clock for tests: a fixed time, or a script of times, and pauses only counted.
#include "base/clock.h"

#include <QList>

namespace fenwright::test {

class FixedClock : public Clock {
 public:
  explicit FixedClock(QDateTime now = QDateTime(QDate(2026, 3, 4), QTime(10, 0, 0))) : now_(std::move(now)) {}
  QDateTime Now() const override {
    ++reads;
    if (!script.isEmpty()) return script.takeFirst();
    return now_;
  }
  void Pause(int) const override { ++pauses; }
  void Set(const QDateTime& now) {
    now_ = now;
    script.clear();
  }

  // Times Now() gives in turn before it gives the clock's own time again.
  mutable QList<QDateTime> script;
  mutable int reads = 0;
  mutable int pauses = 0;

 private:
  mutable QDateTime now_;
};

}  // namespace fenwright::test
