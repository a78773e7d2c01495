/*
 * Builds the survey-name query and hands ReadSourceList a lambda that runs it on the opened
 * database and collects each row's ITEM_NAME as text, while ReadSourceList does the opening and
 * the error handling described by the ListReading.
 */
#include "sources/recorder/survey_names.h"

#include "base/values.h"
#include "sources/value_lists.h"

namespace fenwright {

QString SurveyNamesQuery() { return QStringLiteral("Select DISTINCT ITEM_NAME From SURVEY"); }

std::optional<QStringList> ReadSurveyNames(const ExportSettings& settings, const EngineSet& engines, Prompts& prompts,
                                           const Clock& clock, QString& password) {
  const ListReading reading{QStringLiteral("MainForm:SurveyNames"), {ErrorKind::ConnectionClosed}, QStringList{}};
  return ReadSourceList(settings, engines, password, prompts, clock, reading,
                        [](Database& db) -> std::optional<QStringList> {
                          QStringList names;
                          // Rows are read until AtEnd, and each ITEM_NAME passes through Dbl and
                          // ValueText before it is appended, so names keep the query's row order.
                          for (auto rows = db.Query(SurveyNamesQuery()); !rows->AtEnd(); rows->MoveNext())
                            names << ValueText(Dbl(rows->Field(QStringLiteral("ITEM_NAME"))));
                          return names;
                        });
}

}  // namespace fenwright
