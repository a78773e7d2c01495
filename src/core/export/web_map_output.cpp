#include "export/web_map_output.h"

#include "base/run_error.h"
#include "export/map_outputs.h"
#include "symbols/symbol_codes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <vector>

namespace fenwright {
namespace {

QByteArray Resource(const char* name) {
  QFile file(QStringLiteral(":/web_map/") + QLatin1String(name));
  if (!file.open(QIODevice::ReadOnly))
    throw RunError(ErrorKind::FileAccess, QStringLiteral("The web map's %1 is missing from the program").arg(name));
  return file.readAll();
}

QByteArray Coordinate(double degrees) { return QByteArray::number(degrees, 'f', 7); }

// Where a symbol stands in DMAP's symbol list; symbols not in it come after.
int SymbolRank(const QString& symbol) {
  const auto& codes = SymbolCodes();
  if (symbol.size() == 1)
    for (size_t i = 0; i < codes.size(); ++i)
      if (symbol[0] == QLatin1Char(codes[i].code)) return static_cast<int>(i);
  return static_cast<int>(codes.size());
}

QString SymbolLabel(const QString& symbol) {
  for (const SymbolCode& code : SymbolCodes())
    if (symbol.size() == 1 && symbol[0] == QLatin1Char(code.code)) return QString::fromLatin1(code.text);
  return symbol;
}

}  // namespace

QByteArray JsonStringForScript(const QString& text) {
  QString out;
  out.reserve(text.size() + 2);
  out += QLatin1Char('"');
  for (QChar c : text) {
    switch (c.unicode()) {
      case '"': out += QStringLiteral("\\\""); break;
      case '\\': out += QStringLiteral("\\\\"); break;
      case '\n': out += QStringLiteral("\\n"); break;
      case '\r': out += QStringLiteral("\\r"); break;
      case '\t': out += QStringLiteral("\\t"); break;
      case '<': out += QStringLiteral("\\u003c"); break;
      case '>': out += QStringLiteral("\\u003e"); break;
      case '&': out += QStringLiteral("\\u0026"); break;
      case 0x2028: out += QStringLiteral("\\u2028"); break;
      case 0x2029: out += QStringLiteral("\\u2029"); break;
      default:
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
          out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        else
          out += c;
    }
  }
  out += QLatin1Char('"');
  return out.toUtf8();
}

const QStringList& WebMapOutput::Palette() {
  // Distinct on the map's tiles and from each other.
  static const QStringList kPalette = {"#e6194b", "#4363d8", "#3cb44b", "#f58231", "#911eb4", "#42d4f4",
                                       "#f032e6", "#ffe119", "#9a6324", "#800000", "#000075", "#808000"};
  return kPalette;
}

WebMapOutput::WebMapOutput(QString path) : path_(std::move(path)) {}

void WebMapOutput::Put(const QByteArray& bytes) {
  if (file_->write(bytes) != bytes.size()) throw FileError(*file_, path_);
}

void WebMapOutput::Begin() {
  const QByteArray leafletStyle = Resource("leaflet.css");
  const QByteArray pageStyle = Resource("page.css");
  const QByteArray leaflet = Resource("leaflet.js");
  file_ = std::make_unique<ReplacingFile>(path_);
  if (!file_->open()) {
    const RunError error = FileError(*file_, path_);
    file_.reset();
    throw error;
  }
  pinNumber_ = 0;
  placed_ = 0;
  symbolRecords_.clear();
  Put("<!DOCTYPE html>\n"
      "<html lang=\"en\">\n"
      "<head>\n"
      "<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
      "<title>" + WebPageOutput::CreditText().toUtf8() + "</title>\n"
      "<style>\n" + leafletStyle + "\n</style>\n"
      "<style>\n" + pageStyle + "</style>\n"
      "<script>\n" + leaflet + "\n</script>\n"
      "</head>\n"
      "<body>\n"
      "<div id=\"map\"></div>\n"
      "<script type=\"application/json\" id=\"fenwright-records\">[");
}

void WebMapOutput::WriteRecord(const QString& name, const QString& gridRef, const QString& symbol) {
  if (!file_) return;
  ++pinNumber_;  // every written record uses up a pin number, as on the Virtual Earth page
  const QString accepted = checker_.CheckGridRef(gridRef);
  if (accepted.isEmpty()) return;
  const auto position = GridRefToWgs84(converter_, accepted);
  if (!position) return;
  Put((placed_ == 0 ? "\n[" : ",\n[") + QByteArray::number(pinNumber_) + ',' + Coordinate(position->latitude) + ',' +
      Coordinate(position->longitude) + ',' + JsonStringForScript(symbol) + ',' +
      JsonStringForScript(ReplaceFirstAmpersand(name)) + ',' + JsonStringForScript(gridRef) + ']');
  ++placed_;
  ++symbolRecords_[symbol];
}

void WebMapOutput::Finish() {
  if (!file_) return;
  std::vector<std::pair<QString, qint64>> symbols(symbolRecords_.begin(), symbolRecords_.end());
  std::stable_sort(symbols.begin(), symbols.end(),
                   [](const auto& a, const auto& b) { return SymbolRank(a.first) < SymbolRank(b.first); });
  QByteArray symbolData = "[";
  for (size_t i = 0; i < symbols.size(); ++i) {
    if (i > 0) symbolData += ",\n";
    symbolData += "{\"symbol\":" + JsonStringForScript(symbols[i].first) +
                  ",\"label\":" + JsonStringForScript(SymbolLabel(symbols[i].first)) +
                  ",\"colour\":\"" + Palette()[static_cast<qsizetype>(i) % Palette().size()].toLatin1() +
                  "\",\"records\":" + QByteArray::number(symbols[i].second) + '}';
  }
  symbolData += ']';
  Put("\n]</script>\n"
      "<script type=\"application/json\" id=\"fenwright-symbols\">" + symbolData + "</script>\n"
      "<script>\n" + Resource("page.js") + "</script>\n"
      "</body>\n"
      "</html>\n");
  FinishReplacing(file_, pending_);
}

}  // namespace fenwright
