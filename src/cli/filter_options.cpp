/*
 * Turns the command-line filter options into a RecordFilterSet, and opens a Recorder 6 connection
 * for the commands. If none of the nine options is given, ReadFilterOptions returns an unapplied
 * set. Otherwise it fills every field through local helpers. Those helpers record only the first
 * unreadable option in problem, but still return a value.
 */
#include "filter_options.h"

#include "base/dates.h"
#include "cli_common.h"
#include "base/clock.h"
#include "base/paths.h"

#include <QRegularExpression>

namespace fenwright::cli {

RecordFilterSet ReadFilterOptions(const QCommandLineParser& parser, const FilterOptions& o, const Clock& clock,
                                  QString* problem) {
  RecordFilterSet filters;
  // Any single option, even a flag, switches the whole set on, so every other field then takes its
  // default.
  const bool any = parser.isSet(o.from) || parser.isSet(o.to) || parser.isSet(o.siteKeys) ||
                   parser.isSet(o.recorderKeys) || parser.isSet(o.viceCountyKeys) || parser.isSet(o.status) ||
                   parser.isSet(o.preferredOrder) || parser.isSet(o.tidyNames) || parser.isSet(o.selectSpecies);
  if (!any) return filters;
  DateReader dates(&clock);
  // Reads the option's text, or the fallback when the option is absent, as a comparison key. An
  // empty key is taken as unreadable.
  auto date = [&](const QCommandLineOption& option, const QString& fallback) {
    const QString text = parser.isSet(option) ? parser.value(option) : fallback;
    const QString key = dates.ReadDate(text, DateMode::Comparison);
    if (key.isEmpty() && problem->isEmpty())
      *problem = QStringLiteral("--%1 %2 is not a date").arg(option.names().first(), text);
    return key;
  };
  filters.FiltersApplied = true;
  filters.FromDate = date(o.from, QStringLiteral("01/01/1850"));
  // The default end is the date reader's display reading of "T", which the helper then reads again
  // as a comparison key.
  filters.ToDate = date(o.to, dates.ReadDate(QStringLiteral("T"), DateMode::Display));
  // Zero or more bracketed keys with no empty or nested brackets: "[A1][B2]" and "" match, while
  // "A1" and "[]" do not.
  static const QRegularExpression kKeys(QStringLiteral("^(\\[[^\\[\\]]+\\])*$"));
  auto keys = [&](const QCommandLineOption& option) {
    const QString text = parser.value(option);
    if (!kKeys.match(text).hasMatch() && problem->isEmpty())
      *problem = QStringLiteral("--%1 takes keys in brackets: [KEY][KEY]...").arg(option.names().first());
    return text;
  };
  filters.SiteKeys = keys(o.siteKeys);
  filters.IndividualKeys = keys(o.recorderKeys);
  filters.ViceCountyKeys = keys(o.viceCountyKeys);
  if (parser.isSet(o.status)) {
    // Matching ignores case. An unknown word leaves RecordStatus as it was and only sets problem.
    const QString status = parser.value(o.status).toLower();
    if (status == QLatin1String("all")) filters.RecordStatus = kAnyRecordStatus;
    else if (status == QLatin1String("unverified")) filters.RecordStatus = 0;
    else if (status == QLatin1String("failed")) filters.RecordStatus = 1;
    else if (status == QLatin1String("verified")) filters.RecordStatus = 2;
    else if (problem->isEmpty()) *problem = QStringLiteral("--status is one of all, unverified, failed, verified");
  }
  filters.PreferredOrder = parser.isSet(o.preferredOrder);
  filters.TidyNames = parser.isSet(o.tidyNames);
  filters.SelectSpecies = parser.isSet(o.selectSpecies);
  return filters;
}

bool ConnectRecorder6(SqlServerConnection& connection, const QString& text, bool noTimeout,
                      const std::optional<QString>& password, Prompts& prompts) {
  return connection.Connect(text, noTimeout, prompts, SystemClock(), password.value_or(QString())).has_value();
}

}  // namespace fenwright::cli
