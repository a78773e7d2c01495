#include "sources/record_filter.h"

namespace fenwright {

QString SurveyInList(const SurveyList& surveys) {
  QString list = QStringLiteral("(");
  for (const QString& name : surveys.SelectedNames()) list += QLatin1Char('\'') + name + QStringLiteral("',");
  list.chop(1);  // the last comma, or with no survey the opening bracket
  return list + QLatin1Char(')');
}

bool PassesRecordTests(const RecordFilterSet& f, const QString& dateKey, const RecordKeys& keys) {
  if (!f.FiltersApplied) return true;
  bool keep = true;
  if (dateKey < f.FromDate) keep = false;
  if (dateKey > f.ToDate) keep = false;
  // An empty key is contained in every text.
  if (!f.SiteKeys.isEmpty() && !f.SiteKeys.contains(keys.location)) keep = false;
  if (!f.IndividualKeys.isEmpty() && !f.IndividualKeys.contains(keys.recorder)) keep = false;
  if (!f.ViceCountyKeys.isEmpty() && !f.ViceCountyKeys.contains(keys.adminArea)) keep = false;
  return keep;
}

}  // namespace fenwright
