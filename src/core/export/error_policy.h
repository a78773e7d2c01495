#pragma once
// What a failure during a run means: go on after the failing step, run it again, or end
// the run at its wrap-up. Missing databases and unknown formats end the run with their
// message; a missing table or field asks the structure question; anything else goes to
// the error report (locking errors are retried there, others shown). The policy knows
// one error type, RunError, and decides on its kind.
#include "app/report_error.h"
#include "base/run_error.h"

#include <QString>

namespace fenwright {

class Clock;
class RunHost;

class RunErrorPolicy {
 public:
  enum class Action { Retry, GoOn, WrapUp };

  // sourceName titles the structure question.
  RunErrorPolicy(RunHost& host, const Clock& clock, UserOptions options, QString sourceName);

  // Applies the policy to a failure; the structure question names its place.
  Action Handle(const RunError& error);
  // Inside a catch block: the policy applied to the failure being handled, at a place.
  Action HandleCurrentException(const ErrorPlace& place = {});

  // Unexpected errors shown to the user so far (silent lock retries are not counted).
  int errorsReported() const { return errorsReported_; }

 private:
  Action Report(qint64 number, const QString& description);
  Action AskStructure(const ErrorPlace& place);

  RunHost& host_;
  ErrorReporter reporter_;
  QString sourceName_;
  bool structureErrorsSilenced_ = false;
  int errorsReported_ = 0;
};

// The structure question's text.
QString StructureQuestionText(const ErrorPlace& place);

}  // namespace fenwright
