#include "export/date_warnings.h"

namespace fenwright {

void DateWarningList::Add(const QString& date) {
  // A record without a date is not one whose date could not be read.
  if (date.isEmpty()) return;
  if (!dates_.contains(date)) dates_ << date;
}

QString DateWarningList::Message() const {
  const qsizetype count = dates_.size();
  QString text = count == 1 ? QStringLiteral("Date Warning For 1 Date That Could Not Be Read:\n")
                            : QStringLiteral("Date Warning For %1 Dates That Could Not Be Read:\n").arg(count);
  for (qsizetype i = 0; i < count && i < kShown; ++i) {
    // A blank date is shown as such rather than as an empty line.
    const QString& date = dates_[i];
    text += QLatin1Char('\n') + (date.trimmed().isEmpty() ? QStringLiteral("\"%1\"").arg(date) : date);
  }
  if (count > kShown) text += QStringLiteral("\nand %1 more").arg(count - kShown);
  return text;
}

}  // namespace fenwright
