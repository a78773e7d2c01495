#pragma once
// ReadDate: every shape of date the sources hold, turned into the display form
// "dd/mm/yyyy" or the comparison form that sorts as plain text.
#include <QDate>
#include <QString>
#include <optional>

namespace fenwright {

class Clock;

enum class DateMode : int {
  Comparison = -1,  // 19980512, 199805-2, 19980600
  Display = 2,      // 12/05/1998, 199805, 1998
};

// Day-first calendar date reading, independent of any locale: d/m/y with "/", "-",
// "." or blank between the parts, month names allowed, an optional time after the
// date, two-digit years as 1930..2029; a four-digit first part reads year first.
std::optional<QDate> ParseDayFirstDate(QStringView text);

// A record's date in display form with its year, which the year bands use: the year is
// taken once, where the date is read, rather than from the text again for every rule.
struct DisplayDate {
  QString text;  // "dd/mm/yyyy", "yyyymm" or "yyyy"; empty when there is no date
  int year = 0;  // 0 when there is no date
  bool isEmpty() const { return text.isEmpty(); }
};

class DateReader {
 public:
  // "T" and "T-n" count from the clock's day; the computer's clock by default.
  explicit DateReader(const Clock* clock = nullptr);

  // The display form (DateMode::Display) or the comparison form; empty when the text
  // is not a date. The last call is remembered: the same text and mode again cost one
  // comparison.
  QString ReadDate(const QString& text, DateMode mode);

  // The display form with its year.
  DisplayDate Display(const QString& text);
  // A database's date value, as ReadDate reads the value's "dd/mm/yyyy" text.
  DisplayDate Display(const QDate& date);

 private:
  QString Compute(const QString& text, DateMode mode) const;

  const Clock* clock_;
  bool cacheValid_ = false;
  QString cacheText_;
  DateMode cacheMode_ = DateMode::Display;
  QString cacheResult_;
};

// The year of a display-form date ("dd/mm/yyyy", "yyyymm" or "yyyy"); 0 for anything else.
int YearOfDisplayText(const QString& text);

}  // namespace fenwright
