/*
 * Turns query results into text for comparisons, and checks that a Recordset's ways of reading a
 * cell agree. Shown and ShownTyped render a single value. ReadAll runs a query and joins each
 * row's rendered fields. ReadEveryWay walks a recordset to its end, reading each field by name, by
 * position and through TextAt. It tallies in a Readings how each cell was given and how many
 * readings disagree.
 */
#include "database_rows.h"

#include <QDateTime>

namespace fenwright::test {

QString Shown(const QVariant& v) {
  if (!v.isValid()) return QStringLiteral("<null>");
  // Seconds are the finest unit shown, so two times differing only in milliseconds render alike.
  if (v.typeId() == QMetaType::QDateTime) return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
  return v.toString();
}

QString ShownTyped(const QVariant& v) {
  if (!v.isValid()) return QStringLiteral("null");
  switch (v.typeId()) {
    // The ISO form with milliseconds, unlike Shown, so differences below a second show.
    case QMetaType::QDateTime: return QStringLiteral("date:") + v.toDateTime().toString(Qt::ISODateWithMs);
    case QMetaType::Int: return QStringLiteral("int:") + v.toString();
    case QMetaType::LongLong: return QStringLiteral("int64:") + v.toString();
    // 17 significant digits tell any two doubles apart; 0.1 shows as "real:0.10000000000000001".
    case QMetaType::Double: return QStringLiteral("real:") + QString::number(v.toDouble(), 'g', 17);
    case QMetaType::Bool: return QStringLiteral("bool:") + v.toString();
    case QMetaType::QString: return QStringLiteral("text:") + v.toString();
    // Any other type is prefixed with Qt's own type name, such as "QByteArray:".
    default: return QString::fromLatin1(v.typeName()) + QLatin1Char(':') + v.toString();
  }
}

QStringList ReadAll(Database& db, const QString& sql, const QStringList& fields, const QVariantList& values,
                    ShowValue show) {
  auto rs = db.Query(sql, values);
  QStringList out;
  for (; !rs->AtEnd(); rs->MoveNext()) {
    QStringList row;
    // Fields are read by name in the order given, so fields {ID, NAME} with values 3 and "A" give
    // "3|A".
    for (const QString& f : fields) row << show(rs->Field(f));
    out << row.join(QLatin1Char('|'));
  }
  return out;
}

int Readings::Count(const QString& how) const {
  int n = 0;
  // A key is the field's name (no spaces) and the way after it.
  for (auto c = cells.constBegin(); c != cells.constEnd(); ++c)
    if (c.key().section(QLatin1Char(' '), 1) == how) n += c.value();
  return n;
}

Readings ReadEveryWay(Recordset& rs, const QStringList& fields, bool (*inPlaceExpected)(const QString& text)) {
  std::vector<int> at;
  // Positions are looked up once, from lower-case names, and reused for every row.
  for (const QString& f : fields) at.push_back(rs.FieldIndex(f.toLower()));
  Readings r;
  for (; !rs.AtEnd(); rs.MoveNext(), ++r.rows) {
    for (int f = 0; f < fields.size(); ++f) {
      const QVariant byName = rs.Field(fields[f]);
      const QVariant byPosition = rs.FieldAt(at[size_t(f)]);
      // Type and value must both match, so a cell read as Int by name and LongLong by position is
      // wrong even when the numbers are equal.
      if (byName.typeId() != byPosition.typeId() || byName != byPosition) ++r.wrong;
      QStringView text;
      switch (rs.TextAt(at[size_t(f)], text)) {
        case Recordset::TextCell::Null:
          ++r.cells[fields[f] + QStringLiteral(" null")];
          // TextAt reporting Null while the by-name value is not null counts as a disagreement.
          if (!byName.isNull()) ++r.wrong;
          break;
        case Recordset::TextCell::Text:
          ++r.cells[fields[f] + QStringLiteral(" in place")];
          // In-place text must equal the by-name value, and that value must itself be a string.
          if (byName.typeId() != QMetaType::QString || text != byName.toString()) ++r.wrong;
          break;
        case Recordset::TextCell::Unavailable:
          // Non-text values given by value are expected; a text given by value is wrong only when
          // inPlaceExpected says it should have come in place.
          if (byName.typeId() != QMetaType::QString) {
            ++r.cells[fields[f] + QStringLiteral(" by value")];
          } else {
            ++r.cells[fields[f] + QStringLiteral(" text by value")];
            if (inPlaceExpected(byName.toString())) ++r.wrong;
          }
          break;
      }
    }
  }
  return r;
}

}  // namespace fenwright::test
