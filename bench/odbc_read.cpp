// Reads every row of a query through the ODBC engine and every named field of each row,
// as an extraction loop does: bench_odbc_read CONNECTION-FILE SQL FIELD[,FIELD...]
// The connection text is read from a file, so that its password stays off the command
// line. Prints the rows, the seconds and the rows per second.
#include "engines/odbc/odbc_engine.h"

#include <QElapsedTimer>
#include <QFile>
#include <QStringList>
#include <cstdio>

using namespace fenwright;

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: bench_odbc_read CONNECTION-FILE SQL FIELD[,FIELD...]\n");
    return 2;
  }
  QFile file(QString::fromLocal8Bit(argv[1]));
  if (!file.open(QIODevice::ReadOnly)) {
    std::fprintf(stderr, "cannot read %s\n", argv[1]);
    return 1;
  }
  const QString connection = QString::fromUtf8(file.readAll()).trimmed();
  const QString sql = QString::fromLocal8Bit(argv[2]);
  const QStringList fields = QString::fromLocal8Bit(argv[3]).split(QLatin1Char(','));
  try {
    QElapsedTimer timer;
    timer.start();
    OdbcEngine engine(30);
    auto db = engine.Open(connection, {});
    auto rs = db->Query(sql);
    qint64 rows = 0, nulls = 0, characters = 0;
    for (; !rs->AtEnd(); rs->MoveNext(), ++rows) {
      for (const QString& field : fields) {
        const QVariant value = rs->Field(field);
        if (!value.isValid()) ++nulls;
        else if (value.typeId() == QMetaType::QString) characters += value.toString().size();
      }
    }
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    std::printf("%lld rows in %.2f s: %.0f rows/s (%lld nulls, %lld characters)\n", static_cast<long long>(rows),
                seconds, double(rows) / seconds, static_cast<long long>(nulls), static_cast<long long>(characters));
  } catch (const RunError& e) {
    std::fprintf(stderr, "%s\n", e.message().toLocal8Bit().constData());
    return 1;
  }
  return 0;
}
