#include "support/proj_oracle.h"

#include <QProcess>

namespace fenwright::test {

QList<LatLong> ProjConvert(const QString& target, const QList<EastNorth>& points) {
  QProcess proj;
  proj.start(QStringLiteral("cs2cs"), {"-d", "12", "EPSG:27700", target});
  if (!proj.waitForStarted()) return {};
  QByteArray input;
  for (const EastNorth& p : points)
    input += QByteArray::number(p.easting, 'f', 3) + ' ' + QByteArray::number(p.northing, 'f', 3) + '\n';
  proj.write(input);
  proj.closeWriteChannel();
  proj.waitForFinished(60000);
  QList<LatLong> out;
  for (const QByteArray& line : proj.readAllStandardOutput().split('\n')) {
    const QList<QByteArray> parts = line.simplified().split(' ');
    if (parts.size() >= 2) out.append({parts[0].toDouble(), parts[1].toDouble()});
  }
  return out;
}

}  // namespace fenwright::test
