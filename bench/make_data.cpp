// Data for the benchmarks: work files (with the same records as text lines for GNU
// sort) and MapMate exports of a given size.
#include "export/work_file.h"
#include "support/taxon_names.h"

#include <QFile>
#include <QRandomGenerator>
#include <QStringList>
#include <cstdio>

using namespace fenwright;

namespace {

QStringList SpeciesNames(int count) {
  QStringList names;
  for (int i = 0; i < count; ++i) names << test::GeneratedSpeciesName(i);
  return names;
}

QString RandomGridRef(QRandomGenerator& random) {
  static const char* squares[] = {"SU", "SP", "TQ", "TL", "SK", "SE", "NZ", "NT", "SJ", "SO", "ST", "SX", "SD", "NY"};
  const QString square = QLatin1String(squares[random.bounded(14)]);
  switch (random.bounded(4)) {
    case 0: return square + QStringLiteral("%1").arg(random.bounded(100), 2, 10, QLatin1Char('0'));
    case 1: return square + QStringLiteral("%1").arg(random.bounded(10000), 4, 10, QLatin1Char('0'));
    default: return square + QStringLiteral("%1").arg(random.bounded(1000000), 6, 10, QLatin1Char('0'));
  }
}

int WorkFile(const QString& path, const QString& linesPath, qint64 count) {
  QFile work(path), lines(linesPath);
  if (!work.open(QIODevice::WriteOnly) || !lines.open(QIODevice::WriteOnly)) return 1;
  QRandomGenerator random(1);
  const QStringList names = SpeciesNames(800);
  QByteArray record(WorkRecordLayout::kLength, ' ');
  for (qint64 i = 0; i < count; ++i) {
    EncodeWorkRecordInto(record.data(), QString(QChar('A' + random.bounded(8))), names[random.bounded(names.size())],
                         RandomGridRef(random), QStringLiteral("%1/06/2001").arg(random.bounded(1, 29), 2, 10, QLatin1Char('0')));
    work.write(record);
    lines.write(record);
    lines.write("\n", 1);
  }
  return 0;
}

int MapMate(const QString& path, qint64 count) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return 1;
  QRandomGenerator random(2);
  const QStringList names = SpeciesNames(600);
  file.write("MapMate export\r\n");
  file.write("Key\tTaxon ID\tTaxon\tSite\tGridref\tVC\tQuantity\tDate\tRecorder\tMethod\tStage\r\n");
  QByteArray line;
  for (qint64 i = 0; i < count; ++i) {
    line = QByteArray::number(i) + "\tT" + QByteArray::number(random.bounded(600)) + "\t" +
           names[random.bounded(names.size())].toLatin1() + "\tSite " + QByteArray::number(random.bounded(5000)) + "\t" +
           RandomGridRef(random).toLatin1() + "\t" + QByteArray::number(random.bounded(1, 113)) + "\t" +
           QByteArray::number(random.bounded(0, 60)) + "\t" +
           QStringLiteral("%1/%2/%3").arg(random.bounded(1, 29), 2, 10, QLatin1Char('0')).arg(random.bounded(1, 13), 2, 10, QLatin1Char('0')).arg(1970 + random.bounded(56)).toLatin1() +
           "\tA. Recorder\tField Observation\tAd\r\n";
    file.write(line);
  }
  file.write("End of export\r\n");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 5 && QByteArray(argv[1]) == "work") return WorkFile(argv[2], argv[3], QByteArray(argv[4]).toLongLong());
  if (argc >= 4 && QByteArray(argv[1]) == "mapmate") return MapMate(argv[2], QByteArray(argv[3]).toLongLong());
  std::fprintf(stderr, "usage: bench_make_data work FILE LINES COUNT | mapmate FILE COUNT\n");
  return 2;
}
