#pragma once
// Rows of a query as text, for comparing what an engine read with what a test expects.

#include "engines/database.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace fenwright::test {

// A value as a test writes it: "<null>" for Null, date-times as "yyyy-MM-dd HH:mm:ss".
QString Shown(const QVariant& v);
// The same with its type in front ("int:3", "text:A", "null"), where the type read matters.
QString ShownTyped(const QVariant& v);

using ShowValue = QString (*)(const QVariant&);
// Each row of the query as its fields' values joined by "|".
QStringList ReadAll(Database& db, const QString& sql, const QStringList& fields, const QVariantList& values = {},
                    ShowValue show = Shown);

// Every row of a recordset read three ways: by name, by position (the positions of the
// fields' lower-case names) and in place. Counts the rows, each field's cells by how
// TextAt gave them ("FIELD null", "FIELD in place", "FIELD text by value", "FIELD by
// value"), and the cells where the readings disagree. A text not given in place counts
// as wrong when `inPlaceExpected` says it should have been.
struct Readings {
  int rows = 0;
  int wrong = 0;
  QMap<QString, int> cells;
  // The cells of every field given one way ("in place", "text by value", ...).
  int Count(const QString& how) const;
};
Readings ReadEveryWay(Recordset& rs, const QStringList& fields, bool (*inPlaceExpected)(const QString& text));

}  // namespace fenwright::test
