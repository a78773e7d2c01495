#pragma once
// The web map page: one self-contained UTF-8 HTML file that any current browser opens
// without an account. Leaflet is inside the page; only the OpenStreetMap tiles come
// from the network. Each placed record is a circle marker coloured by its DMAP symbol,
// with the pin number and name as title and the grid reference as description (the
// Virtual Earth pins' texts); the map is fitted to the records and carries a legend of
// the symbols. Records and symbols go into the page as JSON data, so that no name can
// end a script or add markup.
#include "export/replacing_file.h"
#include "export/record_sink.h"
#include "spatial/grid_ref.h"
#include "spatial/lat_long.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <map>
#include <memory>

namespace fenwright {

class WebMapOutput : public MapOutput {
 public:
  explicit WebMapOutput(QString path);
  void Begin() override;
  void WriteRecord(const QString& name, const QString& gridRef, const QString& symbol) override;
  void Finish() override;
  QString path() const override { return path_; }

  // The marker colours: the symbols of a run take them in the order of DMAP's symbol
  // list (a run has at most nine symbol classes).
  static const QStringList& Palette();

 private:
  void Put(const QByteArray& bytes);
  QString path_;
  std::unique_ptr<ReplacingFile> file_;
  qint64 pinNumber_ = 0;
  qint64 placed_ = 0;
  std::map<QString, qint64> symbolRecords_;
  GridRefChecker checker_;
  LatLongConverter converter_;
};

// A JSON string (with its quotes) that can stand inside an HTML script element: besides
// quotes, backslashes and control characters, "<", ">" and "&" are written as \u escapes.
QByteArray JsonStringForScript(const QString& text);

}  // namespace fenwright
