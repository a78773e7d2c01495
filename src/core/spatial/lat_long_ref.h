#pragma once
// Latitude/longitude references to grid references. Recorder keeps a GPS position as a
// spatial reference of the system "LTLN" ("51.5000N, 0.1000W", WGS 84); a map takes it
// as the British National Grid square it falls in, or the Irish Grid square for a point
// in Ireland, at a size that fits the decimals the position was given with.
#include "spatial/grid_ref.h"
#include "spatial/lat_long.h"

#include <QString>
#include <optional>

namespace fenwright {

struct LatLongRef {
  LatLong position;  // WGS 84 degrees, positive north and east
  int decimals = 0;  // the fewer decimals of the two numbers
};

// Reads a latitude/longitude reference as Recorder writes it: the latitude with N or S,
// the longitude with E or W, a comma and/or spaces between them ("51.5000N, 0.1000W",
// "51.5000N,0.1000W", "51.5N 0.1W"; letters in either case). No value for any other text.
std::optional<LatLongRef> ReadLatLongRef(const QString& text);

// Whether a point (WGS 84) lies on the island of Ireland or its shores, where the Irish
// Grid is used; the British National Grid elsewhere. A line down the North Channel and
// the Irish Sea parts the two.
bool InIreland(const LatLong& position);

// A WGS 84 position on a grid (metres): the inverse of the grid's conversion to WGS 84
// (GridRefToWgs84), found by Newton's method. No value when it does not settle.
std::optional<EastNorth> Wgs84ToNationalGrid(const LatLong& position);
std::optional<EastNorth> Wgs84ToIrishGrid(const LatLong& position);

// The grid reference of the square a latitude/longitude reference falls in: 10 m for
// five decimals or more, 100 m for four, 1 km for three, 10 km for two ("TQ300800",
// "J3470"). Empty for fewer than two decimals and for a point outside both grids.
QString LatLongToGridRef(const LatLongRef& reference);

}  // namespace fenwright
