#pragma once
// ReportError: the one error reporter every error handler calls. Locking errors of the
// Access engine are retried silently (up to LockRetryLimit retries or LockRetrySeconds
// seconds of one error number), then the user is asked; any other error is shown as
// "Unexpected Error In [- ...]" and the caller goes on.
#include "app/startup.h"

#include <QString>

namespace fenwright {

bool IsLockingError(int number);

// "Unexpected Error In [- label, Error Number 53, description]"
QString UnexpectedErrorText(const QString& label, qint64 number, const QString& description);
QString LockTroubleText();

class Clock;
class Prompts;

class ErrorReporter {
 public:
  // Messages and the locking question go to prompts; the clock times a sequence of
  // retries and makes the short random pause between them.
  ErrorReporter(Prompts& prompts, const Clock& clock, UserOptions options = {});

  // True: run the failing statement again. False: go on after it.
  bool ReportError(const QString& label, qint64 number, const QString& description);

 private:
  int SecondsSinceMidnight() const;

  Prompts& prompts_;
  const Clock& clock_;
  UserOptions options_;
  qint64 lastNumber_ = 0;
  int retryCount_ = 0;
  int retryStart_ = 0;
};

}  // namespace fenwright
