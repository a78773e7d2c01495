#pragma once
#include <QString>

namespace fenwright::test {

// A made-up but plausible species name for a number: 320 binomials, then varieties.
QString GeneratedSpeciesName(int index);

// Names as a county recording scheme's data holds them, 10 to 60 characters: many
// genera and epithets, some with a subgenus, subspecies, authority or "agg.", a few
// with letters beyond ASCII. Distinct for the first few thousand numbers.
QString RealisticSpeciesName(int index);

}  // namespace fenwright::test
