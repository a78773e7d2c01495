#pragma once
// One description per kind of data source: its name in the source list, the engine it
// is read through, what the main window offers for it, and how its extraction is made.
// Adding a source means a row here and a folder or file of its own, never a switch in
// the run.
#include "app/export_settings.h"
#include "engines/database.h"
#include "sources/extraction.h"

#include <QString>
#include <array>
#include <memory>
#include <optional>

namespace fenwright {

class Clock;
class DateReader;
class InputFiles;
class Prompts;
struct RecordFilterSet;

// What an extraction is made from: everything of the run it may read.
struct ExtractionSetup {
  const ExportSettings& settings;
  const RecordFilterSet& filters;
  const EngineSet& engines;
  DateReader& dates;
  Prompts& prompts;  // where lookups report their own failures
  const Clock& clock;
  const InputFiles& inputs;
  // Recorder sources: one query per sample, occurrence and row, as the recording
  // program reads, instead of a few streams (the reference the streams are tested
  // against).
  bool queryPerRow = false;
  // Recorder 6: the preferred-name switch of the program, which outlives the run.
  bool* preferredNameSwitch = nullptr;
};

// What the main window offers while the source is chosen.
struct SourceOffers {
  bool surveyList = false;            // the survey list and its "?" button
  bool countTwoAndUserFields = false; // "&Use Count Two In Marlpit" and the user-field lists
  bool sampleMethodAndStage = true;   // the "Sample Method" and "Stage" symbol sources
  bool dataFilters = false;           // "&Data Filters"
};

struct SourceKind {
  SourceCode code;
  QString name;                       // the source list's text, e.g. "Recorder 6"
  std::optional<EngineKind> engine;   // the engine its database is opened through; none: a text file
  SourceOffers offers;
  bool cancellable = false;           // a stop request (the progress bar, Ctrl-C) stops its loop
  // The extraction of one run; null when this build cannot read the source.
  std::unique_ptr<Extraction> (*makeExtraction)(const ExtractionSetup& setup);
  // Why a run cannot start at all with these settings, checked before anything is
  // opened (Recorder 2002: "Cannot Locate Species Dictionary"); null when nothing is.
  std::optional<QString> (*cannotStart)(const ExportSettings& settings) = nullptr;
};

// Every source kind, in the order of the main window's source list.
const std::array<SourceKind, 6>& SourceKinds();
const SourceKind& KindOf(SourceCode code);
QString SourceName(SourceCode code);

// What ends a run's extraction loop before the end of its source, asked through the
// run's feedback after each step of the loop (a sample, a row, a line). "&First 500
// Records Only": more than 500 records kept; the step in hand is finished first, so a
// run writes at least 501 records when the source has them, and may write more when one
// sample holds several. A stop request: where the source kind is cancellable (every kind
// is: a long read of any source can be stopped); a loop of a kind that was not would ask
// as well, and run to its end.
StopRules ExtractionStopRules(const ExportSettings& settings);

// Whether a symbol rule is offered for a source: no sample method or stage for Levana.
bool OffersSymbolRule(SourceCode code, SymbolRule rule);

}  // namespace fenwright
