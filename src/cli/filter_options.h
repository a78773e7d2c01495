#pragma once
// The filter window's values on the command line, and the Recorder 6 connection.
#include "engines/database.h"
#include "sources/record_filter.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <cstdio>
#include <memory>
#include <optional>

namespace fenwright {
class Clock;
}

namespace fenwright::cli {

struct FilterOptions {
  QCommandLineOption from{QStringLiteral("filter-from"), {}, QStringLiteral("DATE")};
  QCommandLineOption to{QStringLiteral("filter-to"), {}, QStringLiteral("DATE")};
  QCommandLineOption siteKeys{QStringLiteral("site-keys"), {}, QStringLiteral("KEYS")};
  QCommandLineOption recorderKeys{QStringLiteral("recorder-keys"), {}, QStringLiteral("KEYS")};
  QCommandLineOption viceCountyKeys{QStringLiteral("vice-county-keys"), {}, QStringLiteral("KEYS")};
  QCommandLineOption status{QStringLiteral("status"), {}, QStringLiteral("STATUS")};
  QCommandLineOption preferredOrder{QStringLiteral("preferred-order")};
  QCommandLineOption tidyNames{QStringLiteral("tidy-names")};
  QCommandLineOption selectSpecies{QStringLiteral("select-species"), {}, QStringLiteral("NAME")};
  void AddTo(QCommandLineParser& parser) const {
    parser.addOptions({from, to, siteKeys, recorderKeys, viceCountyKeys, status, preferredOrder, tidyNames, selectSpecies});
  }
};

// The record filter set the options give: any of them applies the filters, with the
// filter window's defaults for the rest (from 01/01/1850 to today, no keys, status
// "All", boxes clear); none of them: the filters are not applied. `problem` names an
// option that cannot be read (a date, a status, keys not in "[KEY]" form).
RecordFilterSet ReadFilterOptions(const QCommandLineParser& parser, const FilterOptions& options, const Clock& clock,
                                  QString* problem);

// Opens Recorder 6's SQL Server connection text ("?": the server of the registry);
// the password, when given, stands in for one the text lacks. Prints "The Program Cannot
// Access The Sql Server Database" with the reason and gives nothing when it fails.
std::unique_ptr<Database> ConnectRecorder6(const QString& text, bool noTimeout, const std::optional<QString>& password,
                                           std::FILE* err);

}  // namespace fenwright::cli
