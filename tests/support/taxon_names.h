#pragma once
#include <QString>

namespace fenwright::test {

// A made-up but plausible species name for a number: 320 binomials, then varieties.
QString GeneratedSpeciesName(int index);

// A made-up taxon name as a species dictionary lists them, 10 to 60 characters:
// mostly binomials, with subspecies, subgenera, aggregates, hybrids ("×"), "sp." and
// "sens. lat." forms, and English names (some with an apostrophe, as "Bewick's Swan").
// The first 3000 are all different.
QString GeneratedTaxonName(int index);

}  // namespace fenwright::test
