/*
 * Pipes grid points through PROJ's cs2cs as text and parses the first two numbers of each output
 * line as a coordinate pair.
 */
#include "support/proj_oracle.h"

#include <QProcess>

namespace fenwright::test {

QList<LatLong> ProjTransform(const QString& source, const QString& target, const QList<EastNorth>& points,
                             const QString& area) {
  // "-d 12" asks for twelve decimals in the output; the input points are written with nine.
  QStringList arguments{"-d", "12"};
  if (!area.isEmpty()) arguments << "--bbox" << area;
  arguments << source << target;
  QProcess proj;
  proj.start(QStringLiteral("cs2cs"), arguments);
  if (!proj.waitForStarted()) return {};
  QByteArray input;
  for (const EastNorth& p : points)
    input += QByteArray::number(p.easting, 'f', 9) + ' ' + QByteArray::number(p.northing, 'f', 9) + '\n';
  proj.write(input);
  proj.closeWriteChannel();
  proj.waitForFinished(60000);
  QList<LatLong> out;
  for (const QByteArray& line : proj.readAllStandardOutput().split('\n')) {
    const QList<QByteArray> parts = line.simplified().split(' ');
    // Lines with fewer than two fields, such as the empty one after the last newline, are skipped;
    // any third field is ignored.
    if (parts.size() >= 2) out.append({parts[0].toDouble(), parts[1].toDouble()});
  }
  return out;
}

QList<LatLong> ProjConvert(const QString& target, const QList<EastNorth>& points) {
  return ProjTransform(QStringLiteral("EPSG:27700"), target, points);
}

}  // namespace fenwright::test
