/*
 * Paints the program's picture and the symbol chart with QPainter alone, so both come out at any
 * size and pixel ratio. ProgramPicture draws in a fixed 64-unit design space scaled to the size
 * asked for, and ProgramIcon collects it at several sizes. SymbolChart walks kFamilies row by row
 * and hands each code to DrawDmapSymbol. SymbolChartCodes reads the same table, so its string
 * keeps the chart's order.
 */
#include "artwork.h"

#include "maps/symbol_painter.h"
#include "symbols/symbol_codes.h"

#include <QPainter>

namespace fenwright::gui {
namespace {

const QColor kInk(0x1b, 0x1b, 0x1b);
const QColor kGrey(0x8c, 0x8c, 0x8c);
const QColor kPaper(0xf4, 0xf1, 0xe4);

// The families of the chart, each a row of codes in the symbol list's order.
struct Family {
  const char* caption;
  const char* codes;
};
// Each row's codes must fit the chart's 19 columns; the circles and squares rows use all 19.
const Family kFamilies[] = {
    {"Circles", "AJBKCLDMENFOGPHQIRS"},
    {"Squares", "ajbkcldmenfogphqirs"},
    {"Diamonds and marks", "WYZ+X*#=/?"},
    {"Quantities and no plot", "0123456789-"},
};

}  // namespace

QPixmap ProgramPicture(int size, qreal pixelRatio) {
  // The pixmap holds size times pixelRatio device pixels but paints as size logical units.
  QPixmap pixmap(QSize(size, size) * pixelRatio);
  pixmap.setDevicePixelRatio(pixelRatio);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  // The coordinates below are in the 64-unit design; for size 16 the scale is 0.25, so the tile's
  // 60-unit side becomes 15 pixels.
  p.scale(size / 64.0, size / 64.0);
  // A fen-green tile holding a little distribution map: grid squares with symbols.
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0x2e, 0x6b, 0x57));
  p.drawRoundedRect(QRectF(2, 2, 60, 60), 10, 10);
  p.setBrush(kPaper);
  p.drawRoundedRect(QRectF(10, 10, 44, 44), 3, 3);
  p.setPen(QPen(QColor(0xb9, 0xc7, 0xb0), 1));
  // Lines at 21, 32 and 43 split the 44-unit paper square, which runs from 10 to 54, into four
  // 11-unit squares each way.
  for (double at : {21.0, 32.0, 43.0}) {
    p.drawLine(QPointF(at, 10), QPointF(at, 54));
    p.drawLine(QPointF(10, at), QPointF(54, at));
  }
  p.setPen(QPen(kInk, 1.5));
  p.setBrush(kInk);
  p.drawEllipse(QPointF(21, 21), 5, 5);
  p.drawEllipse(QPointF(21, 43), 3.5, 3.5);
  p.setBrush(kGrey);
  p.drawEllipse(QPointF(32, 32), 5, 5);
  p.setBrush(Qt::white);
  p.drawEllipse(QPointF(43, 21), 4, 4);
  p.setBrush(kInk);
  p.drawRect(QRectF(38.5, 38.5, 9, 9));
  // Reeds along the bottom edge.
  p.setPen(QPen(QColor(0xd8, 0xc3, 0x6a), 2, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(6, 60), QPointF(8, 46));
  p.drawLine(QPointF(9, 60), QPointF(13, 49));
  p.drawLine(QPointF(56, 60), QPointF(58, 47));
  return pixmap;
}

QIcon ProgramIcon() {
  QIcon icon;
  // Each size is drawn at ratio 1 and added on its own, so the icon holds a separate picture for
  // every size.
  for (int size : {16, 24, 32, 48, 64, 128}) icon.addPixmap(ProgramPicture(size));
  return icon;
}

QString SymbolChartCodes() {
  QString codes;
  for (const Family& family : kFamilies) codes += QString::fromLatin1(family.codes);
  return codes;
}

QImage SymbolChart(qreal pixelRatio) {
  const int cell = 24;
  const int labelHeight = 14;
  const int captionHeight = 16;
  const int margin = 10;
  const int columns = 19;
  // Worked example: 16 + 24 + 14 + 6 gives 60 units per family; 19 columns of 24 plus margins of
  // 10 make the image 476 wide, and four families make it 20 + 240 = 260 high.
  const int rowHeight = captionHeight + cell + labelHeight + 6;
  const int width = margin * 2 + columns * cell;
  const int height = margin * 2 + int(std::size(kFamilies)) * rowHeight;
  QImage image(QSize(width, height) * pixelRatio, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(pixelRatio);
  image.fill(kPaper);
  QPainter p(&image);
  p.setRenderHint(QPainter::TextAntialiasing);
  QFont labelFont = p.font();
  labelFont.setPixelSize(11);
  QFont captionFont = labelFont;
  captionFont.setBold(true);
  int top = margin;
  for (const Family& family : kFamilies) {
    p.setFont(captionFont);
    p.setPen(QColor(0x2e, 0x6b, 0x57));
    p.drawText(QRectF(margin, top, width - 2 * margin, captionHeight), Qt::AlignLeft | Qt::AlignVCenter,
               QString::fromLatin1(family.caption));
    const int symbolTop = top + captionHeight;
    int column = 0;
    for (const char* c = family.codes; *c; ++c, ++column) {
      const QRectF box(margin + column * cell, symbolTop, cell, cell);
      DrawDmapSymbol(p, *c, box);
      p.setFont(labelFont);
      p.setPen(kInk);
      // Each code is written in the cell's width just below its symbol.
      p.drawText(QRectF(box.left(), box.bottom(), cell, labelHeight), Qt::AlignCenter,
                 *c == '-' ? QStringLiteral("-") : QString(QLatin1Char(*c)));
    }
    top += rowHeight;
  }
  p.setPen(QColor(0xb9, 0xc7, 0xb0));
  p.setBrush(Qt::NoBrush);
  // The half-unit offset keeps the one-unit frame wholly inside the image's edge.
  p.drawRect(QRectF(0.5, 0.5, width - 1, height - 1));
  return image;
}

}  // namespace fenwright::gui
