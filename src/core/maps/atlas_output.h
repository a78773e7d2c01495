#pragma once
// The drawn maps as outputs of a run: an atlas (one PDF file: a title page with the
// run's settings and counts, a page per species in the names file's order, an index)
// and a folder of map images (an SVG file per species, PNG files too on request). Both
// gather the records the writer pass hands on, a few bytes each, and draw when the run
// finishes; like every output they replace the earlier ones only when the whole run
// succeeded.
#include "export/drawn_map_choice.h"
#include "export/replacing_file.h"
#include "export/run.h"
#include "maps/map_painter.h"
#include "maps/map_records.h"

#include <QString>
#include <memory>
#include <vector>

namespace fenwright {

// What the drawn outputs of one run share: the records gathered as species maps, the
// run's settings, filters and key.
struct DrawnMapRun {
  DrawnMapRun(const MapOutputRequest& request, const DrawnMapChoice& choice);
  const ExportSettings settings;
  const bool tidyNames;
  const std::vector<SymbolKeyEntry> key;
  const DrawnMapChoice choice;
};

// The lines of an atlas's title page that describe the run and its counts.
QStringList AtlasSettingsLines(const DrawnMapRun& run, const std::vector<SpeciesMap>& maps, qint64 unplaced);

// A file name for a species' map image: its number in the names file (for order and so
// that no two are alike) and its name with anything but letters, digits, spaces and
// "-_.,()'" made "_", no leading dot, at most 100 characters: "0007 Bufo bufo".
QString SafeMapFileName(int number, const QString& speciesName);

class AtlasOutput : public MapOutput {
 public:
  AtlasOutput(QString path, std::shared_ptr<const DrawnMapRun> run);
  void Begin() override;
  void WriteRecord(const QString& name, const QString& gridRef, const QString& symbol) override;
  void Finish() override;
  QString path() const override { return path_; }

 private:
  QString path_;
  std::shared_ptr<const DrawnMapRun> run_;
  SpeciesMapCollector collector_;
  std::unique_ptr<ReplacingFile> file_;
};

class MapImagesOutput : public MapOutput {
 public:
  MapImagesOutput(QString folder, std::shared_ptr<const DrawnMapRun> run);
  void Begin() override;
  void WriteRecord(const QString& name, const QString& gridRef, const QString& symbol) override;
  void Finish() override;
  QString path() const override { return folder_; }

 private:
  QString folder_;
  std::shared_ptr<const DrawnMapRun> run_;
  SpeciesMapCollector collector_;
  std::unique_ptr<ReplacingFolder> building_;
};

// The outputs a run makes for the choice (for RunEnvironment::extraOutputs).
std::vector<std::unique_ptr<MapOutput>> MakeDrawnMapOutputs(const MapOutputRequest& request,
                                                           const DrawnMapChoice& choice);

// Writes an atlas of maps to a device (a file the caller completes): A4 pages at
// `dpi`, the base map drawn once. Throws RunError when the device fails.
void WriteAtlas(QIODevice& device, const QString& path, const DrawnMapRun& run, const std::vector<SpeciesMap>& maps,
                const MapExtent& extent, qint64 unplaced);

}  // namespace fenwright
