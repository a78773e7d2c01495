#pragma once
// What a failure during a run means: go on after the failing step, run it again, or end
// the run at its wrap-up. Missing databases and unknown formats end the run with their
// message; a missing table or field asks the structure question; anything else goes to
// the error report (locking errors are retried there, others shown).
#include "app/report_error.h"
#include "sources/extraction.h"

#include <QString>

namespace fenwright {

class Clock;
class RunHost;

class RunErrorPolicy {
 public:
  enum class Action { Retry, GoOn, WrapUp };

  // sourceName titles the structure question.
  RunErrorPolicy(RunHost& host, const Clock& clock, UserOptions options, QString sourceName);

  // Applies the policy to the exception being handled (call it inside a catch block).
  // place: where the extraction was, named by the structure question.
  Action HandleCurrentException(const Extraction::Place& place = {});

  // Unexpected errors shown to the user so far (silent lock retries are not counted).
  int errorsReported() const { return errorsReported_; }

 private:
  Action Report(qint64 number, const QString& description);

  RunHost& host_;
  ErrorReporter reporter_;
  QString sourceName_;
  bool structureErrorsSilenced_ = false;
  int errorsReported_ = 0;
};

// The structure question's text.
QString StructureQuestionText(const Extraction::Place& place);

}  // namespace fenwright
