#include "base/values.h"

#include <QDateTime>
#include <cfenv>
#include <cmath>
#include <cstdio>

namespace fenwright {

QVariant Dbl(const QVariant& value) { return IsNull(value) ? QVariant(QString()) : value; }

QString NumberText(double value) {
  if (!std::isfinite(value)) return QString::number(value);
  if (value == 0) return QStringLiteral("0");
  // 15 significant digits, then written out in positional form.
  char buf[64];
  // "%.14e" keeps one digit before the point and fourteen after, which is 15 significant digits.
  // For example, 0.1+0.2 prints as 3.00000000000000e-01, and strtod reads that back as 0.3.
  std::snprintf(buf, sizeof buf, "%.14e", value);
  const double rounded = std::strtod(buf, nullptr);
  const int exponent = static_cast<int>(std::floor(std::log10(std::fabs(rounded))));
  // For 0.3 the exponent is -1, so 15 decimals are used: "0.300000000000000", which trimming turns
  // into "0.3". From exponent 14 upward no decimals are used, so 1e20 prints all 21 digits.
  const int decimals = std::max(0, 14 - exponent);
  QString text = QString::number(rounded, 'f', std::min(decimals, 340));
  if (text.contains(QLatin1Char('.'))) {
    while (text.endsWith(QLatin1Char('0'))) text.chop(1);
    if (text.endsWith(QLatin1Char('.'))) text.chop(1);
  }
  // A negative value that prints as zero is written without its sign.
  if (text == QLatin1String("-0")) text = QStringLiteral("0");
  return text;
}

QString KeyText(const QString& text) {
  const QStringView key = TrimmedKey(text);
  // When nothing was trimmed, the caller's own text is returned rather than a new one.
  return key.size() == text.size() ? text : key.toString();
}

QString KeyText(const QVariant& value) { return KeyText(ValueText(value)); }

bool IsYes(const QVariant& value) {
  if (IsNull(value)) return false;
  switch (value.typeId()) {
    case QMetaType::Bool:
      return value.toBool();
    case QMetaType::QString: {
      // Because the text is trimmed and lower-cased, " YES " counts as yes; "0", "no" and "" count
      // as no.
      const QString t = value.toString().trimmed().toLower();
      return t == QLatin1String("1") || t == QLatin1String("-1") || t == QLatin1String("t") ||
             t == QLatin1String("true") || t == QLatin1String("yes") || t == QLatin1String("y");
    }
    case QMetaType::QByteArray:
      // Bytes are read as Latin-1 and then judged by the text rules.
      return IsYes(QString::fromLatin1(value.toByteArray()));
    default: {
      bool ok = false;
      // Any other type that converts to a nonzero number is yes; a failed conversion is no.
      const double n = value.toDouble(&ok);
      return ok && n != 0;
    }
  }
}

namespace {

// "dd/mm/yyyy", built by hand: database dates pass here once per record.
QString DayText(const QDate& date) {
  int y, m, d;
  date.getDate(&y, &m, &d);
  // The hand-built form has room for four year digits only, so other years go to Qt's formatter.
  if (y < 0 || y > 9999) return date.toString(QStringLiteral("dd/MM/yyyy"));
  const char16_t text[10] = {char16_t(u'0' + d / 10), char16_t(u'0' + d % 10), u'/', char16_t(u'0' + m / 10),
                             char16_t(u'0' + m % 10), u'/', char16_t(u'0' + y / 1000), char16_t(u'0' + (y / 100) % 10),
                             char16_t(u'0' + (y / 10) % 10), char16_t(u'0' + y % 10)};
  return QString(reinterpret_cast<const QChar*>(text), 10);
}

}  // namespace

QString ValueText(const QVariant& value) {
  if (IsNull(value)) return QString();
  switch (value.typeId()) {
    case QMetaType::QString:  // most values: taken as they are, without a conversion
      // The QString is read in place, which is correct only because the type was checked just
      // above.
      return *static_cast<const QString*>(value.constData());
    case QMetaType::Bool:
      return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Double:
    case QMetaType::Float:
      return NumberText(value.toDouble());
    case QMetaType::QDate:
      return DayText(value.toDate());
    case QMetaType::QDateTime: {
      const QDateTime dt = value.toDateTime();
      const QString day = DayText(dt.date());
      // Midnight gives the date alone.
      if (dt.time() == QTime(0, 0)) return day;
      return day + QLatin1Char(' ') + dt.time().toString(QStringLiteral("HH:mm:ss"));
    }
    default:
      // Integers and other types use QVariant's own conversion.
      return value.toString();
  }
}

QString StripChar(const QString& text, QChar c) {
  QString out = text;
  out.remove(c);
  return out;
}

QString CleanControlChars(const QString& text) {
  QString out = text;
  for (QChar& c : out)
    if (c.unicode() < 32) c = QLatin1Char(' ');
  return out;
}

QString TrimSpaces(QStringView text) {
  qsizetype b = 0, e = text.size();
  while (b < e && text[b] == QLatin1Char(' ')) ++b;
  while (e > b && text[e - 1] == QLatin1Char(' ')) --e;
  // Only U+0020 is trimmed.
  return text.sliced(b, e - b).toString();
}

namespace {

bool IsBlank(QChar c) {
  return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') ||
         c == QLatin1Char('\r');
}

// Reads the longest number at the start of text (blanks skipped throughout).
// Returns the value and, through consumedAll, whether nothing but blanks followed.
double ReadNumber(QStringView text, bool* found, bool* consumedAll) {
  QByteArray digits;
  qsizetype i = 0;
  const qsizetype n = text.size();
  auto skip = [&] { while (i < n && IsBlank(text[i])) ++i; };
  skip();
  // Blanks are allowed after the sign: "- 12" reads -12.
  if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
    digits += static_cast<char>(text[i].unicode());
    ++i;
    skip();
  }
  bool any = false;
  // Blanks between digits are skipped, so "1 2 3" reads 123. Only ASCII digits are taken, even
  // though isDigit accepts others.
  while (i < n) {
    if (text[i].isDigit() && text[i].unicode() < 128) { digits += char(text[i].unicode()); any = true; ++i; }
    else if (IsBlank(text[i])) ++i;
    else break;
  }
  // ".5" reads 0.5. A lone "." sets no digit, so the result is 0 and found is false.
  if (i < n && text[i] == QLatin1Char('.')) {
    digits += '.';
    ++i;
    while (i < n) {
      if (text[i].isDigit() && text[i].unicode() < 128) { digits += char(text[i].unicode()); any = true; ++i; }
      else if (IsBlank(text[i])) ++i;
      else break;
    }
  }
  // An exponent follows only after at least one digit, marked by E or D, and is kept only when
  // digits follow it. So "12e" reads 12, stops at the 'e' and is not fully consumed.
  if (any && i < n && (text[i] == QLatin1Char('E') || text[i] == QLatin1Char('e') ||
                       text[i] == QLatin1Char('D') || text[i] == QLatin1Char('d'))) {
    qsizetype j = i + 1;
    QByteArray exp = "e";
    if (j < n && (text[j] == QLatin1Char('+') || text[j] == QLatin1Char('-'))) exp += char(text[j++].unicode());
    bool expDigits = false;
    while (j < n && text[j].isDigit() && text[j].unicode() < 128) { exp += char(text[j++].unicode()); expDigits = true; }
    if (expDigits) { digits += exp; i = j; }
  }
  // Trailing blanks are skipped so that "12  " still counts as fully consumed.
  skip();
  *found = any;
  *consumedAll = (i == n);
  if (!any) return 0;
  return std::strtod(digits.constData(), nullptr);
}

}  // namespace

double LeadingNumber(QStringView text) {
  bool found, all;
  return ReadNumber(text, &found, &all);
}

double LeadingNumberOfValue(const QVariant& value) {
  if (IsNull(value)) return 0;
  switch (value.typeId()) {
    case QMetaType::Int: case QMetaType::LongLong: case QMetaType::UInt: case QMetaType::ULongLong:
    case QMetaType::Short: case QMetaType::UShort: case QMetaType::Double: case QMetaType::Float:
      return value.toDouble();
    case QMetaType::Bool:
      // True is -1, the same value IsYes accepts.
      return value.toBool() ? -1 : 0;
    default:
      return LeadingNumber(ValueText(value));
  }
}

bool IsNumericText(QStringView text) {
  // As the leading-number reading, but the whole text must be the number, and
  // thousands separators between digits are allowed ("1,000" is numeric).
  QString cleaned;
  cleaned.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    // A comma is dropped only when the last kept character is a digit, so "1,000" becomes "1000"
    // while ",5" fails.
    if (c == QLatin1Char(',')) {
      const bool digitBefore = !cleaned.isEmpty() && cleaned.back().isDigit();
      if (!digitBefore) return false;
      continue;
    }
    cleaned += c;
  }
  bool found, all;
  ReadNumber(cleaned, &found, &all);
  // Both flags are needed: "12abc" is found but not consumed, and "" is not found.
  return found && all;
}

bool IsNumericValue(const QVariant& value) {
  if (IsNull(value)) return false;
  switch (value.typeId()) {
    case QMetaType::Int: case QMetaType::LongLong: case QMetaType::UInt: case QMetaType::ULongLong:
    case QMetaType::Short: case QMetaType::UShort: case QMetaType::Double: case QMetaType::Float:
    // Booleans count as numbers, matching the -1/0 that LeadingNumberOfValue gives them.
    case QMetaType::Bool:
      return true;
    default:
      return IsNumericText(ValueText(value));
  }
}

bool IsAllDigits(QStringView text) {
  if (text.isEmpty()) return false;
  // Only ASCII digits count, and an empty text is false.
  for (QChar c : text)
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
  return true;
}

qint64 RoundHalfEven(double value) {
  if (!std::isfinite(value)) return 0;
  const int old = std::fegetround();
  // Round-to-nearest makes nearbyint send ties to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
  // The caller's rounding mode is restored afterwards.
  std::fesetround(FE_TONEAREST);
  const double r = std::nearbyint(value);
  std::fesetround(old);
  // Values beyond about ±9.2e18 are clamped to the qint64 limits instead of being cast; non-finite
  // values gave 0 above.
  if (r > 9.2e18) return std::numeric_limits<qint64>::max();
  if (r < -9.2e18) return std::numeric_limits<qint64>::min();
  return static_cast<qint64>(r);
}

}  // namespace fenwright
