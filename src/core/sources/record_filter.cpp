#include "sources/record_filter.h"

namespace fenwright {

QString SurveyInList(const SurveyList& surveys) {
  QString list = QStringLiteral("(");
  for (const QString& name : surveys.SelectedNames()) list += QLatin1Char('\'') + name + QStringLiteral("',");
  list.chop(1);  // the last comma, or with no survey the opening bracket
  return list + QLatin1Char(')');
}

}  // namespace fenwright
