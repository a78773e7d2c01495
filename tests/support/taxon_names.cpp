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

namespace fenwright::test {

QString RealisticSpeciesName(int index) {
  static const char* genera[] = {
      "Bombus", "Andrena", "Aglais", "Carabus", "Bufo", "Quercus", "Erithacus", "Pieris", "Lasius", "Formica",
      "Myrmica", "Vespula", "Sorex", "Rana", "Turdus", "Parus", "Lycaena", "Polyommatus", "Zygaena", "Noctua",
      "Xestia", "Agrotis", "Orthosia", "Catocala", "Coenagrion", "Aeshna", "Sympetrum", "Libellula", "Chorthippus",
      "Tetrix", "Pterostichus", "Harpalus", "Amara", "Bembidion", "Staphylinus", "Coccinella", "Adalia", "Chrysolina",
      "Otiorhynchus", "Nebria", "Ranunculus", "Carex", "Juncus", "Festuca", "Agrostis", "Poa", "Salix", "Rubus",
      "Rosa", "Sorbus", "Euphrasia", "Taraxacum", "Hieracium", "Sphagnum", "Bryum", "Dicranum", "Hypnum", "Cladonia",
      "Peltigera", "Usnea", "Russula", "Lactarius", "Cortinarius", "Amanita", "Boletus", "Mycena", "Helix", "Cepaea",
      "Arion", "Limax", "Oxychilus", "Vertigo", "Pisidium", "Gammarus", "Asellus", "Daphnia", "Lumbricus", "Talpa",
      "Myotis", "Pipistrellus", "Plecotus", "Sciurus", "Meles", "Vulpes", "Lutra", "Triturus", "Lissotriton", "Anguis",
      "Zootoca", "Natrix", "Vipera", "Anas", "Aythya", "Tringa", "Calidris", "Larus", "Sterna", "Acrocephalus"};
  static const char* epithets[] = {
      "pratorum", "vulgaris", "urticae", "nemoralis", "bufo", "robur", "rubecula", "napi", "niger", "rufa",
      "rubra", "germanica", "araneus", "temporaria", "merula", "major", "minor", "sylvatica", "agrestis", "montana",
      "phlaeas", "icarus", "filipendulae", "pronuba", "c-nigrum", "segetum", "gothica", "nupta", "puella", "cyanea",
      "striolatum", "depressa", "brunneus", "undulata", "madidus", "rufipes", "aenea", "lampros", "olens",
      "septempunctata", "bipunctata", "polita", "sulcatus", "brevicollis", "acris", "nigra", "effusus", "ovina",
      "capillaris", "annua", "cinerea", "fruticosus", "canina", "aucuparia", "officinalis", "officinale",
      "umbellatum", "palustre", "capillare", "scoparium", "cupressiforme", "portentosa", "canina", "barbata",
      "ochroleuca", "deliciosus", "violaceus", "muscaria", "edulis", "galericulata", "aspersa", "hortensis", "ater",
      "maximus", "cellarius", "pygmaea", "casertanum", "pulex", "aquaticus", "magna", "terrestris", "europaea",
      "daubentonii", "pipistrellus", "auritus", "vulgaris", "meles", "vulpes", "lutra", "cristatus", "helveticus",
      "fragilis", "vivipara", "helvetica", "berus", "platyrhynchos", "fuligula", "totanus", "alpina", "argentatus",
      "hirundo", "scirpaceus", "schoenobaenus", "caeruleus", "palumbus", "pyrrhula", "flavescens", "longicornis"};
  static const char* authors[] = {"(Linnaeus, 1758)", "L.", "(Fabricius, 1775)", "Hedw.", "(Schreber, 1774)",
                                  "Stephens, 1828", "(Denis & Schiffermüller, 1775)", "Müll.Arg."};
  static const char* subgenera[] = {"Pyrobombus", "Melanobombus", "Thoracobombus", "Psithyrus", "Euandrena",
                                    "Taeniandrena", "Poecilus", "Platyderus"};
  constexpr int kGenera = sizeof genera / sizeof *genera;
  constexpr int kEpithets = sizeof epithets / sizeof *epithets;
  // Spread the numbers over the combinations so that neighbouring numbers differ.
  const unsigned mixed = static_cast<unsigned>(index) * 2654435761u;
  QString name = QString::fromLatin1(genera[index % kGenera]);
  if (mixed % 11 == 0) name += QStringLiteral(" (%1)").arg(QLatin1String(subgenera[(mixed >> 8) % 8]));
  name += QLatin1Char(' ') + QString::fromLatin1(epithets[(index / kGenera) % kEpithets]);
  const int variant = index / (kGenera * kEpithets / 4);
  if (variant > 0) name += QStringLiteral(" subsp. %1").arg(QLatin1String(epithets[(index * 7 + variant) % kEpithets]));
  switch ((mixed >> 4) % 5) {
    case 0: name += QLatin1Char(' ') + QString::fromUtf8(authors[(mixed >> 12) % 8]); break;
    case 1: name += QStringLiteral(" agg."); break;
    default: break;
  }
  return name.left(60);
}

}  // namespace fenwright::test
