#pragma once
// The values that occur in a data source, offered in the drop-downs of the abundance,
// sample-method and stage tables ("?"), and the site, individual and vice-county lists
// of the filter window (Recorder 6).
#include "engines/database.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace fenwright {

class Clock;
class InputFiles;
class Prompts;
struct ExportSettings;

// A table's group, numbered as its "?" button.
enum class ValueGroup { Abundance = 6, SampleMethod = 7, Stage = 8 };

// Where a source is read from for a list.
struct ListSource {
  const EngineSet& engines;       // Recorder 6: the program's SQL Server connection
  QString* password = nullptr;    // an Access database's password, replaced by the user's answer
  const InputFiles* inputs = nullptr;  // the disk when null
};

// A list read from a database source: the Access database of the data path opened
// afresh with the password (asked for again while it is refused: "Enter Password",
// "Database Is Password Protected"; no answer, no list), or Recorder 6's connection
// (ConnectionClosed when none is open). A path that is not found says "Cannot Find Database - Please
// Check", a file of another format or without the table "Unexpected Database Format -
// Please Check"; the kinds of failure given as quiet end the read with `quietResult`;
// any other goes to the error report under `place`, and is read again when it says so.
struct ListReading {
  QString place;
  QList<ErrorKind> quiet;
  std::optional<QStringList> quietResult;
};
std::optional<QStringList> ReadSourceList(const ExportSettings& settings, const EngineSet& engines,
                                          QString& password, Prompts& prompts, const Clock& clock,
                                          const ListReading& reading,
                                          const std::function<std::optional<QStringList>(Database& db)>& read);

// ReadExamples: the distinct values of the group's field in the source. Databases: the
// rows of the group's query, each trimmed, empty ones left out; text exports: each text
// of the group's column once, in the order met, the file's last line not examined (when
// no line is examined, the one empty text). No value when nothing is to change: the
// query gave no rows, the source has no such field (Levana's methods and stages), the
// source could not be read (its message shown: "Cannot Find Database - Please Check",
// "Unexpected Database Format - Please Check"; other failures to the error report,
// "MainForm:Examples").
std::optional<QStringList> ReadExamples(const ExportSettings& settings, ValueGroup group, const ListSource& source,
                                        Prompts& prompts, const Clock& clock);
// The query of a database source's group (empty for the text exports).
QString ExamplesQuery(const ExportSettings& settings, ValueGroup group);

// The filter window's lists of a Recorder 6 database: each item a display text ending
// in its key in brackets ("Fen Reserve {YH} [LC00000100000001]").
enum class FilterList { Sites, Individuals, ViceCounties };
QString FilterListQuery(FilterList list);
// The items in the order the database gives them, read on Recorder 6's connection (the
// engine set's SQL Server engine); failures, a connection that is not open among them,
// go to the error report under the list's label ("SiteForm:FetchData",
// "SiteFormForm:FetchIndividuals", "SiteForm:FetchAdmins"), whatever was read before
// them kept.
QStringList ReadFilterList(const EngineSet& engines, FilterList list, Prompts& prompts, const Clock& clock);

// The key string of a list: "[KEY]" of each selected item in list order (the item's
// text from its first "["), nothing between them; empty when every item or none is
// selected.
QString KeyString(const QStringList& items, const QList<bool>& selected);
// SelectVia: the items whose text holds "{" + the file code, upper-cased and trimmed,
// + "}" (letter case counts), and no others.
QList<bool> SelectVia(const QStringList& items, const QString& fileCode);

}  // namespace fenwright
