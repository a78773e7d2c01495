/*
 * Reads tab-separated table files and writes each as a table in one Access database through
 * MdbWriter. WriteTsvTables first checks the table names taken from the file names, then calls
 * AddTable for each file. AddTable reads the file line by line through TsvFile: the header cells
 * become MdbColumns via HeaderColumn, and each later line is split at tabs, with every cell
 * converted by CellValue (helped by Unescaped and DateCell) before the row goes to the writer. Any
 * fault is thrown as a Fault carrying a FILE:LINE prefix and is caught in WriteTsvTables, which
 * stops at the first one.
 */
#include "tsv_tables.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <cmath>
#include <optional>

namespace fenwright::tools {

using test::MdbColumn;
using test::MdbType;
using test::MdbWriter;

// Printed verbatim at the end of --help; its rules must stay in step with HeaderColumn and
// CellValue.
const char* const kTsvFormat = R"(Table files (tables): one tab-separated file per table, named after the table
(SAMPLE.tsv holds the table SAMPLE). Text is UTF-8; lines end in LF or CR LF.
  The first line names the columns, each cell NAME:TYPE, TYPE one of (letter case
  ignored):
    Text       text of up to 255 characters     Text(n)   text of up to n (1-255)
    Memo       text of any length               Long      whole number, 32 bits
    Integer    whole number, 16 bits            Double    decimal number
    DateTime   date, with a time if wanted      YesNo     yes or no
  Every further line is one row: one cell per column, separated by tabs.
    \N                 Null, in any column but a YesNo one
    Text, Memo         the text itself (an empty cell is the empty text); \t \n \r \\
                       stand for a tab, a line feed, a carriage return, a backslash
    Long, Integer      digits with an optional sign: 42, -7
    Double             an optional sign, digits, "." and an exponent: 2.5, -0.125, 1e6
    DateTime           dd/mm/yyyy or yyyy-mm-dd, optionally followed by a space and
                       hh:mm or hh:mm:ss: 12/05/1998, 1998-05-12 14:30:05
    YesNo              Yes/No, True/False or 1/0
  A cell that cannot be read as its column's type (an empty cell in a number or date
  column included), a text longer than its column or a line with the wrong number of
  cells is an error reported as FILE:LINE: column N (NAME): what; no database is then
  written.
)";

namespace {

// The only exception used here; it carries the whole message and is caught only in WriteTsvTables.
struct Fault {
  QString text;
};

// Splits at the last colon, so a name may itself contain colons: "A:B:Long" gives the name "A:B"
// and the type "long". A colon at position 0 (":Long") or no colon at all is rejected, and the
// type is lowercased so "TEXT(20)" is accepted.
std::optional<MdbColumn> HeaderColumn(const QString& cell, QString* reason) {
  const qsizetype colon = cell.lastIndexOf(QLatin1Char(':'));
  if (colon <= 0) {
    *reason = QStringLiteral("\"%1\" is not NAME:TYPE").arg(cell);
    return std::nullopt;
  }
  const QString name = cell.left(colon);
  const QString type = cell.mid(colon + 1).toLower();
  if (name.size() > 64) {
    *reason = QStringLiteral("a column name is at most 64 characters");
    return std::nullopt;
  }
  // The pattern allows up to three digits, so "Text(0)" and "Text(300)" match it and are then
  // refused by the range check; a plain "Text" gets 255.
  static const QRegularExpression kText(QStringLiteral("^text(?:\\((\\d{1,3})\\))?$"));
  const QRegularExpressionMatch text = kText.match(type);
  if (text.hasMatch()) {
    const int length = text.captured(1).isEmpty() ? 255 : text.captured(1).toInt();
    if (length < 1 || length > 255) {
      *reason = QStringLiteral("a Text column holds 1 to 255 characters, not %1").arg(length);
      return std::nullopt;
    }
    return MdbColumn{name, MdbType::Text, length};
  }
  static const QHash<QString, MdbType> kTypes = {{"memo", MdbType::Memo},         {"long", MdbType::LongInteger},
                                                 {"integer", MdbType::Integer},   {"double", MdbType::Double},
                                                 {"datetime", MdbType::DateTime}, {"yesno", MdbType::YesNo}};
  if (!kTypes.contains(type)) {
    *reason = QStringLiteral("unknown type \"%1\" (Text, Text(n), Memo, Long, Integer, Double, DateTime, YesNo)")
                  .arg(cell.mid(colon + 1));
    return std::nullopt;
  }
  return MdbColumn{name, kTypes.value(type)};
}

// A cell with no backslash is returned as it is. Otherwise each backslash takes the following
// character with it: the cell a\tb becomes "a", TAB, "b", and \\t becomes a backslash followed by
// "t".
std::optional<QString> Unescaped(const QString& cell, QString* reason) {
  if (!cell.contains(QLatin1Char('\\'))) return cell;
  QString out;
  out.reserve(cell.size());
  for (qsizetype i = 0; i < cell.size(); ++i) {
    if (cell[i] != QLatin1Char('\\')) {
      out += cell[i];
      continue;
    }
    const QChar next = i + 1 < cell.size() ? cell[i + 1] : QChar();
    switch (next.unicode()) {
      case 't': out += QLatin1Char('\t'); break;
      case 'n': out += QLatin1Char('\n'); break;
      case 'r': out += QLatin1Char('\r'); break;
      case '\\': out += QLatin1Char('\\'); break;
      default:
        *reason = next.isNull() ? QStringLiteral("a lone \\ at the end (write \\\\ for a backslash)")
                                : QStringLiteral("unknown escape \\%1 (write \\\\ for a backslash)").arg(next);
        return std::nullopt;
    }
    ++i;
  }
  return out;
}

// Tries dd/mm/yyyy first and then yyyy-mm-dd. Both need exactly two digits for the day, month,
// hour and minute, so "1/5/1998" is refused. QDate rejects impossible days such as 31/02/1998, and
// QTime rejects 24:00.
std::optional<QDateTime> DateCell(const QString& cell) {
  static const QRegularExpression kDayFirst(
      QStringLiteral("^(\\d{2})/(\\d{2})/(\\d{4})(?: (\\d{2}):(\\d{2})(?::(\\d{2}))?)?$"));
  static const QRegularExpression kYearFirst(
      QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})(?: (\\d{2}):(\\d{2})(?::(\\d{2}))?)?$"));
  QRegularExpressionMatch m = kDayFirst.match(cell);
  int day, month, year;
  if (m.hasMatch()) {
    day = m.captured(1).toInt();
    month = m.captured(2).toInt();
    year = m.captured(3).toInt();
  } else {
    m = kYearFirst.match(cell);
    if (!m.hasMatch()) return std::nullopt;
    year = m.captured(1).toInt();
    month = m.captured(2).toInt();
    day = m.captured(3).toInt();
  }
  const QDate date(year, month, day);
  if (!date.isValid() || year < 100) return std::nullopt;  // Access keeps the years 100 to 9999
  QTime time(0, 0);
  // Group 4 is empty when no time was written; the seconds default to 0 when only hh:mm is given.
  if (!m.captured(4).isEmpty()) {
    time = QTime(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).isEmpty() ? 0 : m.captured(6).toInt());
    if (!time.isValid()) return std::nullopt;
  }
  return QDateTime(date, time, Qt::UTC);  // as written: no daylight-saving shift
}

// The value of one cell, or why it has none.
QVariant CellValue(const QString& cell, const MdbColumn& column, QString* reason) {
  // The cell as quoted in error messages, cut to its first 40 characters plus "..." when it is
  // longer.
  const QString shown = QStringLiteral("\"%1\"").arg(cell.size() > 40 ? cell.left(40) + QStringLiteral("...") : cell);
  // \N is tested before any unescaping, so a text holding the two characters \N must be written
  // \\N. Null comes back as an empty QVariant in every case; for YesNo only the reason marks it as
  // an error, which is why callers test the reason and not the value.
  if (cell == QStringLiteral("\\N")) {
    if (column.type == MdbType::YesNo) *reason = QStringLiteral("a YesNo column cannot hold Null");
    return {};
  }
  switch (column.type) {
    case MdbType::Text:
    case MdbType::Memo:
    case MdbType::Ole: {
      const std::optional<QString> text = Unescaped(cell, reason);
      if (!text) return {};
      // Only Text has a length limit. size() counts UTF-16 units, so a character outside the Basic
      // Multilingual Plane counts as two.
      if (column.type == MdbType::Text && text->size() > column.textLength) {
        *reason = QStringLiteral("%1 characters do not fit Text(%2)").arg(text->size()).arg(column.textLength);
        return {};
      }
      return *text;
    }
    case MdbType::LongInteger:
    case MdbType::Integer: {
      static const QRegularExpression kWhole(QStringLiteral("^[+-]?\\d+$"));
      bool ok = false;
      // The pattern allows only an optional sign and digits, which rules out spaces and decimals.
      // A number too large for 64 bits leaves ok false and is reported as not a whole number.
      // "40000" in an Integer column passes the parse and then fails the range check: outside
      // -32768 to 32767.
      const qint64 value = kWhole.match(cell).hasMatch() ? cell.toLongLong(&ok) : 0;
      const qint64 low = column.type == MdbType::Integer ? -32768 : INT32_MIN;
      const qint64 high = column.type == MdbType::Integer ? 32767 : INT32_MAX;
      if (!ok) {
        *reason = shown + QStringLiteral(" is not a whole number");
      } else if (value < low || value > high) {
        *reason = shown + QStringLiteral(" is outside %1 to %2").arg(low).arg(high);
      } else {
        return column.type == MdbType::Integer ? QVariant(int(value)) : QVariant(qint32(value));
      }
      return {};
    }
    case MdbType::Double: {
      // The pattern admits "5.", ".5" and "1e6" but not "nan", "inf" or thousands separators. An
      // overflowing exponent such as 1e400 is caught by the ok or isfinite test.
      static const QRegularExpression kNumber(QStringLiteral("^[+-]?(?:\\d+\\.?\\d*|\\.\\d+)(?:[eE][+-]?\\d+)?$"));
      bool ok = false;
      const double value = kNumber.match(cell).hasMatch() ? cell.toDouble(&ok) : 0.0;
      if (!ok || !std::isfinite(value)) {
        *reason = shown + QStringLiteral(" is not a number (write it as 2.5, -0.125 or 1e6)");
        return {};
      }
      return value;
    }
    case MdbType::DateTime: {
      const std::optional<QDateTime> when = DateCell(cell);
      if (!when) {
        *reason = shown + QStringLiteral(" is not a date (dd/mm/yyyy or yyyy-mm-dd, then hh:mm or hh:mm:ss if wanted)");
        return {};
      }
      return *when;
    }
    case MdbType::YesNo: {
      // Case is ignored, so "YES" and "True" are accepted, while an empty cell is an error.
      const QString word = cell.toLower();
      if (word == QLatin1String("yes") || word == QLatin1String("true") || word == QLatin1String("1")) return true;
      if (word == QLatin1String("no") || word == QLatin1String("false") || word == QLatin1String("0")) return false;
      *reason = shown + QStringLiteral(" is not Yes/No, True/False or 1/0");
      return {};
    }
  }
  *reason = QStringLiteral("unsupported column type");
  return {};
}

// Reads one file line by line and counts the lines so that every fault can name FILE:LINE;
// failures to open or decode are thrown as Fault.
class TsvFile {
 public:
  explicit TsvFile(const QString& path) : path_(path), file_(path) {}

  void Open() {
    if (!file_.open(QIODevice::ReadOnly)) throw Fault{QStringLiteral("%1: cannot read: %2").arg(path_, file_.errorString())};
  }
  // The next line without its line end; false at the end of the file.
  bool Next(QString* line) {
    if (file_.atEnd()) return false;
    QByteArray bytes = file_.readLine();
    ++number_;
    if (bytes.endsWith('\n')) bytes.chop(1);
    if (bytes.endsWith('\r')) bytes.chop(1);
    if (number_ == 1 && bytes.startsWith("\xEF\xBB\xBF")) bytes.remove(0, 3);
    QStringDecoder utf8(QStringDecoder::Utf8);
    *line = utf8.decode(bytes);
    if (utf8.hasError()) throw Fault{Where() + QStringLiteral("not UTF-8 text")};
    return true;
  }
  QString Where() const { return QStringLiteral("%1:%2: ").arg(path_).arg(number_); }
  // Columns are counted from 0 in code and shown from 1.
  QString Where(int column, const QString& name) const {
    return Where() + QStringLiteral("column %1 (%2): ").arg(column + 1).arg(name);
  }

 private:
  QString path_;
  QFile file_;
  qint64 number_ = 0;
};

void AddTable(MdbWriter& writer, const QString& path, const QString& table) {
  TsvFile tsv(path);
  tsv.Open();
  QString line;
  if (!tsv.Next(&line)) throw Fault{path + QStringLiteral(":1: no header line")};
  QList<MdbColumn> columns;
  QSet<QString> names;
  const QStringList header = line.split(QLatin1Char('\t'));
  for (int i = 0; i < header.size(); ++i) {
    QString reason;
    const std::optional<MdbColumn> column = HeaderColumn(header[i], &reason);
    if (!column) throw Fault{tsv.Where() + QStringLiteral("column %1: ").arg(i + 1) + reason};
    // Names are compared in lowercase, so "Name" and "NAME" in one header count as the same
    // column.
    if (names.contains(column->name.toLower())) throw Fault{tsv.Where(i, column->name) + QStringLiteral("named twice")};
    names << column->name.toLower();
    columns << *column;
  }
  // The table is declared before any row is added; values is reused from row to row.
  writer.AddTable(table, columns);
  QVariantList values;
  while (tsv.Next(&line)) {
    // split keeps empty parts, so "a<TAB><TAB>b" is three cells and a trailing tab adds one empty
    // cell; a blank line is one empty cell.
    const QStringList cells = line.split(QLatin1Char('\t'));
    if (cells.size() != columns.size())
      throw Fault{tsv.Where() + QStringLiteral("%1 cells, but the header names %2 columns").arg(cells.size()).arg(columns.size())};
    values.clear();
    for (int i = 0; i < columns.size(); ++i) {
      QString reason;
      values << CellValue(cells[i], columns[i], &reason);
      // The reason is checked after each cell because an empty QVariant is also the valid result
      // for \N.
      if (!reason.isEmpty()) throw Fault{tsv.Where(i, columns[i].name) + reason};
    }
    if (!writer.AddRow(values)) throw Fault{tsv.Where() + writer.Error()};
  }
}

}  // namespace

// Table names are checked before the writer is opened, so a duplicate stops the run without
// writing anything. completeBaseName drops only the last extension: "x.y.tsv" becomes table "x.y",
// and ".tsv" has no name. Names are compared in lowercase, so "a/SAMPLE.tsv" with "b/sample.tsv"
// is refused.
QString WriteTsvTables(const QString& databasePath, const QStringList& tsvPaths, const MdbWriter::Options& options) {
  QSet<QString> tables;
  for (const QString& path : tsvPaths) {
    const QString table = QFileInfo(path).completeBaseName();
    if (table.isEmpty()) return path + QStringLiteral(": a table file needs a name before its extension");
    if (tables.contains(table.toLower())) return path + QStringLiteral(": a second file for the table ") + table;
    tables << table.toLower();
  }
  MdbWriter writer(databasePath, options);
  try {
    for (const QString& path : tsvPaths) AddTable(writer, path, QFileInfo(path).completeBaseName());
  } catch (const Fault& fault) {
    // The writer is finished even after a fault; the file it leaves is incomplete, and removing it
    // is up to the caller.
    writer.Finish();
    return fault.text;
  }
  QString error;
  if (!writer.Finish(&error)) return databasePath + QStringLiteral(": ") + error;
  return {};
}

}  // namespace fenwright::tools
