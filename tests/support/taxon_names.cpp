/*
 * Turns a number into a made-up name with no stored state, so the same number always gives the
 * same name. GeneratedSpeciesName cycles two short lists. GeneratedTaxonName picks a genus and an
 * epithet from lists of 47 and 71 by the number's remainders, and a name form from a cycle of 40.
 * It then pads very short names and clips long ones to 60 characters at a word break.
 */
#include "support/taxon_names.h"

#include <iterator>

namespace fenwright::test {

QString GeneratedSpeciesName(int index) {
  static const char* genera[] = {"Bombus", "Andrena", "Aglais", "Carabus", "Bufo", "Quercus", "Erithacus", "Pieris",
                                 "Lasius", "Formica", "Myrmica", "Vespula", "Sorex", "Rana", "Turdus", "Parus"};
  static const char* epithets[] = {"pratorum", "vulgaris", "urticae", "nemoralis", "bufo", "robur", "rubecula",
                                   "napi", "niger", "rufa", "rubra", "germanica", "araneus", "temporaria", "merula",
                                   "major", "minor", "sylvatica", "agrestis", "montana"};
  // The genus comes from the remainder by 16 and the epithet from the quotient by 16 modulo 20, so
  // 0 to 319 give distinct pairs: 17 gives Andrena vulgaris, and 650 gives Myrmica pratorum plus "
  // var. 2" (650 / 320).
  QString name = QStringLiteral("%1 %2").arg(QLatin1String(genera[index % 16]), QLatin1String(epithets[(index / 16) % 20]));
  if (index >= 320) name += QStringLiteral(" var. %1").arg(index / 320);
  return name;
}

namespace {

// 47 and 71 have no common factor, so every (genus, epithet) pair comes once in 3337
// numbers.
const char* const kGenera[] = {
    "Bombus",      "Andrena",      "Aglais",      "Carabus",     "Pterostichus", "Quercus",    "Erithacus",
    "Pieris",      "Lasius",       "Formica",     "Myrmica",     "Vespula",      "Sorex",      "Rana",
    "Turdus",      "Cyanistes",    "Ranunculus",  "Carex",       "Juncus",       "Hieracium",  "Taraxacum",
    "Rubus",       "Salix",        "Sphagnum",    "Bryum",        "Cladonia",     "Eupithecia", "Xestia",
    "Agrotis",     "Noctua",       "Coenagrion",  "Sympetrum",   "Aeshna",       "Helophilus", "Eristalis",
    "Syrphus",     "Cepaea",       "Oxychilus",   "Limax",       "Dytiscus",     "Hydroporus", "Stenus",
    "Philonthus",  "Nebria",       "Amara",       "Harpalus",    "Ophrys"};
const char* const kEpithets[] = {
    "pratorum",    "vulgaris",     "urticae",     "nemoralis",   "robur",        "rubecula",   "napi",
    "niger",       "rufa",         "rubra",       "germanica",   "araneus",      "temporaria", "merula",
    "major",       "minor",        "sylvatica",   "agrestis",    "montana",      "acris",      "flacca",
    "effusus",     "officinale",   "fruticosus",  "cinerea",     "palustre",     "capillare",  "portentosa",
    "pusillata",   "c-nigrum",     "segetum",     "pronuba",     "puella",       "striolatum", "cyanea",
    "pendulus",    "tenax",        "ribesii",     "hortensis",   "cellarius",    "maximus",    "marginalis",
    "palustris",   "juno",         "varians",     "brevicollis", "aenea",        "affinis",    "apifera",
    "lapidarius",  "hortorum",     "fulva",       "haworthii",   "lucorum",      "terrestris", "hypnorum",
    "pascuorum",   "sylvestris",   "arvensis",    "elegans",     "caeruleus",    "muralis",    "hirsuta",
    "lanceolata",  "aquatica",     "borealis",    "septentrionalis", "occidentalis", "obscura", "pallida",
    "viridis"};
const char* const kInfraspecific[] = {"nigra", "alba", "scotica", "hibernica", "britannica", "major", "minor",
                                      "atlantica", "vulgaris", "typica"};
const char* const kSubgenera[] = {"Pyrobombus", "Melanobombus", "Thoracobombus", "Psithyrus", "Megabombus",
                                  "Alpinobombus"};
const char* const kAdjectives[] = {"Common", "Lesser", "Greater", "Small", "Large", "Marsh", "Wood", "Heath",
                                   "Northern", "Scarce", "Dark", "Pale", "Spotted", "Striped", "Red", "Green",
                                   "Golden", "Silver", "Grey", "Brown", "Black-veined", "White-letter", "Downy",
                                   "Hairy", "Water", "Sand", "Field", "Meadow", "Hedge", "Garden"};
const char* const kNouns[] = {"Toad", "Frog", "Newt", "Shrew", "Vole", "Warbler", "Bunting", "Tit", "Sedge",
                              "Rush", "Buttercup", "Orchid", "Damselfly", "Darter", "Hawker", "Hoverfly", "Snail",
                              "Slug", "Ground Beetle", "Diving Beetle", "Rove Beetle", "Moth", "Pug", "Carpet",
                              "Wainscot", "Bumblebee", "Mining Bee", "Ant", "Wasp", "Bramble", "Willow", "Moss",
                              "Lichen", "Dandelion", "Hawkweed", "Fern", "Horsetail"};
// English names after a person, the way dictionaries hold them.
const char* const kEponyms[] = {"Bewick's Swan", "Leisler's Bat", "Cetti's Warbler", "Savi's Warbler",
                                "Montagu's Harrier", "Daubenton's Bat", "Natterer's Bat", "Bechstein's Bat",
                                "Brandt's Bat", "Wilson's Filmy-fern", "Tunbridge Filmy-fern", "Smith's Pea",
                                "Fisher's Estuarine Moth", "Blair's Shoulder-knot", "Barrett's Marbled Coronet",
                                "Mathew's Wainscot", "Weaver's Wave", "Haworth's Minor", "Hübner's Wave",
                                "Dickie's Bladder-fern", "Lady's Bedstraw", "Shepherd's Purse"};

// Gives the length of a fixed array as an int, taken from its type, so the moduli below follow the
// tables if entries are added or removed.
template <typename T, size_t N>
constexpr int Count(const T (&)[N]) {
  return int(N);
}

// Drops whole trailing words one at a time until the name is at most 60 characters, so a clipped
// name ends at a word break.
QString Clipped(QString name) {
  while (name.size() > 60) name = name.left(name.lastIndexOf(QLatin1Char(' ')));
  return name;
}

}  // namespace

QString GeneratedTaxonName(int index) {
  const int g = index % Count(kGenera);
  const int e = index % Count(kEpithets);
  const QString genus = QLatin1String(kGenera[g]);
  const QString epithet = QLatin1String(kEpithets[e]);
  const QString binomial = genus + QLatin1Char(' ') + epithet;
  // The form from the number's place in a cycle of 40, which does not divide the pair
  // cycle, so every pair appears in every form over many numbers.
  const int form = (index * 7 + index / 3337) % 40;
  // The infraspecific word changes only every seven numbers, apart from genus and epithet: numbers
  // 14 to 20 all take scotica.
  const QString other = QLatin1String(kInfraspecific[(index / 7) % Count(kInfraspecific)]);
  QString name;
  // Of the 40 forms, 22 give the plain binomial, 4 a subspecies, 2 a variety, 2 a subgenus, 2 an
  // aggregate, and 1 each a hybrid or "sp.". Four give an English name, 1 an eponym, and the last,
  // 39, "s. str.". For example, 0 gives form 0, Bombus pratorum, and 5 gives form 35, Marsh
  // Warbler (Quercus rubecula).
  if (form < 22) {
    name = binomial;
  } else if (form < 26) {
    name = binomial + QStringLiteral(" subsp. ") + other;
  } else if (form < 28) {
    name = binomial + QStringLiteral(" var. ") + other;
  } else if (form < 30) {
    // For example, 4 gives form 28 and "Pterostichus (Megabombus) robur".
    name = genus + QStringLiteral(" (") + QLatin1String(kSubgenera[index % Count(kSubgenera)]) + QStringLiteral(") ") + epithet;
  } else if (form < 32) {
    // For example, 10 gives form 30 and "Myrmica germanica agg."; form 31 takes "sens. lat."
    // instead.
    name = binomial + (form == 30 ? QStringLiteral(" agg.") : QStringLiteral(" sens. lat."));
  } else if (form == 32) {
    // The second parent keeps the genus and takes the epithet five places on, which with 71
    // epithets is never the first one.
    name = binomial + QStringLiteral(" × ") + genus + QLatin1Char(' ') + QLatin1String(kEpithets[(e + 5) % Count(kEpithets)]);
  } else if (form == 33) {
    // The number after "sp." runs from 1 to 97, from the remainder by 97.
    name = genus + QStringLiteral(" sp. ") + QString::number(index % 97 + 1);
  } else if (form < 38) {
    // An English name; the pair (noun, adjective) repeats only after 1110 numbers, and
    // the scientific name it stands for keeps it apart from its namesakes.
    name = QLatin1String(kAdjectives[index % Count(kAdjectives)]) + QLatin1Char(' ') +
           QLatin1String(kNouns[index % Count(kNouns)]) + QStringLiteral(" (") + binomial + QLatin1Char(')');
  } else if (form == 38) {
    name = QString::fromUtf8(kEponyms[index % Count(kEponyms)]);
    // Numbers below the table's 22 entries keep the bare English name; later ones add their
    // binomial, so repeated eponyms stay apart.
    if (index >= Count(kEponyms)) name += QStringLiteral(" (") + binomial + QLatin1Char(')');
  } else {
    name = binomial + QStringLiteral(" s. str.");
  }
  // Pads any name under 10 characters: "Rana rufa" (9) would become "Rana rufa agg.".
  if (name.size() < 10) name += QStringLiteral(" agg.");
  return Clipped(name);
}

}  // namespace fenwright::test

