#pragma once
// A step run under an error policy, as the recording program runs a statement under its
// error handler: for each failure the policy decides to run the step again, to go on
// after it, or to end the whole piece of work at its wrap-up. The export run is such a
// policy for its own stages and for the extraction loop it drives.
#include "base/feedback.h"

namespace fenwright {

// Thrown to leave everything for the run's wrap-up: its policy decided so, or a loop
// cannot go on (its database could not be opened, the user gave no password).
struct JumpToWrapUp {};

class FailurePolicy {
 public:
  virtual ~FailurePolicy() = default;
  // Inside a catch block: applies the policy to the failure being handled. True to run
  // the failing step again, false to go on after it; throws JumpToWrapUp when the work
  // is to end.
  virtual bool RetryAfterFailure() = 0;
};

// Runs one step under the policy. True when it succeeded; false when it failed and the
// work goes on after it.
template <class Step>
bool Attempt(FailurePolicy& policy, Step&& step) {
  while (true) {
    try {
      step();
      return true;
    } catch (const JumpToWrapUp&) {
      throw;
    } catch (const StoppedOnRequest&) {
      throw;  // a stop, not a failure: the run ends its loop
    } catch (...) {
      if (!policy.RetryAfterFailure()) return false;
    }
  }
}

}  // namespace fenwright
