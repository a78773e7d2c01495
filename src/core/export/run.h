#pragma once
// CreateFiles: the export run. It reads the source into the work file, sorts it, writes
// the DMAP files, the symbol key and the chosen map output, and reports through its host.
#include "app/export_settings.h"
#include "app/startup.h"
#include "base/feedback.h"
#include "engines/database.h"
#include "export/dmap_output.h"
#include "export/record_sink.h"
#include "export/run_host.h"
#include "export/work_file_sort.h"
#include "sources/record_filter.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace fenwright {

class Clock;
class InputFiles;

// What the outputs a caller adds to a run know of it: its settings and filters, and its
// symbol key as the key file (.MPK) lists it.
struct MapOutputRequest {
  const ExportSettings& settings;
  const RecordFilterSet& filters;
  std::vector<SymbolKeyEntry> key;
};
using MapOutputFactory = std::function<std::vector<std::unique_ptr<MapOutput>>(const MapOutputRequest&)>;

struct RunEnvironment {
  QString programFolder;          // holds dataout.wrk
  const Clock* clock = nullptr;   // the run's timing and "T" in dates; the computer's clock when null
  EngineSet engines;              // the engines the sources are read through (Recorder 6: its connection)
  const InputFiles* inputs = nullptr;  // where files are read from; the disk when null
  bool queryPerRow = false;       // Recorder sources read query by query (the reference)
  // The caller's feedback: it may ask the run to stop from any thread, and read how many
  // records the run has kept. The run uses one of its own when none is given.
  Feedback* feedback = nullptr;
  // Recorder 6: the program's preferred-name switch, which outlives the run.
  bool* preferredNameSwitch = nullptr;
  SortOptions sortOptions;
  UserOptions userOptions;
  // What a stop on request leaves: true (the window's stop) writes the DMAP files from
  // the records read so far; false (the command line's Ctrl-C) writes nothing and keeps
  // the earlier files as they were.
  bool writeWhenStopped = true;
  // One run at a time uses a program folder: how long a run waits for another that
  // holds the folder before it gives up (0: it gives up at once, as the window does).
  int lockWaitSeconds = 0;
  // Outputs the caller adds to the run beside the settings' map output (the drawn maps,
  // which the program makes from a library of its own): made when the run starts, fed
  // by the writer pass, finished with the DMAP files and replacing the earlier ones
  // only with them.
  MapOutputFactory extraOutputs;
};

// How a run ended, for the window and the command line to show.
enum class RunOutcome {
  // The DMAP files, the key and any map output replaced the earlier ones, from every
  // record the source gave (or the first 500 when only those were asked for). Errors
  // the user was told of and the run went on after are counted in errorsReported.
  Written,
  // Stopped on request: the files were written from the records read until the stop.
  Stopped,
  // An error ended the run (a source that failed while it was read, a lookup database
  // that failed, a file that could not be written): no earlier output was replaced.
  Failed,
  // The run wrote nothing and met no error: it could not start, no password was given,
  // or a stop on request kept the earlier files.
  NothingWritten,
};

struct RunResult {
  RunOutcome outcome = RunOutcome::NothingWritten;
  // The last line the run shows, matching the outcome: the completion message ("Export
  // Complete ..."), "Stopped after N records: the DMAP files hold only these", or what
  // failed or why nothing was written. The host's Finished receives it.
  QString outcomeMessage;
  bool started = false;         // false when the run ended before opening anything
  bool completed = false;       // the DMAP files and key were written
  bool wrappedUpEarly = false;  // an error sent the run to its wrap-up
  // Why the extraction stopped before the end of its source: None when it read it all
  // (or the run ended before reading); RecordLimit, Requested or Failed (its source
  // failed under it) when it stopped early. A completed run's DMAP files then hold only
  // the records read until the stop.
  StopReason stopReason = StopReason::None;
  int errorsReported = 0;       // unexpected errors shown on the way (the run's and its lookups')
  qint64 recordCount = 0;
  qint64 speciesNumber = 0;
  QString completionMessage;
  QString dateWarnings;  // the dates that could not be read, each once, joined by "; "
  QString workFilePath;
  QStringList outputFiles;
};

RunResult CreateFiles(const ExportSettings& settings, const RecordFilterSet& filters, RunHost& host,
                      const RunEnvironment& environment);

// "Export Complete 12 Species, 340 Species Records. (7.00 Seconds, [48 Per Second])"
QString CompletionMessage(qint64 species, qint64 records, qint64 elapsedSeconds);
// "Stopped after 120 records: the DMAP files hold only these"
QString StoppedMessage(qint64 records);
// The last line of a run that replaced nothing.
QString FailedMessage();
QString StoppedUnwrittenMessage(qint64 records);
// Whole seconds between two times: how often the clock's seconds changed.
qint64 ElapsedSeconds(const QDateTime& start, const QDateTime& end);

// The work file's path in a program folder.
QString WorkFilePath(const QString& programFolder);

}  // namespace fenwright
