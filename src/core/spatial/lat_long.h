#pragma once
// Grid references to latitude and longitude: the inverse Transverse Mercator projection
// in the Ordnance Survey's series form, on the Airy 1830 ellipsoid for the British
// National Grid (OSGB 1936) and on the Airy Modified 1849 ellipsoid for the Irish Grid
// (TM65), and the shift of such positions to WGS 84 for the map outputs.
#include "spatial/grid_ref.h"

#include <QString>
#include <optional>

namespace fenwright {

struct LatLong {
  double latitude = 0;   // decimal degrees, positive north
  double longitude = 0;  // decimal degrees, positive east
};

// Minimal trigonometry helper.
double Sec(double x);

// The constants of a Transverse Mercator grid, as the inverse series uses them.
struct GridProjection {
  double a = 0, b = 0;           // the ellipsoid's semi-axes, metres
  double f0 = 0;                 // scale factor on the central meridian
  double phi0 = 0, lambda0 = 0;  // the true origin, radians
  double e0 = 0, n0 = 0;         // the true origin's easting and northing, metres
  double a2 = 0, e2 = 0, n = 0;  // a², the eccentricity squared, (a − b) / (a + b)

  static GridProjection Make(double a, double b, double f0, double phi0Degrees, double lambda0Degrees, double e0,
                             double n0);
};
// The British National Grid (EPSG:27700): Airy 1830, origin 49°N 2°W.
GridProjection NationalGridProjection();
// The Irish Grid (EPSG:29902): Airy Modified 1849, origin 53°30'N 8°W.
GridProjection IrishGridProjection();

// The inverse series on a grid: metres to degrees on the grid's own datum.
LatLong GridToLatLong(const GridProjection& grid, double easting, double northing);

// The projection: its constants are set once (InitLatLong) and it remembers the last
// successful conversion, which is what a failed conversion reports as its numbers.
class LatLongConverter {
 public:
  LatLongConverter() { InitLatLong(); }
  void InitLatLong();

  struct Result {
    QString text;                     // "52°39.45' N 01°43.08' E"; empty when not converted
    double latitude = 0;              // the last successful conversion's values
    double longitude = 0;
    std::optional<LatLong> position;  // set only when this reference was converted
  };
  Result GridRefToLatLong(const QString& reference);
  QString EastNorthToLatLong(double easting, double northing);
  // The same conversions without the texts, for the map outputs.
  std::optional<LatLong> GridRefToPosition(const QString& reference);
  LatLong Project(double easting, double northing);
  // An Irish Grid position on TM65 (Airy Modified); the last conversion stays as it is.
  LatLong ProjectIrish(double easting, double northing) const;

  static double FootpointLatitude(double n, double n0, double aF0, double phi0, double nn, double bF0);
  static double MeridianArc(double bF0, double n, double phi0, double phi);

  double lastLatitude() const { return latitude_; }
  double lastLongitude() const { return longitude_; }

  static constexpr double kDegreesToRadians = 0.017453292519943278;
  static constexpr int kMaxFootpointRounds = 100;

 private:
  GridProjection national_, irish_;
  double latitude_ = 0, longitude_ = 0;
  QString latitudeText_, longitudeText_;
};

// "52°39.45' N": degrees "#00", "°", minutes plus seconds/60 as "00.00", "' ", hemisphere.
QString LatToText(float degrees, float minutes, float seconds, const QString& hemisphere);
QString LongToText(float degrees, float minutes, float seconds, const QString& hemisphere);

// A 7-parameter Helmert shift to WGS 84 (position vector convention, small-angle
// rotations) through geocentric coordinates at zero ellipsoidal height.
struct HelmertShift {
  double a = 0, b = 0;                     // the source ellipsoid's semi-axes, metres
  double tx = 0, ty = 0, tz = 0;           // metres
  double rx = 0, ry = 0, rz = 0;           // arc-seconds
  double scale = 0;                        // the scale difference (ppm × 1e-6)
};
LatLong ShiftToWgs84(const LatLong& position, const HelmertShift& shift);

// OSGB 1936 latitude/longitude (on Airy 1830) to WGS 84, by the Ordnance Survey's
// Helmert transformation (EPSG transformation 1314).
LatLong Osgb36ToWgs84(const LatLong& osgb36);
// TM65 latitude/longitude (on Airy Modified 1849) to WGS 84, by EPSG transformation 1641
// (TM65 to WGS 84 (2)), the one PROJ uses for the Irish Grid.
LatLong Tm65ToWgs84(const LatLong& tm65);

// A grid reference (the checked form) to its WGS 84 position for the map outputs:
// British references at every precision, quadrants and tetrads through OSGB 1936, Irish
// references through TM65. No value when the reference cannot be read (square letters
// that name no square, quadrant letters other than NE, NW, SE, SW).
std::optional<LatLong> GridRefToWgs84(LatLongConverter& converter, const QString& reference);

}  // namespace fenwright
