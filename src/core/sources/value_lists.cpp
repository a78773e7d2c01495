/*
 * Builds the value lists the program offers: example values of a source's abundance, sample-method
 * or stage field, and the site, individual and vice-county lists of a Recorder 6 database.
 * Database sources take a query from ExamplesQuery and run it through ReadSourceList, which
 * reopens the database after each failure that is answered with a new password or a retry. Text
 * exports are scanned line by line with LineReader and BuildArray, reading the group's column.
 * Filter items end in a bracketed key, which KeyString collects and SelectVia matches against a
 * "{file code}" part.
 */
#include "sources/value_lists.h"

#include "app/export_settings.h"
#include "app/prompts.h"
#include "app/report_error.h"
#include "base/input_files.h"
#include "base/paths.h"
#include "base/run_error.h"
#include "base/text_codec.h"
#include "base/values.h"
#include "sources/source_database.h"
#include "sources/text_export.h"

#include <QFileInfo>
#include <QSet>

namespace fenwright {

// ReadExamples takes the query's third space-separated word as the field to read, so each query
// here must keep its one selected field in that place.
QString ExamplesQuery(const ExportSettings& s, ValueGroup group) {
  switch (s.SourceType) {
    case SourceCode::Marlpit: {
      if (group == ValueGroup::Abundance)
        return s.RangeUseCountTwo == 1 ? QStringLiteral("Select DISTINCT COUNTTWO From MAIN Order By COUNTTWO")
                                       : QStringLiteral("Select DISTINCT COUNTONE From MAIN Order By COUNTONE");
      const int field = group == ValueGroup::SampleMethod ? s.SampleUserField : s.StageUserField;
      // For a user field of 3 this gives "Select Distinct USER3 From USERDATA Order By USER3"; a
      // field outside 1..8 gives an empty query, which ReadExamples turns into no value.
      if (field < 1 || field > 8) return QString();
      return QStringLiteral("Select Distinct USER%1 From USERDATA Order By USER%1").arg(field);
    }
    case SourceCode::Levana:
    case SourceCode::MapMateExport:
      return QString();
    default:
      break;
  }
  switch (group) {
    case ValueGroup::Abundance:
      return QStringLiteral("Select DISTINCT DATA From TAXON_OCCURRENCE_DATA Order By DATA");
    case ValueGroup::SampleMethod:
      return QStringLiteral("Select DISTINCT SHORT_NAME From SAMPLE_TYPE Order By SHORT_NAME");
    case ValueGroup::Stage:
      return s.SourceType == SourceCode::Recorder2000
                 ? QStringLiteral("Select DISTINCT QUALIFIER FROM TAXON_OCCURRENCE_DATA Order By QUALIFIER")
                 : QStringLiteral("Select DISTINCT SHORT_NAME From MEASUREMENT_QUALIFIER Order By SHORT_NAME");
  }
  // Reached only for a group value outside the three enumerators.
  return QString();
}

namespace {

// The text-export column of a group (numbered from 1); 0 when the export has none.
int ExportColumnOf(SourceCode source, ValueGroup group) {
  // Levana keeps abundance in column 12 and has no method or stage column; every other source gets
  // columns 7, 10 and 11.
  if (source == SourceCode::Levana) return group == ValueGroup::Abundance ? 12 : 0;
  switch (group) {
    case ValueGroup::Abundance: return 7;
    case ValueGroup::SampleMethod: return 10;
    case ValueGroup::Stage: return 11;
  }
  return 0;
}

std::optional<QStringList> ExamplesOfTextExport(const ExportSettings& s, ValueGroup group, const InputFiles& inputs) {
  const int column = ExportColumnOf(s.SourceType, group);
  const QString path = NativePath(s.DataPath);
  // A missing path, a missing file or a group without a column leaves the list unchanged rather
  // than emptying it.
  if (s.DataPath.isEmpty() || !QFileInfo::exists(path) || column == 0) return std::nullopt;
  std::unique_ptr<QIODevice> file;
  try {
    file = inputs.OpenRead(path);
  } catch (const RunError&) {
    return std::nullopt;
  }
  // The same reading as the export: UTF-8 when the whole file is, else Windows-1252.
  const bool utf8 = IsUtf8Text(*file);
  LineReader reader(*file);
  QByteArrayView raw;
  ColumnViews views;
  // The results of these two reads are ignored, so a file of fewer than three lines simply
  // examines nothing.
  reader.Next(raw);  // line 1
  reader.Next(raw);  // the column headers
  QStringList values;
  QSet<QString> seen;
  while (reader.Next(raw)) {
    // When the buffer is spent, AtEnd reads on and ends the life of raw, so the line is copied
    // before asking.
    if (reader.NeedsFillAfter()) {
      const QByteArray held = raw.toByteArray();
      // A line is only examined once another follows it, so the file's last line never contributes
      // a value.
      if (reader.AtEnd()) break;  // the last line is read, not examined
      raw = held;
      BuildArray(raw, views);
    } else {
      if (reader.AtEnd()) break;
      BuildArray(raw, views);
    }
    const QString value = utf8 ? QString::fromUtf8(views[column]) : FromWindows1252(views[column]);
    // Duplicates are dropped while the first-met order is kept: column texts "3", "1", "3" give
    // "3", "1".
    if (!seen.contains(value)) {
      seen.insert(value);
      values << value;
    }
  }
  // With no line examined the caller still gets a list of one empty text.
  if (values.isEmpty()) values << QString();
  return values;
}

}  // namespace

// Each pass opens the database afresh with the current password, so a password changed in the
// prompt is used on the next pass.
std::optional<QStringList> ReadSourceList(const ExportSettings& settings, const EngineSet& engines,
                                          QString& password, Prompts& prompts, const Clock& clock,
                                          const ListReading& reading,
                                          const std::function<std::optional<QStringList>(Database& db)>& read) {
  const QString help = QStringLiteral("Help");
  ErrorReporter reporter(prompts, clock);
  while (true) {
    try {
      const std::unique_ptr<Database> db = SourceEngine(engines, settings).Open(SourceLocation(settings), password);
      return read(*db);
    } catch (const RunError& e) {
      // Quiet kinds are checked first, so they win even over the kinds with their own message
      // below.
      if (reading.quiet.contains(e.kind())) return reading.quietResult;
      switch (e.kind()) {
        case ErrorKind::PathNotValid:
          prompts.ShowMessage(QStringLiteral("Cannot Find Database - Please Check"), help);
          return std::nullopt;
        case ErrorKind::TableMissing:
        case ErrorKind::NotADatabase:
          prompts.ShowMessage(QStringLiteral("Unexpected Database Format - Please Check"), help);
          return std::nullopt;
        case ErrorKind::PasswordRefused: {
          const auto answer = prompts.AskPassword(QStringLiteral("Enter Password"),
                                                  QStringLiteral("Database Is Password Protected"), password);
          // A cancelled or empty answer ends the read without a list; otherwise the answer
          // replaces the caller's password before retrying.
          if (!answer || answer->isEmpty()) return std::nullopt;
          password = *answer;
          continue;
        }
        default:
          // The error report decides: true reads again, false gives up with no value.
          if (reporter.ReportError(reading.place, e.number(), e.message())) continue;
          return std::nullopt;
      }
    }
  }
}

std::optional<QStringList> ReadExamples(const ExportSettings& s, ValueGroup group, const ListSource& source,
                                        Prompts& prompts, const Clock& clock) {
  // Text exports never reach the database path; without given inputs the file is read from disk.
  if (s.SourceType == SourceCode::Levana || s.SourceType == SourceCode::MapMateExport)
    return ExamplesOfTextExport(s, group, source.inputs ? *source.inputs : InputFiles::Disk());
  const QString sql = ExamplesQuery(s, group);
  if (sql.isEmpty()) return std::nullopt;
  // Without a caller's password a local copy of the default Access password is used, so an answer
  // to the prompt is not kept after this call.
  QString fallbackPassword = s.DefaultAccessPassword;
  QString& password = source.password ? *source.password : fallbackPassword;
  // These failure kinds end the read silently with no value.
  const ListReading reading{QStringLiteral("MainForm:Examples"),
                            {ErrorKind::FieldMissing, ErrorKind::ConnectionClosed, ErrorKind::ObjectOpen,
                             ErrorKind::EndOfInput},
                            std::nullopt};
  return ReadSourceList(s, source.engines, password, prompts, clock, reading,
                        [&](Database& db) -> std::optional<QStringList> {
                          // The one field the query selects: the word after DISTINCT.
                          const QString field = sql.section(QLatin1Char(' '), 2, 2);
                          auto rows = db.Query(sql);
                          // A query with no rows gives no value, so the drop-down keeps what it
                          // had instead of being emptied.
                          if (rows->AtEnd()) return std::nullopt;
                          QStringList values;
                          for (; !rows->AtEnd(); rows->MoveNext()) {
                            // Each field goes through Dbl and ValueText before trimming; values
                            // that trim to nothing are left out.
                            const QString value = TrimSpaces(ValueText(Dbl(rows->Field(field))));
                            if (!value.isEmpty()) values << value;
                          }
                          return values;
                        });
}

namespace {
// Recorder's administrative area types of the vice counties: the British and the Irish.
const QString kBritishViceCounties = QStringLiteral("NBNSYS0000000032");
const QString kIrishViceCounties = QStringLiteral("NBNSYS0000000036");
}  // namespace

// The vice-county query's two placeholders are bound in ReadFilterList to the British and Irish
// area types.
QString FilterListQuery(FilterList list) {
  switch (list) {
    case FilterList::Sites:
      return QStringLiteral(
          "Select * From LOCATION_NAME Inner Join LOCATION On LOCATION_NAME.LOCATION_KEY = LOCATION.LOCATION_KEY");
    case FilterList::Individuals:
      return QStringLiteral("Select * From INDIVIDUAL");
    case FilterList::ViceCounties:
      // The British vice counties and the Irish ones, which Recorder keeps under an
      // administrative area type of their own.
      return QStringLiteral("Select * From ADMIN_AREA Where ADMIN_TYPE_KEY In (?, ?)");
  }
  return QString();
}

QStringList ReadFilterList(const EngineSet& engines, FilterList list, Prompts& prompts, const Clock& clock) {
  // Indexed by the list's enumerator value, so this order must follow Sites, Individuals,
  // ViceCounties.
  static const QString kLabels[] = {QStringLiteral("SiteForm:FetchData"), QStringLiteral("SiteFormForm:FetchIndividuals"),
                                    QStringLiteral("SiteForm:FetchAdmins")};
  ErrorReporter reporter(prompts, clock);
  QStringList items;
  auto text = [](Recordset& rows, const char* field) { return ValueText(Dbl(rows.Field(QString::fromLatin1(field)))); };
  // A key as the filters compare it: without the spaces the server pads char(16) with.
  auto key = [](Recordset& rows, const char* field) { return KeyText(Dbl(rows.Field(QString::fromLatin1(field)))); };
  while (true) {
    try {
      // Cleared on each pass so a retry after a reported error does not repeat items; when the
      // report gives up, whatever was read before the failure is returned.
      items.clear();
      const QVariantList values =
          list == FilterList::ViceCounties ? QVariantList{kBritishViceCounties, kIrishViceCounties} : QVariantList{};
      // The ODBC engine is opened with an empty location and password.
      const std::unique_ptr<Database> db = engines.Engine(EngineKind::Odbc).Open(QString(), QString());
      for (auto rows = db->Query(FilterListQuery(list), values); !rows->AtEnd(); rows->MoveNext()) {
        switch (list) {
          case FilterList::Sites:
            // The file code is upper-cased here because SelectVia looks for an upper-cased
            // "{CODE}".
            items << text(*rows, "ITEM_NAME") + QStringLiteral(" {") + text(*rows, "FILE_CODE").toUpper() +
                         QStringLiteral("} [") + key(*rows, "LOCATION_KEY") + QLatin1Char(']');
            break;
          case FilterList::Individuals:
            // Trimmed so that a missing forename or surname leaves no stray space.
            items << (text(*rows, "FORENAME") + QLatin1Char(' ') + text(*rows, "SURNAME")).trimmed() +
                         QStringLiteral(" [") + key(*rows, "NAME_KEY") + QLatin1Char(']');
            break;
          case FilterList::ViceCounties:
            items << text(*rows, "ITEM_NAME") + QStringLiteral(" [") + key(*rows, "ADMIN_AREA_KEY") + QLatin1Char(']');
            break;
        }
      }
      return items;
    } catch (const RunError& e) {
      if (!reporter.ReportError(kLabels[int(list)], e.number(), e.message())) return items;
    }
  }
}

// Items "A [K1]", "B [K2]", "C [K3]" with the first and third selected give "[K1][K3]"; items
// without "[" add nothing, and selected.value treats positions past its end as unselected.
QString KeyString(const QStringList& items, const QList<bool>& selected) {
  const qsizetype count = std::count(selected.begin(), selected.end(), true);
  if (count == 0 || count == items.size()) return QString();
  QString keys;
  for (qsizetype i = 0; i < items.size(); ++i) {
    if (!selected.value(i)) continue;
    const qsizetype bracket = items[i].indexOf(QLatin1Char('['));
    if (bracket >= 0) keys += items[i].mid(bracket);
  }
  return keys;
}

QList<bool> SelectVia(const QStringList& items, const QString& fileCode) {
  // A file code " yh " becomes "{YH}", and the search is case-sensitive.
  const QString key = QLatin1Char('{') + fileCode.toUpper().trimmed() + QLatin1Char('}');
  QList<bool> selected;
  for (const QString& item : items) selected << item.contains(key);
  return selected;
}

}  // namespace fenwright
