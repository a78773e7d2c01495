#pragma once
// What an extraction loop works with during a run: the settings, the host, the record
// builder, the run's readers and the error policy that decides after a failure whether
// the failing step runs again, is skipped, or the run jumps to its wrap-up.
#include "app/report_error.h"
#include "export/run.h"
#include "export/work_file.h"
#include "base/dates.h"
#include "spatial/grid_ref.h"

#include <exception>

namespace fenwright {

// Thrown to leave the extraction for the wrap-up.
struct JumpToWrapUp {};
// Thrown to start the extraction again (a new password was given).
struct RestartExtraction {};

class RunContext {
 public:
  RunContext(const ExportSettings& settings, const RecordFilterSet& filters, RunHost& host,
             const RunEnvironment& environment, RecordBuilder& builder, DateReader& dates);

  const ExportSettings& settings;
  const RecordFilterSet& filters;
  RunHost& host;
  const RunEnvironment& environment;
  DateReader& dates;
  GridRefChecker grid;

  QString DateWarnings;
  QString DatabasePassword;
  QString DictionaryPath;
  QString LastField;  // named in the structure question
  QString LastQuery;

  qint64 RecordCount() const { return builder_.RecordCount(); }
  // "First 500 Records Only" and more than 500 written.
  bool First500Reached() const { return settings.First500Only && builder_.RecordCount() > 500; }

  // Runs one step under the run's error policy. True when it succeeded; false when it
  // failed and the run goes on after it. Throws JumpToWrapUp or RestartExtraction.
  template <class Step>
  bool Attempt(Step&& step) {
    while (true) {
      try {
        step();
        return true;
      } catch (const JumpToWrapUp&) {
        throw;
      } catch (const RestartExtraction&) {
        throw;
      } catch (...) {
        if (!Continue(HandleCurrentException())) return false;
      }
    }
  }
  // AddWorkRecord under the policy.
  bool AddWorkRecord(Occurrence& occurrence);

  // Applies the policy to the exception being handled (inside a catch block).
  enum class Action { Retry, GoOn, WrapUp, Restart };
  Action HandleCurrentException();

  int errorsReported() const { return errorsReported_; }

 private:
  // True to run the step again; false to go on after it; throws for the other actions.
  static bool Continue(Action action);
  Action Report(qint64 number, const QString& description);

  RecordBuilder& builder_;
  ErrorReporter reporter_;
  bool structureErrorsSilenced_ = false;
  int errorsReported_ = 0;
};

}  // namespace fenwright
