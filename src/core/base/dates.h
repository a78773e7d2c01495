#pragma once
// ReadDate: every shape of date the sources hold, turned into the display form
// "dd/mm/yyyy" or the comparison form that sorts as plain text.
#include <QDate>
#include <QString>
#include <functional>
#include <optional>

namespace fenwright {

enum DateMode : int {
  kComparisonForm = -1,  // 19980512, 199805-2, 19980600
  kDisplayForm = 2,      // 12/05/1998, 199805, 1998
};

// Day-first calendar date reading, independent of any locale: d/m/y with "/", "-",
// "." or blank between the parts, month names allowed, an optional time after the
// date, two-digit years as 1930..2029; a four-digit first part reads year first.
// Returns the date and the year as typed in the text.
std::optional<QDate> ParseDayFirstDate(QStringView text);

class DateReader {
 public:
  using Today = std::function<QDate()>;
  explicit DateReader(Today today = {});

  QString ReadDate(const QString& text, int mode);

 private:
  QString Compute(const QString& text, int mode) const;

  Today today_;
  bool cacheValid_ = false;
  QString cacheText_;
  int cacheMode_ = 0;
  QString cacheResult_;
};

}  // namespace fenwright
