/*
 * Carries out the stop rules: Begin sets them, KeepGoing checks them after each loop step, and
 * Stop keeps only the first reason through an atomic compare-and-swap, so a later request or
 * failure never replaces it.
 */
#include "base/feedback.h"

namespace fenwright {

void Feedback::Reset() {
  stopRequested_.store(false);
  records_.store(0);
  reason_.store(StopReason::None);
}

void Feedback::Begin(StopRules rules, std::function<void(qint64, qint64)> progress) {
  rules_ = rules;
  progress_ = std::move(progress);
  records_.store(0);
  reason_.store(StopReason::None);
}

void Feedback::Progress(qint64 maximum, qint64 value) {
  if (progress_) progress_(maximum, value);
}

bool Feedback::KeepGoing() {
  if (reason_.load() != StopReason::None) return false;
  // The test is strictly greater, so with a limit of 500 the loop stops once the 501st record is
  // kept.
  if (rules_.recordLimit > 0 && records_.load() > rules_.recordLimit) return Stop(StopReason::RecordLimit);
  if (rules_.stopsOnRequest && stopRequested()) return Stop(StopReason::Requested);
  return true;
}

void Feedback::ThrowIfStopRequested() {
  if (!rules_.stopsOnRequest || !rules_.stopsInsideSteps || !stopRequested()) return;
  Stop(StopReason::Requested);  // an earlier reason stays, and the step goes on
  if (reason_.load() == StopReason::Requested) throw StoppedOnRequest{};
}

bool Feedback::Stop(StopReason reason) {
  StopReason none = StopReason::None;
  reason_.compare_exchange_strong(none, reason);
  return false;
}

}  // namespace fenwright
