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
    if (const auto british = GridRefToEastNorth(reference)) {
      FUZZ_CHECK(std::isfinite(british->easting) && std::isfinite(british->northing));
      FUZZ_CHECK(british->easting >= 0 && british->northing >= 0);
    }
    if (const auto irish = IrishGridRefToEastNorth(reference))
      FUZZ_CHECK(std::isfinite(irish->easting) && std::isfinite(irish->northing));
  }
  return 0;
}
