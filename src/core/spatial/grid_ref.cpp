#include "spatial/grid_ref.h"

#include "base/values.h"

#include <cmath>
#include <utility>

namespace fenwright {
namespace {

// The 100 km squares of the National Grid, row 0 (northings -100..0 km) to row 13
// (1200..1300 km), columns 1..7 (eastings 0..700 km); column 0 is unused.
constexpr const char* kSquares[14][8] = {
    {"", "XA", "XB", "XC", "XD", "XE", "YA", "YB"},
    {"", "SV", "SW", "SX", "SY", "SZ", "TV", "TW"},
    {"", "SQ", "SR", "SS", "ST", "SU", "TQ", "TR"},
    {"", "SL", "SM", "SN", "SO", "SP", "TL", "TM"},
    {"", "SF", "SG", "SH", "SJ", "SK", "TF", "TG"},
    {"", "SA", "SB", "SC", "SD", "SE", "TA", "TB"},
    {"", "NV", "NW", "NX", "NY", "NZ", "OV", "OW"},
    {"", "NQ", "NR", "NS", "NT", "NU", "OQ", "OR"},
    {"", "NL", "NM", "NN", "NO", "NP", "OL", "OM"},
    {"", "NF", "NG", "NH", "NJ", "NK", "OF", "OG"},
    {"", "NA", "NB", "NC", "ND", "NE", "OA", "OB"},
    {"", "HV", "HW", "HX", "HY", "HZ", "JV", "JW"},
    {"", "HQ", "HR", "HS", "HT", "HU", "JQ", "JR"},
    {"", "HL", "HM", "HN", "HO", "HP", "JL", "JM"},
};

bool IsLetter(QChar c) { return c >= QLatin1Char('A') && c <= QLatin1Char('Z'); }
bool IsIrishLetter(QChar c) { return IsLetter(c) && c != QLatin1Char('I'); }
// The digit groups must be digits only.
bool LastNumeric(const QString& s, int count) { return IsAllDigits(QStringView(s).right(count)); }

bool Accepted(const QString& s) {
  const qsizetype length = s.size();
  if (length < 3 || length > 12) return false;
  const QChar c1 = s[0], c2 = s[1];
  const bool british = IsLetter(c1) && IsLetter(c2);
  const bool irish = IsIrishLetter(c1);
  const bool lastNumeric = s.back().isDigit();
  switch (length) {
    case 3: return irish && LastNumeric(s, 2);
    case 4: return british && LastNumeric(s, 2);
    case 5:
      if (lastNumeric) return irish && LastNumeric(s, 4);
      return british && IsAllDigits(QStringView(s).mid(2, 2)) && IsLetter(s[4]) && s[4] != QLatin1Char('O');
    case 6:
      if (lastNumeric) return british && LastNumeric(s, 4);
      return british && IsAllDigits(QStringView(s).mid(2, 2)) && IsLetter(s[4]) && IsLetter(s[5]);
    case 7: return irish && LastNumeric(s, 6);
    case 8: return british && LastNumeric(s, 6);
    case 9: return irish && LastNumeric(s, 8);
    case 10: return british && LastNumeric(s, 8);
    case 11: return irish && LastNumeric(s, 10);
    case 12: return british && LastNumeric(s, 10);
  }
  return false;
}

}  // namespace

QString CheckGridRefShape(const QString& reference) {
  // Most references arrive already trimmed and in capitals: no copy then.
  bool clean = !reference.isEmpty() && reference.front() != QLatin1Char(' ') && reference.back() != QLatin1Char(' ');
  for (QChar c : reference)
    if (c.isLower() || c.isSpace()) { clean = false; break; }
  if (clean) return Accepted(reference) ? reference : QString();
  const QString s = reference.trimmed().toUpper();
  return Accepted(s) ? s : QString();
}

QString GridRefChecker::CheckGridRef(const QString& reference) {
  if (hasMemo_ && reference == lastInput_) return lastResult_;
  lastInput_ = reference;
  lastResult_ = CheckGridRefShape(reference);
  hasMemo_ = true;
  return lastResult_;
}

QString SquareCode(int row, int column) {
  if (row < 0 || row > 13 || column < 1 || column > 7) return QString();
  return QString::fromLatin1(kSquares[row][column]);
}

namespace {

// The metres of one digit group, padded on the right with "0" to five characters, read
// as the leading number of the padded text.
double PartMetres(QStringView part) {
  int value = 0, digits = 0;
  for (QChar c : part) {
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
      QString padded = part.toString();
      padded = padded.leftJustified(5, QLatin1Char('0'));
      return LeadingNumber(padded);
    }
    value = value * 10 + (c.unicode() - '0');
    ++digits;
  }
  for (; digits < 5; ++digits) value *= 10;
  return value;
}

bool IsDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }
char16_t UpperLetter(QChar c) { return c.toUpper().unicode(); }

// The digit groups of a reference after its square letters: split at the first blank,
// or else into two halves; each group 1 to 5 characters.
std::optional<std::pair<QStringView, QStringView>> DigitGroups(QStringView rest) {
  QStringView eastPart, northPart;
  const qsizetype blank = rest.indexOf(QLatin1Char(' '));
  if (blank >= 0) {
    eastPart = rest.left(blank).trimmed();
    northPart = rest.mid(blank + 1).trimmed();
  } else {
    if (rest.size() % 2 != 0) return std::nullopt;
    eastPart = rest.left(rest.size() / 2);
    northPart = rest.mid(rest.size() / 2);
  }
  if (eastPart.isEmpty() || eastPart.size() > 5 || northPart.isEmpty() || northPart.size() > 5) return std::nullopt;
  return std::pair{eastPart, northPart};
}

// Where in its 10 km square a quadrant (two letters) or a tetrad (one letter) lies, in
// metres from the square's south-west corner; no value for letters that name no part.
std::optional<EastNorth> SubdivisionOffset(QStringView letters) {
  if (letters.size() == 2) {
    const char16_t ns = UpperLetter(letters[0]), ew = UpperLetter(letters[1]);
    if ((ns != u'N' && ns != u'S') || (ew != u'E' && ew != u'W')) return std::nullopt;
    return EastNorth{ew == u'E' ? 5000.0 : 0.0, ns == u'N' ? 5000.0 : 0.0};
  }
  // Tetrads: A..Z without O, in columns of five from the south-west (A, B .. E up the
  // first column, F the foot of the second).
  static constexpr char16_t kTetrads[] = u"ABCDEFGHIJKLMNPQRSTUVWXYZ";
  const char16_t letter = UpperLetter(letters[0]);
  for (int i = 0; i < 25; ++i)
    if (kTetrads[i] == letter) return EastNorth{(i / 5) * 2000.0, (i % 5) * 2000.0};
  return std::nullopt;
}

}  // namespace

std::optional<EastNorth> GridRefToEastNorth(const QString& reference) {
  if (reference.size() < 2) return std::nullopt;
  QStringView head = QStringView(reference).left(2).trimmed();
  if (head.size() != 2) return std::nullopt;
  const char16_t l1 = UpperLetter(head[0]), l2 = UpperLetter(head[1]);
  const QStringView rest = QStringView(reference).mid(2);

  // A 10 km square's digits followed by a quadrant's two letters or a tetrad's letter.
  std::optional<EastNorth> subdivision;
  QStringView digits = rest;
  if ((rest.size() == 3 || rest.size() == 4) && IsDigit(rest[0]) && IsDigit(rest[1]) &&
      !rest.back().isDigit() && rest.back() != QLatin1Char(' ')) {
    subdivision = SubdivisionOffset(rest.mid(2));
    if (!subdivision) return std::nullopt;
    digits = rest.left(2);
  }
  const auto groups = DigitGroups(digits);
  if (!groups) return std::nullopt;

  for (int row = 0; row < 14; ++row) {
    for (int column = 1; column < 8; ++column) {
      const char* code = kSquares[row][column];
      if (code[0] == l1 && code[1] == l2) {
        EastNorth corner{(column - 1) * 100000.0 + PartMetres(groups->first),
                         (row - 1) * 100000.0 + PartMetres(groups->second)};
        // A part that reads as a number past any metres ("3D8" is 3 times 10 to the 800th)
        // places nothing.
        if (!std::isfinite(corner.easting) || !std::isfinite(corner.northing)) return std::nullopt;
        if (subdivision) {
          corner.easting += subdivision->easting;
          corner.northing += subdivision->northing;
        }
        return corner;
      }
    }
  }
  return std::nullopt;
}

std::optional<EastNorth> IrishGridRefToEastNorth(const QString& reference) {
  // The Irish Grid's 100 km squares: A..Z without I, five rows of five read from the
  // north-west; V's south-west corner is the false origin.
  static constexpr char16_t kSquareLetters[] = u"ABCDEFGHJKLMNOPQRSTUVWXYZ";
  const QStringView s = QStringView(reference).trimmed();
  if (s.size() < 3 || !IsDigit(s[1])) return std::nullopt;
  const char16_t letter = UpperLetter(s[0]);
  int index = -1;
  for (int i = 0; i < 25 && index < 0; ++i)
    if (kSquareLetters[i] == letter) index = i;
  if (index < 0) return std::nullopt;
  const auto groups = DigitGroups(s.mid(1));
  if (!groups || !IsAllDigits(groups->first) || !IsAllDigits(groups->second)) return std::nullopt;
  return EastNorth{(index % 5) * 100000.0 + PartMetres(groups->first),
                   (4 - index / 5) * 100000.0 + PartMetres(groups->second)};
}

}  // namespace fenwright
