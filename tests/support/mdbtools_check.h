#pragma once
// Reads a database written by the test writer back with mdbtools (mdb-schema and
// mdb-export), so that the writer is checked by a reader that is not ours.
#include <QString>
#include <QList>
#include <QStringList>
#include <utility>

namespace fenwright::test {

// The rows of a table as mdb-export prints them: fields joined by "|", unquoted.
// Empty with *error set when mdbtools fails.
QStringList MdbExportRows(const QString& path, const QString& table, QString* error);
// The schema mdb-schema prints, or empty with *error set.
QString MdbSchema(const QString& path, QString* error);
// Whether mdb-schema lists every table and mdb-export reads each with its row count.
// Empty when so, else what differs.
QString CheckWithMdbTools(const QString& path, const QList<std::pair<QString, qsizetype>>& tableRows);

}  // namespace fenwright::test
