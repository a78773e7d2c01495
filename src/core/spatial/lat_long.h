#pragma once
// British National Grid to latitude and longitude: the inverse Transverse Mercator
// projection in the Ordnance Survey's series form on the Airy 1830 ellipsoid (OSGB 1936),
// and the shift of such a position to WGS 84 for the map outputs.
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

  double FootpointLatitude(double n, double n0, double aF0, double phi0, double nn, double bF0) const;
  static double MeridianArc(double bF0, double n, double phi0, double phi);

  double lastLatitude() const { return latitude_; }
  double lastLongitude() const { return longitude_; }

  static constexpr double kDegreesToRadians = 0.017453292519943278;
  static constexpr int kMaxFootpointRounds = 100;

 private:
  double a_ = 0, b_ = 0, f0_ = 0, phi0_ = 0, lambda0_ = 0, e0_ = 0, n0_ = 0, a2_ = 0, e2_ = 0, n_ = 0;
  double latitude_ = 0, longitude_ = 0;
  QString latitudeText_, longitudeText_;
};

// "52°39.45' N": degrees "#00", "°", minutes plus seconds/60 as "00.00", "' ", hemisphere.
QString LatToText(float degrees, float minutes, float seconds, const QString& hemisphere);
QString LongToText(float degrees, float minutes, float seconds, const QString& hemisphere);

// OSGB 1936 latitude/longitude (on Airy 1830) to WGS 84, by the Ordnance Survey's
// 7-parameter Helmert transformation (EPSG transformation 1314) through geocentric
// coordinates at zero ellipsoidal height.
LatLong Osgb36ToWgs84(const LatLong& osgb36);

// A grid reference to its WGS 84 position for the map outputs; no value when the
// reference cannot be converted (tetrads, quadrants, Irish references, unknown squares).
std::optional<LatLong> GridRefToWgs84(LatLongConverter& converter, const QString& reference);

}  // namespace fenwright
