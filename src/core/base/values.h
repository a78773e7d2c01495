#pragma once
// Field values and the small text helpers every extraction uses. A field value is a
// QVariant; an invalid QVariant is Null, which is not the same as the empty text.
#include <QString>
#include <QVariant>

namespace fenwright {

inline bool IsNull(const QVariant& v) { return !v.isValid(); }

// Null becomes the empty text; any other value is returned unchanged.
QVariant Dbl(const QVariant& value);

// The text of a value as the recording programs printed it: Null and empty give "",
// numbers in their usual decimal form (up to 15 significant digits, "." as the
// separator), booleans "True"/"False", dates "dd/mm/yyyy" with " hh:mm:ss" added
// when the time is not midnight.
QString ValueText(const QVariant& value);

QString StripChar(const QString& text, QChar c);
// Every character below code 32 becomes one space.
QString CleanControlChars(const QString& text);
// Removes leading and trailing spaces only (tabs and other blanks stay).
QString TrimSpaces(QStringView text);
// The text of a key: a char(16) column comes padded with spaces by the server, which
// belong to no key, so trailing spaces are removed (Null gives "").
QString KeyText(const QVariant& value);
QString KeyText(const QString& text);
// The same as a view of the text, without a copy.
inline QStringView TrimmedKey(QStringView text) {
  while (!text.isEmpty() && text.back() == QLatin1Char(' ')) text.chop(1);
  return text;
}
// Whether two texts are the same, compared from their end: keys read row after row that
// differ mostly differ in their last places.
inline bool SameTextFromEnd(QStringView a, QStringView b) {
  if (a.size() != b.size()) return false;
  for (qsizetype i = a.size(); i > 0; --i)
    if (a[i - 1] != b[i - 1]) return false;
  return true;
}
// A yes/no column as each engine hands it over: a boolean, a number (SQL Server's bit 1,
// Access's Yes -1) or a text ("1", "-1", "t", "true", "yes"; psqlODBC gives booleans as
// text). Null and anything else are no.
bool IsYes(const QVariant& value);

// The leading-number reading of a text: blanks, tabs and line feeds are skipped,
// then an optional sign, digits, a decimal point and an exponent are read as far as
// they go; a text that does not start with a number reads as 0.
double LeadingNumber(QStringView text);
// The leading number of a value: numbers are taken as they are.
double LeadingNumberOfValue(const QVariant& value);
// Whether the whole text (blanks around it allowed) is one number.
bool IsNumericText(QStringView text);
bool IsNumericValue(const QVariant& value);
bool IsAllDigits(QStringView text);
// Rounding to a whole number with halves going to the even neighbour.
qint64 RoundHalfEven(double value);
// General number-to-text: up to 15 significant digits, never an exponent, ".".
QString NumberText(double value);

}  // namespace fenwright
