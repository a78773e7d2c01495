/*
 * Lays out and draws one species' page. MapPageLayout measures the fonts on the device once, from
 * the whole run's key. It splits the page into boxes for the name, the counts, the map, the key
 * and an optional footer. DrawMapPage then fills those boxes for each species: name,
 * SpeciesCountsText, base map (a shared image or drawn in place), records, and the species' own
 * key lines from KeyForSpecies.
 */
#include "maps/map_page.h"

#include "maps/symbol_painter.h"

#include <QFontMetricsF>
#include <QLocale>
#include <QPainter>
#include <cmath>

namespace fenwright {

std::vector<SymbolKeyEntry> KeyForSpecies(const SpeciesMap& map, const std::vector<SymbolKeyEntry>& key) {
  const QString used = map.UsedSymbols();
  std::vector<SymbolKeyEntry> lines;
  QString listed;
  for (const SymbolKeyEntry& entry : key) {
    // Only single-character codes the species uses qualify; `listed` keeps the first key entry for
    // each code, so a code named twice in the key is listed once.
    if (entry.symbol.size() != 1 || !used.contains(entry.symbol)) continue;
    if (listed.contains(entry.symbol)) continue;
    lines.push_back(entry);
    listed += entry.symbol;
  }
  // Used codes the key does not name follow with empty text, in order of first use: used "AXB"
  // with a key naming B then A gives B, A, X.
  for (QChar code : used)
    if (!listed.contains(code)) lines.push_back({QString(code), QString()});
  return lines;
}

QString SpeciesCountsText(const SpeciesMap& map) {
  // A fixed UK English locale groups thousands with commas whatever the system locale, so 1234
  // becomes "1,234".
  const QLocale english(QLocale::English, QLocale::UnitedKingdom);
  QString text = QStringLiteral("%1 %2 in %3 %4")
                     .arg(english.toString(map.recordCount),
                          map.recordCount == 1 ? QStringLiteral("record") : QStringLiteral("records"),
                          english.toString(map.squareCount),
                          map.squareCount == 1 ? QStringLiteral("square") : QStringLiteral("squares"));
  if (map.unplaced > 0) text += QStringLiteral("; %1 not placed").arg(english.toString(map.unplaced));
  return text;
}

MapPageLayout::MapPageLayout(const QRectF& area, const MapExtent& mapExtent, const std::vector<SymbolKeyEntry>& runKey,
                             QPaintDevice* device, bool footerRoom)
    : page(area), extent(mapExtent) {
  // Every size scales with this unit: a 2000 by 2800 area gives unit 20, a 72 px name font and a
  // 44 px text font; max(1, ...) keeps a font at least one pixel on a tiny page.
  const double unit = std::min(page.width(), page.height()) / 100;  // a hundredth of the shorter side
  nameFont.setPixelSize(std::max(1, int(unit * 3.6)));
  nameFont.setBold(true);
  nameFont.setItalic(true);
  textFont.setPixelSize(std::max(1, int(unit * 2.2)));
  const QFontMetricsF nameMetrics(nameFont, device), textMetrics(textFont, device);
  nameBox = QRectF(page.left(), page.top(), page.width(), nameMetrics.height() * 1.2);
  countsBox = QRectF(page.left(), nameBox.bottom(), page.width(), textMetrics.height() * 1.4);
  const double top = countsBox.bottom() + unit;

  // The key: rows of symbols and their texts under the map, in as many columns as fit.
  keyRowHeight = textMetrics.height() * 1.5;
  double widest = 0;
  for (const SymbolKeyEntry& entry : runKey) widest = std::max(widest, textMetrics.horizontalAdvance(entry.text));
  // The widest text in the run's key sets every column's width, so columns line up on every page
  // whichever lines a species shows.
  keyColumnWidth = keyRowHeight * 1.4 + widest + unit * 3;
  // At least one column and never more than the key has entries: width 2000 and column width 450
  // give 4 columns, cut to 3 for a three-entry key; an empty key still gets 1.
  keyColumns = std::max(1, std::min(int(runKey.size()), int(page.width() / keyColumnWidth)));
  // An empty key still keeps one row, so the map's height does not depend on the key being empty.
  const int rows = runKey.empty() ? 1 : int(std::ceil(double(runKey.size()) / keyColumns));
  const double keyHeight = rows * keyRowHeight + unit;
  const double footerHeight = footerRoom ? textMetrics.height() * 1.6 : 0;
  footerBox = QRectF(page.left(), page.bottom() - footerHeight, page.width(), footerHeight);
  // The key sits under the fitted map's left edge rather than under mapArea, because the map is
  // centred and may be narrower than the page.
  mapArea = QRectF(page.left(), top, page.width(), footerBox.top() - top - keyHeight);
  mapRect = MapPainter(extent, mapArea).mapRect();
  keyArea = QRectF(mapRect.left(), mapRect.bottom() + unit, page.right() - mapRect.left(), rows * keyRowHeight);
}

void DrawMapPage(QPainter& p, const MapPageLayout& layout, const SpeciesMap& map, const MapPageStyle& style) {
  // Saved and restored so the caller's pen, font and hints are unchanged afterwards.
  p.save();
  p.setRenderHint(QPainter::TextAntialiasing);
  p.setPen(SymbolInk());
  p.setFont(layout.nameFont);
  const QFontMetricsF nameMetrics(layout.nameFont, p.device());
  // Names are drawn as plain text, never read as markup.
  p.drawText(layout.nameBox, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
             nameMetrics.elidedText(map.name, Qt::ElideRight, layout.nameBox.width()));
  p.setFont(layout.textFont);
  p.drawText(layout.countsBox, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, SpeciesCountsText(map));

  MapPainter painter(layout.extent, layout.mapArea);
  painter.setCoastTolerance(style.coastTolerance);
  // The shared base image is stretched into this page's map rectangle.
  if (style.base) p.drawImage(painter.mapRect(), *style.base);
  else painter.DrawBase(p);
  painter.DrawRecords(p, map, style.stamps);

  if (style.key) {
    const std::vector<SymbolKeyEntry> lines = KeyForSpecies(map, *style.key);
    const QFontMetricsF textMetrics(layout.textFont, p.device());
    int at = 0;
    for (const SymbolKeyEntry& line : lines) {
      // Lines fill rows left to right: with 3 columns the fourth line goes to row 1, column 0.
      const int row = at / layout.keyColumns, column = at % layout.keyColumns;
      ++at;
      const QRectF cell(layout.keyArea.left() + column * layout.keyColumnWidth,
                        layout.keyArea.top() + row * layout.keyRowHeight, layout.keyRowHeight, layout.keyRowHeight);
      // A line with no symbol is drawn as '-'.
      DrawDmapSymbol(p, line.symbol.isEmpty() ? '-' : char(line.symbol.at(0).toLatin1()), cell);
      // The pen and font are set before each text so the text uses ink and the text font, whatever
      // state drawing the symbol leaves.
      p.setPen(SymbolInk());
      p.setFont(layout.textFont);
      const QRectF textBox(cell.right() + layout.keyRowHeight * 0.3, cell.top(),
                           layout.keyColumnWidth - layout.keyRowHeight * 1.3, layout.keyRowHeight);
      p.drawText(textBox, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                 textMetrics.elidedText(line.text, Qt::ElideRight, textBox.width()));
    }
  }
  // The footer is drawn only when there is text and the layout kept footer room.
  if (!style.footer.isEmpty() && !layout.footerBox.isEmpty()) {
    p.setPen(MapCoastColour());
    p.setFont(layout.textFont);
    p.drawText(layout.footerBox, Qt::AlignRight | Qt::AlignBottom | Qt::TextSingleLine, style.footer);
  }
  p.restore();
}

}  // namespace fenwright
