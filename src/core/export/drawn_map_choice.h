#pragma once
// What the user chose to draw as drawn maps (an atlas, a folder of map images) and the
// names of its choices: plain data that the command line reads from its options
// without loading the painting code (maps/, over QtGui), which draws from it.
#include <QString>
#include <optional>

namespace fenwright {

// The area a drawn map shows: all of Britain and Ireland, or the records' own area.
enum class ExtentChoice { All, Records };
QString ExtentChoiceName(ExtentChoice choice);  // "all", "records"
std::optional<ExtentChoice> ExtentChoiceFromName(const QString& name);

// The size of square each record is drawn at: its own precision, or 10 km, 2 km or
// 1 km squares (a record coarser than the chosen size keeps its own square).
enum class MapResolution { Record, TenKm, TwoKm, OneKm };

// "record", "10km", "2km", "1km".
QString MapResolutionName(MapResolution resolution);
std::optional<MapResolution> MapResolutionFromName(const QString& name);

// The chosen file name with ".pdf" added unless it ends in ".pdf" (in any case).
QString AtlasFileName(const QString& chosen);

// What the user chose to draw.
struct DrawnMapChoice {
  QString atlasPath;        // the PDF file; empty: no atlas
  QString imagesFolder;     // the folder of map images; empty: none
  bool pngImages = false;   // PNG files beside the SVG files
  ExtentChoice extent = ExtentChoice::All;
  MapResolution resolution = MapResolution::Record;

  bool any() const { return !atlasPath.isEmpty() || !imagesFolder.isEmpty(); }
};

}  // namespace fenwright
