#pragma once
// "Map": the species of the last run's sorted work file (dataout.wrk) in a list, and the
// chosen species' map beside it as the atlas draws it (its name, counts, the map and the
// key of its symbols). The map follows the list as it moves, also with an arrow key
// held down: the base map is drawn once for the window's size and each species' records
// over it. A work file that is missing or damaged is said so in the window.
#include "maps/map_page.h"
#include "maps/work_file_maps.h"

#include <QImage>
#include <QWidget>
#include <memory>
#include <optional>
#include <vector>

class QComboBox;
class QLabel;
class QListWidget;

namespace fenwright::gui {

// One species' map page, fitted into the widget.
class MapView : public QWidget {
  Q_OBJECT
 public:
  explicit MapView(QWidget* parent = nullptr);
  void SetExtent(const MapExtent& extent, const std::vector<SymbolKeyEntry>& key);
  void SetMap(const SpeciesMap* map);
  const SpeciesMap* map() const { return map_; }
  // Where a point of the National Grid falls in the widget, as the map is laid out now.
  QPointF ToView(double easting, double northing) const;
  QRectF mapRect() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Layout();

  std::optional<MapPageLayout> layout_;
  MapExtent extent_;
  std::vector<SymbolKeyEntry> key_;
  const SpeciesMap* map_ = nullptr;
  QImage base_;
  // The symbols as small images at the screen's pixels, stamped for each record.
  std::unique_ptr<SymbolStamps> stamps_;
};

// What the map window reads: the work file and how the run that wrote it listed names.
struct MapSource {
  QString workFilePath;
  WorkFileMapOptions options;
  ExtentChoice extent = ExtentChoice::All;
  std::vector<SymbolKeyEntry> key;  // the run's symbol key (.MPK texts)
};

// Why a sorted work file cannot be drawn from (it cannot be read, it holds part of a
// record, its records are out of the sorted order); empty when it can.
QString WorkFileProblem(const QString& path);

class MapWindow : public QWidget {
  Q_OBJECT
 public:
  explicit MapWindow(QWidget* parent = nullptr);

  // Reads the work file and lists its species, showing the first; a missing or damaged
  // file leaves the list empty and says why. The window's extent and squares show the
  // source's; changed there, the map follows (the squares read the file again).
  void Open(const MapSource& source);
  ExtentChoice extentChoice() const;
  MapResolution resolution() const;
  QComboBox* extentList() { return extentList_; }
  QComboBox* resolutionList() { return resolutionList_; }

  const QListWidget* speciesList() const { return list_; }
  QListWidget* speciesList() { return list_; }
  const MapView* view() const { return view_; }
  MapView* view() { return view_; }
  // The text that says why there are no maps; empty when the maps are shown.
  QString message() const;
  const WorkFileMaps& maps() const { return maps_; }

  static constexpr int kListWidth = 260;

 private:
  void ShowSpecies(int row);
  void Read();
  void ExtentChosen();
  void ResolutionChosen();

  MapSource source_;
  QComboBox* extentList_;
  QComboBox* resolutionList_;
  QLabel* message_;
  QListWidget* list_;
  MapView* view_;
  WorkFileMaps maps_;
};

}  // namespace fenwright::gui
