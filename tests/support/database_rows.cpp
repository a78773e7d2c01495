#include "database_rows.h"

#include <QDateTime>

namespace fenwright::test {

QString Shown(const QVariant& v) {
  if (!v.isValid()) return QStringLiteral("<null>");
  if (v.typeId() == QMetaType::QDateTime) return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
  return v.toString();
}

QString ShownTyped(const QVariant& v) {
  if (!v.isValid()) return QStringLiteral("null");
  switch (v.typeId()) {
    case QMetaType::QDateTime: return QStringLiteral("date:") + v.toDateTime().toString(Qt::ISODateWithMs);
    case QMetaType::Int: return QStringLiteral("int:") + v.toString();
    case QMetaType::LongLong: return QStringLiteral("int64:") + v.toString();
    case QMetaType::Double: return QStringLiteral("real:") + QString::number(v.toDouble(), 'g', 17);
    case QMetaType::Bool: return QStringLiteral("bool:") + v.toString();
    case QMetaType::QString: return QStringLiteral("text:") + v.toString();
    default: return QString::fromLatin1(v.typeName()) + QLatin1Char(':') + v.toString();
  }
}

QStringList ReadAll(Database& db, const QString& sql, const QStringList& fields, const QVariantList& values,
                    ShowValue show) {
  auto rs = db.Query(sql, values);
  QStringList out;
  for (; !rs->AtEnd(); rs->MoveNext()) {
    QStringList row;
    for (const QString& f : fields) row << show(rs->Field(f));
    out << row.join(QLatin1Char('|'));
  }
  return out;
}

}  // namespace fenwright::test
