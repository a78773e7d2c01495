/*
 * Converts the drawn-map choices to and from the lowercase names the command line uses, and adds
 * the atlas file's extension. Each FromName function tries every enum value's name
 * case-insensitively, so "10KM" gives TenKm and an unknown name gives nullopt.
 */
#include "export/drawn_map_choice.h"

namespace fenwright {

QString ExtentChoiceName(ExtentChoice choice) {
  return choice == ExtentChoice::Records ? QStringLiteral("records") : QStringLiteral("all");
}

std::optional<ExtentChoice> ExtentChoiceFromName(const QString& name) {
  for (ExtentChoice c : {ExtentChoice::All, ExtentChoice::Records})
    if (name.compare(ExtentChoiceName(c), Qt::CaseInsensitive) == 0) return c;
  return std::nullopt;
}

QString MapResolutionName(MapResolution resolution) {
  switch (resolution) {
    case MapResolution::TenKm: return QStringLiteral("10km");
    case MapResolution::TwoKm: return QStringLiteral("2km");
    case MapResolution::OneKm: return QStringLiteral("1km");
    // Record leaves the switch and takes the shared return below, which also catches a value
    // outside the enum.
    case MapResolution::Record: break;
  }
  return QStringLiteral("record");
}

std::optional<MapResolution> MapResolutionFromName(const QString& name) {
  for (MapResolution r : {MapResolution::Record, MapResolution::TenKm, MapResolution::TwoKm, MapResolution::OneKm})
    if (name.compare(MapResolutionName(r), Qt::CaseInsensitive) == 0) return r;
  return std::nullopt;
}

QString AtlasFileName(const QString& chosen) {
  return chosen.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive) ? chosen : chosen + QStringLiteral(".pdf");
}

}  // namespace fenwright
