#pragma once
// The program's pictures, drawn here: its icon (the same design as packaging/fenwright.svg) and a
// chart of DMAP's plotting symbols with their codes.
#include <QIcon>
#include <QImage>
#include <QPixmap>

#include "maps/symbol_painter.h"

class QPainter;
class QRectF;

namespace fenwright::gui {

// size in device-independent pixels, drawn for a screen of that pixel ratio.
QPixmap ProgramPicture(int size, qreal pixelRatio = 1.0);
QIcon ProgramIcon();

// One DMAP symbol centred in a cell, by the painter every drawn map uses.
using fenwright::DrawDmapSymbol;

// Every code of the symbol list drawn in its family, each over its code character.
QImage SymbolChart(qreal pixelRatio = 1.0);
// The codes the chart shows, row after row.
QString SymbolChartCodes();

}  // namespace fenwright::gui
