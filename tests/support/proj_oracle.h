#pragma once
// PROJ's cs2cs as an independent oracle for grid-reference conversions.
#include "spatial/grid_ref.h"
#include "spatial/lat_long.h"

#include <QList>
#include <QString>

namespace fenwright::test {

// Converts grid points (metres) from one system to another with cs2cs, for example
// "EPSG:29902" to "EPSG:4326"; latitude/longitude pairs, or an empty list when cs2cs
// cannot be run. The pairs go in and come out in the systems' own axis order (EPSG:4326:
// latitude first; a grid: easting first), in the two fields of the structures. PROJ picks its transformation point by point, by each one's area of
// use; with an area ("west,south,east,north" in degrees) it picks the transformation it
// uses in that area and applies it to every point.
QList<LatLong> ProjTransform(const QString& source, const QString& target, const QList<EastNorth>& points,
                             const QString& area = {});

// From the British National Grid (EPSG:27700).
QList<LatLong> ProjConvert(const QString& target, const QList<EastNorth>& points);

// An area inside Great Britain: there PROJ goes from EPSG:27700 to WGS 84 by the
// Helmert shift EPSG 1314, which it uses only inside 49°45'N..61°N, 9°W..2°E.
inline QString GreatBritainArea() { return QStringLiteral("-3,52,-1,53"); }

}  // namespace fenwright::test
