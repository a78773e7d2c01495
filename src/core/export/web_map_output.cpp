#include "export/web_map_output.h"

#include "base/run_error.h"
#include "export/map_outputs.h"
#include "symbols/symbol_codes.h"
#include "spatial/coastline.h"
#include "symbols/symbol_looks.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <set>
#include <utility>
#include <vector>

namespace fenwright {
namespace {

QByteArray Resource(const char* name) {
  QFile file(QStringLiteral(":/web_map/") + QLatin1String(name));
  if (!file.open(QIODevice::ReadOnly))
    throw RunError(ErrorKind::FileAccess, QStringLiteral("The web map's %1 is missing from the program").arg(name));
  return file.readAll();
}

QByteArray Coordinate(double degrees) { return QByteArray::number(degrees, 'f', 7); }

// Where a symbol stands in DMAP's symbol list; symbols not in it come after.
int SymbolRank(const QString& symbol) {
  const auto& codes = SymbolCodes();
  if (symbol.size() == 1)
    for (size_t i = 0; i < codes.size(); ++i)
      if (symbol[0] == QLatin1Char(codes[i].code)) return static_cast<int>(i);
  return static_cast<int>(codes.size());
}

QString SymbolLabel(const QString& symbol) {
  for (const SymbolCode& code : SymbolCodes())
    if (symbol.size() == 1 && symbol[0] == QLatin1Char(code.code)) return QString::fromLatin1(code.text);
  return symbol;
}

SymbolLook LookOfSymbol(const QString& symbol) {
  if (symbol.size() != 1 || symbol[0].unicode() > 0x7f) return {};
  return LookOf(symbol[0].toLatin1());
}

// The key's texts by symbol, in the key's order ("A  Before 1998" -> A, "Before 1998");
// a symbol on several lines (two sample methods given one symbol) has their texts
// joined.
std::vector<std::pair<QString, QString>> KeyTexts(const QStringList& keyLines) {
  std::vector<std::pair<QString, QString>> texts;
  for (const QString& line : keyLines) {
    const qsizetype gap = line.indexOf(QLatin1String("  "));
    if (gap <= 0) continue;
    const QString symbol = line.left(gap), text = line.mid(gap + 2).trimmed();
    auto known = std::find_if(texts.begin(), texts.end(), [&](const auto& t) { return t.first == symbol; });
    if (known == texts.end())
      texts.emplace_back(symbol, text);
    else
      known->second += QStringLiteral("; ") + text;
  }
  return texts;
}

// The page's base map, in whole ten-thousandths of a degree: latitude, longitude.
struct GridPoint {
  int latitude = 0, longitude = 0;
};

GridPoint OnThePage(double easting, double northing) {
  const LatLong wgs84 = Osgb36ToWgs84(GridToLatLong(NationalGridProjection(), easting, northing));
  return {static_cast<int>(std::lround(wgs84.latitude * 1e4)), static_cast<int>(std::lround(wgs84.longitude * 1e4))};
}

// A ring as the page reads it: the first point, then each next point as its difference
// from the one before; points that fall together are left out.
QByteArray PackedRing(const std::vector<GridPoint>& points) {
  QByteArray out = "[";
  GridPoint last;
  bool first = true;
  for (const GridPoint& p : points) {
    if (!first && p.latitude == last.latitude && p.longitude == last.longitude) continue;
    if (!first) out += ',';
    out += QByteArray::number(p.latitude - last.latitude) + ',' + QByteArray::number(p.longitude - last.longitude);
    last = p;
    first = false;
  }
  return out + ']';
}

// Whether a point lies inside a closed ring (even-odd).
bool InsideRing(const std::vector<QPoint>& ring, double x, double y) {
  bool inside = false;
  for (size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
    const double xi = ring[i].x(), yi = ring[i].y(), xj = ring[j].x(), yj = ring[j].y();
    if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) inside = !inside;
  }
  return inside;
}

// The 100 km squares of the National Grid that hold some land, each with its letters,
// its outline (every 10 km along the sides, so that it bends as the grid does on the
// page) and its centre.
QByteArray GridSquares(const Coastline& coast) {
  // The squares the shore passes through (row, column as SquareCode counts them).
  std::set<std::pair<int, int>> shore;
  for (const CoastRing& ring : coast.rings())
    for (const QPoint& p : ring.points)
      if (p.x() >= 0 && p.y() >= -100000) shore.emplace((p.y() + 100000) / 100000, p.x() / 100000 + 1);
  QByteArray out = "[";
  bool any = false;
  for (int row = 0; row <= 13; ++row) {
    for (int column = 1; column <= 7; ++column) {
      const QString code = SquareCode(row, column);
      if (code.isEmpty()) continue;
      const int west = (column - 1) * 100000, south = (row - 1) * 100000;
      bool land = shore.count({row, column}) > 0;
      if (!land) {  // no shore in it: all land or all sea, as its centre is
        bool inside = false;
        for (const CoastRing& ring : coast.rings())
          if (InsideRing(ring.points, west + 50000.0, south + 50000.0)) inside = !inside;
        land = inside;
      }
      if (!land) continue;
      std::vector<GridPoint> outline;
      for (int step = 0; step < 10; ++step) outline.push_back(OnThePage(west + step * 10000, south));
      for (int step = 0; step < 10; ++step) outline.push_back(OnThePage(west + 100000, south + step * 10000));
      for (int step = 0; step < 10; ++step) outline.push_back(OnThePage(west + 100000 - step * 10000, south + 100000));
      for (int step = 0; step < 10; ++step) outline.push_back(OnThePage(west, south + 100000 - step * 10000));
      outline.push_back(outline.front());
      const GridPoint centre = OnThePage(west + 50000, south + 50000);
      out += QByteArray(any ? ",\n" : "\n") + "[\"" + code.toLatin1() + "\"," + QByteArray::number(centre.latitude) + ',' +
             QByteArray::number(centre.longitude) + ',' + PackedRing(outline) + ']';
      any = true;
    }
  }
  return out + ']';
}

// The page's base map as JSON: the coastline, simplified so that it stays under
// kCoastBudget bytes, and the 100 km squares. Made once: the same for every page.
constexpr qsizetype kCoastBudget = 900 * 1000;

QByteArray MakeBaseMap() {
  const Coastline& full = BritainAndIrelandCoastline();
  QByteArray land;
  double tolerance = 0;
  for (double t : {50.0, 75.0, 100.0, 150.0, 200.0, 300.0, 500.0, 1000.0}) {
    const Coastline coast = SimplifiedCoastline(full, t);
    land = "[";
    bool any = false;
    for (const CoastRing& ring : coast.rings()) {
      std::vector<GridPoint> points;
      points.reserve(ring.points.size());
      for (const QPoint& p : ring.points) points.push_back(OnThePage(p.x(), p.y()));
      land += QByteArray(any ? ",\n" : "\n") + '[' + QByteArray::number(ring.level) + ',' + PackedRing(points) + ']';
      any = true;
    }
    land += ']';
    tolerance = t;
    if (land.size() <= kCoastBudget) break;
  }
  return "{\"unit\":1e-4,\"tolerance\":" + QByteArray::number(tolerance) + ",\"land\":" + land +
         ",\n\"squares\":" + GridSquares(full) + '}';
}

const QByteArray& BaseMap() {
  static const QByteArray kBaseMap = MakeBaseMap();
  return kBaseMap;
}

}  // namespace

QByteArray JsonStringForScript(const QString& text) {
  QString out;
  out.reserve(text.size() + 2);
  out += QLatin1Char('"');
  for (QChar c : text) {
    switch (c.unicode()) {
      case '"': out += QStringLiteral("\\\""); break;
      case '\\': out += QStringLiteral("\\\\"); break;
      case '\n': out += QStringLiteral("\\n"); break;
      case '\r': out += QStringLiteral("\\r"); break;
      case '\t': out += QStringLiteral("\\t"); break;
      case '<': out += QStringLiteral("\\u003c"); break;
      case '>': out += QStringLiteral("\\u003e"); break;
      case '&': out += QStringLiteral("\\u0026"); break;
      case 0x2028: out += QStringLiteral("\\u2028"); break;
      case 0x2029: out += QStringLiteral("\\u2029"); break;
      default:
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
          out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        else
          out += c;
    }
  }
  out += QLatin1Char('"');
  return out.toUtf8();
}

std::optional<PlacedSquare> PlaceSquare(LatLongConverter& converter, const QString& reference) {
  if (reference.size() < 3) return std::nullopt;
  // An Irish reference has one letter before its digits, a British one two.
  const bool irish = reference[1].isDigit();
  const auto corner = irish ? IrishGridRefToEastNorth(reference) : GridRefToEastNorth(reference);
  if (!corner) return std::nullopt;
  double side = 0;
  if (!irish && reference.size() == 5) {
    side = 2000;  // a tetrad
  } else if (!irish && reference.size() == 6 && !reference.back().isDigit()) {
    side = 5000;  // a quadrant
  } else {
    const qsizetype digits = reference.size() - (irish ? 1 : 2);
    side = 100000;
    for (qsizetype d = 0; d < digits; d += 2) side /= 10;
  }
  const double easting = corner->easting + side / 2, northing = corner->northing + side / 2;
  const LatLong centre = irish ? Tm65ToWgs84(converter.ProjectIrish(easting, northing))
                               : Osgb36ToWgs84(converter.Project(easting, northing));
  return PlacedSquare{centre, side};
}

WebMapOutput::WebMapOutput(QString path) : path_(std::move(path)) {}

void WebMapOutput::Put(const QByteArray& bytes) {
  if (file_->write(bytes) != bytes.size()) throw FileError(*file_, path_);
}

void WebMapOutput::Begin() {
  const QByteArray leafletStyle = Resource("leaflet.css");
  const QByteArray pageStyle = Resource("page.css");
  const QByteArray leaflet = Resource("leaflet.js");
  file_ = std::make_unique<ReplacingFile>(path_);
  if (!file_->open()) {
    const RunError error = FileError(*file_, path_);
    file_.reset();
    throw error;
  }
  pinNumber_ = 0;
  placed_ = 0;
  symbolRecords_.clear();
  Put("<!DOCTYPE html>\n"
      "<html lang=\"en\">\n"
      "<head>\n"
      "<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
      "<title>" + WebPageOutput::CreditText().toUtf8() + "</title>\n"
      "<style>\n" + leafletStyle + "\n</style>\n"
      "<style>\n" + pageStyle + "</style>\n"
      "<script>\n" + leaflet + "\n</script>\n"
      "</head>\n"
      "<body>\n"
      "<div id=\"map\"></div>\n"
      "<script type=\"application/json\" id=\"fenwright-records\">[");
}

void WebMapOutput::WriteRecord(const QString& name, const QString& gridRef, const QString& symbol) {
  if (!file_) return;
  ++pinNumber_;  // every written record uses up a pin number, as on the Virtual Earth page
  const QString accepted = checker_.CheckGridRef(gridRef);
  if (accepted.isEmpty()) return;
  const auto square = PlaceSquare(converter_, accepted);
  if (!square) return;
  ++symbolRecords_[symbol];
  if (LookOfSymbol(symbol).shape == SymbolShape::Nothing) return;  // "-": DMAP plots nothing
  Put((placed_ == 0 ? "\n[" : ",\n[") + QByteArray::number(pinNumber_) + ',' + Coordinate(square->centre.latitude) +
      ',' + Coordinate(square->centre.longitude) + ',' + JsonStringForScript(symbol) + ',' +
      JsonStringForScript(ReplaceFirstAmpersand(name)) + ',' + JsonStringForScript(gridRef) + ',' +
      QByteArray::number(square->side) + ']');
  ++placed_;
}

void WebMapOutput::Finish() {
  if (!file_) return;
  // The key's symbols first, in the key's order, then any other symbol in the order of
  // DMAP's symbol list.
  const auto keyTexts = KeyTexts(keyLines_);
  auto keyRank = [&](const QString& symbol) {
    const auto at = std::find_if(keyTexts.begin(), keyTexts.end(), [&](const auto& t) { return t.first == symbol; });
    return at == keyTexts.end() ? static_cast<int>(keyTexts.size()) : static_cast<int>(at - keyTexts.begin());
  };
  std::vector<std::pair<QString, qint64>> symbols(symbolRecords_.begin(), symbolRecords_.end());
  std::stable_sort(symbols.begin(), symbols.end(), [&](const auto& a, const auto& b) {
    return std::pair(keyRank(a.first), SymbolRank(a.first)) < std::pair(keyRank(b.first), SymbolRank(b.first));
  });
  QByteArray symbolData = "[";
  for (size_t i = 0; i < symbols.size(); ++i) {
    const QString& symbol = symbols[i].first;
    const int rank = keyRank(symbol);
    const QString label = rank < static_cast<int>(keyTexts.size()) ? keyTexts[rank].second : SymbolLabel(symbol);
    const SymbolLook look = LookOfSymbol(symbol);
    if (i > 0) symbolData += ",\n";
    symbolData += "{\"symbol\":" + JsonStringForScript(symbol) + ",\"label\":" + JsonStringForScript(label) +
                  ",\"shape\":\"" + ShapeName(look.shape).toLatin1() + "\",\"fill\":\"" + FillName(look.fill).toLatin1() +
                  "\",\"scale\":" + QByteArray::number(look.Scale(), 'g', 4) +
                  ",\"character\":" + JsonStringForScript(look.character ? QString(QLatin1Char(look.character)) : QString()) +
                  ",\"records\":" + QByteArray::number(symbols[i].second) + '}';
  }
  symbolData += ']';
  Put("\n]</script>\n"
      "<script type=\"application/json\" id=\"fenwright-symbols\">" + symbolData + "</script>\n"
      "<script type=\"application/json\" id=\"fenwright-base\">" + BaseMap() + "</script>\n"
      "<script>\n" + Resource("page.js") + "</script>\n"
      "</body>\n"
      "</html>\n");
  FinishReplacing(file_, pending_);
}

}  // namespace fenwright
