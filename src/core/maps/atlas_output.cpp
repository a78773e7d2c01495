/*
 * Turns collected species records into drawn distribution maps: a PDF atlas with a title page, one
 * map page per species and an alphabetical index, and a folder holding an SVG file (and optionally
 * a PNG) for each species. Both outputs follow the same order of calls. Begin opens a replacing
 * file or folder, WriteRecord feeds each record to a collector, and Finish takes the species maps
 * from the collector, chooses the extent from their bounds and draws everything. A failed Begin
 * leaves the output inactive, so its later WriteRecord and Finish calls do nothing.
 * MakeDrawnMapOutputs builds the requested outputs around one shared DrawnMapRun, so both read the
 * same settings and key.
 */
#include "maps/atlas_output.h"

#include "app/version.h"
#include "base/paths.h"
#include "base/run_error.h"
#include "maps/map_page.h"
#include "maps/symbol_painter.h"
#include "sources/source_kinds.h"

#include <QBuffer>
#include <QCollator>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QLocale>
#include <QPainter>
#include <QPdfWriter>
#include <QSvgGenerator>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <numeric>
#include <thread>
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace fenwright {

// Keeps the settings, the TidyNames filter and the symbol key from the request, plus the drawn-map
// choice, for the outputs to share.
DrawnMapRun::DrawnMapRun(const MapOutputRequest& request, const DrawnMapChoice& c)
    : settings(request.settings), tidyNames(request.filters.TidyNames), key(request.key), choice(c) {}

namespace {

QString RuleText(SymbolRule rule) {
  switch (rule) {
    case SymbolRule::YearRange: return QStringLiteral("by year");
    case SymbolRule::NumericAbundance: return QStringLiteral("by numeric abundance");
    case SymbolRule::AbundanceRange: return QStringLiteral("by abundance range");
    case SymbolRule::SampleMethod: return QStringLiteral("by sample method");
    case SymbolRule::Stage: return QStringLiteral("by stage");
  }
  // Reached only for a value outside the listed rules, which gives a bare "Symbols: " line.
  return QString();
}

// Groups digits in the UK style, so 1234567 becomes "1,234,567".
QString NumberText(qint64 n) { return QLocale(QLocale::English, QLocale::UnitedKingdom).toString(n); }

MapExtent ExtentOf(const DrawnMapRun& run, const SquareBounds& bounds) { return ChooseExtent(run.choice.extent, bounds); }

// The atlas's title page: what was mapped, from where, how, and the counts.
void DrawTitlePage(QPainter& p, const QRectF& page, const DrawnMapRun& run, const QStringList& lines) {
  // Fonts and spacing scale with a hundredth of the page's shorter side. On A4 at 300 dpi with 15
  // mm margins the width is about 2126 px, so unit is about 21.3, the title is 148 px and the text
  // is 55 px.
  const double unit = std::min(page.width(), page.height()) / 100;
  QFont title;
  title.setPixelSize(int(unit * 7));
  title.setBold(true);
  QFont text;
  text.setPixelSize(int(unit * 2.6));
  const QFontMetricsF titleMetrics(title, p.device()), textMetrics(text, p.device());
  double y = page.top() + unit * 10;
  p.setPen(SymbolInk());
  p.setFont(title);
  p.drawText(QRectF(page.left(), y, page.width(), titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
             QStringLiteral("Distribution Maps"));
  y += titleMetrics.height() * 1.8;
  p.setFont(text);
  const double lineHeight = textMetrics.height() * 1.5;
  for (const QString& line : lines) {
    p.drawText(QRectF(page.left(), y, page.width(), lineHeight), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               textMetrics.elidedText(line, Qt::ElideMiddle, page.width()));
    y += lineHeight;
  }
  if (!run.key.empty()) {
    y += lineHeight;
    p.drawText(QRectF(page.left(), y, page.width(), lineHeight), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Key to symbols:"));
    y += lineHeight;
    for (const SymbolKeyEntry& entry : run.key) {
      const QRectF cell(page.left() + unit * 2, y, lineHeight, lineHeight);
      // The symbol is drawn from the first character of its text, and an empty symbol is drawn as
      // '-'.
      DrawDmapSymbol(p, entry.symbol.isEmpty() ? '-' : char(entry.symbol.at(0).toLatin1()), cell);
      // Ink and font are set again after each symbol, so the label does not depend on what the
      // symbol drawing left on the painter.
      p.setPen(SymbolInk());
      p.setFont(text);
      p.drawText(QRectF(cell.right() + unit, y, page.width() - cell.right(), lineHeight),
                 Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, entry.text);
      y += lineHeight;
    }
  }
}

// The index: the species in alphabetical order with their pages, in two columns; each
// page after the first starts with newPage.
void DrawIndexPages(QPainter& p, QPdfWriter& writer, const QRectF& page, const std::vector<SpeciesMap>& maps,
                    int firstSpeciesPage) {
  const double unit = std::min(page.width(), page.height()) / 100;
  QFont heading;
  heading.setPixelSize(int(unit * 4));
  heading.setBold(true);
  QFont text;
  text.setPixelSize(int(unit * 2.0));
  const QFontMetricsF headingMetrics(heading, p.device()), textMetrics(text, p.device());
  // Sorts indices rather than maps because a species' page number is its position in maps. Species
  // i sits on page firstSpeciesPage + i, since the title page comes first.
  std::vector<int> order(maps.size());
  std::iota(order.begin(), order.end(), 0);
  QCollator collator(QLocale(QLocale::English, QLocale::UnitedKingdom));
  collator.setCaseSensitivity(Qt::CaseInsensitive);
  // The sort is stable, so names that compare equal under the case-insensitive collation keep
  // their map order.
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return collator.compare(maps[a].name, maps[b].name) < 0; });
  const double lineHeight = textMetrics.height() * 1.25;
  const double top = page.top() + headingMetrics.height() * 1.8;
  // Always at least one row, so each pass advances even on a tiny page and the loop ends.
  const int rowsPerColumn = std::max(1, int((page.bottom() - top) / lineHeight));
  const double columnWidth = (page.width() - unit * 4) / 2;
  size_t at = 0;
  bool first = true;
  do {
    // The caller has already started the first index page.
    if (!first) writer.newPage();
    first = false;
    p.setPen(SymbolInk());
    p.setFont(heading);
    p.drawText(QRectF(page.left(), page.top(), page.width(), headingMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Index"));
    p.setFont(text);
    // Column 0 fills before column 1. With 50 rows per column and 130 species, the first page
    // holds 100 entries and the second holds 30.
    for (int column = 0; column < 2 && at < order.size(); ++column) {
      const double left = page.left() + column * (columnWidth + unit * 4);
      for (int row = 0; row < rowsPerColumn && at < order.size(); ++row, ++at) {
        const int index = order[at];
        const QRectF line(left, top + row * lineHeight, columnWidth, lineHeight);
        const QString number = QString::number(firstSpeciesPage + index);
        // The page number takes its width plus one unit of gap on the right, and the name is
        // elided to the space that is left.
        const double numberWidth = textMetrics.horizontalAdvance(number) + unit;
        p.drawText(line.adjusted(0, 0, -numberWidth, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                   textMetrics.elidedText(maps[index].name, Qt::ElideRight, line.width() - numberWidth));
        p.drawText(line, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, number);
      }
    }
  } while (at < order.size());
}

// Only file devices carry an error to check; any other device passes silently.
void CheckDevice(const QIODevice& device, const QString& path) {
  if (const auto* file = qobject_cast<const QFileDevice*>(&device); file && file->error() != QFileDevice::NoError)
    throw FileError(*file, path);
}

}  // namespace

// Species, record and square totals are sums over the maps. Squares are counted per species, so a
// square shared by two species counts twice.
QStringList AtlasSettingsLines(const DrawnMapRun& run, const std::vector<SpeciesMap>& maps, qint64 unplaced) {
  const ExportSettings& s = run.settings;
  qint64 records = 0, squares = 0;
  for (const SpeciesMap& map : maps) {
    records += map.recordCount;
    squares += map.squareCount;
  }
  QStringList lines;
  QString source = QStringLiteral("Source: ") + SourceName(s.SourceType);
  // A server's connection text may hold a password: only a data file is named.
  if (s.SourceType != SourceCode::Recorder6 && !s.DataPath.isEmpty()) source += QStringLiteral(", ") + s.DataPath;
  lines << source;
  lines << QStringLiteral("Symbols: ") + RuleText(s.SymbolSource);
  lines << QStringLiteral("Map: ") + (run.choice.extent == ExtentChoice::Records
                                          ? QStringLiteral("the records' own area")
                                          : QStringLiteral("Britain and Ireland"));
  lines << QStringLiteral("Squares: ") +
               (run.choice.resolution == MapResolution::Record
                    ? QStringLiteral("each record's own (10 km, quadrant, tetrad, 1 km, 100 m)")
                    : QStringLiteral("%1 km").arg(ResolutionMetres(run.choice.resolution) / 1000));
  lines << QStringLiteral("Species: %1").arg(NumberText(qint64(maps.size())));
  lines << QStringLiteral("Records: %1").arg(NumberText(records));
  lines << QStringLiteral("Squares mapped (each species' own, added up): %1").arg(NumberText(squares));
  // The unplaced line appears only when some records could not be placed.
  if (unplaced > 0) lines << QStringLiteral("Records whose grid reference names no square (not drawn): %1").arg(NumberText(unplaced));
  lines << QStringLiteral("Drawn by Fenwright %1 on %2")
               .arg(ProgramVersion(), QLocale(QLocale::English, QLocale::UnitedKingdom).toString(QDate::currentDate(), QStringLiteral("d MMMM yyyy")));
  return lines;
}

// Builds a file name that is the number padded to four digits, then a space and the cleaned name.
// For example, 7 and "Bombus pratorum/agg" give "0007 Bombus pratorum_agg". The number keeps files
// apart when names clash or clean to nothing.
QString SafeMapFileName(int number, const QString& speciesName) {
  QString name;
  // NFC first, so a letter with an accent counts as one letter and is kept, not split into a
  // letter and an underscore.
  for (QChar c : speciesName.normalized(QString::NormalizationForm_C)) {
    const bool plain = c.isLetterOrNumber() || c == QLatin1Char(' ') || QStringLiteral("-_.,()'").contains(c);
    name += plain ? c : QChar(QLatin1Char('_'));
  }
  // No run of dots, no dot or space at either end: nothing that a folder or the shell
  // reads as more than a name.
  while (name.contains(QStringLiteral(".."))) name.replace(QStringLiteral(".."), QStringLiteral("."));
  // Besides trimming, simplified turns each run of whitespace into one space.
  name = name.simplified();
  // Dots and spaces are peeled from the ends by turns. For example, ". .name." becomes "name".
  while (name.startsWith(QLatin1Char('.')) || name.endsWith(QLatin1Char('.'))) {
    name = name.startsWith(QLatin1Char('.')) ? name.mid(1) : name.chopped(1);
    name = name.trimmed();
  }
  // The cut can leave a trailing space, so the name is trimmed again.
  name.truncate(100);
  name = name.trimmed();
  // Numbers of more than four digits are kept whole: 12345 stays "12345".
  const QString numberText = QStringLiteral("%1").arg(number, 4, 10, QLatin1Char('0'));
  return name.isEmpty() ? numberText : numberText + QLatin1Char(' ') + name;
}

// The PDF's pages are the title page, then species i on page 2 + i, then the index. Errors on the
// device are checked as the pages go and again at the end.
void WriteAtlas(QIODevice& device, const QString& path, const DrawnMapRun& run, const std::vector<SpeciesMap>& maps,
                const MapExtent& extent, qint64 unplaced) {
#ifdef __GLIBC__
  // The PDF engine builds each page in a block that grows to a few megabytes and is
  // freed at the next page; glibc would map and unmap every such block (and trim the
  // heap after it), which costs more than drawing the page. Blocks up to 32 MiB come
  // from the heap and stay there for the next page.
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  // Both settings apply to the whole process and stay in force after the atlas is written.
  mallopt(M_TRIM_THRESHOLD, 64 << 20);
#endif
  QPdfWriter writer(&device);
  // At 300 dpi on A4 portrait with 15 mm margins, every drawing coordinate is a device pixel.
  writer.setResolution(300);
  writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(15, 15, 15, 15),
                                   QPageLayout::Millimeter));
  writer.setTitle(QStringLiteral("Distribution Maps"));
  writer.setCreator(QStringLiteral("Fenwright ") + ProgramVersion());
  QPainter p;
  if (!p.begin(&writer))
    throw RunError(ErrorKind::FileAccess, QStringLiteral("Path/File access error (%1: the atlas cannot be drawn)").arg(path));
  p.setRenderHint(QPainter::LosslessImageRendering);  // the base map's lines stay sharp
  // The page rectangle starts at 0,0 because the painter's origin is the top left of the printable
  // area.
  const QRectF page(QPointF(0, 0), QSizeF(writer.pageLayout().paintRectPixels(writer.resolution()).size()));
  DrawTitlePage(p, page, run, AtlasSettingsLines(run, maps, unplaced));
  // One layout serves every species page, since extent and key are the same for all of them.
  const MapPageLayout layout(page, extent, run.key, &writer, true);
  // One base map for every page: the PDF holds the image once.
  const QImage base = MapPainter::RenderBase(extent, layout.mapRect.size().toSize());
  // Symbols as stamps, each held once.
  SymbolStamps stamps;
  // Page 1 is the title page. The index uses this constant to give each species its page.
  constexpr int kFirstSpeciesPage = 2;
  for (size_t i = 0; i < maps.size(); ++i) {
    // Each species page is opened before it is drawn, so the title page stays page 1.
    writer.newPage();
    MapPageStyle style{&run.key, &base, QStringLiteral("Distribution Maps  %1").arg(kFirstSpeciesPage + int(i))};
    style.stamps = &stamps;
    DrawMapPage(p, layout, maps[i], style);
    // The device is checked on pages 1, 65, 129 and so on, so a full disk stops a long atlas early
    // without a check on every page.
    if (i % 64 == 0) CheckDevice(device, path);
  }
  // With no species the atlas is the title page alone, so the index is skipped.
  if (!maps.empty()) {
    writer.newPage();
    DrawIndexPages(p, writer, page, maps, kFirstSpeciesPage);
  }
  p.end();
  // Checked again after end(), which writes out the last page.
  CheckDevice(device, path);
}

// ---- the atlas -----------------------------------------------------------------------

AtlasOutput::AtlasOutput(QString path, std::shared_ptr<const DrawnMapRun> run)
    : path_(std::move(path)), run_(std::move(run)), collector_(run_->choice.resolution, run_->tidyNames) {}

// file_ stays null when opening fails, which makes WriteRecord and Finish do nothing.
void AtlasOutput::Begin() {
  file_ = std::make_unique<ReplacingFile>(path_);
  if (!file_->open()) {
    // The error is built before reset, while the file still holds its error text.
    const RunError error = FileError(*file_, path_);
    file_.reset();
    throw error;
  }
}

// Records are dropped unless Begin succeeded.
void AtlasOutput::WriteRecord(const QString& name, const QString& gridRef, const QString& symbol) {
  if (file_) collector_.Add(name, gridRef, symbol);
}

void AtlasOutput::Finish() {
  if (!file_) return;
  // The bounds and the unplaced count are read before Take hands over the maps.
  const SquareBounds bounds = collector_.bounds();
  const qint64 unplaced = collector_.unplacedCount();
  const std::vector<SpeciesMap> maps = collector_.Take();
  WriteAtlas(*file_, path_, *run_, maps, ExtentOf(*run_, bounds), unplaced);
  FinishReplacing(file_, pending_);
}

// ---- the map images ------------------------------------------------------------------

MapImagesOutput::MapImagesOutput(QString folder, std::shared_ptr<const DrawnMapRun> run)
    : folder_(std::move(folder)), run_(std::move(run)), collector_(run_->choice.resolution, run_->tidyNames) {}

// building_ is set only once the folder exists, so a failed Begin leaves the output inactive.
void MapImagesOutput::Begin() {
  auto building = std::make_unique<ReplacingFolder>(folder_);
  if (!building->create())
    throw RunError(ErrorKind::FileAccess,
                   QStringLiteral("Path/File access error (%1: %2)").arg(folder_, building->errorString()));
  building_ = std::move(building);
}

void MapImagesOutput::WriteRecord(const QString& name, const QString& gridRef, const QString& symbol) {
  if (building_) collector_.Add(name, gridRef, symbol);
}

namespace {

// The coastline to within a unit and a half: each file holds it, so it is kept small.
constexpr double kSvgCoastTolerance = 1.5;
// Where an SVG file's drawing begins: after the definitions the generator writes first.
const QByteArray kSvgDrawingStart = QByteArrayLiteral("</defs>\n");

// The view box equals the size, so one drawing unit is one SVG user unit.
void SetUpSvg(QSvgGenerator& svg, QIODevice* device, const QSize& size) {
  svg.setOutputDevice(device);
  svg.setSize(size);
  svg.setViewBox(QRect(QPoint(0, 0), size));
  svg.setResolution(96);
}

// The page's background and base map as SVG elements, drawn once for every file of a
// run: each species' file carries a copy (the files stay whole, each without the others).
QByteArray SvgBaseMap(const MapPageLayout& layout, const QSize& size) {
  // Renders a whole SVG into memory and keeps only the body between the end of the definitions and
  // the closing tag. Empty when either marker is missing, and then WriteSvg has each page draw its
  // own base map.
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  {
    QSvgGenerator svg;
    SetUpSvg(svg, &buffer, size);
    QPainter p(&svg);
    p.fillRect(QRectF(QPointF(0, 0), QSizeF(size)), Qt::white);
    MapPainter painter(layout.extent, layout.mapArea);
    painter.setCoastTolerance(kSvgCoastTolerance);
    painter.DrawBase(p);
  }
  // The generator and painter went out of scope just above, which completes the document before
  // its bytes are read.
  const QByteArray document = buffer.data();
  const qsizetype start = document.indexOf(kSvgDrawingStart), end = document.lastIndexOf("</svg>");
  if (start < 0 || end < start) return {};
  return document.mid(start + kSvgDrawingStart.size(), end - start - kSvgDrawingStart.size());
}

// style is taken by value, so the tolerance and base flag set here stay with this file.
void WriteSvg(const QString& path, const MapPageLayout& layout, const SpeciesMap& map, MapPageStyle style,
              const QSize& size, const QByteArray& baseMap) {
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  {
    QSvgGenerator svg;
    SetUpSvg(svg, &buffer, size);
    // The generator writes its title and description as they are given: escaped here,
    // so that a name stays text.
    svg.setTitle(map.name.toHtmlEscaped());
    svg.setDescription(SpeciesCountsText(map).toHtmlEscaped());
    QPainter p(&svg);
    style.coastTolerance = kSvgCoastTolerance;
    // Without a shared base map, the page draws the background and base itself.
    style.drawBase = baseMap.isEmpty();
    if (style.drawBase) p.fillRect(QRectF(QPointF(0, 0), QSizeF(size)), Qt::white);
    DrawMapPage(p, layout, map, style);
  }
  QByteArray document = buffer.data();
  if (!baseMap.isEmpty()) {
    // The base map goes first, under everything the page draws.
    const qsizetype start = document.indexOf(kSvgDrawingStart);
    if (start < 0) throw RunError(ErrorKind::Other, QStringLiteral("The map image %1 could not be drawn").arg(path));
    // Inserted straight after the definitions, so the base map comes first in document order and
    // lies under all later elements.
    document.insert(start + kSvgDrawingStart.size(), baseMap);
  }
  QFile file(path);
  // A short write or a failed flush is an error, and close can still fail afterwards, so the error
  // is checked once more.
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(document) != document.size() || !file.flush())
    throw FileError(file, path);
  file.close();
  if (file.error() != QFileDevice::NoError) throw FileError(file, path);
}

}  // namespace

// Every species gets a file named by SafeMapFileName with .svg, and with pngImages also a .png.
// The folder is handed to pending_ or replaced only when all files are written.
void MapImagesOutput::Finish() {
  if (!building_) return;
  const SquareBounds bounds = collector_.bounds();
  const std::vector<SpeciesMap> maps = collector_.Take();
  const MapExtent extent = ExtentOf(*run_, bounds);
  const QDir folder(building_->path());
  // A page of 800 by 1000 units; PNG images at twice that.
  const QSize size(800, 1000);
  // A 20-unit margin leaves a 760 by 960 page at (20,20).
  const QRectF page(QPointF(20, 20), QSizeF(size) - QSizeF(40, 40));
  QSvgGenerator measure;
  // The generator has no output and serves only as the device the layout measures on.
  const MapPageLayout layout(page, extent, run_->key, &measure);
  // Built once before the threads start and only read by them.
  const QByteArray baseMap = SvgBaseMap(layout, size);
  QImage pngBase;
  // Rendered at twice the map size to match the doubled PNG pages.
  if (run_->choice.pngImages) pngBase = MapPainter::RenderBase(extent, (layout.mapRect.size() * 2).toSize());
  auto writeOne = [&](size_t i) {
    // Numbering starts at 1, so the first species is "0001".
    const QString name = SafeMapFileName(int(i) + 1, maps[i].name);
    WriteSvg(folder.filePath(name + QStringLiteral(".svg")), layout, maps[i], MapPageStyle{&run_->key, nullptr, {}},
             size, baseMap);
    if (run_->choice.pngImages) {
      QImage image(size * 2, QImage::Format_RGB32);
      image.fill(Qt::white);
      {
        QPainter p(&image);
        // The 2x scale makes the 800 by 1000 layout fill the 1600 by 2000 image.
        p.scale(2, 2);
        DrawMapPage(p, layout, maps[i], MapPageStyle{&run_->key, &pngBase, {}});
      }
      const QString pngPath = folder.filePath(name + QStringLiteral(".png"));
      if (!image.save(pngPath, "PNG"))
        throw RunError(ErrorKind::FileAccess, QStringLiteral("Path/File access error (%1: the image cannot be written)").arg(pngPath));
    }
  };
  // The files are independent: written on as many threads as the computer has cores
  // (at most four), each taking every n-th species. The first failure ends them all.
  const int threads = std::clamp(QThread::idealThreadCount(), 1, 4);
  std::atomic<bool> failed{false};
  std::exception_ptr failure;
  std::mutex failureMutex;
  auto work = [&](int first) {
    try {
      // Worker t writes species t, t + threads and so on. With 3 threads and 7 species, worker 0
      // writes 0, 3 and 6, worker 1 writes 1 and 4, and worker 2 writes 2 and 5. The failed flag
      // is read before each file, so the others stop after their current one.
      for (size_t i = size_t(first); i < maps.size() && !failed; i += size_t(threads)) writeOne(i);
    } catch (...) {
      std::lock_guard lock(failureMutex);
      // Only the first exception is kept, and later ones are dropped.
      if (!failure) failure = std::current_exception();
      failed = true;
    }
  };
  std::vector<std::thread> workers;
  for (int t = 1; t < threads; ++t) workers.emplace_back(work, t);
  // The calling thread does worker 0's share itself.
  work(0);
  for (std::thread& worker : workers) worker.join();
  // Rethrown only after every thread has joined. The folder is then neither held nor replaced.
  if (failure) std::rethrow_exception(failure);
  if (pending_) {
    pending_->Hold(std::move(building_));
  } else {
    if (!building_->replace())
      throw RunError(ErrorKind::FileAccess,
                     QStringLiteral("Path/File access error (%1: %2)").arg(folder_, building_->errorString()));
    building_.reset();
  }
}

// Returns no outputs when nothing is chosen. The graphical application check comes before any
// output is built.
std::vector<std::unique_ptr<MapOutput>> MakeDrawnMapOutputs(const MapOutputRequest& request, const DrawnMapChoice& choice) {
  std::vector<std::unique_ptr<MapOutput>> outputs;
  if (!choice.any()) return outputs;
  // Text is drawn with the fonts of Qt's graphical application.
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
    throw RunError(ErrorKind::Other, QStringLiteral("Drawn maps need a graphical application (QGuiApplication)"));
  // One run is shared, so both outputs use the same settings, key and choice.
  auto run = std::make_shared<const DrawnMapRun>(request, choice);
  if (!choice.atlasPath.isEmpty()) outputs.push_back(std::make_unique<AtlasOutput>(NativePath(choice.atlasPath), run));
  if (!choice.imagesFolder.isEmpty())
    outputs.push_back(std::make_unique<MapImagesOutput>(NativePath(choice.imagesFolder), run));
  return outputs;
}

}  // namespace fenwright
