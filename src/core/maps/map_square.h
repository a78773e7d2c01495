#pragma once
// Where a record goes on a drawn map: the square its grid reference names on the British
// National Grid, at the reference's own precision or at a chosen map resolution. Irish
// Grid references are placed through WGS 84 (the Irish square's centre, on the British
// grid). Squares are kept in units of 100 m, a few bytes each, so that the maps of a
// million records fit in a few megabytes.
#include "export/drawn_map_choice.h"
#include "spatial/grid_ref.h"

#include <QString>
#include <QtGlobal>
#include <optional>

namespace fenwright {

// The side of the chosen squares in metres; 0 for Record.
int ResolutionMetres(MapResolution resolution);

// A square on the British National Grid: its south-west corner and side in units of
// 100 m (the finest a map shows; a 10 m or 1 m reference takes its 100 m square).
struct MapSquare {
  qint16 east = 0;
  qint16 north = 0;
  quint8 side = 0;  // 1 (100 m) to 100 (10 km)

  double EastMetres() const { return east * 100.0; }
  double NorthMetres() const { return north * 100.0; }
  double SideMetres() const { return side * 100.0; }
  bool operator==(const MapSquare&) const = default;
};

// The square a checked grid reference names, in metres: the south-west corner and the
// side at the reference's precision (10 km, 5 km quadrant, 2 km tetrad, 1 km, 100 m, 10 m,
// 1 m). A British reference's square is its own; an Irish reference's is the British
// square of the same side centred where the Irish square's centre falls. No value for a
// reference that names no square.
struct GridSquare {
  EastNorth southWest;
  double side = 0;
};
std::optional<GridSquare> GridSquareOf(const QString& checkedReference);

// Places references as records are drawn: checks each reference as the map outputs do
// (trimmed, upper-cased, its shape accepted), finds its square at the resolution, and
// remembers the last reference (a species' records come sorted by reference).
class SquarePlacer {
 public:
  explicit SquarePlacer(MapResolution resolution = MapResolution::Record) : resolution_(resolution) {}
  std::optional<MapSquare> Place(const QString& reference);
  MapResolution resolution() const { return resolution_; }

 private:
  MapResolution resolution_;
  QString lastInput_;
  std::optional<MapSquare> lastResult_;
  bool hasLast_ = false;
};

// A grid square at a resolution, as a compact square; no value outside the range a
// compact square holds (far beyond Britain and Ireland).
std::optional<MapSquare> ToMapSquare(const GridSquare& square, MapResolution resolution);

}  // namespace fenwright
