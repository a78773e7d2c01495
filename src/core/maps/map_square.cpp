#include "maps/map_square.h"

#include "spatial/lat_long.h"
#include "spatial/lat_long_ref.h"

#include <cmath>
#include <limits>

namespace fenwright {

int ResolutionMetres(MapResolution resolution) {
  switch (resolution) {
    case MapResolution::TenKm: return 10000;
    case MapResolution::TwoKm: return 2000;
    case MapResolution::OneKm: return 1000;
    case MapResolution::Record: break;
  }
  return 0;
}

namespace {

// The side in metres of a square named by `digits` digits (both halves together).
double DigitSide(qsizetype digits) { return std::pow(10.0, 5 - double(digits) / 2); }

}  // namespace

std::optional<GridSquare> GridSquareOf(const QString& reference) {
  if (reference.size() < 3) return std::nullopt;
  // An Irish reference has one letter before its digits, a British one two.
  if (reference[1].isDigit()) {
    const auto corner = IrishGridRefToEastNorth(reference);
    if (!corner) return std::nullopt;
    const double side = DigitSide(reference.size() - 1);
    static const GridProjection irish = IrishGridProjection();
    const LatLong wgs84 =
        Tm65ToWgs84(GridToLatLong(irish, corner->easting + side / 2, corner->northing + side / 2));
    const auto centre = Wgs84ToNationalGrid(wgs84);
    if (!centre) return std::nullopt;
    return GridSquare{{centre->easting - side / 2, centre->northing - side / 2}, side};
  }
  const auto corner = GridRefToEastNorth(reference);
  if (!corner) return std::nullopt;
  const QStringView rest = QStringView(reference).mid(2);
  double side = 0;
  if (!rest.isEmpty() && !rest.back().isDigit())
    side = rest.size() == 3 ? 2000 : 5000;  // a tetrad's one letter, a quadrant's two
  else
    side = DigitSide(rest.size());
  return GridSquare{*corner, side};
}

std::optional<MapSquare> ToMapSquare(const GridSquare& square, MapResolution resolution) {
  double side = std::max(square.side, 100.0);
  double east = square.southWest.easting, north = square.southWest.northing;
  const int chosen = ResolutionMetres(resolution);
  if (chosen > side) {
    // The chosen square that holds the record's square (its centre: an Irish square
    // placed on the British grid lies across the chosen squares' lines).
    const double centreEast = east + square.side / 2, centreNorth = north + square.side / 2;
    east = std::floor(centreEast / chosen) * chosen;
    north = std::floor(centreNorth / chosen) * chosen;
    side = chosen;
  }
  const double e = std::floor(east / 100), n = std::floor(north / 100), s = std::round(side / 100);
  constexpr double kLow = std::numeric_limits<qint16>::min(), kHigh = std::numeric_limits<qint16>::max();
  if (!(e >= kLow && e <= kHigh && n >= kLow && n <= kHigh && s >= 1 && s <= 255)) return std::nullopt;
  return MapSquare{qint16(e), qint16(n), quint8(s)};
}

std::optional<MapSquare> SquarePlacer::Place(const QString& reference) {
  if (hasLast_ && reference == lastInput_) return lastResult_;
  hasLast_ = true;
  lastInput_ = reference;
  lastResult_.reset();
  const QString checked = CheckGridRefShape(reference);
  if (checked.isEmpty()) return lastResult_;
  if (const auto square = GridSquareOf(checked)) lastResult_ = ToMapSquare(*square, resolution_);
  return lastResult_;
}

}  // namespace fenwright
