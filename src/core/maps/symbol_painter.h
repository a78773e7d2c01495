#pragma once
// One painter for DMAP's plotting symbols, wherever Fenwright draws them: the symbol
// chart in the window, the drawn maps, the atlas and the map images. Each code is drawn
// as symbols/symbol_looks.h describes it.
#include "symbols/symbol_looks.h"

#include <QColor>
#include <QFont>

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

// The same drawing for many symbols of one code and cell size: the painter's pen,
// brush and font are set once (Prepare), then each symbol is only its shape (Draw).
// A map with many records draws quicker so, and an SVG file holds a few bytes a symbol.
class SymbolShapes {
 public:
  SymbolShapes(char code, double cellSide);
  // Sets the painter's pen, brush and font for these symbols (after save()).
  void Prepare(QPainter& painter) const;
  // One symbol centred in a cell of the side given.
  void Draw(QPainter& painter, const QRectF& cell) const;
  bool drawsNothing() const { return look_.shape == SymbolShape::Nothing; }

 private:
  SymbolLook look_;
  double full_ = 0, side_ = 0, penWidth_ = 0;
  QFont font_;
};

}  // namespace fenwright
