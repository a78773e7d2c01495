#include "maps/map_painter.h"

#include "maps/symbol_painter.h"
#include "spatial/coastline.h"
#include "spatial/grid_ref.h"

#include <QMutex>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <map>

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

QString ExtentChoiceName(ExtentChoice choice) {
  return choice == ExtentChoice::Records ? QStringLiteral("records") : QStringLiteral("all");
}

std::optional<ExtentChoice> ExtentChoiceFromName(const QString& name) {
  for (ExtentChoice c : {ExtentChoice::All, ExtentChoice::Records})
    if (name.compare(ExtentChoiceName(c), Qt::CaseInsensitive) == 0) return c;
  return std::nullopt;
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
  p.save();
  p.setClipRect(mapRect_, Qt::IntersectClip);
  p.fillRect(mapRect_, MapSeaColour());
  p.setRenderHint(QPainter::Antialiasing);
  {
    const Coastline& coast = CoastlineFor(coastTolerance_ / scale_);
    const QRectF visible = mapRect_.adjusted(-mapRect_.width(), -mapRect_.height(), mapRect_.width(), mapRect_.height());
    for (int level = 1; level <= 4; ++level) {
      QPainterPath path;
      for (const CoastRing& ring : coast.rings()) {
        if (ring.level != level || ring.points.size() < 3) continue;
        QPolygonF polygon;
        polygon.reserve(qsizetype(ring.points.size()));
        for (const QPoint& point : ring.points) polygon << ToDevice(point.x(), point.y());
        if (!polygon.boundingRect().intersects(visible)) continue;
        path.addPolygon(polygon);
        path.closeSubpath();
      }
      // Land and islands in lakes are land; lakes and ponds in them are water.
      const bool land = level % 2 == 1;
      p.setPen(QPen(MapCoastColour(), std::max(0.3, std::min(mapRect_.width(), mapRect_.height()) / 1500)));
      p.setBrush(land ? MapLandColour() : MapSeaColour());
      p.drawPath(path);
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
      const QRectF r = hundredKm(row, column);
      if (r.intersects(mapRect_)) p.drawRect(r);
    }
  }
  QFont font = p.font();
  font.setPixelSize(std::max(1, int(std::min(100000 * scale_ / 6, std::min(mapRect_.width(), mapRect_.height()) / 40))));
  p.setFont(font);
  p.setPen(MapGridColour().darker(135));
  for (int row = 0; row < 14; ++row) {
    for (int column = 1; column <= 7; ++column) {
      const QRectF r = hundredKm(row, column);
      if (!r.intersects(mapRect_)) continue;
      const double inset = r.width() / 24;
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

void MapPainter::DrawRecords(QPainter& p, const SpeciesMap& map) const {
  p.save();
  p.setClipRect(mapRect_, Qt::IntersectClip);
  for (const MapRecord& record : map.records) {
    const QRectF cell = SymbolCell(record.square);
    if (!cell.intersects(mapRect_)) continue;
    DrawDmapSymbol(p, record.symbol, cell);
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
