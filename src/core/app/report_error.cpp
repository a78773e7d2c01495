/*
 * Decides, for each error a handler reports, whether the caller runs the failing statement again.
 * Error numbers in a fixed list count as locking errors and are retried, while any other number is
 * shown to the user and the caller goes on. The reporter remembers the last number, how many
 * retries it has made and when the current run of one number began, so it can tell repeats apart
 * from a new error. The clock supplies the time of day and the pause between retries, and the
 * prompts carry the message or the Retry/Cancel question.
 */
#include "app/report_error.h"

#include "app/prompts.h"
#include "base/clock.h"

#include <QRandomGenerator>
#include <algorithm>

namespace fenwright {

// Membership in this list alone decides whether an error is retried.
bool IsLockingError(int number) {
  static const int kLocking[] = {3000, 3006, 3008, 3009, 3046, 3050, 3051, 3158, 3164, 3186, 3187, 3188,
                                 3189, 3196, 3197, 3202, 3211, 3212, 3218, 3260, 3261, 3262, 3624};
  return std::find(std::begin(kLocking), std::end(kLocking), number) != std::end(kLocking);
}

QString UnexpectedErrorText(const QString& label, qint64 number, const QString& description) {
  // Only a non-negative number gets a space before it: 53 gives "Error Number 53", while -1 gives
  // "Error Number-1".
  const QString sign = number >= 0 ? QStringLiteral(" ") : QString();
  return QStringLiteral("Unexpected Error In [- ") + label + QStringLiteral(", Error Number") + sign +
         QString::number(number) + QStringLiteral(", ") + description + QStringLiteral("]");
}

QString LockTroubleText() {
  return QStringLiteral("The Program Is Having Trouble Accessing The Database\n"
                        "If You Choose Cancel, The Results Will Be Unpredictable");
}

ErrorReporter::ErrorReporter(Prompts& prompts, const Clock& clock, UserOptions options)
    : prompts_(prompts), clock_(clock), options_(options) {}

int ErrorReporter::SecondsSinceMidnight() const { return clock_.Now().time().msecsSinceStartOfDay() / 1000; }

bool ErrorReporter::ReportError(const QString& label, qint64 number, const QString& description) {
  bool result = false;
  // Numbers outside 0..INT_MAX are never looked up, so the cast to int cannot wrap one into a
  // listed number.
  if (number >= 0 && number <= INT_MAX && IsLockingError(static_cast<int>(number))) {
    result = true;
    // A number that differs from the last one starts a fresh sequence. It returns true at once,
    // with no pause and no question.
    if (number != lastNumber_) {
      retryCount_ = 0;
      retryStart_ = SecondsSinceMidnight();
    } else {
      ++retryCount_;
      int elapsed = SecondsSinceMidnight() - retryStart_;
      // For example, a start of 86390 (23:59:50) and a now of 10 give -86380, and adding 86400
      // makes it 20 seconds.
      if (elapsed < 0) elapsed += 24 * 60 * 60;  // the sequence crossed midnight
      // With the default UserOptions, the user is asked after more than 60 seconds or more than
      // 100 retries of one number. Cancel makes the result false, and the count and start are
      // reset so the next repeat times a new sequence.
      if (elapsed > options_.LockRetrySeconds || retryCount_ > options_.LockRetryLimit) {
        result = prompts_.AskRetry(LockTroubleText());
        retryCount_ = 0;
        retryStart_ = SecondsSinceMidnight();
      } else {
        // A short random pause: up to 20 ms, in 1001 steps of the draw.
        clock_.Pause(static_cast<int>(QRandomGenerator::global()->bounded(1001)) / 50);
      }
    }
  } else {
    // A non-locking error returns false and breaks any retry count.
    retryCount_ = 0;
    prompts_.ShowMessage(UnexpectedErrorText(label, number, description), QStringLiteral("Help"));
  }
  // This is updated on every call, so a different error between two equal locking errors restarts
  // their sequence.
  lastNumber_ = number;
  return result;
}

}  // namespace fenwright
