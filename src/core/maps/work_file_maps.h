#pragma once
// The maps of the last run, read back from its sorted work file (dataout.wrk): the
// species list in the names file's order and each species' map, with names and symbols
// read as the writer pass reads them for the DMAP files. The window's map preview opens
// the last run's maps with this.
#include "maps/map_records.h"

#include <QString>
#include <vector>

namespace fenwright {

struct WorkFileMapOptions {
  bool preferredOrder = false;  // the run listed species in the preferred taxon order
  bool tidyNames = false;       // the names file lists names tidied
  QString speciesSelection;     // "[name][name]..." as the species picker answered; empty: all
  MapResolution resolution = MapResolution::Record;
};

struct WorkFileMaps {
  std::vector<SpeciesMap> species;  // in the names file's order
  SquareBounds bounds;              // of every placed square
  qint64 recordCount = 0;
  qint64 unplacedCount = 0;
};

// Reads a sorted work file whole (a part record at its end is left out). Throws
// RunError when the file cannot be read.
WorkFileMaps ReadWorkFileMaps(const QString& path, const WorkFileMapOptions& options);

}  // namespace fenwright
