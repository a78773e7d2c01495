#pragma once
// Draws distribution maps with any QPainter (a window, an image, a PDF page, an SVG
// file): the coastline of Britain and Ireland on the British National Grid with its
// 100 km squares and their letters, and one species' records as DMAP's symbols in their
// squares, in the distribution file's order (later records over earlier ones).
#include "export/drawn_map_choice.h"
#include "maps/map_records.h"

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <map>
#include <utility>

class QPainter;

namespace fenwright {

// The area a map shows, in metres of the British National Grid.
struct MapExtent {
  double west = 0, south = 0, east = 0, north = 0;

  double Width() const { return east - west; }
  double Height() const { return north - south; }
  bool operator==(const MapExtent&) const = default;

  // All of Britain and Ireland with the Isle of Man; the Channel Islands too when
  // records fall there.
  static MapExtent BritainAndIreland(const SquareBounds& records = {});
  // The records' own area with a margin (a tenth of its larger side, at least 10 km),
  // for a county recorder's map; all of Britain and Ireland when there are none.
  static MapExtent AroundRecords(const SquareBounds& records);
};

MapExtent ChooseExtent(ExtentChoice choice, const SquareBounds& records);

// Symbols drawn once into small images and stamped wherever a record has them: a PDF
// holds each image once and each record costs a few bytes, where a drawn shape costs a
// path. Images at `oversample` times the device's units keep them sharp in print.
class SymbolStamps {
 public:
  explicit SymbolStamps(double oversample = 2) : oversample_(oversample) {}
  // The symbol in a cell of `side` device units (rounded to a whole unit).
  const QImage& Stamp(char code, double side);

 private:
  double oversample_;
  std::map<std::pair<char, int>, QImage> stamps_;
};

// One map's drawing: an extent fitted into a rectangle of the device (kept to the
// extent's shape and centred in it).
class MapPainter {
 public:
  MapPainter(const MapExtent& extent, const QRectF& target);

  const MapExtent& extent() const { return extent_; }
  // Where the map lies on the device.
  QRectF mapRect() const { return mapRect_; }
  // Device units per metre.
  double scale() const { return scale_; }

  QPointF ToDevice(double easting, double northing) const;
  QRectF SquareRect(const MapSquare& square) const;
  // The cell a record's symbol is drawn in: its square, or a larger cell centred on it
  // where the square would be too small to see (minimumCell).
  QRectF SymbolCell(const MapSquare& square) const;
  double minimumCell() const { return minimumCell_; }
  void setMinimumCell(double deviceUnits) { minimumCell_ = deviceUnits; }
  // How far the drawn coastline may stray from the true one, in device units (half a
  // unit by default; more for files that must stay small).
  void setCoastTolerance(double deviceUnits) { coastTolerance_ = deviceUnits; }

  // The sea, the land and its lakes, the 100 km squares and their letters, and a frame.
  void DrawBase(QPainter& painter) const;
  // The species' records, each as its symbol in its square, in order. A record whose
  // symbol a later one covers exactly (the same symbol in the same place) is drawn
  // once, where it is drawn last. With stamps, each symbol as its stamp (for a PDF).
  void DrawRecords(QPainter& painter, const SpeciesMap& map, SymbolStamps* stamps = nullptr) const;

  // The base map drawn once into an image of `size` device pixels for the whole
  // extent: pages of one atlas draw the same image, which a PDF holds once.
  static QImage RenderBase(const MapExtent& extent, const QSize& size);

 private:
  MapExtent extent_;
  QRectF mapRect_;
  double scale_ = 1;
  double minimumCell_ = 0;
  double coastTolerance_ = 0.5;
};

// The colours of the drawn maps.
QColor MapSeaColour();
QColor MapLandColour();
QColor MapCoastColour();
QColor MapGridColour();

}  // namespace fenwright
