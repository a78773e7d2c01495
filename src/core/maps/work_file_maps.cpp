/*
 * Reads the sorted work file in fixed-length records, hands each selected record's species name,
 * grid reference and symbol to a SpeciesMapCollector, and returns the maps with their bounds and
 * counts.
 */
#include "maps/work_file_maps.h"

#include "base/run_error.h"
#include "base/text_codec.h"
#include "export/work_file.h"

#include <QFile>

namespace fenwright {

WorkFileMaps ReadWorkFileMaps(const QString& path, const WorkFileMapOptions& options) {
  using L = WorkRecordLayout;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) throw FileError(file, path);
  SortedRecordReader reader(options.preferredOrder, options.speciesSelection);
  SpeciesMapCollector collector(options.resolution, options.tidyNames);
  while (true) {
    // Only whole records are read from each chunk; a part record left over is skipped by the
    // division below.
    const QByteArray chunk = file.read(8192 * L::kLength);
    // An empty read is either the end of the file or a failure, and error() tells the two apart.
    if (chunk.isEmpty()) {
      if (file.error() != QFileDevice::NoError) throw FileError(file, path);
      break;
    }
    const qint64 whole = chunk.size() / L::kLength;
    for (qint64 r = 0; r < whole; ++r) {
      const SortedRecord record = reader.Read(chunk.constData() + r * L::kLength);
      if (!record.selected) continue;
      collector.Add(reader.speciesName(), FromWindows1252(record.gridRef), FromWindows1252(record.symbol));
    }
  }
  WorkFileMaps maps;
  maps.bounds = collector.bounds();
  maps.recordCount = collector.recordCount();
  maps.unplacedCount = collector.unplacedCount();
  // Last, because Take leaves the collector empty; its bounds and counts are copied first.
  maps.species = collector.Take();
  return maps;
}

}  // namespace fenwright
