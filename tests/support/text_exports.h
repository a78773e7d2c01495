#pragma once
// Builders of small Levana and MapMate export files for tests.
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace fenwright::test {

struct ExportRow {
  QString name;
  QString gridRef;
  QString date;
  QString count;
  QString method;  // MapMate column 10
  QString stage;   // MapMate column 11
};

// Title line, header line, the rows, and a closing line unless closingLine is empty.
QByteArray MapMateExport(const QList<ExportRow>& rows, const QString& closingLine = QStringLiteral("End of export"));
QByteArray LevanaExport(const QList<ExportRow>& rows, const QString& closingLine = QStringLiteral("End of export"));

// A realistic mix of rows: several species, precisions, counts, methods and stages.
QList<ExportRow> SampleRows();

}  // namespace fenwright::test
