// The drawn maps' own costs, phase by phase, over a sorted work file: reading the
// species maps, the base map at print resolution, and the atlas's pages.
// Usage: bench_draw_maps WORKFILE ATLAS.pdf [all|records] [record|10km|2km|1km]
#include "maps/atlas_output.h"
#include "maps/map_page.h"
#include "maps/work_file_maps.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <cstdio>

using namespace fenwright;

// Times three phases in turn with one timer, restarted between them, so each printed figure covers
// only its own phase: reading, the base map, and writing the atlas.
int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: bench_draw_maps WORKFILE ATLAS.pdf [all|records] [record|10km|2km|1km]\n");
    return 2;
  }
  // Set before QGuiApplication is built, so the benchmark draws without a display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  DrawnMapChoice choice;
  // A name ExtentChoiceFromName does not accept falls back to All; an unknown resolution name on
  // the next line falls back to Record, rather than stopping the run.
  if (argc > 3) choice.extent = ExtentChoiceFromName(argv[3]).value_or(ExtentChoice::All);
  if (argc > 4) choice.resolution = MapResolutionFromName(argv[4]).value_or(MapResolution::Record);
  QElapsedTimer timer;
  timer.start();
  WorkFileMapOptions options;
  options.resolution = choice.resolution;
  const WorkFileMaps maps = ReadWorkFileMaps(QString::fromLocal8Bit(argv[1]), options);
  qint64 drawn = 0;
  // Sums the records held in the species maps, printed beside maps.recordCount as the number to
  // draw.
  for (const SpeciesMap& map : maps.species) drawn += qint64(map.records.size());
  std::printf("read %zu species, %lld records (%lld to draw) in %.2f s\n", maps.species.size(),
              maps.recordCount, drawn, timer.nsecsElapsed() / 1e9);
  const MapExtent extent = ChooseExtent(choice.extent, maps.bounds);
  timer.restart();
  // The base map alone, at a fixed 2000 by 2800 pixels, timed apart from the atlas.
  const QImage base = MapPainter::RenderBase(extent, QSize(2000, 2800));
  std::printf("base map 2000 x 2800 in %.2f s\n", timer.nsecsElapsed() / 1e9);
  ExportSettings settings;
  RecordFilterSet filters;
  const DrawnMapRun run(MapOutputRequest{settings, filters, SymbolKeyEntries(settings)}, choice);
  QFile out(QString::fromLocal8Bit(argv[2]));
  // Exit status 1 when the atlas file cannot be opened for writing; otherwise any existing file is
  // truncated.
  if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 1;
  timer.restart();
  WriteAtlas(out, out.fileName(), run, maps.species, extent, maps.unplacedCount);
  const double seconds = timer.nsecsElapsed() / 1e9;
  // The page count printed is the species count plus two. With 100 species and 5 seconds that is
  // 102 pages at 20.4 a second; the size is the file's bytes over 1,048,576.
  std::printf("atlas of %zu pages in %.2f s (%.0f pages a second), %.1f MiB\n", maps.species.size() + 2, seconds,
              (maps.species.size() + 2) / seconds, out.size() / 1048576.0);
  return 0;
}
