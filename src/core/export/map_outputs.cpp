/*
 * Writes the map outputs a run can feed: a KML file or a Virtual Earth page, with the name and
 * escaping helpers they use. Each output is started by Begin, fed by WriteRecord and ended by
 * Finish. A record whose grid reference fails the checker or cannot be converted is skipped. The
 * page writes its pins to a side file first, because the page head needs the map centre, which is
 * known only after the last record. MakeMapOutput picks at most one output from the settings.
 */
#include "export/map_outputs.h"

#include "export/web_map_output.h"

#include "base/run_error.h"
#include "base/paths.h"
#include "base/values.h"

#include <QDir>
#include <QFileInfo>

namespace fenwright {
namespace {

const char* const kCrLf = "\r\n";

void PutUtf8(QFileDevice& file, const QString& text, const QString& path) {
  const QByteArray bytes = text.toUtf8();
  // A short write counts as a failed write and throws, naming the file's path.
  if (file.write(bytes) != bytes.size()) throw FileError(file, path);
}

}  // namespace

QString GetGoogleName(const QString& chosen) {
  // Upper-casing makes the test case-insensitive. Because it tests "contains" rather than "ends
  // with", "maps.kml.bak" is kept unchanged.
  return chosen.toUpper().contains(QLatin1String(".KML")) ? chosen : chosen + QStringLiteral(".kml");
}

QString GetLiveName(const QString& chosen) {
  return chosen.toUpper().contains(QLatin1String(".HTM")) ? chosen : chosen + QStringLiteral(".htm");
}

QString ReplaceFirstAmpersand(const QString& name) {
  const qsizetype at = name.indexOf(QLatin1Char('&'));
  if (at < 0) return name;
  // Only the first ampersand changes: "A & B & C" becomes "A and B & C". The escapers then handle
  // any that remain.
  return name.left(at) + QStringLiteral(" and ") + name.mid(at + 1);
}

// Replaces the five XML special characters with entities, so names and grid references can go into
// element text.
QString XmlEscaped(const QString& text) {
  QString out;
  out.reserve(text.size());
  for (QChar c : text) {
    switch (c.unicode()) {
      case '&': out += QStringLiteral("&amp;"); break;
      case '<': out += QStringLiteral("&lt;"); break;
      case '>': out += QStringLiteral("&gt;"); break;
      case '"': out += QStringLiteral("&quot;"); break;
      case '\'': out += QStringLiteral("&apos;"); break;
      default:
        // Control characters other than tab are not allowed in XML 1.0.
        out += (c.unicode() < 0x20 && c != QLatin1Char('\t')) ? QChar(QLatin1Char(' ')) : c;
    }
  }
  return out;
}

QString ScriptStringEscaped(const QString& text) {
  QString out;
  out.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    switch (c.unicode()) {
      case '\\': out += QStringLiteral("\\\\"); break;
      case '"': out += QStringLiteral("\\\""); break;
      case '\'': out += QStringLiteral("\\'"); break;
      case '\n': out += QStringLiteral("\\n"); break;
      case '\r': out += QStringLiteral("\\r"); break;
      // U+2028 and U+2029 end a line in JavaScript source, so they are escaped like newlines.
      case 0x2028: out += QStringLiteral("\\u2028"); break;
      case 0x2029: out += QStringLiteral("\\u2029"); break;
      case '/':
        // "</script>" inside the string would end the script element.
        out += (i > 0 && text[i - 1] == QLatin1Char('<')) ? QStringLiteral("\\/") : QStringLiteral("/");
        break;
      default:
        if (c.unicode() < 0x20) out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        else out += c;
    }
  }
  return out;
}

// ---- KML ----------------------------------------------------------------------------

KmlOutput::KmlOutput(QString path) : path_(std::move(path)) {}

void KmlOutput::Put(const QString& line) { PutUtf8(*file_, line + QLatin1String(kCrLf), path_); }

void KmlOutput::Begin() {
  // The new ReplacingFile leaves the earlier KML in place until Finish. On a failed open the file
  // is dropped before the throw, leaving file_ null so later WriteRecord and Finish calls do
  // nothing.
  file_ = std::make_unique<ReplacingFile>(path_);
  if (!file_->open()) {
    const RunError error = FileError(*file_, path_);
    file_.reset();
    throw error;
  }
  Put(QStringLiteral("<?xml version='1.0' encoding='UTF-8'?>"));
  Put(QStringLiteral("<kml xmlns='http://earth.google.com/kml/2.1'>"));
  Put(QStringLiteral("<Document>"));
}

void KmlOutput::WriteRecord(const QString& name, const QString& gridRef, const QString&) {
  if (!file_) return;
  const QString accepted = checker_.CheckGridRef(gridRef);
  if (accepted.isEmpty()) return;
  const auto position = GridRefToWgs84(converter_, accepted);
  if (!position) return;  // a reference that cannot be placed gets no placemark
  Put(QStringLiteral("<Placemark>"));
  Put(QStringLiteral("<name>") + XmlEscaped(ReplaceFirstAmpersand(name)) + QStringLiteral("</name>"));
  Put(QStringLiteral("<description>") + XmlEscaped(gridRef) + QStringLiteral("</description>"));
  Put(QStringLiteral("<Point>"));
  // KML takes longitude first, then latitude, then an altitude that is always 0 here.
  Put(QStringLiteral("<coordinates>") + NumberText(position->longitude) + QLatin1Char(',') +
      NumberText(position->latitude) + QStringLiteral(",0</coordinates>"));
  Put(QStringLiteral("</Point>"));
  Put(QStringLiteral("</Placemark>"));
}

void KmlOutput::Finish() {
  if (!file_) return;
  Put(QStringLiteral("</Document>"));
  Put(QStringLiteral("</kml>"));
  // FinishReplacing moves the file out of file_, so a second Finish or a later record is ignored.
  FinishReplacing(file_, pending_);
}

// ---- web page -----------------------------------------------------------------------

QString WebPageOutput::CreditText() { return QStringLiteral("Species Records Mapped By Fenwright"); }
QString WebPageOutput::CreditAddress() { return QStringLiteral("https://fenwright.example/"); }
QString WebPageOutput::MapControlAddress() {
  return QStringLiteral("http://ecn.dev.virtualearth.net/mapcontrol/mapcontrol.ashx?v=6.2");
}

WebPageOutput::WebPageOutput(QString path) : path_(std::move(path)) {}

WebPageOutput::~WebPageOutput() {
  // A page never finished leaves no pin file behind.
  if (pins_.isOpen()) {
    pins_.close();
    QFile::remove(pinFilePath());
  }
}

void WebPageOutput::Begin() {
  pins_.setFileName(pinFilePath());
  // Truncate clears any pin file left at the same path.
  if (!pins_.open(QIODevice::WriteOnly | QIODevice::Truncate)) throw FileError(pins_, pinFilePath());
  pinNumber_ = 0;
  centre_ = {};
}

void WebPageOutput::WriteRecord(const QString& name, const QString& gridRef, const QString&) {
  if (!pins_.isOpen()) return;
  ++pinNumber_;  // every written record uses up a pin number
  const QString accepted = checker_.CheckGridRef(gridRef);
  // Pin numbers in titles can therefore skip: if the second record is rejected, the third still
  // gets pin 3.
  if (accepted.isEmpty()) return;
  const auto position = GridRefToWgs84(converter_, accepted);
  if (!position) return;
  // The centre ends as the last placed record's position. With no placed record it stays at the
  // default LatLong set in Begin.
  centre_ = *position;
  // Each pin is a block of script statements appended to the pin file. Its title joins the pin
  // number and the escaped name, as "3 Bombus pratorum".
  const QString block = QStringLiteral("pinID = ") + QString::number(pinNumber_) + QStringLiteral(";\r\n") +
                        QStringLiteral("pin = new VEShape(VEShapeType.Pushpin, new VELatLong(") +
                        NumberText(position->latitude) + QLatin1Char(',') + NumberText(position->longitude) +
                        QStringLiteral("));\r\n") + QStringLiteral("pin.SetTitle(pinID+\" ") +
                        ScriptStringEscaped(ReplaceFirstAmpersand(name)) + QStringLiteral("\");\r\n") +
                        QStringLiteral("pin.SetDescription(\"") + ScriptStringEscaped(gridRef) +
                        QStringLiteral("\");\r\n") + QStringLiteral("map.AddShape(pin);\r\n\r\n");
  PutUtf8(pins_, block, pinFilePath());
}

void WebPageOutput::Finish() {
  if (!pins_.isOpen()) return;
  // The tail closes the GetMap function that the head opens and ends the page. It is appended to
  // the pin file, so pins and tail are copied after the head in one pass.
  const QString tail = QStringLiteral(
      "window.setTimeout(switchMapStyle, 5000);\r\n"
      "}\r\n"
      "\r\n"
      "function switchMapStyle()\r\n"
      "{\r\n"
      "if (map.IsBirdseyeAvailable())\r\n"
      "{\r\n"
      "map.SetMapStyle(VEMapStyle.Birdseye);\r\n"
      "}\r\n"
      "}\r\n"
      "\r\n"
      "</script>\r\n"
      "</head>\r\n"
      "<body bgcolor='green' onload='GetMap();'>\r\n"
      "<div id='myMap' style='position:relative; width:100%; height:94%;'></div>\r\n"
      "\r\n"
      "<p align='center'>\r\n"
      "Data Via <a href='%1'>Fenwright</a>\r\n"
      "</p>\r\n"
      "</body>\r\n"
      "</html>\r\n"
      "\r\n"
      "\r\n").arg(CreditAddress());
  PutUtf8(pins_, tail, pinFilePath());
  // Closed so it can be reopened for reading below.
  pins_.close();

  // The %3 and %4 placeholders take the centre's latitude and longitude, which are known only now.
  const QString head = QStringLiteral(
      "<html>\r\n"
      "<head>\r\n"
      "<title>%1</title>\r\n"
      "\r\n"
      "<meta http-equiv='Content-Type' content='text/html; charset=utf-8'/>\r\n"
      "<script src='%2'></script>\r\n"
      "\r\n"
      "<script>\r\n"
      "var map = null;\r\n"
      "var pin = null;\r\n"
      "var pinID;\r\n"
      "function GetMap()\r\n"
      "{\r\n"
      "map = new VEMap('myMap');\r\n"
      "map.LoadMap(new VELatLong(%3,%4), 10 ,'h' , false);\r\n"
      "\r\n").arg(CreditText(), MapControlAddress(), NumberText(centre_.latitude), NumberText(centre_.longitude));

  QFile pins(pinFilePath());
  auto page = std::make_unique<ReplacingFile>(path_);
  if (!pins.open(QIODevice::ReadOnly)) throw FileError(pins, pinFilePath());
  if (!page->open()) throw FileError(*page, path_);
  PutUtf8(*page, head, path_);
  while (true) {
    // Copies in 1 MiB chunks (1 << 20 bytes) until read returns nothing, so a large pin file is
    // never held whole in memory.
    const QByteArray chunk = pins.read(1 << 20);
    if (chunk.isEmpty()) break;
    if (page->write(chunk) != chunk.size()) throw FileError(*page, path_);
  }
  pins.close();
  // The page replaces the earlier one now, or waits in pending_ as ReplaceWith set.
  FinishReplacing(page, pending_);
  // The pin file is the run's own intermediate file: it is deleted, never sent to the
  // desktop's trash (which a fresh account does not have, and which Qt would then make
  // wherever it could, the current folder among them).
  QFile::remove(pinFilePath());
}

std::unique_ptr<MapOutput> MakeMapOutput(const ExportSettings& settings) {
  // Only one output is made even if several are ticked. One that is ticked but has no path is
  // passed over for the next.
  if (settings.GoogleEarthOutput && !settings.GoogleEarthPath.isEmpty())
    return std::make_unique<KmlOutput>(NativePath(settings.GoogleEarthPath));
  if (settings.VirtualEarthOutput && !settings.VirtualEarthPath.isEmpty())
    return std::make_unique<WebPageOutput>(NativePath(settings.VirtualEarthPath));
  if (settings.WebMapOutput && !settings.WebMapPath.isEmpty())
    return std::make_unique<WebMapOutput>(NativePath(settings.WebMapPath));
  return nullptr;
}

}  // namespace fenwright
