#pragma once
// The narrow interface between a source's extraction loop and the export run that it
// feeds: the loop reads its source and hands over one Occurrence per accepted record;
// the run assigns symbols, writes the work file and decides what a failure means. The
// loop tells its position to the run's feedback and asks it after each step whether to
// go on: the run decides there, in one place, to go on, to stop at the record limit or
// to stop on request.
#include "app/attempt.h"
#include "base/feedback.h"
#include "base/run_error.h"
#include "sources/occurrence.h"

#include <QString>
#include <optional>

namespace fenwright {

// What an extraction loop sees of the run. Each step of the loop runs under the run's
// error policy (Attempt); JumpToWrapUp leaves the loop for the run's wrap-up.
class ExtractionRun : public FailurePolicy {
 public:

  // AddWorkRecord: the symbol rule, then the work file. True when a record was written.
  // Its own failures go through the run's error policy.
  virtual bool AddRecord(const Occurrence& occurrence) = 0;

  // The loop's position and its question after every step of its main loop.
  virtual Feedback& feedback() = 0;

  // The password prompt for a protected database; no value or an empty one gives up.
  virtual std::optional<QString> AskPassword(const QString& current) = 0;
  // A date text that could not be read (a text export then uses today's date).
  virtual void DateWarning(const QString& text) = 0;
  // Something the user should know that does not stop the run.
  virtual void Warning(const QString& text) = 0;
};

// One source's extraction loop, made afresh for every run.
class Extraction {
 public:
  virtual ~Extraction() = default;

  // Reads the source. Throws JumpToWrapUp when the run is to end.
  virtual void Run(ExtractionRun& run) = 0;

  // Where the loop was when a table or field was missing (empty where a source does not
  // keep it).
  virtual ErrorPlace LastPlace() const { return {}; }
};

}  // namespace fenwright
