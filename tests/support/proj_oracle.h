#pragma once
// PROJ's cs2cs as an independent oracle for grid-reference conversions.
#include "spatial/grid_ref.h"
#include "spatial/lat_long.h"

#include <QList>
#include <QString>

namespace fenwright::test {

// Converts British National Grid points (EPSG:27700) to the target system with cs2cs;
// latitude/longitude pairs, or an empty list when cs2cs cannot be run.
QList<LatLong> ProjConvert(const QString& target, const QList<EastNorth>& points);

}  // namespace fenwright::test
