#include "sources/record_filter.h"

#include "base/values.h"

namespace fenwright {

bool KeyListHas(const QString& list, const QString& key) {
  const QString wanted = KeyText(key);
  if (wanted.isEmpty()) return true;  // an empty key is contained in every text
  // Each "[key]" of the list, its trailing spaces left out as the key's are.
  for (qsizetype open = list.indexOf(QLatin1Char('[')); open >= 0; open = list.indexOf(QLatin1Char('['), open + 1)) {
    const qsizetype close = list.indexOf(QLatin1Char(']'), open + 1);
    if (close < 0) break;
    if (KeyText(list.mid(open + 1, close - open - 1))== wanted) return true;
    open = close;
  }
  return false;
}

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
  if (!f.SiteKeys.isEmpty() && !KeyListHas(f.SiteKeys, keys.location)) keep = false;
  if (!f.IndividualKeys.isEmpty() && !KeyListHas(f.IndividualKeys, keys.recorder)) keep = false;
  if (!f.ViceCountyKeys.isEmpty() && !KeyListHas(f.ViceCountyKeys, keys.adminArea)) keep = false;
  return keep;
}

}  // namespace fenwright
