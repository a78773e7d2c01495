#pragma once
// One painter for DMAP's plotting symbols, wherever Fenwright draws them: the symbol
// chart in the window, the drawn maps, the atlas and the map images. Each code is drawn
// as symbols/symbol_looks.h describes it.
#include <QColor>

class QPainter;
class QRectF;

namespace fenwright {

// The inks the symbols are drawn in.
QColor SymbolInk();    // black symbols and outlines
QColor SymbolGrey();   // grey symbols
QColor SymbolWhite();  // white symbols

// One symbol centred in a cell, its largest size (Max) 80% of the cell's shorter side:
// circles, squares and diamonds in black, grey, white or pied, the marks and quantities
// as their characters. "-" and codes outside the symbol list draw nothing.
void DrawDmapSymbol(QPainter& painter, char code, const QRectF& cell);

}  // namespace fenwright
