#include "spatial/lat_long_ref.h"

#include <QRegularExpression>
#include <cmath>

namespace fenwright {
namespace {

// The WGS 84 position of a grid point, by the grid's own conversion.
using ToWgs84 = LatLong (*)(double easting, double northing);

LatLong NationalToWgs84(double e, double n) { return Osgb36ToWgs84(GridToLatLong(NationalGridProjection(), e, n)); }
LatLong IrishToWgs84(double e, double n) { return Tm65ToWgs84(GridToLatLong(IrishGridProjection(), e, n)); }

std::optional<EastNorth> Invert(ToWgs84 toWgs84, const LatLong& target, EastNorth start) {
  // Newton's method with the Jacobian by differences of one metre: the conversion is
  // smooth and nearly linear over a grid, so a few rounds settle to well under a
  // millimetre.
  EastNorth p = start;
  for (int round = 0; round < 30; ++round) {
    const LatLong at = toWgs84(p.easting, p.northing);
    const LatLong east = toWgs84(p.easting + 1, p.northing);
    const LatLong north = toWgs84(p.easting, p.northing + 1);
    const double dLat = target.latitude - at.latitude, dLong = target.longitude - at.longitude;
    // Jacobian: degrees per metre.
    const double a = east.latitude - at.latitude, b = north.latitude - at.latitude;
    const double c = east.longitude - at.longitude, d = north.longitude - at.longitude;
    const double det = a * d - b * c;
    if (!std::isfinite(det) || det == 0) return std::nullopt;
    const double stepE = (d * dLat - b * dLong) / det;
    const double stepN = (a * dLong - c * dLat) / det;
    p.easting += stepE;
    p.northing += stepN;
    if (!std::isfinite(p.easting) || !std::isfinite(p.northing)) return std::nullopt;
    if (std::fabs(stepE) < 1e-4 && std::fabs(stepN) < 1e-4) return p;
  }
  return std::nullopt;
}

// Digits per coordinate for the decimals given: 0.0001° is about 11 m of latitude and
// 7 m of longitude here, so four decimals fit a 100 m square.
int DigitsFor(int decimals) {
  if (decimals >= 5) return 4;
  return decimals - 1;  // 4 -> 3 (100 m), 3 -> 2 (1 km), 2 -> 1 (10 km)
}

QString Digits(double metres, int digits) {
  const qint64 within = static_cast<qint64>(std::floor(metres)) % 100000;
  const qint64 value = within / static_cast<qint64>(std::pow(10, 5 - digits));
  return QStringLiteral("%1").arg(value, digits, 10, QLatin1Char('0'));
}

}  // namespace

std::optional<LatLongRef> ReadLatLongRef(const QString& text) {
  static const QRegularExpression kForm(
      QStringLiteral("^\\s*(\\d{1,2})(?:\\.(\\d*))?\\s*([NS])\\s*,?\\s*(\\d{1,3})(?:\\.(\\d*))?\\s*([EW])\\s*$"),
      QRegularExpression::CaseInsensitiveOption);
  const QRegularExpressionMatch m = kForm.match(text);
  if (!m.hasMatch()) return std::nullopt;
  const auto number = [&](int whole, int fraction) {
    return (m.captured(whole) + QLatin1Char('.') + m.captured(fraction) + QLatin1Char('0')).toDouble();
  };
  LatLongRef r;
  r.position.latitude = number(1, 2);
  r.position.longitude = number(4, 5);
  if (m.captured(3).compare(QLatin1String("S"), Qt::CaseInsensitive) == 0) r.position.latitude = -r.position.latitude;
  if (m.captured(6).compare(QLatin1String("W"), Qt::CaseInsensitive) == 0) r.position.longitude = -r.position.longitude;
  if (std::fabs(r.position.latitude) > 90 || std::fabs(r.position.longitude) > 180) return std::nullopt;
  r.decimals = int(std::min(m.captured(2).size(), m.captured(5).size()));
  return r;
}

bool InIreland(const LatLong& p) {
  const double lat = p.latitude, lon = p.longitude;
  if (lat < 51.2 || lat > 55.45 || lon < -11 || lon > -5.2) return false;
  // West of a line through the sea: between the Smalls and Tuskar Rock, between
  // Anglesey and the Isle of Man and the Irish coast, between the Rhins of Galloway and
  // the Ards, and between the Mull of Kintyre and Antrim. North of 55.45° (Islay and
  // the rest of the Hebrides) is Scotland.
  double boundary = -6.0;
  if (lat >= 52.5 && lat < 55.0) boundary = -5.3;
  else if (lat >= 55.0) boundary = -5.93;
  return lon < boundary;
}

std::optional<EastNorth> Wgs84ToNationalGrid(const LatLong& position) {
  return Invert(&NationalToWgs84, position, EastNorth{400000, 500000});
}

std::optional<EastNorth> Wgs84ToIrishGrid(const LatLong& position) {
  return Invert(&IrishToWgs84, position, EastNorth{200000, 250000});
}

QString LatLongToGridRef(const LatLongRef& r) {
  if (r.decimals < 2) return QString();
  const int digits = DigitsFor(r.decimals);
  if (InIreland(r.position)) {
    const auto en = Wgs84ToIrishGrid(r.position);
    if (!en || en->easting < 0 || en->northing < 0 || en->easting >= 500000 || en->northing >= 500000) return QString();
    // A 5 x 5 table of letters without I, A in the north-west.
    static const char kLetters[] = "ABCDEFGHJKLMNOPQRSTUVWXYZ";
    const int column = int(en->easting / 100000), row = int(en->northing / 100000);
    return QLatin1Char(kLetters[(4 - row) * 5 + column]) + Digits(en->easting, digits) + Digits(en->northing, digits);
  }
  if (r.position.latitude < 49.7 || r.position.latitude > 61 || r.position.longitude < -9 || r.position.longitude > 2.1)
    return QString();
  const auto en = Wgs84ToNationalGrid(r.position);
  if (!en || en->easting < 0 || en->northing < 0 || en->easting >= 700000 || en->northing >= 1300000) return QString();
  // Row 0 of the table holds the squares south of the false origin.
  const QString square = SquareCode(int(en->northing / 100000) + 1, int(en->easting / 100000) + 1);
  if (square.isEmpty()) return QString();
  return square + Digits(en->easting, digits) + Digits(en->northing, digits);
}

}  // namespace fenwright
