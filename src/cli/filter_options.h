#pragma once
// The filter window's values on the command line, and the Recorder 6 connection.
#include "sources/record_filter.h"
#include "sources/recorder/sql_server.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <cstdio>
#include <memory>
#include <optional>

namespace fenwright {
class Clock;
class Prompts;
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

// Opens Recorder 6's SQL Server connection text ("?": the server Recorder 6's registry
// values name) as the window does, saving it without its password to SQLDATA.INI in the
// connection's settings folder; the password, when given, stands in for the text's.
// False (the reason shown through prompts) when it fails.
bool ConnectRecorder6(SqlServerConnection& connection, const QString& text, bool noTimeout,
                      const std::optional<QString>& password, Prompts& prompts);

}  // namespace fenwright::cli
