// fenwright-make-mdb: writes Access databases for tests, demos and benchmarks.
//   fenwright-make-mdb marlpit FILE ROWS [--password P]
//       a Marlpit site database (MAIN and USERDATA) with ROWS records
//   fenwright-make-mdb table FILE TSV [--password P]
//       one table from a tab-separated file whose first line names the columns as
//       NAME:TYPE (types: text, memo, long, integer, double, date, yesno); the table is
//       named after the file; an empty cell is Null
#include "support/marlpit_fixture.h"
#include "support/mdb_writer.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <cstdio>

using namespace fenwright::test;

namespace {

int Usage() {
  std::fputs("usage: fenwright-make-mdb marlpit FILE ROWS [--password P]\n"
             "       fenwright-make-mdb table FILE TSV [--password P]\n", stderr);
  return 2;
}

std::optional<MdbType> TypeNamed(const QString& name) {
  static const QHash<QString, MdbType> kTypes = {{"text", MdbType::Text},       {"memo", MdbType::Memo},
                                                 {"long", MdbType::LongInteger}, {"integer", MdbType::Integer},
                                                 {"double", MdbType::Double},   {"date", MdbType::DateTime},
                                                 {"yesno", MdbType::YesNo}};
  if (!kTypes.contains(name.toLower())) return std::nullopt;
  return kTypes.value(name.toLower());
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QStringList args = app.arguments().mid(1);
  MdbWriter::Options options;
  const qsizetype at = args.indexOf("--password");
  if (at >= 0) {
    if (at + 1 >= args.size()) return Usage();
    options.password = args[at + 1];
    args.remove(at, 2);
  }
  if (args.size() != 3) return Usage();
  QString error;
  if (args[0] == "marlpit") {
    bool ok = false;
    const qint64 rows = args[2].toLongLong(&ok);
    if (!ok || rows < 0) return Usage();
    if (!WriteMarlpitDatabase(args[1], rows, GeneratedMarlpitRow, options, &error)) {
      std::fprintf(stderr, "%s\n", qPrintable(error));
      return 1;
    }
    return 0;
  }
  if (args[0] == "table") {
    QFile tsv(args[2]);
    if (!tsv.open(QIODevice::ReadOnly)) {
      std::fprintf(stderr, "cannot read %s\n", qPrintable(args[2]));
      return 1;
    }
    const QStringList header = QString::fromUtf8(tsv.readLine()).trimmed().split('\t');
    QList<MdbColumn> columns;
    for (const QString& h : header) {
      const auto type = TypeNamed(h.section(':', 1));
      if (!type) {
        std::fprintf(stderr, "unknown column type in %s\n", qPrintable(h));
        return 2;
      }
      columns << MdbColumn{h.section(':', 0, 0), *type};
    }
    MdbWriter writer(args[1], options);
    writer.AddTable(QFileInfo(args[2]).baseName(), columns);
    while (!tsv.atEnd()) {
      QString line = QString::fromUtf8(tsv.readLine());
      while (line.endsWith('\n') || line.endsWith('\r')) line.chop(1);
      const QStringList cells = line.split('\t');
      QVariantList values;
      for (int i = 0; i < columns.size(); ++i) {
        const QString cell = cells.value(i);
        values << (cell.isEmpty() ? QVariant() : QVariant(cell));
      }
      writer.AddRow(values);
    }
    if (!writer.Finish(&error)) {
      std::fprintf(stderr, "%s\n", qPrintable(error));
      return 1;
    }
    return 0;
  }
  return Usage();
}
