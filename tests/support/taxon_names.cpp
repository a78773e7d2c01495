#include "support/taxon_names.h"

namespace fenwright::test {

QString GeneratedSpeciesName(int index) {
  static const char* genera[] = {"Bombus", "Andrena", "Aglais", "Carabus", "Bufo", "Quercus", "Erithacus", "Pieris",
                                 "Lasius", "Formica", "Myrmica", "Vespula", "Sorex", "Rana", "Turdus", "Parus"};
  static const char* epithets[] = {"pratorum", "vulgaris", "urticae", "nemoralis", "bufo", "robur", "rubecula",
                                   "napi", "niger", "rufa", "rubra", "germanica", "araneus", "temporaria", "merula",
                                   "major", "minor", "sylvatica", "agrestis", "montana"};
  QString name = QStringLiteral("%1 %2").arg(QLatin1String(genera[index % 16]), QLatin1String(epithets[(index / 16) % 20]));
  if (index >= 320) name += QStringLiteral(" var. %1").arg(index / 320);
  return name;
}

}  // namespace fenwright::test
