#pragma once
// Rows of a query as text, for comparing what an engine read with what a test expects.

#include "engines/database.h"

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

}  // namespace fenwright::test
