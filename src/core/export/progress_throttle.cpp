#include "export/progress_throttle.h"

namespace fenwright {

ProgressThrottle::ProgressThrottle(RunHost& host) : host_(host) {
  const int perSecond = host.UpdatesPerSecond();
  intervalNs_ = perSecond > 0 ? 1'000'000'000LL / perSecond : 0;
  timer_.start();
  lastNs_ = -intervalNs_;  // the first update goes through
}

bool ProgressThrottle::Due() {
  if (intervalNs_ == 0) return true;
  const qint64 now = timer_.nsecsElapsed();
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
