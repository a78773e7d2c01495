/*
 * Builds small tab-separated export files in memory. Each exporter maps ExportRows to its own
 * columns under its own header. Assemble then joins the title, header, rows and an optional
 * closing line, ending each line with CRLF, and encodes the whole as UTF-8.
 */
#include "support/text_exports.h"

namespace fenwright::test {
namespace {

QByteArray Assemble(const QString& title, const QStringList& header, const QList<QStringList>& lines,
                    const QString& closingLine) {
  QString text = title + QStringLiteral("\r\n") + header.join(QLatin1Char('\t')) + QStringLiteral("\r\n");
  for (const QStringList& l : lines) text += l.join(QLatin1Char('\t')) + QStringLiteral("\r\n");
  if (!closingLine.isEmpty()) text += closingLine + QStringLiteral("\r\n");
  return text.toUtf8();
}

}  // namespace

QByteArray MapMateExport(const QList<ExportRow>& rows, const QString& closingLine) {
  QList<QStringList> lines;
  // Keys number the rows from 1. Taxon ID, Site, VC and Recorder hold the same fixed text on every
  // row, and each row has 11 fields to match the 11 header names.
  int key = 1;
  for (const ExportRow& r : rows)
    lines << QStringList{QString::number(key++), "T1", r.name, "Site", r.gridRef, "29", r.count, r.date, "A. Recorder",
                         r.method, r.stage};
  return Assemble("MapMate export", {"Key", "Taxon ID", "Taxon", "Site", "Gridref", "VC", "Quantity", "Date",
                                     "Recorder", "Method", "Stage"},
                  lines, closingLine);
}

QByteArray LevanaExport(const QList<ExportRow>& rows, const QString& closingLine) {
  QList<QStringList> lines;
  int key = 1;
  for (const ExportRow& r : rows)
    lines << QStringList{QString::number(key++), r.gridRef, "Site", "29", "", "", "", "", "", r.date, r.name, r.count};
  return Assemble("Levana export", {"Id", "Grid", "Site", "VC", "E", "N", "Alt", "Habitat", "Recorder", "Date",
                                    "Species", "Count"},
                  lines, closingLine);
}

// The rows include lower-case and empty grid references, short, year-only, six-digit and free-text
// dates, letter counts, an empty count and method, accented characters, and an ampersand and angle
// brackets in a name.
QList<ExportRow> SampleRows() {
  return {
      {"Bufo bufo", "TQ3480", "12/05/1998", "3", "Field Observation", "Ad"},
      {"Bufo bufo", "tq38", "1/6/04", "12", "Trap", "Ov"},
      {"Aglais urticae", "SU123456", "2001", "", "Field Observation", "Ex"},
      {QString::fromUtf8("Bryum caespiticium Hédw."), "NT2573", "31/12/2005", "1", "Light Trap", "Co"},
      {"Salt & pepper <moth>", "SP5010", "01/01/2006", "41", "", "Ad"},
      {"Aglais urticae", "", "15/08/1990", "6", "Trap", "Larva"},
      {"Bombus (Pyrobombus) pratorum", "TL45", "199907", "B", "Field Observation", "Ad"},
      {"Aglais urticae", "SU1234", "sometime in May", "A", "Sweep", "Ad"},
  };
}

}  // namespace fenwright::test
