#include "maps/map_painter.h"

#include "maps/symbol_painter.h"
#include "spatial/coastline.h"
#include "spatial/grid_ref.h"

#include <QMutex>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>
#include <unordered_map>
#include <unordered_set>

namespace fenwright {

QColor MapSeaColour() { return QColor(0xf3, 0xf7, 0xfa); }
QColor MapLandColour() { return QColor(0xe6, 0xea, 0xdc); }
QColor MapCoastColour() { return QColor(0x6b, 0x7a, 0x86); }
QColor MapGridColour() { return QColor(0xa9, 0xb4, 0xbd); }

MapExtent MapExtent::BritainAndIreland(const SquareBounds& records) {
  // From Dunmore Head in the west to Lowestoft, the Scillies to Muckle Flugga.
  MapExtent extent{-200000, 0, 680000, 1230000};
  if (!records.empty && records.south < extent.south)
    extent.south = std::max(-100000.0, records.south - 10000);  // the Channel Islands
  return extent;
}

MapExtent MapExtent::AroundRecords(const SquareBounds& r) {
  if (r.empty) return BritainAndIreland();
  const double margin = std::max(10000.0, std::max(r.east - r.west, r.north - r.south) / 10);
  return MapExtent{r.west - margin, r.south - margin, r.east + margin, r.north + margin};
}

MapExtent ChooseExtent(ExtentChoice choice, const SquareBounds& records) {
  return choice == ExtentChoice::Records ? MapExtent::AroundRecords(records) : MapExtent::BritainAndIreland(records);
}

MapPainter::MapPainter(const MapExtent& extent, const QRectF& target) : extent_(extent) {
  const double w = std::max(1.0, extent.Width()), h = std::max(1.0, extent.Height());
  scale_ = std::min(target.width() / w, target.height() / h);
  const QSizeF size(w * scale_, h * scale_);
  mapRect_ = QRectF(target.center() - QPointF(size.width() / 2, size.height() / 2), size);
  // A square too small to see is drawn in a cell of a hundredth of the map's shorter
  // side (on a map of all Britain and Ireland, about 9 km).
  minimumCell_ = std::min(mapRect_.width(), mapRect_.height()) / 100;
}

QPointF MapPainter::ToDevice(double easting, double northing) const {
  return QPointF(mapRect_.left() + (easting - extent_.west) * scale_,
                 mapRect_.bottom() - (northing - extent_.south) * scale_);
}

QRectF MapPainter::SquareRect(const MapSquare& s) const {
  const QPointF topLeft = ToDevice(s.EastMetres(), s.NorthMetres() + s.SideMetres());
  const double side = s.SideMetres() * scale_;
  return QRectF(topLeft, QSizeF(side, side));
}

QRectF MapPainter::SymbolCell(const MapSquare& s) const {
  const QRectF square = SquareRect(s);
  if (square.width() >= minimumCell_) return square;
  const QPointF centre = square.center();
  return QRectF(centre.x() - minimumCell_ / 2, centre.y() - minimumCell_ / 2, minimumCell_, minimumCell_);
}

namespace {

// The coastline simplified for a drawing's scale, kept for the next drawing at that
// scale (an atlas, a scrolled list).
const Coastline& CoastlineFor(double toleranceMetres) {
  static QMutex mutex;
  static std::map<int, Coastline> simplified;
  const int key = std::max(0, int(std::log2(std::max(1.0, toleranceMetres))));
  QMutexLocker lock(&mutex);
  auto at = simplified.find(key);
  if (at == simplified.end())
    at = simplified.emplace(key, SimplifiedCoastline(BritainAndIrelandCoastline(), std::pow(2.0, key))).first;
  return at->second;
}

}  // namespace

void MapPainter::DrawBase(QPainter& p) const {
  // An SVG file is written without clipping: what would reach past the map is cut here.
  const bool cutByHand = p.paintEngine() && p.paintEngine()->type() == QPaintEngine::SVG;
  const QPolygonF frame(mapRect_);
  p.save();
  p.setClipRect(mapRect_, Qt::IntersectClip);
  p.fillRect(mapRect_, MapSeaColour());
  p.setRenderHint(QPainter::Antialiasing);
  {
    const Coastline& coast = CoastlineFor(coastTolerance_ / scale_);
    const QRectF visible = mapRect_.adjusted(-mapRect_.width(), -mapRect_.height(), mapRect_.width(), mapRect_.height());
    // A cosmetic pen: the shore is outlined at its width without stroking its path.
    QPen shore(MapCoastColour(), std::max(0.3, std::min(mapRect_.width(), mapRect_.height()) / 1500));
    shore.setCosmetic(true);
    p.setPen(shore);
    // Land, then the lakes on it, the islands in them and the ponds on those: each ring
    // drawn over the one it lies in (ring by ring, which draws far quicker than one path).
    for (int level = 1; level <= 4; ++level) {
      p.setBrush(level % 2 == 1 ? MapLandColour() : MapSeaColour());
      QPolygonF polygon;
      for (const CoastRing& ring : coast.rings()) {
        if (ring.level != level || ring.points.size() < 3) continue;
        polygon.clear();
        polygon.reserve(qsizetype(ring.points.size()));
        for (const QPoint& point : ring.points) polygon << ToDevice(point.x(), point.y());
        const QRectF box = polygon.boundingRect();
        if (!box.intersects(visible)) continue;
        if (cutByHand && !mapRect_.contains(box)) {
          if (!box.intersects(mapRect_)) continue;
          polygon = polygon.intersected(frame);
        }
        p.drawPolygon(polygon);
      }
    }
  }
  // The 100 km squares of the grid and their letters.
  const double lineWidth = std::max(0.3, std::min(mapRect_.width(), mapRect_.height()) / 1200);
  p.setPen(QPen(MapGridColour(), lineWidth));
  p.setBrush(Qt::NoBrush);
  // On a county's map the 10 km squares are drawn too.
  if (std::max(extent_.Width(), extent_.Height()) <= 300000 && 10000 * scale_ >= 6) {
    QPen fine(MapGridColour().lighter(118), lineWidth / 2);
    p.setPen(fine);
    for (double e = std::ceil(extent_.west / 10000) * 10000; e <= extent_.east; e += 10000)
      p.drawLine(ToDevice(e, extent_.south), ToDevice(e, extent_.north));
    for (double n = std::ceil(extent_.south / 10000) * 10000; n <= extent_.north; n += 10000)
      p.drawLine(ToDevice(extent_.west, n), ToDevice(extent_.east, n));
    p.setPen(QPen(MapGridColour(), lineWidth));
  }
  // Row 0 of the letter table lies south of the false origin.
  auto hundredKm = [&](int row, int column) {
    return QRectF(ToDevice((column - 1) * 100000.0, row * 100000.0), ToDevice(column * 100000.0, (row - 1) * 100000.0));
  };
  for (int row = 0; row < 14; ++row) {
    for (int column = 1; column <= 7; ++column) {
      const QRectF r = hundredKm(row, column).intersected(mapRect_);
      if (!r.isEmpty()) p.drawRect(r);
    }
  }
  QFont font = p.font();
  font.setPixelSize(std::max(1, int(std::min(100000 * scale_ / 6, std::min(mapRect_.width(), mapRect_.height()) / 40))));
  p.setFont(font);
  p.setPen(MapGridColour().darker(135));
  for (int row = 0; row < 14; ++row) {
    for (int column = 1; column <= 7; ++column) {
      // Each letter in the lower left of its square's part on the map, where the part
      // holds it.
      const QRectF r = hundredKm(row, column).intersected(mapRect_);
      if (r.height() < font.pixelSize() * 1.6 || r.width() < font.pixelSize() * 2.2) continue;
      const double inset = font.pixelSize() / 4.0;
      p.drawText(r.adjusted(inset, inset, -inset, -inset), Qt::AlignLeft | Qt::AlignBottom, SquareCode(row, column));
    }
  }
  p.restore();
  p.save();
  p.setPen(QPen(MapCoastColour(), lineWidth * 1.5));
  p.setBrush(Qt::NoBrush);
  p.drawRect(mapRect_);
  p.restore();
}

const QImage& SymbolStamps::Stamp(char code, double side) {
  const int units = std::max(1, int(std::lround(side)));
  auto at = stamps_.find({code, units});
  if (at != stamps_.end()) return at->second;
  const int pixels = std::max(1, int(std::lround(units * oversample_)));
  QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  {
    QPainter p(&image);
    DrawDmapSymbol(p, code, QRectF(0, 0, pixels, pixels));
  }
  return stamps_.emplace(std::pair{code, units}, std::move(image)).first->second;
}

namespace {

struct Drawn {
  QRectF cell;
  char symbol;
};

// The records' symbols drawn kind by kind (one code at one size): the painter's state is
// set once for each kind, and an SVG file holds only each symbol's shape. Layers keep
// the records' order wherever it shows: a record is drawn in a layer above every
// earlier record of another kind that it overlaps, and in the same layer or above one
// of its own kind; within a layer each kind's records keep their order.
void DrawByKind(QPainter& p, const std::vector<Drawn>& drawn, double bucketSize) {
  std::map<std::pair<char, int>, int> kindNumbers;
  std::vector<int> kindOf(drawn.size());
  std::vector<SymbolShapes> kinds;
  for (size_t i = 0; i < drawn.size(); ++i) {
    const int size = int(std::lround(drawn[i].cell.width() * 16));
    const auto [at, added] = kindNumbers.emplace(std::pair{drawn[i].symbol, size}, int(kinds.size()));
    if (added) kinds.emplace_back(drawn[i].symbol, drawn[i].cell.width());
    kindOf[i] = at->second;
  }
  std::vector<int> layer(drawn.size(), 0);
  std::unordered_map<quint64, std::vector<int>> buckets;
  auto bucketKey = [](int x, int y) { return (quint64(quint32(x)) << 32) | quint32(y); };
  for (size_t j = 0; j < drawn.size(); ++j) {
    const QRectF& cell = drawn[j].cell;
    const int x0 = int(std::floor(cell.left() / bucketSize)), x1 = int(std::floor(cell.right() / bucketSize));
    const int y0 = int(std::floor(cell.top() / bucketSize)), y1 = int(std::floor(cell.bottom() / bucketSize));
    int level = 0;
    for (int x = x0; x <= x1; ++x)
      for (int y = y0; y <= y1; ++y) {
        const auto at = buckets.find(bucketKey(x, y));
        if (at == buckets.end()) continue;
        for (int i : at->second) {
          const int needed = kindOf[i] == kindOf[j] ? layer[i] : layer[i] + 1;
          if (needed > level && drawn[i].cell.intersects(cell)) level = needed;
        }
      }
    layer[j] = level;
    for (int x = x0; x <= x1; ++x)
      for (int y = y0; y <= y1; ++y) buckets[bucketKey(x, y)].push_back(int(j));
  }
  std::vector<int> order(drawn.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(),
                   [&](int a, int b) { return std::pair{layer[a], kindOf[a]} < std::pair{layer[b], kindOf[b]}; });
  for (size_t at = 0; at < order.size();) {
    const SymbolShapes& shapes = kinds[kindOf[order[at]]];
    p.save();
    shapes.Prepare(p);
    size_t end = at;
    for (; end < order.size() && layer[order[end]] == layer[order[at]] && kindOf[order[end]] == kindOf[order[at]]; ++end)
      shapes.Draw(p, drawn[order[end]].cell);
    p.restore();
    at = end;
  }
}

}  // namespace

void MapPainter::DrawRecords(QPainter& p, const SpeciesMap& map, SymbolStamps* stamps) const {
  // The cells to draw, each once where it is drawn last (found from the end).
  std::vector<Drawn> drawn;
  drawn.reserve(map.records.size());
  std::unordered_set<quint64> seen;
  seen.reserve(map.records.size());
  for (auto r = map.records.rbegin(); r != map.records.rend(); ++r) {
    const QRectF cell = SymbolCell(r->square());
    if (!cell.intersects(mapRect_)) continue;
    // Cells a quarter of a unit apart look alike.
    const quint64 key = (quint64(quint32(std::lround(cell.left() * 4)) & 0xffffff) << 40) |
                        (quint64(quint32(std::lround(cell.top() * 4)) & 0xffffff) << 16) |
                        (quint64(quint32(std::lround(cell.width())) & 0xff) << 8) | quint8(r->symbol);
    if (seen.insert(key).second) drawn.push_back({cell, r->symbol});
  }
  std::reverse(drawn.begin(), drawn.end());
  p.save();
  p.setClipRect(mapRect_, Qt::IntersectClip);
  if (stamps) {
    for (const Drawn& d : drawn) p.drawImage(d.cell, stamps->Stamp(d.symbol, d.cell.width()));
  } else {
    DrawByKind(p, drawn, std::max(1.0, minimumCell_ * 2));
  }
  p.restore();
}

QImage MapPainter::RenderBase(const MapExtent& extent, const QSize& size) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter p(&image);
  MapPainter(extent, QRectF(QPointF(0, 0), QSizeF(size))).DrawBase(p);
  return image;
}

}  // namespace fenwright
