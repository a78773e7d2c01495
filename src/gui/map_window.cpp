/*
 * Shows the species of a sorted work file in a list and draws the current one's map beside it.
 * MapView keeps a page layout, a base image and symbol stamps, all rebuilt by Layout when the
 * extent or the widget's size changes; SetMap only swaps which species is drawn over them.
 * WorkFileProblem scans the file record by record, checking that it holds whole records and that
 * the sort keys never go down. MapWindow::Read runs that check and ReadWorkFileMaps through
 * BusyWork::Run, then fills the list, whose current row drives ShowSpecies.
 */
#include "map_window.h"

#include "base/run_error.h"
#include "busy_work.h"
#include "dialogs.h"
#include "export/work_file.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QShortcut>
#include <QVBoxLayout>
#include <cstring>

namespace fenwright::gui {

// ---- the map view -----------------------------------------------------------------------

MapView::MapView(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("MapView"));
  // paintEvent fills the whole widget white before drawing, so Qt need not clear the background
  // first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMinimumSize(320, 360);
}

// The layout and base image depend on both the extent and the key, so both are stored before
// Layout rebuilds them.
void MapView::SetExtent(const MapExtent& extent, const std::vector<SymbolKeyEntry>& key) {
  extent_ = extent;
  key_ = key;
  Layout();
  update();
}

// Only the pointer is kept, so the SpeciesMap must stay alive while it is shown; Read clears it
// before replacing the maps.
void MapView::SetMap(const SpeciesMap* map) {
  map_ = map;
  update();
}

void MapView::Layout() {
  // Margins of 8 at the sides, 4 at the top and 8 at the bottom: a 400 x 300 widget gives a 384 x
  // 288 page.
  const QRectF page = QRectF(rect()).adjusted(8, 4, -8, -8);
  // With no room or an empty extent there is no layout, and paintEvent draws only white.
  if (page.width() < 10 || page.height() < 10 || extent_.Width() <= 0 || extent_.Height() <= 0) {
    layout_.reset();
    base_ = QImage();
    return;
  }
  layout_.emplace(page, extent_, key_, this);
  // The base map at the screen's own pixels, drawn once for this size.
  const double ratio = devicePixelRatioF();
  // Sized in device pixels: a 300 x 200 map rect at ratio 2 gives a 600 x 400 image.
  base_ = MapPainter::RenderBase(extent_, (layout_->mapRect.size() * ratio).toSize());
  stamps_ = std::make_unique<SymbolStamps>(ratio);
}

QRectF MapView::mapRect() const { return layout_ ? layout_->mapRect : QRectF(); }

QPointF MapView::ToView(double easting, double northing) const {
  if (!layout_) return {};
  return MapPainter(layout_->extent, layout_->mapArea).ToDevice(easting, northing);
}

void MapView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Called after the base handler so that rect() already has the new size.
  Layout();
}

void MapView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Qt::white);
  if (!layout_ || !map_) return;
  p.setRenderHint(QPainter::Antialiasing);
  MapPageStyle style;
  style.key = &key_;
  style.base = &base_;
  style.stamps = stamps_.get();
  DrawMapPage(p, *layout_, *map_, style);
}

// ---- checking the work file --------------------------------------------------------------

namespace {

// The sort key of a record as the sort compares it: the species name and the grid
// reference, leading and trailing spaces removed (filled with spaces again to compare).
QByteArrayView SortKey(const char* record) {
  using L = WorkRecordLayout;
  const char* begin = record + L::kSpeciesNameAt;
  const char* end = begin + L::kSortKeyLength;
  while (begin < end && *begin == ' ') ++begin;
  while (end > begin && end[-1] == ' ') --end;
  // The view points into the caller's buffer and is valid only while that buffer lives.
  return QByteArrayView(begin, end - begin);
}

int CompareKeys(QByteArrayView a, QByteArrayView b) {
  const qsizetype common = std::min(a.size(), b.size());
  // memcmp compares bytes as unsigned, matching the unsigned test on the remainder below.
  if (const int c = std::memcmp(a.data(), b.data(), size_t(common))) return c;
  // The shorter key is filled with spaces.
  const QByteArrayView rest = a.size() > common ? a.sliced(common) : b.sliced(common);
  for (const char ch : rest) {
    if (static_cast<unsigned char>(ch) == ' ') continue;
    const int sign = static_cast<unsigned char>(ch) > ' ' ? 1 : -1;
    return a.size() > common ? sign : -sign;
  }
  // Keys that differ only by spaces at the end of the longer one compare equal.
  return 0;
}

QString Native(const QString& path) { return QDir::toNativeSeparators(path); }

}  // namespace

QString WorkFileProblem(const QString& path) {
  using L = WorkRecordLayout;
  QFile file(path);
  // Existence is tested first so that a missing file gets its own message rather than a read
  // error.
  if (!file.exists())
    return QStringLiteral("No Maps Yet: There Is No Work File (%1). Create Files First, Then Open The Map.").arg(Native(path));
  if (!file.open(QIODevice::ReadOnly))
    return QStringLiteral("The Work File %1 Cannot Be Read: %2").arg(Native(path), file.errorString());
  const QString damaged = QStringLiteral("The Work File %1 Is Damaged (%2). Create Files Again To Draw The Maps.");
  // A size that is not a whole number of records fails before any reading; an empty file passes
  // and yields no problem.
  if (file.size() % L::kLength != 0)
    return damaged.arg(Native(path), QStringLiteral("it ends in part of a record"));
  QByteArray previous;
  qint64 at = 0;
  while (true) {
    // Reads 4096 records at a time; each chunk is checked again for whole records.
    const QByteArray chunk = file.read(4096 * L::kLength);
    if (chunk.isEmpty()) {
      // An empty chunk is either the end of the file or a read error; only the latter is reported.
      if (file.error() != QFileDevice::NoError)
        return QStringLiteral("The Work File %1 Cannot Be Read: %2").arg(Native(path), file.errorString());
      break;
    }
    if (chunk.size() % L::kLength != 0) return damaged.arg(Native(path), QStringLiteral("it ends in part of a record"));
    for (qsizetype r = 0; r < chunk.size(); r += L::kLength, ++at) {
      const QByteArrayView key = SortKey(chunk.constData() + r);
      // previous is null until the first record, so that record is not compared; equal keys are
      // allowed, only a fall fails, and the record number reported counts from 1.
      if (!previous.isNull() && CompareKeys(previous, key) > 0)
        return damaged.arg(Native(path), QStringLiteral("record %1 is out of order").arg(at + 1));
      // Copied because the key points into a chunk that the next read replaces.
      previous = key.toByteArray();
    }
  }
  return {};
}

// ---- the window ------------------------------------------------------------------------

MapWindow::MapWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName(QStringLiteral("MapWindow"));
  setWindowTitle(QStringLiteral("Map"));
  auto* layout = new QVBoxLayout(this);
  auto* choices = new QHBoxLayout;
  extentList_ = new QComboBox(this);
  extentList_->setObjectName(QStringLiteral("MapExtent"));
  // Each item carries its enum value, which extentChoice and resolution read back through
  // currentData.
  extentList_->addItem(QStringLiteral("All Of Britain And Ireland"), int(ExtentChoice::All));
  extentList_->addItem(QStringLiteral("The Records' Area"), int(ExtentChoice::Records));
  resolutionList_ = new QComboBox(this);
  resolutionList_->setObjectName(QStringLiteral("MapResolution"));
  resolutionList_->addItem(QStringLiteral("Each Record's Own Precision"), int(MapResolution::Record));
  resolutionList_->addItem(QStringLiteral("10 km Squares"), int(MapResolution::TenKm));
  resolutionList_->addItem(QStringLiteral("2 km Squares (Tetrads)"), int(MapResolution::TwoKm));
  resolutionList_->addItem(QStringLiteral("1 km Squares"), int(MapResolution::OneKm));
  auto* extentLabel = new QLabel(QStringLiteral("&Extent"), this);
  extentLabel->setBuddy(extentList_);
  auto* resolutionLabel = new QLabel(QStringLiteral("&Squares Drawn At"), this);
  resolutionLabel->setBuddy(resolutionList_);
  choices->addWidget(extentLabel);
  choices->addWidget(extentList_);
  choices->addSpacing(16);
  choices->addWidget(resolutionLabel);
  choices->addWidget(resolutionList_);
  choices->addStretch(1);
  layout->addLayout(choices);
  message_ = new QLabel(this);
  message_->setObjectName(QStringLiteral("MapMessage"));
  message_->setTextFormat(Qt::PlainText);
  message_->setWordWrap(true);
  message_->hide();
  layout->addWidget(message_);
  auto* row = new QHBoxLayout;
  list_ = new QListWidget(this);
  list_->setObjectName(QStringLiteral("SpeciesList"));
  list_->setFixedWidth(kListWidth);
  list_->setUniformItemSizes(true);  // long lists are laid out at once
  view_ = new MapView(this);
  row->addWidget(list_);
  row->addWidget(view_, 1);
  layout->addLayout(row, 1);
  resize(880, 760);
  connect(list_, &QListWidget::currentRowChanged, this, &MapWindow::ShowSpecies);
  // activated fires only for a choice the user makes, so setting the index in Open does not start
  // a second read.
  connect(extentList_, &QComboBox::activated, this, &MapWindow::ExtentChosen);
  connect(resolutionList_, &QComboBox::activated, this, &MapWindow::ResolutionChosen);
  auto* close = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  connect(close, &QShortcut::activated, this, &QWidget::close);
}

// A hidden label means the maps are shown, so no text is returned.
QString MapWindow::message() const { return message_->isHidden() ? QString() : message_->text(); }

ExtentChoice MapWindow::extentChoice() const { return static_cast<ExtentChoice>(extentList_->currentData().toInt()); }
MapResolution MapWindow::resolution() const {
  return static_cast<MapResolution>(resolutionList_->currentData().toInt());
}

void MapWindow::Open(const MapSource& source) {
  source_ = source;
  // findData gives -1 for a value not in the list; the clamp falls back to the first item.
  extentList_->setCurrentIndex(std::max(0, extentList_->findData(int(source.extent))));
  resolutionList_->setCurrentIndex(std::max(0, resolutionList_->findData(int(source.options.resolution))));
  Read();
}

void MapWindow::Read() {
  // Remembered so that reading again, as after a change of squares, keeps the same species when
  // that row still exists.
  const int row = list_->currentRow();
  // The view drops its pointer before maps_ is replaced, so it never paints a destroyed
  // SpeciesMap.
  view_->SetMap(nullptr);
  list_->clear();
  maps_ = WorkFileMaps{};
  // A large file is read off the window's thread; the window repaints meanwhile.
  struct Reading {
    // What shows when the read ended in an error it did not expect (reported apart).
    QString problem = QStringLiteral("The Work File Could Not Be Read.");
    WorkFileMaps maps;
  };
  // The worker reads from this copy, captured by reference, and not from source_.
  const MapSource source = source_;
  DialogPrompts prompts(this);
  Reading read = BusyWork::Run(prompts, QStringLiteral("MapForm:Read"), [&source](Prompts&) {
    Reading r;
    r.problem = WorkFileProblem(source.workFilePath);
    if (!r.problem.isEmpty()) return r;
    try {
      r.maps = ReadWorkFileMaps(source.workFilePath, source.options);
    } catch (const RunError& error) {
      r.problem = QStringLiteral("The Work File %1 Cannot Be Read: %2").arg(Native(source.workFilePath), error.message());
    }
    return r;
  });
  QString problem = std::move(read.problem);
  maps_ = std::move(read.maps);
  // A read that succeeded but found no species still counts as a problem to show.
  if (problem.isEmpty() && maps_.species.empty())
    problem = QStringLiteral("The Last Run Kept No Records (%1): There Are No Maps To Show.").arg(Native(source_.workFilePath));
  message_->setText(problem);
  message_->setHidden(problem.isEmpty());
  if (!problem.isEmpty()) {
    // Emptied so that ExtentChosen and ShowSpecies find nothing to draw.
    maps_ = WorkFileMaps{};
    return;
  }
  // The extent comes from the chosen setting and the bounds of the records just read.
  view_->SetExtent(ChooseExtent(source_.extent, maps_.bounds), source_.key);
  QStringList names;
  names.reserve(qsizetype(maps_.species.size()));
  for (const SpeciesMap& map : maps_.species) names << map.name;
  list_->addItems(names);  // items show their text as it is, never as markup
  // A remembered row of 5 with only 3 species falls back to row 0; setting the row emits
  // currentRowChanged, which calls ShowSpecies.
  list_->setCurrentRow(row >= 0 && row < list_->count() ? row : 0);
  list_->setFocus();
}

void MapWindow::ExtentChosen() {
  source_.extent = extentChoice();
  // Only the view is laid out again; the file is not reread.
  if (!maps_.species.empty()) view_->SetExtent(ChooseExtent(source_.extent, maps_.bounds), source_.key);
}

void MapWindow::ResolutionChosen() {
  // Choosing the same squares again does nothing and avoids a reread.
  if (source_.options.resolution == resolution()) return;
  source_.options.resolution = resolution();
  Read();  // the squares are placed as the file is read
}

void MapWindow::ShowSpecies(int row) {
  // A row outside the list, including the -1 sent while the list is cleared, shows no map; the
  // pointer into maps_ stays valid until the next Read.
  view_->SetMap(row >= 0 && row < int(maps_.species.size()) ? &maps_.species[size_t(row)] : nullptr);
}

}  // namespace fenwright::gui
