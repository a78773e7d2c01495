#pragma once
// The web map page: one self-contained UTF-8 HTML file that any current browser opens
// without an account or a network. Leaflet is inside the page, and so is its base map:
// the coastline of Britain and Ireland (simplified to keep the page small) and the 100 km
// squares of the National Grid; the OpenStreetMap tiles come from the network only when
// the reader switches them on. Each placed record is
// drawn as its DMAP symbol (shape, fill and size from the one description of the
// symbols), centred on its square and sized to it, with the pin number and name as title
// and the grid reference as description (the Virtual Earth pins' texts); the map is
// fitted to the records and carries a key of the symbols used, with the .MPK key's texts
// and the count of each. Records and symbols go into the page as JSON data, so that no
// name can end a script or add markup.
#include "export/replacing_file.h"
#include "export/record_sink.h"
#include "spatial/grid_ref.h"
#include "spatial/lat_long.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <map>
#include <memory>
#include <optional>

namespace fenwright {

class WebMapOutput : public MapOutput {
 public:
  explicit WebMapOutput(QString path);
  void Begin() override;
  void WriteRecord(const QString& name, const QString& gridRef, const QString& symbol) override;
  void Finish() override;
  QString path() const override { return path_; }
  void UseSymbolKey(const QStringList& keyLines) override { keyLines_ = keyLines; }

 private:
  void Put(const QByteArray& bytes);
  QString path_;
  std::unique_ptr<ReplacingFile> file_;
  qint64 pinNumber_ = 0;
  qint64 placed_ = 0;
  std::map<QString, qint64> symbolRecords_;  // every written record with a placeable reference
  QStringList keyLines_;
  GridRefChecker checker_;
  LatLongConverter converter_;
};

// The square a checked grid reference names: its centre in WGS 84 and its side in metres
// (10 km, 5 km quadrant, 2 km tetrad, 1 km ... 1 m; British and Irish). No value when
// the reference cannot be placed.
struct PlacedSquare {
  LatLong centre;
  double side = 0;
};
std::optional<PlacedSquare> PlaceSquare(LatLongConverter& converter, const QString& reference);

// A JSON string (with its quotes) that can stand inside an HTML script element: besides
// quotes, backslashes and control characters, "<", ">" and "&" are written as \u escapes.
QByteArray JsonStringForScript(const QString& text);

}  // namespace fenwright
