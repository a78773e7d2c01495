#pragma once
// One species' page as the atlas prints it and the map images show it: the species'
// name, its numbers of records and squares, the map, and the key of the symbols it uses
// with the texts of the symbol key file (.MPK).
#include "export/dmap_output.h"
#include "maps/map_painter.h"

#include <QFont>
#include <QImage>
#include <QRectF>
#include <vector>

class QPainter;
class QPaintDevice;

namespace fenwright {

// The key lines a species' page lists: those of the run's key whose symbol the species
// uses, in the key's order, then any symbol it uses that the key does not name (shown
// by its code alone).
std::vector<SymbolKeyEntry> KeyForSpecies(const SpeciesMap& map, const std::vector<SymbolKeyEntry>& key);

// "1,234 records in 567 squares" (with "; 3 not placed" when some are not).
QString SpeciesCountsText(const SpeciesMap& map);

// Where everything goes on a page. Laid out once for every page of an atlas: the key's
// room is kept for the whole run's key, so that the map lies in the same place on every
// page.
class MapPageLayout {
 public:
  // page: the page's drawing area in device units; device: for the fonts' measures.
  MapPageLayout(const QRectF& page, const MapExtent& extent, const std::vector<SymbolKeyEntry>& runKey,
                QPaintDevice* device, bool footerRoom = false);

  QRectF page, nameBox, countsBox, mapArea, keyArea, footerBox;
  QRectF mapRect;  // the map itself, fitted into mapArea
  QFont nameFont, textFont;
  double keyRowHeight = 0, keyColumnWidth = 0;
  int keyColumns = 1;
  MapExtent extent;
};

struct MapPageStyle {
  const std::vector<SymbolKeyEntry>* key = nullptr;  // the run's key; none: no key is drawn
  // The base map drawn once for the whole atlas (MapPainter::RenderBase of the same
  // extent); null: the base map is drawn here.
  const QImage* base = nullptr;
  QString footer;  // the page's foot line (in the layout's footer room)
  double coastTolerance = 0.5;  // in device units (MapPainter::setCoastTolerance)
  SymbolStamps* stamps = nullptr;  // the records' symbols as stamps (MapPainter::DrawRecords)
};

// Draws a species' page as laid out.
void DrawMapPage(QPainter& painter, const MapPageLayout& layout, const SpeciesMap& map, const MapPageStyle& style);

}  // namespace fenwright
