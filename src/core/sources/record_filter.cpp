#include "sources/record_filter.h"

namespace fenwright {

QString SurveyInList(const SurveyList& surveys) {
  QString list = QStringLiteral("(");
  for (const QString& name : surveys.SelectedNames()) list += QLatin1Char('\'') + name + QStringLiteral("',");
  if (list.endsWith(QLatin1Char(','))) list.chop(1);
  return list + QLatin1Char(')');
}

}  // namespace fenwright
