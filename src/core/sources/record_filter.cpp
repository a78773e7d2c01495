#include "sources/record_filter.h"

#include "base/values.h"

namespace fenwright {

namespace {
// Each "[key]" of a list, its trailing spaces left out as a key's are: the text from a
// "[" to the next "]", the search for the next "[" going on after that "]".
template <typename Visit>
bool ForEachListedKey(const QString& list, Visit visit) {
  for (qsizetype open = list.indexOf(QLatin1Char('[')); open >= 0; open = list.indexOf(QLatin1Char('['), open + 1)) {
    const qsizetype close = list.indexOf(QLatin1Char(']'), open + 1);
    if (close < 0) break;
    if (visit(KeyText(list.mid(open + 1, close - open - 1)))) return true;
    open = close;
  }
  return false;
}
}  // namespace

bool KeyListHas(const QString& list, const QString& key) {
  const QString wanted = KeyText(key);
  if (wanted.isEmpty()) return true;  // an empty key is contained in every text
  return ForEachListedKey(list, [&](const QString& listed) { return listed == wanted; });
}

KeyList::KeyList(const QString& list) {
  ForEachListedKey(list, [&](const QString& listed) {
    keys_.insert(listed);
    return false;
  });
}

bool KeyList::Has(const QString& key) const {
  const QString wanted = KeyText(key);
  return wanted.isEmpty() || keys_.contains(wanted);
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

RecordTests::RecordTests(const RecordFilterSet& f)
    : applied_(f.FiltersApplied), fromDate_(f.FromDate), toDate_(f.ToDate) {
  if (!f.SiteKeys.isEmpty()) sites_.emplace(f.SiteKeys);
  if (!f.IndividualKeys.isEmpty()) recorders_.emplace(f.IndividualKeys);
  if (!f.ViceCountyKeys.isEmpty()) viceCounties_.emplace(f.ViceCountyKeys);
}

bool RecordTests::Passes(const QString& dateKey, const RecordKeys& keys) const {
  if (!applied_) return true;
  if (dateKey < fromDate_ || dateKey > toDate_) return false;
  if (sites_ && !sites_->Has(keys.location)) return false;
  if (recorders_ && !recorders_->Has(keys.recorder)) return false;
  if (viceCounties_ && !viceCounties_->Has(keys.adminArea)) return false;
  return true;
}

}  // namespace fenwright
