#include "export/progress_throttle.h"

#ifdef Q_OS_LINUX
#include <time.h>
#endif

namespace fenwright {

ProgressThrottle::ProgressThrottle(RunHost& host) : host_(host) {
  const int perSecond = host.UpdatesPerSecond();
  intervalNs_ = perSecond > 0 ? 1'000'000'000LL / perSecond : 0;
  timer_.start();
  lastNs_ = NowNs() - intervalNs_;  // the first update goes through
}

// The throttle asks for the time twice a record. A few milliseconds of resolution do for
// updates a few times a second, and the coarse clock is read in a tenth of the time of
// the precise one (under a virtual machine's clock, 4 ns against 45).
qint64 ProgressThrottle::NowNs() const {
#if defined(Q_OS_LINUX) && defined(CLOCK_MONOTONIC_COARSE)
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
  return qint64(now.tv_sec) * 1'000'000'000LL + now.tv_nsec;
#else
  return timer_.nsecsElapsed();
#endif
}

bool ProgressThrottle::Due() {
  if (intervalNs_ == 0) return true;
  const qint64 now = NowNs();
  if (now - lastNs_ < intervalNs_) return false;
  lastNs_ = now;
  return true;
}

void ProgressThrottle::RecordWritten(qint64 recordCount, bool cancellable) {
  recordCount_ = recordCount;
  cancellable_ = cancellable;
  haveRecord_ = true;
  if (Due()) Flush();
}

void ProgressThrottle::SpeciesStarted(const QString& name) {
  species_ = name;
  haveSpecies_ = true;
  if (Due()) Flush();
}

void ProgressThrottle::Progress(qint64 maximum, qint64 value) {
  maximum_ = maximum;
  value_ = value;
  haveProgress_ = true;
  if (Due()) Flush();
}

void ProgressThrottle::PhaseStarted(RunPhase phase) {
  Flush();
  host_.PhaseStarted(phase);
}

void ProgressThrottle::Flush() {
  if (haveProgress_) host_.Progress(maximum_, value_);
  if (haveRecord_) host_.RecordWritten(recordCount_, cancellable_);
  if (haveSpecies_) host_.SpeciesStarted(species_);
  haveProgress_ = haveRecord_ = haveSpecies_ = false;
}

}  // namespace fenwright
