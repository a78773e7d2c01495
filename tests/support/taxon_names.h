#pragma once
#include <QString>

namespace fenwright::test {

// A made-up but plausible species name for a number: 320 binomials, then varieties.
QString GeneratedSpeciesName(int index);

}  // namespace fenwright::test
