#include "app/report_error.h"

#include <QRandomGenerator>
#include <QThread>
#include <QTime>
#include <algorithm>

namespace fenwright {

bool IsLockingError(int number) {
  static const int kLocking[] = {3000, 3006, 3008, 3009, 3046, 3050, 3051, 3158, 3164, 3186, 3187, 3188,
                                 3189, 3196, 3197, 3202, 3211, 3212, 3218, 3260, 3261, 3262, 3624};
  return std::find(std::begin(kLocking), std::end(kLocking), number) != std::end(kLocking);
}

QString UnexpectedErrorText(const QString& label, qint64 number, const QString& description) {
  const QString sign = number >= 0 ? QStringLiteral(" ") : QString();
  return QStringLiteral("Unexpected Error In [- ") + label + QStringLiteral(", Error Number") + sign +
         QString::number(number) + QStringLiteral(", ") + description + QStringLiteral("]");
}

QString LockTroubleText() {
  return QStringLiteral("The Program Is Having Trouble Accessing The Database\n"
                        "If You Choose Cancel, The Results Will Be Unpredictable");
}

ErrorReporter::ErrorReporter(Host host, UserOptions options) : host_(std::move(host)), options_(options) {
  if (!host_.secondsSinceMidnight)
    host_.secondsSinceMidnight = [] { return QTime::currentTime().msecsSinceStartOfDay() / 1000; };
  if (!host_.pause) host_.pause = [](int units) { QThread::usleep(static_cast<unsigned long>(units) * 20); };
}

bool ErrorReporter::ReportError(const QString& label, qint64 number, const QString& description) {
  bool result = false;
  if (number >= 0 && number <= INT_MAX && IsLockingError(static_cast<int>(number))) {
    result = true;
    if (number != lastNumber_) {
      retryCount_ = 0;
      retryStart_ = host_.secondsSinceMidnight();
    } else {
      ++retryCount_;
      int elapsed = host_.secondsSinceMidnight() - retryStart_;
      if (elapsed < 0) elapsed += 24 * 60 * 60;  // the sequence crossed midnight
      if (elapsed > options_.LockRetrySeconds || retryCount_ > options_.LockRetryLimit) {
        result = host_.askRetry ? host_.askRetry(LockTroubleText()) : false;
        retryCount_ = 0;
        retryStart_ = host_.secondsSinceMidnight();
      } else {
        host_.pause(static_cast<int>(QRandomGenerator::global()->bounded(1001)));
      }
    }
    if (host_.releaseLocks) host_.releaseLocks();
  } else {
    retryCount_ = 0;
    if (host_.showMessage) host_.showMessage(UnexpectedErrorText(label, number, description));
  }
  lastNumber_ = number;
  return result;
}

}  // namespace fenwright
