/*
 * Runs the mdbtools programs on a database file and compares what they read with expected tables
 * and row counts. Run starts one program, waits for it and yields its standard output, or an empty
 * result with an error text. CheckWithMdbTools reads the schema once, then exports each expected
 * table in turn and stops at the first difference.
 */
#include "support/mdbtools_check.h"

#include <QProcess>

namespace fenwright::test {
namespace {

QByteArray Run(const QString& program, const QStringList& arguments, QString* error) {
  QProcess p;
  p.start(program, arguments);
  // A run that takes longer than two minutes, crashes or exits nonzero counts as failure, and the
  // error text then carries the program's standard error.
  if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
    if (error) *error = program + QStringLiteral(" failed: ") + QString::fromLocal8Bit(p.readAllStandardError());
    return {};
  }
  return p.readAllStandardOutput();
}

}  // namespace

QStringList MdbExportRows(const QString& path, const QString& table, QString* error) {
  // A row delimiter no value holds, so that memo values with line breaks stay whole.
  const QByteArray out = Run(QStringLiteral("mdb-export"),
                             {"-H", "-Q", "-d", "|", "-R", "<row>\n", "-T", "%Y-%m-%d %H:%M:%S", path, table}, error);
  // Every row ends with the delimiter, so two rows split into three pieces, the last one empty and
  // dropped next; empty output, as on failure, leaves no rows.
  QStringList rows = QString::fromUtf8(out).split(QStringLiteral("<row>\n"));
  if (!rows.isEmpty() && rows.last().isEmpty()) rows.removeLast();
  return rows;
}

QString MdbSchema(const QString& path, QString* error) {
  return QString::fromUtf8(Run(QStringLiteral("mdb-schema"), {path}, error));
}

QString CheckWithMdbTools(const QString& path, const QList<std::pair<QString, qsizetype>>& tableRows) {
  QString error;
  const QString schema = MdbSchema(path, &error);
  if (!error.isEmpty()) return error;
  for (const auto& [table, rows] : tableRows) {
    if (!schema.contains(QStringLiteral("CREATE TABLE [%1]").arg(table))) return QStringLiteral("mdb-schema does not list ") + table;
    const qsizetype read = MdbExportRows(path, table, &error).size();
    if (!error.isEmpty()) return error;
    if (read != rows) return QStringLiteral("mdb-export reads %1 rows of %2, not %3").arg(read).arg(table).arg(rows);
  }
  return {};
}

}  // namespace fenwright::test
