#include "base/dates.h"

#include "base/clock.h"
#include "base/values.h"

#include <QRegularExpression>

namespace fenwright {
namespace {

int MonthFromName(QStringView name) {
  static const char* kNames[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                 "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
  static const char* kFull[] = {"JANUARY", "FEBRUARY", "MARCH",     "APRIL",   "MAY",      "JUNE",
                                "JULY",    "AUGUST",   "SEPTEMBER", "OCTOBER", "NOVEMBER", "DECEMBER"};
  const QString upper = name.toString().toUpper();
  for (int i = 0; i < 12; ++i)
    if (upper == QLatin1String(kNames[i]) || upper == QLatin1String(kFull[i]) ||
        (i == 8 && upper == QLatin1String("SEPT")))
      return i + 1;
  return 0;
}

int ExpandYear(const QString& digits) {
  const int y = digits.toInt();
  if (digits.size() <= 2) return y < 30 ? 2000 + y : 1900 + y;
  return y;
}

}  // namespace

namespace {

// The common shapes "d/m/yy" to "dd/mm/yyyy" (with "/", "-" or "." between the parts),
// read without the general pattern. Nothing when the text has another shape.
std::optional<std::optional<QDate>> QuickNumericDate(QStringView text) {
  int parts[3] = {0, 0, 0};
  int digits[3] = {0, 0, 0};
  int part = 0;
  QChar separator;
  for (QChar c : text) {
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
      if (++digits[part] > 4) return std::nullopt;
      parts[part] = parts[part] * 10 + (c.unicode() - '0');
    } else if ((c == QLatin1Char('/') || c == QLatin1Char('-') || c == QLatin1Char('.')) && part < 2 &&
               digits[part] > 0 && (separator.isNull() || separator == c)) {
      separator = c;
      ++part;
    } else {
      return std::nullopt;
    }
  }
  if (part != 2 || digits[0] > 2 || digits[1] > 2 || digits[2] == 0 || digits[2] == 3) return std::nullopt;
  const int year = digits[2] <= 2 ? (parts[2] < 30 ? 2000 + parts[2] : 1900 + parts[2]) : parts[2];
  const QDate date(year, parts[1], parts[0]);
  if (!date.isValid() || year < 100) return std::optional<QDate>();
  return std::optional<QDate>(date);
}

}  // namespace

std::optional<QDate> ParseDayFirstDate(QStringView text) {
  if (const auto quick = QuickNumericDate(text)) return *quick;
  static const QRegularExpression kDate(QStringLiteral(
      R"(^\s*(\d{1,4}|[A-Za-z]{3,9})[/\-. ]+(\d{1,2}|[A-Za-z]{3,9})[/\-. ]+(\d{1,4}))"
      R"((?:(?:\s+|T)(\d{1,2}):(\d{2})(?::(\d{2}))?\s*([AaPp][Mm])?)?\s*$)"));
  const auto m = kDate.match(text.toString());
  if (!m.hasMatch()) return std::nullopt;
  QString a = m.captured(1), b = m.captured(2), c = m.captured(3);
  int day, month, year;
  const bool aDigits = IsAllDigits(a);
  const bool bDigits = IsAllDigits(b);
  if (aDigits && a.size() == 4) {  // year first: 1998-05-12
    if (!bDigits || c.size() > 2) return std::nullopt;
    year = a.toInt();
    month = b.toInt();
    day = c.toInt();
  } else {
    if (aDigits && a.size() > 2) return std::nullopt;
    if (!aDigits) {  // May 12 1998
      month = MonthFromName(a);
      if (!bDigits) return std::nullopt;
      day = b.toInt();
    } else {
      day = a.toInt();
      month = bDigits ? b.toInt() : MonthFromName(b);
    }
    if (c.size() == 3) return std::nullopt;
    year = ExpandYear(c);
  }
  if (month < 1 || month > 12) return std::nullopt;
  if (!m.captured(4).isEmpty()) {
    int hour = m.captured(4).toInt();
    const int minute = m.captured(5).toInt();
    const int second = m.captured(6).isEmpty() ? 0 : m.captured(6).toInt();
    const QString ampm = m.captured(7).toUpper();
    if (!ampm.isEmpty()) {
      if (hour < 1 || hour > 12) return std::nullopt;
      hour = (hour % 12) + (ampm == QLatin1String("PM") ? 12 : 0);
    }
    if (hour > 23 || minute > 59 || second > 59) return std::nullopt;
  }
  const QDate date(year, month, day);
  if (!date.isValid() || year < 100 || year > 9999) return std::nullopt;
  return date;
}

DateReader::DateReader(const Clock* clock) : clock_(clock ? clock : &SystemClock()) {}

QString DateReader::ReadDate(const QString& text, DateMode mode) {
  if (cacheValid_ && text == cacheText_ && mode == cacheMode_) return cacheResult_;
  cacheText_ = text;
  cacheMode_ = mode;
  cacheResult_ = Compute(text, mode);
  cacheValid_ = true;
  return cacheResult_;
}

namespace {

// A date already written "dd/mm/yyyy" (the form databases give) with a valid day and a
// year from 100 on: its display form is the text itself.
bool IsDisplayFormDate(const QString& text) {
  if (text.size() != 10 || text[2] != QLatin1Char('/') || text[5] != QLatin1Char('/')) return false;
  int v[8];
  int n = 0;
  for (int i : {0, 1, 3, 4, 6, 7, 8, 9}) {
    const char16_t c = text[i].unicode();
    if (c < u'0' || c > u'9') return false;
    v[n++] = c - u'0';
  }
  const int year = ((v[4] * 10 + v[5]) * 10 + v[6]) * 10 + v[7];
  return year >= 100 && QDate::isValid(year, v[2] * 10 + v[3], v[0] * 10 + v[1]);
}

enum class Precision { Day, Month, Year };

// Numeric shorthands written out day first: yyyy, yyyymm, yyyymmdd (dd "00" meaning the
// year only). Gives the precision the text asks for.
Precision ExpandShorthand(QString& s) {
  if (!IsAllDigits(s)) return Precision::Day;
  if (s.size() == 4) {
    s = QStringLiteral("01/01/") + s;
    return Precision::Year;
  }
  if (s.size() == 6) {
    s = QStringLiteral("01/") + s.right(2) + QLatin1Char('/') + s.left(4);
    return Precision::Month;
  }
  if (s.size() == 8) {
    if (s.right(2) != QLatin1String("00")) {
      s = s.right(2) + QLatin1Char('/') + s.mid(4, 2) + QLatin1Char('/') + s.left(4);
      return Precision::Day;
    }
    s = QStringLiteral("01/") + s.mid(4, 2) + QLatin1Char('/') + s.left(4);
    return Precision::Year;
  }
  return Precision::Day;
}

// "T" (today), "T-n" and "T+n" (days from today) or a day-first date; invalid when the
// text is none of these. A two-digit year typed after 1919 that was read as before 1920
// moves on a century.
QDate ReadDayFirst(const QString& s, const Clock& clock) {
  const QStringView head = QStringView(s).left(2);
  if (s == QLatin1String("T")) return clock.Today();
  if (head == QLatin1String("T-") || head == QLatin1String("T+")) {
    const qint64 n = RoundHalfEven(LeadingNumber(QStringView(s).mid(2)));
    if (n > 3'700'000 || n < -3'700'000) return {};
    return clock.Today().addDays(head == QLatin1String("T-") ? -n : n);
  }
  const auto parsed = ParseDayFirstDate(s);
  if (!parsed || !parsed->isValid()) return {};
  int typedYear = 2000;
  for (qsizetype p = 3; p < s.size(); ++p) {
    const QChar c = s[p];
    if (c == QLatin1Char('\\') || c == QLatin1Char('/') || c == QLatin1Char(' ') || c == QLatin1Char('-')) {
      typedYear = static_cast<int>(LeadingNumber(QStringView(s).mid(p + 1)));
      if (typedYear < 100) typedYear = 2000;
      break;
    }
  }
  if (parsed->year() < 1920 && typedYear >= 1920) return parsed->addYears(100);
  return *parsed;
}

// The date's text, built by hand: this runs once per record.
//
// Comparison keys are compared as plain text, so a vague date's key says where it falls
// among full dates: a month-only date is "yyyymm-2", which sorts before the first day of
// its month ("-" is below every digit), so a range starting in that month takes it; a
// year-only date is "yyyy0600", after all of May and before June, the middle of its
// year, so a range over the whole year takes it and a range ending in spring does not.
QString Formatted(int year, int month, int day, Precision precision, DateMode mode) {
  char16_t buffer[10];
  auto put2 = [](char16_t* at, int v) {
    at[0] = u'0' + v / 10;
    at[1] = u'0' + v % 10;
  };
  auto put4 = [](char16_t* at, int v) {
    at[0] = u'0' + v / 1000;
    at[1] = u'0' + (v / 100) % 10;
    at[2] = u'0' + (v / 10) % 10;
    at[3] = u'0' + v % 10;
  };
  auto text = [&](int length) { return QString(reinterpret_cast<const QChar*>(buffer), length); };
  if (mode == DateMode::Comparison) {
    put4(buffer, year);
    switch (precision) {
      case Precision::Year:
        buffer[4] = u'0', buffer[5] = u'6', buffer[6] = u'0', buffer[7] = u'0';
        return text(8);
      case Precision::Month:
        put2(buffer + 4, month);
        buffer[6] = u'-', buffer[7] = u'2';
        return text(8);
      case Precision::Day:
        put2(buffer + 4, month);
        put2(buffer + 6, day);
        return text(8);
    }
  }
  switch (precision) {
    case Precision::Year:
      put4(buffer, year);
      return text(4);
    case Precision::Month:
      put4(buffer, year);
      put2(buffer + 4, month);
      return text(6);
    case Precision::Day:
      break;
  }
  put2(buffer, day);
  buffer[2] = u'/';
  put2(buffer + 3, month);
  buffer[5] = u'/';
  put4(buffer + 6, year);
  return text(10);
}

}  // namespace

QString DateReader::Compute(const QString& input, DateMode mode) const {
  if (IsDisplayFormDate(input)) {
    if (mode != DateMode::Comparison) return input;
    return input.mid(6, 4) + input.mid(3, 2) + input.left(2);
  }
  QString s = input;
  for (QChar c : input)
    if (c.isLower()) {
      s = input.toUpper();
      break;
    }
  const Precision precision = ExpandShorthand(s);
  const QDate date = ReadDayFirst(s, *clock_);
  if (!date.isValid()) return QString();
  int year, month, day;
  date.getDate(&year, &month, &day);
  if (year < 1 || year > 9999) return QString();
  return Formatted(year, month, day, precision, mode);
}

}  // namespace fenwright

namespace fenwright {

int YearOfDisplayText(const QString& d) {
  auto digits = [&](qsizetype from, qsizetype count) {
    int v = 0;
    for (qsizetype i = from; i < from + count; ++i) {
      const char16_t c = d[i].unicode();
      if (c < u'0' || c > u'9') return -1;
      v = v * 10 + (c - u'0');
    }
    return v;
  };
  int year = -1;
  if (d.size() == 10 && d[2] == QLatin1Char('/') && d[5] == QLatin1Char('/')) year = digits(6, 4);
  else if (d.size() == 4 || d.size() == 6) year = digits(0, d.size()) < 0 ? -1 : digits(0, 4);
  return year < 0 ? 0 : year;
}

DisplayDate DateReader::Display(const QString& text) {
  DisplayDate date;
  date.text = ReadDate(text, DateMode::Display);
  date.year = YearOfDisplayText(date.text);
  return date;
}

DisplayDate DateReader::Display(const QDate& value) {
  if (!value.isValid()) return {};
  int y, m, d;
  value.getDate(&y, &m, &d);
  if (y < 100 || y > 9999) {
    // The rare dates whose four-digit text does not read back as itself.
    const QString text = QStringLiteral("%1/%2/%3")
                             .arg(d, 2, 10, QLatin1Char('0'))
                             .arg(m, 2, 10, QLatin1Char('0'))
                             .arg(y, 4, 10, QLatin1Char('0'));
    return Display(text);
  }
  const char16_t text[10] = {char16_t(u'0' + d / 10), char16_t(u'0' + d % 10), u'/', char16_t(u'0' + m / 10),
                             char16_t(u'0' + m % 10), u'/', char16_t(u'0' + y / 1000), char16_t(u'0' + (y / 100) % 10),
                             char16_t(u'0' + (y / 10) % 10), char16_t(u'0' + y % 10)};
  return {QString(reinterpret_cast<const QChar*>(text), 10), y};
}

}  // namespace fenwright
