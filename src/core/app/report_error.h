#pragma once
// ReportError: the one error reporter every error handler calls. Locking errors of the
// Access engine are retried silently (up to LockRetryLimit retries or LockRetrySeconds
// seconds of one error number), then the user is asked; any other error is shown as
// "Unexpected Error In [- ...]" and the caller goes on.
#include "app/startup.h"

#include <QString>
#include <functional>

namespace fenwright {

bool IsLockingError(int number);

// "Unexpected Error In [- label, Error Number 53, description]"
QString UnexpectedErrorText(const QString& label, qint64 number, const QString& description);
QString LockTroubleText();

class ErrorReporter {
 public:
  struct Host {
    std::function<int()> secondsSinceMidnight;
    std::function<void(int units)> pause;  // a short pause, units drawn from 0..1000
    // "The Program Is Having Trouble Accessing The Database..." Retry -> true.
    std::function<bool(const QString& text)> askRetry;
    std::function<void(const QString& text)> showMessage;  // information, title "Help"
    std::function<void()> releaseLocks;                    // the engine's idle call
  };

  ErrorReporter(Host host, UserOptions options = {});

  // True: run the failing statement again. False: go on after it.
  bool ReportError(const QString& label, qint64 number, const QString& description);

 private:
  Host host_;
  UserOptions options_;
  qint64 lastNumber_ = 0;
  int retryCount_ = 0;
  int retryStart_ = 0;
};

}  // namespace fenwright
