#include "artwork.h"

#include "symbols/symbol_codes.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <cstring>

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
const Family kFamilies[] = {
    {"Circles", "AJBKCLDMENFOGPHQIRS"},
    {"Squares", "ajbkcldmenfogphqirs"},
    {"Diamonds and marks", "WYZ+X*#=/?"},
    {"Quantities and no plot", "0123456789-"},
};

// Size step of a code within its colour: 0 for the one marked Max, 5 for Min.
int SizeStep(char code, const char* sequence) {
  const char* at = std::strchr(sequence, code);
  return at ? int(at - sequence) % 6 : 0;
}

}  // namespace

QPixmap ProgramPicture(int size, qreal pixelRatio) {
  QPixmap pixmap(QSize(size, size) * pixelRatio);
  pixmap.setDevicePixelRatio(pixelRatio);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.scale(size / 64.0, size / 64.0);
  // A fen-green tile holding a little distribution map: grid squares with symbols.
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0x2e, 0x6b, 0x57));
  p.drawRoundedRect(QRectF(2, 2, 60, 60), 10, 10);
  p.setBrush(kPaper);
  p.drawRoundedRect(QRectF(10, 10, 44, 44), 3, 3);
  p.setPen(QPen(QColor(0xb9, 0xc7, 0xb0), 1));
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
  for (int size : {16, 24, 32, 48, 64, 128}) icon.addPixmap(ProgramPicture(size));
  return icon;
}

void DrawDmapSymbol(QPainter& p, char code, const QRectF& cell) {
  const QPointF centre = cell.center();
  const double full = std::min(cell.width(), cell.height()) * 0.8;
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(kInk, 1.2));
  auto sized = [&](int step) { return full * (1.0 - step * 0.14); };
  auto fillFor = [&](int colourIndex) {
    return colourIndex == 0 ? QBrush(kInk) : colourIndex == 1 ? QBrush(kGrey) : QBrush(Qt::white);
  };
  if (std::strchr("AJBKCLDMENFOGPHQIR", code)) {
    const char* order = "AJBKCLDMENFOGPHQIR";
    const int index = int(std::strchr(order, code) - order);
    const double d = sized(SizeStep(code, order));
    p.setBrush(fillFor(index / 6));
    p.drawEllipse(centre, d / 2, d / 2);
  } else if (std::strchr("ajbkcldmenfogphqir", code)) {
    const char* order = "ajbkcldmenfogphqir";
    const int index = int(std::strchr(order, code) - order);
    const double d = sized(SizeStep(code, order)) * 0.9;
    p.setBrush(fillFor(index / 6));
    p.drawRect(QRectF(centre.x() - d / 2, centre.y() - d / 2, d, d));
  } else if (code == 'S' || code == 's') {
    // Pied: the left half black, the right half white.
    const double d = code == 'S' ? full : full * 0.9;
    const QRectF box(centre.x() - d / 2, centre.y() - d / 2, d, d);
    QPainterPath shape;
    if (code == 'S') shape.addEllipse(box);
    else shape.addRect(box);
    p.setBrush(Qt::white);
    p.drawPath(shape);
    p.save();
    p.setClipRect(QRectF(box.left(), box.top(), d / 2, d));
    p.setBrush(kInk);
    p.drawPath(shape);
    p.restore();
  } else if (code == 'W' || code == 'Y' || code == 'Z') {
    const double r = full / 2;
    const QPolygonF diamond({centre + QPointF(0, -r), centre + QPointF(r, 0), centre + QPointF(0, r),
                             centre + QPointF(-r, 0)});
    p.setBrush(fillFor(code == 'W' ? 0 : code == 'Y' ? 1 : 2));
    p.drawPolygon(diamond);
  } else if (code != '-') {
    // The marks and quantities are plotted as their characters.
    QFont font = p.font();
    font.setBold(true);
    font.setPixelSize(int(full));
    p.setFont(font);
    p.drawText(cell, Qt::AlignCenter, QString(QLatin1Char(code)));
  }
  p.restore();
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
      p.drawText(QRectF(box.left(), box.bottom(), cell, labelHeight), Qt::AlignCenter,
                 *c == '-' ? QStringLiteral("-") : QString(QLatin1Char(*c)));
    }
    top += rowHeight;
  }
  p.setPen(QColor(0xb9, 0xc7, 0xb0));
  p.setBrush(Qt::NoBrush);
  p.drawRect(QRectF(0.5, 0.5, width - 1, height - 1));
  return image;
}

}  // namespace fenwright::gui
