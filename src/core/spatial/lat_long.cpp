/*
 * Converts grid coordinates to latitude and longitude, and then to WGS 84. GridProjection::Make
 * turns an ellipsoid and a true origin into the constants that GridToLatLong needs. GridToLatLong
 * first finds the footpoint latitude by iterating the meridian arc, then applies the inverse
 * series in powers of the easting offset. LatLongConverter wraps the British grid: it remembers
 * the last British result in latitude_ and longitude_, reports it in Result even when a later
 * reference fails, and formats it as degrees and decimal minutes. ShiftToWgs84 moves a datum
 * position through geocentric coordinates, and GridRefToWgs84 picks the Irish or British path from
 * the reference's second character.
 */
#include "spatial/lat_long.h"

#include <cmath>

namespace fenwright {

double Sec(double x) { return 1.0 / std::cos(x); }

// Angles arrive in degrees and are stored in radians. a2, e2 (the first eccentricity squared, (a²
// − b²)/a²) and n are derived once here so the series never recompute them.
GridProjection GridProjection::Make(double a, double b, double f0, double phi0Degrees, double lambda0Degrees, double e0,
                                    double n0) {
  GridProjection g;
  g.a = a;
  g.b = b;
  g.f0 = f0;
  g.phi0 = phi0Degrees * LatLongConverter::kDegreesToRadians;
  g.lambda0 = lambda0Degrees * LatLongConverter::kDegreesToRadians;
  g.e0 = e0;
  g.n0 = n0;
  g.a2 = a * a;
  g.e2 = (g.a2 - b * b) / g.a2;
  g.n = (a - b) / (a + b);
  return g;
}

GridProjection NationalGridProjection() {
  // Airy 1830 semi-axes, a central scale of 0.9996012717, and the true origin 49°N 2°W placed at
  // easting 400000 and northing −100000.
  return GridProjection::Make(6377563.396, 6356256.910, 0.9996012717, 49, -2, 400000, -100000);
}

GridProjection IrishGridProjection() {
  // Airy Modified 1849 as EPSG gives it: a and the inverse flattening 299.3249646.
  constexpr double a = 6377340.189;
  // The semi-minor axis follows from b = a(1 − f) with f = 1/299.3249646; the origin 53°30'N 8°W
  // sits at 200000, 250000.
  return GridProjection::Make(a, a * (1 - 1 / 299.3249646), 1.000035, 53.5, -8, 200000, 250000);
}

// The constructor calls this; calling it again resets both grids but leaves the remembered last
// conversion as it was.
void LatLongConverter::InitLatLong() {
  national_ = NationalGridProjection();
  irish_ = IrishGridProjection();
}

// Returns the distance along the meridian from phi0 to phi on the ellipsoid scaled by F0, in
// metres; it takes the sign of phi − phi0.
double LatLongConverter::MeridianArc(double bF0, double n, double phi0, double phi) {
  const double n2 = n * n, n3 = n2 * n;
  const double d = phi - phi0, s = phi + phi0;
  // sin k(φ−φ0) and cos k(φ+φ0) for k = 2, 3 from the multiple-angle identities.
  const double sd = std::sin(d), cd = std::cos(d), cs = std::cos(s);
  const double sin2d = 2 * sd * cd, cos2s = 2 * cs * cs - 1;
  const double sin3d = sd * (3 - 4 * sd * sd), cos3s = cs * (4 * cs * cs - 3);
  return bF0 * ((1 + n + 5.0 / 4.0 * n2 + 5.0 / 4.0 * n3) * d -
                (3 * n + 3 * n2 + 21.0 / 8.0 * n3) * sd * cs +
                (15.0 / 8.0 * n2 + 15.0 / 8.0 * n3) * sin2d * cos2s -
                35.0 / 24.0 * n3 * sin3d * cos3s);
}

double LatLongConverter::FootpointLatitude(double n, double n0, double aF0, double phi0, double nn,
                                           double bF0) {
  // The first guess treats the meridian as a circle of radius aF0: on the British grid, northing
  // 100000 gives 200000 / aF0, about 1.8° north of 49°.
  double phi = (n - n0) / aF0 + phi0;
  double m = MeridianArc(bF0, nn, phi0, phi);
  // When the first guess already leaves a residual of at most a nanometre, this single correction
  // is returned without entering the loop.
  const double next = (n - n0 - m) / aF0 + phi;
  if (std::fabs(n - n0 - m) <= 1e-9) return next;
  // The tolerance is near the resolution of doubles at these distances; the bound
  // keeps a reference far outside the grid from looping for ever.
  for (int round = 0; round < kMaxFootpointRounds; ++round) {
    // Each round adds the remaining northing error, turned into an angle by aF0, then re-measures
    // the arc. After kMaxFootpointRounds rounds the last phi is returned whatever its residual.
    phi = (n - n0 - m) / aF0 + phi;
    m = MeridianArc(bF0, nn, phi0, phi);
    if (std::fabs(n - n0 - m) <= 1e-9) break;
  }
  return phi;
}

namespace {

QString FormatPattern00(double value, int decimals) {
  // "#00" / "00.00": at least two whole digits, the given decimals, rounded.
  QString text = QString::number(value, 'f', decimals);
  const qsizetype dot = text.indexOf(QLatin1Char('.'));
  const qsizetype whole = dot < 0 ? text.size() : dot;
  // Example: 1 with no decimals prints "1" and becomes "01"; 39.45 with two decimals stays
  // "39.45".
  if (whole < 2) text.prepend(QString(2 - whole, QLatin1Char('0')));
  return text;
}

// Any fraction of the degrees replaces the minutes, and any fraction of the minutes replaces the
// seconds. So 52.6575, 0, 0 and 52, 39, 27 both print "52°39.45' N".
QString AngleText(float degrees, float minutes, float seconds, const QString& hemisphere) {
  double d = degrees, m = minutes, s = seconds;
  if (d != std::trunc(d)) {
    m = (d - std::trunc(d)) * 60;
    d = std::trunc(d);
  }
  if (m != std::trunc(m)) {
    s = (m - std::trunc(m)) * 60;
    m = std::trunc(m);
  }
  return FormatPattern00(d, 0) + QStringLiteral("°") + FormatPattern00(m + s / 60.0, 2) + QStringLiteral("' ") +
         hemisphere;
}

// The text of one angle as the converter builds it: whole degrees, whole minutes and
// single-precision seconds.
QString AngleFromDegrees(double value, const char* negative, const char* positive,
                         QString (*format)(float, float, float, const QString&)) {
  // The value is made non-negative so truncation works the same in both hemispheres, and the sign
  // survives only as the letter. Example: −1.718 becomes 1.718 with "W", degrees 1, m1 43.08,
  // minutes 43, seconds about 4.8, giving "01°43.08' W".
  QString hemisphere = QString::fromLatin1(positive);
  if (value < 0) {
    hemisphere = QString::fromLatin1(negative);
    value = -value;
  }
  const auto deg = static_cast<qint16>(std::trunc(value));
  const double m1 = (value - deg) * 60;
  const auto min = static_cast<qint16>(std::trunc(m1));
  const auto secs = static_cast<float>((m1 - min) * 60);
  return format(deg, min, secs, hemisphere);
}

}  // namespace

// Latitude and longitude share one format.
QString LatToText(float degrees, float minutes, float seconds, const QString& hemisphere) {
  return AngleText(degrees, minutes, seconds, hemisphere);
}
QString LongToText(float degrees, float minutes, float seconds, const QString& hemisphere) {
  return AngleText(degrees, minutes, seconds, hemisphere);
}

// g.n is the ellipsoid's (a − b)/(a + b), passed as MeridianArc's n, while the parameter n is the
// grid northing being inverted.
LatLong GridToLatLong(const GridProjection& g, double e, double n) {
  const double aF0 = g.a * g.f0, bF0 = g.b * g.f0;
  const double phiP = LatLongConverter::FootpointLatitude(n, g.n0, aF0, g.phi0, g.n, bF0);
  const double sinPhi = std::sin(phiP), cosPhi = std::cos(phiP);
  const double t = sinPhi / cosPhi, t2 = t * t, t4 = t2 * t2, t6 = t4 * t2;
  const double s2 = sinPhi * sinPhi;
  const double sc = 1.0 / cosPhi;  // Sec(φ′)
  // nu and rho are the radii of curvature in the prime vertical and in the meridian at the
  // footpoint, both scaled by F0; eta2 = nu/rho − 1 measures their difference.
  const double w = 1 - g.e2 * s2;
  const double nu = aF0 / std::sqrt(w);
  const double rho = aF0 * (1 - g.e2) / (w * std::sqrt(w));
  const double eta2 = nu / rho - 1;
  const double nu3 = nu * nu * nu, nu5 = nu3 * nu * nu, nu7 = nu5 * nu * nu;

  // The seven series coefficients: latitude uses the even powers of the easting offset and
  // longitude the odd ones.
  const double vii = t / (2 * rho * nu);
  const double viii = t / (24 * rho * nu3) * (5 + 3 * t2 + eta2 - 9 * t2 * eta2);
  const double ix = t / (720 * rho * nu5) * (61 + 90 * t2 + 45 * t4);
  const double x = sc / nu;
  const double xi = sc / (6 * nu3) * (nu / rho + 2 * t2);
  const double xii = sc / (120 * nu5) * (5 + 28 * t2 + 24 * t4);
  const double xiia = sc / (5040 * nu7) * (61 + 662 * t2 + 1320 * t4 + 720 * t6);

  // d is the distance from the central meridian; at d = 0 the latitude is the footpoint latitude
  // and the longitude is exactly lambda0.
  const double d = e - g.e0, d2 = d * d, d3 = d2 * d, d4 = d2 * d2, d5 = d4 * d, d6 = d3 * d3, d7 = d6 * d;
  const double phi = phiP - vii * d2 + viii * d4 - ix * d6;
  const double lambda = g.lambda0 + x * d - xi * d3 + xii * d5 - xiia * d7;
  return LatLong{phi / LatLongConverter::kDegreesToRadians, lambda / LatLongConverter::kDegreesToRadians};
}

// Only this British projection updates the remembered position that GridRefToLatLong reports.
LatLong LatLongConverter::Project(double e, double n) {
  const LatLong position = GridToLatLong(national_, e, n);
  latitude_ = position.latitude;
  longitude_ = position.longitude;
  return position;
}

LatLong LatLongConverter::ProjectIrish(double e, double n) const { return GridToLatLong(irish_, e, n); }

// Latitude with N or S, then one space, then longitude with E or W; both texts are also kept in
// members.
QString LatLongConverter::EastNorthToLatLong(double e, double n) {
  Project(e, n);
  latitudeText_ = AngleFromDegrees(latitude_, "S", "N", &LatToText);
  longitudeText_ = AngleFromDegrees(longitude_, "W", "E", &LongToText);
  return latitudeText_ + QLatin1Char(' ') + longitudeText_;
}

// When the reference cannot be read, text stays empty and position unset, while latitude and
// longitude still carry the previous successful conversion, or zero before any.
LatLongConverter::Result LatLongConverter::GridRefToLatLong(const QString& reference) {
  Result result;
  if (const auto en = GridRefToEastNorth(reference)) {
    result.text = EastNorthToLatLong(en->easting, en->northing);
    result.position = LatLong{latitude_, longitude_};
  }
  result.latitude = latitude_;
  result.longitude = longitude_;
  return result;
}

// Builds no text, but still updates the remembered position through Project.
std::optional<LatLong> LatLongConverter::GridRefToPosition(const QString& reference) {
  const auto en = GridRefToEastNorth(reference);
  if (!en) return std::nullopt;
  return Project(en->easting, en->northing);
}

// The position is taken as lying on the source ellipsoid at zero height. nu is the prime-vertical
// radius there, which gives geocentric X, Y and Z.
LatLong ShiftToWgs84(const LatLong& position, const HelmertShift& shift) {
  constexpr double kPi = 3.14159265358979323846;
  constexpr double kRad = kPi / 180.0;
  constexpr double aWgs = 6378137.0, fWgs = 1 / 298.257223563;
  const double e2Source = 1 - (shift.b * shift.b) / (shift.a * shift.a);
  const double e2Wgs = fWgs * (2 - fWgs);

  const double phi = position.latitude * kRad, lambda = position.longitude * kRad;
  const double sinPhi = std::sin(phi), cosPhi = std::cos(phi);
  const double nu = shift.a / std::sqrt(1 - e2Source * sinPhi * sinPhi);
  const double x = nu * cosPhi * std::cos(lambda);
  const double y = nu * cosPhi * std::sin(lambda);
  const double z = nu * (1 - e2Source) * sinPhi;

  // Position vector convention, small-angle rotation matrix.
  constexpr double arcsec = kRad / 3600.0;
  const double rx = shift.rx * arcsec, ry = shift.ry * arcsec, rz = shift.rz * arcsec;
  const double s = shift.scale;
  // The rotations are radians after the arc-second scaling, and are small enough that the matrix
  // uses the angles directly instead of their sines.
  const double x2 = shift.tx + (1 + s) * (x - rz * y + ry * z);
  const double y2 = shift.ty + (1 + s) * (rz * x + y - rx * z);
  const double z2 = shift.tz + (1 + s) * (-ry * x + rx * y + z);

  // Geocentric to geodetic on WGS 84 by Bowring's formula, exact to far below a
  // millimetre near the ellipsoid's surface.
  const double bWgs = aWgs * (1 - fWgs);
  // ep2 is the second eccentricity squared. theta is the parametric latitude estimate from which
  // one Bowring step gives the geodetic latitude; longitude comes straight from X and Y.
  const double ep2 = (aWgs * aWgs - bWgs * bWgs) / (bWgs * bWgs);
  const double p = std::sqrt(x2 * x2 + y2 * y2);
  const double tanTheta = (z2 * aWgs) / (p * bWgs);
  const double cosTheta = 1 / std::sqrt(1 + tanTheta * tanTheta), sinTheta = tanTheta * cosTheta;
  const double lat = std::atan2(z2 + ep2 * bWgs * sinTheta * sinTheta * sinTheta,
                                p - e2Wgs * aWgs * cosTheta * cosTheta * cosTheta);
  return LatLong{lat / kRad, std::atan2(y2, x2) / kRad};
}

LatLong Osgb36ToWgs84(const LatLong& osgb) {
  // EPSG 1314 from Airy 1830.
  static const HelmertShift kShift{6377563.396, 6356256.910, 446.448, -125.157, 542.060, 0.150, 0.247, 0.842, -20.489e-6};
  return ShiftToWgs84(osgb, kShift);
}

LatLong Tm65ToWgs84(const LatLong& tm65) {
  // EPSG 1641 from Airy Modified 1849.
  static const HelmertShift kShift{IrishGridProjection().a, IrishGridProjection().b, 482.5, -130.6, 564.6, -1.042, -0.214,
                                   -0.631, 8.15e-6};
  return ShiftToWgs84(tm65, kShift);
}

std::optional<LatLong> GridRefToWgs84(LatLongConverter& converter, const QString& reference) {
  // An Irish reference has one letter before its digits, a British one two.
  if (reference.size() > 1 && reference[1].isDigit()) {
    const auto en = IrishGridRefToEastNorth(reference);
    if (!en) return std::nullopt;
    // ProjectIrish leaves the remembered British position unchanged, whereas the British path
    // below updates it.
    return Tm65ToWgs84(converter.ProjectIrish(en->easting, en->northing));
  }
  const auto position = converter.GridRefToPosition(reference);
  if (!position) return std::nullopt;
  return Osgb36ToWgs84(*position);
}

}  // namespace fenwright
