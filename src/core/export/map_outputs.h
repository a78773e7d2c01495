#pragma once
// The map outputs of a run: a Google Earth KML file or a Virtual Earth page (the web map
// page on OpenStreetMap is in web_map_output.h). Positions are WGS 84, as Google Earth
// and web maps read them; a record whose grid reference cannot be placed gets no
// placemark or pin. Both files are UTF-8 and are written beside their final names, then
// renamed into place.
#include "app/export_settings.h"
#include "export/record_sink.h"
#include "spatial/grid_ref.h"
#include "spatial/lat_long.h"

#include <QFile>
#include "export/replacing_file.h"
#include <memory>

namespace fenwright {

// The chosen file name with ".kml" / ".htm" added unless its upper-cased form already
// contains ".KML" / ".HTM".
QString GetGoogleName(const QString& chosen);
QString GetLiveName(const QString& chosen);

// The first "&" of a name becomes " and ".
QString ReplaceFirstAmpersand(const QString& name);
QString XmlEscaped(const QString& text);
// Escaped for a double-quoted JavaScript string inside an HTML script element.
QString ScriptStringEscaped(const QString& text);

class KmlOutput : public MapOutput {
 public:
  explicit KmlOutput(QString path);
  void Begin() override;
  void WriteRecord(const QString& name, const QString& gridRef, const QString& symbol) override;
  void Finish() override;
  QString path() const override { return path_; }

 private:
  void Put(const QString& line);
  QString path_;
  std::unique_ptr<ReplacingFile> file_;
  GridRefChecker checker_;
  LatLongConverter converter_;
};

class WebPageOutput : public MapOutput {
 public:
  explicit WebPageOutput(QString path);
  ~WebPageOutput() override;
  void Begin() override;
  void WriteRecord(const QString& name, const QString& gridRef, const QString& symbol) override;
  void Finish() override;
  QString path() const override { return path_; }
  QString pinFilePath() const { return path_ + QStringLiteral("zzz"); }

  static QString CreditText();
  static QString CreditAddress();
  static QString MapControlAddress();

 private:
  QString path_;
  QFile pins_;
  qint64 pinNumber_ = 0;
  LatLong centre_;
  GridRefChecker checker_;
  LatLongConverter converter_;
};

// The map output the settings ask for, if any (Google Earth first, then Virtual Earth,
// then the web map page).
std::unique_ptr<MapOutput> MakeMapOutput(const ExportSettings& settings);

}  // namespace fenwright
