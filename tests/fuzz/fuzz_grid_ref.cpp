// Grid references: the shape check every record's reference passes, and the readers
// that turn British and Irish references into metres. An accepted reference is accepted
// again as it stands.
#include "fuzz_common.h"
#include "spatial/grid_ref.h"
#include "spatial/lat_long.h"

#include <cmath>

using namespace fenwright;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  const QString text = fuzz::Text(data, size);
  GridRefChecker checker;
  const QString checked = checker.CheckGridRef(text);
  FUZZ_CHECK(checked == CheckGridRefShape(text));
  FUZZ_CHECK(checker.CheckGridRef(text) == checked);  // remembered
  if (!checked.isEmpty()) FUZZ_CHECK(CheckGridRefShape(checked) == checked);
  for (const QString& reference : {text, checked}) {
    // The readers take any text, though the runs give them accepted references only: a
    // place is a finite one (corpus: part-past-any-number).
    if (const auto british = GridRefToEastNorth(reference))
      FUZZ_CHECK(std::isfinite(british->easting) && std::isfinite(british->northing));
    if (const auto irish = IrishGridRefToEastNorth(reference))
      FUZZ_CHECK(std::isfinite(irish->easting) && std::isfinite(irish->northing));
  }
  // An accepted British reference lies on the grid, south of the origin only in the
  // squares below it.
  if (!checked.isEmpty())
    if (const auto british = GridRefToEastNorth(checked)) FUZZ_CHECK(british->easting >= 0 && british->northing >= -100000);
  return 0;
}
