/*
 * Tells whether a run limited to its first 500 records has gone past 500.
 */
#include "sources/extraction.h"

#include "app/export_settings.h"

namespace fenwright {

bool First500Reached(const ExportSettings& settings, const ExtractionRun& run) {
  return settings.First500Only && run.RecordCount() > 500;
}

}  // namespace fenwright
