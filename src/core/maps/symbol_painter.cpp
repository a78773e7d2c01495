/*
 * Draws DMAP symbol codes with a QPainter: SymbolShapes works out a code's look and sizes once
 * from the cell side, Prepare sets the painter's pen, brush and font, and Draw paints one shape
 * per cell with them; DrawDmapSymbol runs all three for a single symbol between save and restore.
 */
#include "maps/symbol_painter.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <algorithm>

namespace fenwright {

QColor SymbolInk() { return QColor(0x1b, 0x1b, 0x1b); }
QColor SymbolGrey() { return QColor(0x8c, 0x8c, 0x8c); }
QColor SymbolWhite() { return QColor(Qt::white); }

namespace {

// Black and Pied both fall through to the ink; Prepare gives a pied symbol a white brush instead,
// and Draw paints its black half.
QBrush FillBrush(SymbolFill fill) {
  switch (fill) {
    case SymbolFill::Grey: return SymbolGrey();
    case SymbolFill::White: return SymbolWhite();
    case SymbolFill::Black:
    case SymbolFill::Pied: break;
  }
  return SymbolInk();
}

}  // namespace

SymbolShapes::SymbolShapes(char code, double cellSide) : look_(LookOf(code)) {
  full_ = cellSide * 0.8;
  // Squares are drawn a little smaller than circles of the same size step, so that the
  // two look alike in weight.
  side_ = full_ * look_.Scale() * (look_.shape == SymbolShape::Square ? 0.9 : 1.0);
  // A thin pen for small cells, capped for large ones: a 10-pixel cell gives full_ 8 and a pen of
  // 0.4; a 40-pixel cell gives 32/20 = 1.6, held to 1.2.
  penWidth_ = std::clamp(full_ / 20, 0.25, 1.2);
  if (look_.shape == SymbolShape::Character) {
    font_.setBold(true);
    // At least one pixel, so that a very small cell still gives the font a usable size.
    font_.setPixelSize(std::max(1, int(full_)));
  }
}

void SymbolShapes::Prepare(QPainter& p) const {
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(SymbolInk(), penWidth_));
  p.setBrush(look_.fill == SymbolFill::Pied ? QBrush(SymbolWhite()) : FillBrush(look_.fill));
  if (look_.shape == SymbolShape::Character) p.setFont(font_);
}

void SymbolShapes::Draw(QPainter& p, const QRectF& cell) const {
  const QPointF centre = cell.center();
  const double d = side_;
  const QRectF box(centre.x() - d / 2, centre.y() - d / 2, d, d);
  switch (look_.shape) {
    case SymbolShape::Circle:
    case SymbolShape::Square:
      if (look_.fill == SymbolFill::Pied) {
        // Pied: the left half black, the right half white (drawn as shapes, not by
        // clipping, which an SVG file does not keep).
        QPainterPath left;
        if (look_.shape == SymbolShape::Circle) {
          p.drawEllipse(box);
          left.moveTo(centre.x(), box.top());
          // The arc starts at the top (90 degrees) and sweeps 180 degrees anticlockwise to the
          // bottom, so with the closing line down the centre it outlines the left half.
          left.arcTo(box, 90, 180);
          left.closeSubpath();
        } else {
          p.drawRect(box);
          left.addRect(QRectF(box.left(), box.top(), d / 2, d));
        }
        // The white brush that Prepare set is put back, so the next Draw with the same prepared
        // painter starts white again.
        const QBrush white = p.brush();
        p.setBrush(SymbolInk());
        p.drawPath(left);
        p.setBrush(white);
      } else if (look_.shape == SymbolShape::Circle) {
        p.drawEllipse(box);
      } else {
        p.drawRect(box);
      }
      break;
    case SymbolShape::Diamond: {
      const double r = d / 2;
      const QPointF points[4] = {centre + QPointF(0, -r), centre + QPointF(r, 0), centre + QPointF(0, r),
                                 centre + QPointF(-r, 0)};
      p.drawPolygon(points, 4);
      break;
    }
    case SymbolShape::Character:
      p.drawText(cell, Qt::AlignCenter, QString(QLatin1Char(look_.character)));
      break;
    case SymbolShape::Nothing: break;
  }
}

void DrawDmapSymbol(QPainter& p, char code, const QRectF& cell) {
  // The shorter side, so that the symbol fits a cell that is not square.
  const SymbolShapes shapes(code, std::min(cell.width(), cell.height()));
  if (shapes.drawsNothing()) return;
  p.save();
  shapes.Prepare(p);
  shapes.Draw(p, cell);
  p.restore();
}

}  // namespace fenwright
