#include "export/web_map_output.h"

#include "base/run_error.h"
#include "export/map_outputs.h"
#include "symbols/symbol_codes.h"
#include "symbols/symbol_looks.h"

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

SymbolLook LookOfSymbol(const QString& symbol) {
  if (symbol.size() != 1 || symbol[0].unicode() > 0x7f) return {};
  return LookOf(symbol[0].toLatin1());
}

// The key's texts by symbol, in the key's order ("A  Before 1998" -> A, "Before 1998");
// a symbol on several lines (two sample methods given one symbol) has their texts
// joined.
std::vector<std::pair<QString, QString>> KeyTexts(const QStringList& keyLines) {
  std::vector<std::pair<QString, QString>> texts;
  for (const QString& line : keyLines) {
    const qsizetype gap = line.indexOf(QLatin1String("  "));
    if (gap <= 0) continue;
    const QString symbol = line.left(gap), text = line.mid(gap + 2).trimmed();
    auto known = std::find_if(texts.begin(), texts.end(), [&](const auto& t) { return t.first == symbol; });
    if (known == texts.end())
      texts.emplace_back(symbol, text);
    else
      known->second += QStringLiteral("; ") + text;
  }
  return texts;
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

std::optional<PlacedSquare> PlaceSquare(LatLongConverter& converter, const QString& reference) {
  if (reference.size() < 3) return std::nullopt;
  // An Irish reference has one letter before its digits, a British one two.
  const bool irish = reference[1].isDigit();
  const auto corner = irish ? IrishGridRefToEastNorth(reference) : GridRefToEastNorth(reference);
  if (!corner) return std::nullopt;
  double side = 0;
  if (!irish && reference.size() == 5) {
    side = 2000;  // a tetrad
  } else if (!irish && reference.size() == 6 && !reference.back().isDigit()) {
    side = 5000;  // a quadrant
  } else {
    const qsizetype digits = reference.size() - (irish ? 1 : 2);
    side = 100000;
    for (qsizetype d = 0; d < digits; d += 2) side /= 10;
  }
  const double easting = corner->easting + side / 2, northing = corner->northing + side / 2;
  const LatLong centre = irish ? Tm65ToWgs84(converter.ProjectIrish(easting, northing))
                               : Osgb36ToWgs84(converter.Project(easting, northing));
  return PlacedSquare{centre, side};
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
  const auto square = PlaceSquare(converter_, accepted);
  if (!square) return;
  ++symbolRecords_[symbol];
  if (LookOfSymbol(symbol).shape == SymbolShape::Nothing) return;  // "-": DMAP plots nothing
  Put((placed_ == 0 ? "\n[" : ",\n[") + QByteArray::number(pinNumber_) + ',' + Coordinate(square->centre.latitude) +
      ',' + Coordinate(square->centre.longitude) + ',' + JsonStringForScript(symbol) + ',' +
      JsonStringForScript(ReplaceFirstAmpersand(name)) + ',' + JsonStringForScript(gridRef) + ',' +
      QByteArray::number(square->side) + ']');
  ++placed_;
}

void WebMapOutput::Finish() {
  if (!file_) return;
  // The key's symbols first, in the key's order, then any other symbol in the order of
  // DMAP's symbol list.
  const auto keyTexts = KeyTexts(keyLines_);
  auto keyRank = [&](const QString& symbol) {
    const auto at = std::find_if(keyTexts.begin(), keyTexts.end(), [&](const auto& t) { return t.first == symbol; });
    return at == keyTexts.end() ? static_cast<int>(keyTexts.size()) : static_cast<int>(at - keyTexts.begin());
  };
  std::vector<std::pair<QString, qint64>> symbols(symbolRecords_.begin(), symbolRecords_.end());
  std::stable_sort(symbols.begin(), symbols.end(), [&](const auto& a, const auto& b) {
    return std::pair(keyRank(a.first), SymbolRank(a.first)) < std::pair(keyRank(b.first), SymbolRank(b.first));
  });
  QByteArray symbolData = "[";
  for (size_t i = 0; i < symbols.size(); ++i) {
    const QString& symbol = symbols[i].first;
    const int rank = keyRank(symbol);
    const QString label = rank < static_cast<int>(keyTexts.size()) ? keyTexts[rank].second : SymbolLabel(symbol);
    const SymbolLook look = LookOfSymbol(symbol);
    if (i > 0) symbolData += ",\n";
    symbolData += "{\"symbol\":" + JsonStringForScript(symbol) + ",\"label\":" + JsonStringForScript(label) +
                  ",\"shape\":\"" + ShapeName(look.shape).toLatin1() + "\",\"fill\":\"" + FillName(look.fill).toLatin1() +
                  "\",\"scale\":" + QByteArray::number(look.Scale(), 'g', 4) +
                  ",\"character\":" + JsonStringForScript(look.character ? QString(QLatin1Char(look.character)) : QString()) +
                  ",\"records\":" + QByteArray::number(symbols[i].second) + '}';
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
