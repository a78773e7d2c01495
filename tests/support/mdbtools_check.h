#pragma once
// Reads a database written by the test writer back with mdbtools (mdb-schema and
// mdb-export), so that the writer is checked by a reader that is not ours.
#include <QString>
#include <QStringList>

namespace fenwright::test {

// The rows of a table as mdb-export prints them: fields joined by "|", unquoted.
// Empty with *error set when mdbtools fails.
QStringList MdbExportRows(const QString& path, const QString& table, QString* error);
// The schema mdb-schema prints, or empty with *error set.
QString MdbSchema(const QString& path, QString* error);

}  // namespace fenwright::test
