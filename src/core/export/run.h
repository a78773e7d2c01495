#pragma once
// CreateFiles: the export run. It reads the source into the work file, sorts it, writes
// the DMAP files, the symbol key and the chosen map output, and reports through its host.
#include "app/export_settings.h"
#include "app/startup.h"
#include "export/dmap_output.h"
#include "export/run_host.h"
#include "export/work_file_sort.h"
#include "sources/record_filter.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace fenwright {

class DatabaseEngine;
class RunContext;

// A Google Earth file or a web map page: started at set-up, fed by the writer pass,
// finished at the wrap-up, also when the run jumped there.
class MapOutput : public RecordSink {
 public:
  virtual void Begin() = 0;
  virtual void Finish() = 0;
  virtual QString path() const = 0;
};

// One source's extraction loop.
class Extraction {
 public:
  virtual ~Extraction() = default;
  virtual void Run(RunContext& context) = 0;
};

struct RunEnvironment {
  QString programFolder;                          // holds dataout.wrk
  std::function<QDateTime()> clock;               // the run's timing
  std::function<QDate()> today;                   // "T" in dates
  std::function<bool(const QString& path)> trash; // an earlier work file goes here
  DatabaseEngine* jetEngine = nullptr;            // Access sources
  SortOptions sortOptions;
  UserOptions userOptions;
  // The map output for the run, when one is ticked (made by the caller, or by default
  // from the settings' output paths).
  std::function<std::unique_ptr<MapOutput>(const ExportSettings&)> makeMapOutput;
};

struct RunResult {
  bool started = false;         // false when the run ended before opening anything
  bool completed = false;       // the DMAP files and key were written
  bool wrappedUpEarly = false;  // an error sent the run to its wrap-up
  int errorsReported = 0;       // unexpected errors shown on the way
  qint64 recordCount = 0;
  qint64 speciesNumber = 0;
  QString completionMessage;
  QString dateWarnings;
  QString workFilePath;
  QStringList outputFiles;
};

RunResult CreateFiles(const ExportSettings& settings, const RecordFilterSet& filters, RunHost& host,
                      const RunEnvironment& environment);

// "Export Complete 12 Species, 340 Species Records. (7.00 Seconds, [48 Per Second])"
QString CompletionMessage(qint64 species, qint64 records, qint64 elapsedSeconds);
// Whole seconds between two times: how often the clock's seconds changed.
qint64 ElapsedSeconds(const QDateTime& start, const QDateTime& end);

}  // namespace fenwright
