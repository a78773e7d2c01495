#include "maps/symbol_painter.h"

#include "symbols/symbol_looks.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <algorithm>

namespace fenwright {

QColor SymbolInk() { return QColor(0x1b, 0x1b, 0x1b); }
QColor SymbolGrey() { return QColor(0x8c, 0x8c, 0x8c); }
QColor SymbolWhite() { return QColor(Qt::white); }

namespace {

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

void DrawDmapSymbol(QPainter& p, char code, const QRectF& cell) {
  const SymbolLook look = LookOf(code);
  if (look.shape == SymbolShape::Nothing) return;
  const QPointF centre = cell.center();
  const double full = std::min(cell.width(), cell.height()) * 0.8;
  // Squares are drawn a little smaller than circles of the same size step, so that the
  // two look alike in weight.
  const double d = full * look.Scale() * (look.shape == SymbolShape::Square ? 0.9 : 1.0);
  const QRectF box(centre.x() - d / 2, centre.y() - d / 2, d, d);
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(SymbolInk(), std::clamp(full / 20, 0.25, 1.2)));
  switch (look.shape) {
    case SymbolShape::Circle:
    case SymbolShape::Square:
      if (look.fill == SymbolFill::Pied) {
        // Pied: the left half black, the right half white.
        QPainterPath shape;
        if (look.shape == SymbolShape::Circle) shape.addEllipse(box);
        else shape.addRect(box);
        p.setBrush(SymbolWhite());
        p.drawPath(shape);
        p.setClipRect(QRectF(box.left(), box.top(), d / 2, d), Qt::IntersectClip);
        p.setBrush(SymbolInk());
        p.drawPath(shape);
      } else {
        p.setBrush(FillBrush(look.fill));
        if (look.shape == SymbolShape::Circle) p.drawEllipse(box);
        else p.drawRect(box);
      }
      break;
    case SymbolShape::Diamond: {
      const double r = d / 2;
      const QPolygonF diamond({centre + QPointF(0, -r), centre + QPointF(r, 0), centre + QPointF(0, r),
                               centre + QPointF(-r, 0)});
      p.setBrush(FillBrush(look.fill));
      p.drawPolygon(diamond);
      break;
    }
    case SymbolShape::Character: {
      QFont font = p.font();
      font.setBold(true);
      font.setPixelSize(std::max(1, int(full)));
      p.setFont(font);
      p.drawText(cell, Qt::AlignCenter, QString(QLatin1Char(look.character)));
      break;
    }
    case SymbolShape::Nothing: break;
  }
  p.restore();
}

}  // namespace fenwright
