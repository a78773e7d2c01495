#include "export/date_warnings.h"
#include "export/run.h"

#include "app/attempt.h"
#include "base/clock.h"
#include "base/dates.h"
#include "base/input_files.h"
#include "base/paths.h"
#include "base/run_error.h"
#include "base/temporary_files.h"
#include "export/dmap_output.h"
#include "export/error_policy.h"
#include "export/map_outputs.h"
#include "export/progress_throttle.h"
#include "export/replacing_file.h"
#include "export/run_lock.h"
#include "export/symbol_assignment.h"
#include "export/work_file.h"
#include "sources/source_kinds.h"

#include <QDir>
#include <QFileInfo>
#include <atomic>
#include <filesystem>
#include <memory>

namespace fenwright {

qint64 ElapsedSeconds(const QDateTime& start, const QDateTime& end) {
  return end.toSecsSinceEpoch() - start.toSecsSinceEpoch();
}

QString CompletionMessage(qint64 species, qint64 records, qint64 elapsed) {
  if (elapsed < 1) elapsed = 1;
  const qint64 rate = records / elapsed;
  const bool minutes = elapsed > 60;
  const double shown = minutes ? elapsed / 60.0 : static_cast<double>(elapsed);
  return QStringLiteral("Export Complete %1 Species, %2 Species Records. (%3 %4, [%5 Per Second])")
      .arg(species)
      .arg(records)
      .arg(QString::number(shown, 'f', 2), minutes ? QStringLiteral("Minutes") : QStringLiteral("Seconds"))
      .arg(rate);
}

QString StoppedMessage(qint64 records) {
  return QStringLiteral("Stopped after %1 records: the DMAP files hold only these").arg(records);
}

QString FailedMessage() {
  return QStringLiteral("Export failed: no DMAP file was written, the earlier files are as they were");
}

QString StoppedUnwrittenMessage(qint64 records) {
  return QStringLiteral("Stopped after %1 records: no DMAP file was written, the earlier files are as they were")
      .arg(records);
}

QString WorkFilePath(const QString& programFolder) {
  QString folder = programFolder;
  if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')) && !folder.endsWith(QLatin1Char('\\')))
    folder += QLatin1Char('/');
  return NativePath(folder + QStringLiteral("dataout.wrk"));
}

namespace {

// Whether two paths name the same file (through links too).
bool SameFile(const QString& a, const QString& b) {
  std::error_code error;
  return std::filesystem::equivalent(std::filesystem::path(a.toStdString()), std::filesystem::path(b.toStdString()),
                                     error) &&
         !error;
}

// The run's prompts as its lookups see them: every error they report is counted.
class CountingPrompts final : public Prompts {
 public:
  explicit CountingPrompts(Prompts& to) : to_(to) {}
  void ShowMessage(const QString& text, const QString& title) override {
    ++shown_;
    to_.ShowMessage(text, title);
  }
  bool AskRetry(const QString& text) override { return to_.AskRetry(text); }
  std::optional<QString> AskPassword(const QString& prompt, const QString& title, const QString& current) override {
    return to_.AskPassword(prompt, title, current);
  }
  StructureAnswer AskStructure(const QString& title, const QString& text) override {
    return to_.AskStructure(title, text);
  }
  std::optional<QString> AskText(const QString& prompt, const QString& title, const QString& current) override {
    return to_.AskText(prompt, title, current);
  }
  int shown() const { return shown_; }

 private:
  Prompts& to_;
  std::atomic<int> shown_{0};
};

// One export run, stage by stage. It is also what the source's extraction loop sees of
// the run: records go to the work file, progress to the host, failures to the policy.
class ExportRun final : public ExtractionRun {
 public:
  ExportRun(const ExportSettings& settings, const RecordFilterSet& filters, RunHost& host, const RunEnvironment& env)
      : settings_(settings),
        filters_(filters),
        host_(host),
        env_(env),
        clock_(env.clock ? *env.clock : SystemClock()),
        feedback_(env.feedback ? *env.feedback : ownFeedback_),
        kind_(KindOf(settings.SourceType)),
        throttle_(host),
        dates_(&clock_),
        policy_(host, clock_, env.userOptions, kind_.name),
        symbols_(settings),
        workFile_(env.sortOptions),
        builder_(symbols_, workFile_),
        lookupPrompts_(host),
        setup_{settings, filters, env.engines, dates_, lookupPrompts_, clock_,
               env.inputs ? *env.inputs : InputFiles::Disk(), env.queryPerRow, env.preferredNameSwitch} {
    const QString dmapFolder = FolderPart(settings.DmapPath);
    const QString prefix = DmapFilePrefix(settings.FilePrefix);
    namesPath_ = NativePath(dmapFolder + prefix + QStringLiteral(".NAM"));
    distributionPath_ = NativePath(dmapFolder + prefix + QStringLiteral(".DIS"));
    keyPath_ = NativePath(dmapFolder + prefix + QStringLiteral(".MPK"));
    result_.workFilePath = WorkFilePath(env.programFolder);
  }

  RunResult Execute() {
    const QDateTime start = clock_.Now();
    if (kind_.cannotStart) {
      if (const auto reason = kind_.cannotStart(settings_)) {
        host_.ShowMessage(*reason, QStringLiteral("Help"));
        result_.outcomeMessage = *reason;
        return result_;
      }
    }
    // The program folder's work file is this run's alone while it runs.
    ProgramFolderLock folderLock(env_.programFolder);
    if (!folderLock.Take(0)) {
      const int wait = env_.lockWaitSeconds;
      if (wait > 0) host_.Warning(WaitingForFolderMessage(env_.programFolder, folderLock.Holder(), wait));
      if (wait <= 0 || !folderLock.Take(wait * 1000)) {
        result_.outcome = RunOutcome::Failed;
        result_.outcomeMessage = FolderInUseMessage(env_.programFolder, folderLock.Holder());
        result_.errorsReported = 1;
        host_.ShowMessage(result_.outcomeMessage, QStringLiteral("Help"));
        return result_;
      }
    }
    if (kind_.makeExtraction) extraction_ = kind_.makeExtraction(setup_);
    result_.started = true;
    // The loop's stops are decided by the feedback, under the rules of the source.
    feedback_.Begin(ExtractionStopRules(settings_), [this](qint64 maximum, qint64 value) { ShowProgress(maximum, value); });
    host_.SetEnables(false);
    throttle_.PhaseStarted(RunPhase::CreatingFiles);
    try {
      CheckDmapFolder();
      OpenWorkFile();
      BeginMapOutput();
      Extract();
      // A source that failed under the loop gave only part of its records: they replace
      // nothing. A stop on request writes them only where the caller asks for that.
      if (feedback_.stopReason() == StopReason::Failed) throw JumpToWrapUp{};
      if (feedback_.stopReason() == StopReason::Requested && !env_.writeWhenStopped) {
        stoppedUnwritten_ = true;
        throw JumpToWrapUp{};
      }
      WriteOutputFiles();
      WriteKey();
      FinishMapOutput();
      ReplaceOutputs();
      result_.completed = true;
    } catch (const JumpToWrapUp&) {
      result_.wrappedUpEarly = !stoppedUnwritten_;
    }
    WrapUp();
    Finish(start);
    return result_;
  }

  // ---- what the extraction loop sees ----------------------------------------------

  bool AddRecord(const Occurrence& occurrence) override {
    bool written = false;
    Attempt(*this, [&] { written = builder_.AddWorkRecord(occurrence); });
    if (builder_.fileFailed()) throw JumpToWrapUp{};  // no further record can be kept
    if (written) {
      feedback_.RecordKept();
      throttle_.RecordWritten(builder_.RecordCount(), kind_.cancellable);
    }
    return written;
  }
  Feedback& feedback() override { return feedback_; }
  bool RetryAfterFailure() override {
    const RunError error = CurrentError().At(extraction_ ? extraction_->LastPlace() : ErrorPlace{});
    // A lost connection or a reader that died: nothing more can be read from the source,
    // and what was read is not the whole of it.
    const bool sourceLost = error.kind() == ErrorKind::ConnectionClosed || error.kind() == ErrorKind::ReaderFailed;
    if (sourceLost && extracting_) feedback_.Fail();
    switch (policy_.Handle(error)) {
      case RunErrorPolicy::Action::Retry:
        if (!sourceLost) return true;
        break;
      case RunErrorPolicy::Action::GoOn:
        if (!(sourceLost && extracting_)) return false;
        break;
      case RunErrorPolicy::Action::WrapUp: break;
    }
    throw JumpToWrapUp{};
  }
  std::optional<QString> AskPassword(const QString& current) override {
    auto answer =
        host_.AskPassword(QStringLiteral("Enter Password"), QStringLiteral("Database Is Password Protected"), current);
    passwordDeclined_ = !answer || answer->isEmpty();
    return answer;
  }
  void DateWarning(const QString& text) override {
    dateWarnings_.Add(text);
  }
  void Warning(const QString& text) override { host_.Warning(text); }

 private:
  // ---- the stages -----------------------------------------------------------------

  // The DMAP files go to the DMAP program's folder, which must exist (it is never
  // created): found missing before the source is read rather than after.
  void CheckDmapFolder() {
    const bool found = Attempt(*this, [&] {
      const QString folder = FolderPart(settings_.DmapPath);
      const ResolvedPath resolved = ResolvePath(folder);
      if (!resolved.ok()) throw RunError(ErrorKind::PathNotFound, QStringLiteral("Path not found: ") + resolved.problem);
      if (!QFileInfo(resolved.native).isDir())
        throw RunError(ErrorKind::PathNotFound,
                       QStringLiteral("Path not found: the DMAP folder %1 does not exist (the DMAP files are written "
                                      "beside the DMAP program)").arg(folder.isEmpty() ? QStringLiteral("\"\"") : folder));
    });
    if (!found) throw JumpToWrapUp{};
    hadDmapFiles_ = QFileInfo::exists(namesPath_) || QFileInfo::exists(distributionPath_);
  }

  // The work file replaces the previous run's. Something that is not a file at its
  // place, or the data file itself, is left alone and ends the run.
  void OpenWorkFile() {
    const QString& path = result_.workFilePath;
    Attempt(*this, [&] {
      const ResolvedPath folder = ResolvePath(env_.programFolder);
      if (!folder.ok()) throw RunError(ErrorKind::PathNotFound, QStringLiteral("Path not found: ") + folder.problem);
      const QFileInfo info(path);
      QDir().mkpath(info.absolutePath());
      if (info.exists() && !info.isFile())
        throw RunError(ErrorKind::FileAccess,
                       QStringLiteral("The work file %1 cannot be written: something other than a file is there").arg(path));
      if (SameFile(path, NativePath(settings_.DataPath)))
        throw RunError(ErrorKind::FileAccess,
                       QStringLiteral("The data file %1 is the work file of the program folder; choose another data "
                                      "file or program folder").arg(settings_.DataPath));
      // Sort files and part-written files that a run stopped on the way left behind.
      RemoveLeftoverTemporaryFiles(path, {QStringLiteral("run"), QStringLiteral("new")});
      for (const QString& output : {namesPath_, distributionPath_, keyPath_})
        RemoveLeftoverTemporaryFiles(output, {QStringLiteral("new")});
      workFile_.Open(path);
    });
    if (!workFile_.isOpen()) throw JumpToWrapUp{};
  }

  void BeginMapOutput() {
    mapOutput_ = MakeMapOutput(settings_);
    if (mapOutput_ && !Attempt(*this, [&] { mapOutput_->Begin(); })) mapOutput_.reset();
    if (!env_.extraOutputs) return;
    const MapOutputRequest request{settings_, filters_,
                                   SymbolKeyEntries(settings_, symbols_.year1(), symbols_.year2(), symbols_.classBounds())};
    Attempt(*this, [&] { extraOutputs_ = env_.extraOutputs(request); });
    for (auto& output : extraOutputs_)
      if (output && !Attempt(*this, [&] { output->Begin(); })) output.reset();
  }

  // The source's loop. A failure that escapes it cannot be gone on from: it is
  // reported, and the run ends without DMAP files rather than with part of the data.
  void Extract() {
    throttle_.PhaseStarted(RunPhase::ExtractingData);
    if (!extraction_) {
      host_.ShowMessage(QStringLiteral("Reading %1 Sources Is Not Available In This Version").arg(kind_.name),
                        QStringLiteral("Help"));
      throw JumpToWrapUp{};
    }
    extracting_ = true;
    try {
      extraction_->Run(*this);
    } catch (const JumpToWrapUp&) {
      extracting_ = false;
      throw;
    } catch (...) {
      extracting_ = false;
      feedback_.Fail();
      policy_.HandleCurrentException(extraction_->LastPlace());
      throw JumpToWrapUp{};
    }
    extracting_ = false;
  }

  void ShowProgress(qint64 maximum, qint64 value) {
    if (!progressShown_) host_.ProgressVisible(true);
    progressShown_ = true;
    throttle_.Progress(maximum, value);
  }

  // Closing the work file writes it in species and grid-reference order (the records
  // were sorted as they came); the DMAP files are written from the sorted records as
  // they go to the work file, unless the species picker needs the whole file first.
  void WriteOutputFiles() {
    WriterPassOptions pass;
    pass.workFilePath = result_.workFilePath;
    pass.namesFilePath = namesPath_;
    pass.distributionFilePath = distributionPath_;
    pass.preferredOrder = filters_.PreferredOrder;
    pass.tidyNames = filters_.TidyNames;
    if (mapOutput_) pass.sinks.push_back(mapOutput_.get());
    for (const auto& output : extraOutputs_)
      if (output) pass.sinks.push_back(output.get());
    pass.speciesStarted = [this](const QString& name) { throttle_.SpeciesStarted(name); };
    pass.pending = &pending_;

    throttle_.PhaseStarted(RunPhase::SortingData);
    const bool pickSpecies = kind_.offers.dataFilters && filters_.FiltersApplied && filters_.SelectSpecies;
    const bool written = Attempt(*this, [&] {
      if (pickSpecies) {
        workFile_.Close();
        pass.speciesSelection = host_.SelectSpecies(result_.workFilePath, filters_.PreferredOrder);
        throttle_.PhaseStarted(RunPhase::CreatingOutputFiles);
        result_.speciesNumber = fenwright::WriteOutputFiles(pass);
        return;
      }
      WriterPass writer(pass);
      bool announced = false;
      auto announce = [&] {
        if (!announced) throttle_.PhaseStarted(RunPhase::CreatingOutputFiles);
        announced = true;
      };
      workFile_.Close([&](const char* records, qint64 bytes) {
        announce();
        writer.Consume(records, bytes);
      });
      announce();
      result_.speciesNumber = writer.Finish();
    });
    if (!written) throw JumpToWrapUp{};
    emptyOutputs_ = result_.speciesNumber == 0 && hadDmapFiles_;
  }

  // The key completes the DMAP files: without it nothing replaces the earlier ones.
  void WriteKey() {
    throttle_.PhaseStarted(RunPhase::CreatingSymbols);
    if (!Attempt(*this, [&] {
          WriteSymbolKey(keyPath_, settings_, symbols_.year1(), symbols_.year2(), symbols_.classBounds(), &pending_);
        }))
      throw JumpToWrapUp{};
  }

  // A map output that cannot be completed is reported and left out; the DMAP files
  // are written all the same.
  void FinishMapOutput() {
    if (mapOutput_) {
      mapOutput_->ReplaceWith(&pending_);
      Attempt(*this, [&] {
        mapOutput_->UseSymbolKey(SymbolKeyLines(settings_, symbols_.year1(), symbols_.year2(), symbols_.classBounds()));
        mapOutput_->Finish();
      });
      mapOutput_.reset();
    }
    for (auto& output : extraOutputs_) {
      if (!output) continue;
      output->ReplaceWith(&pending_);
      Attempt(*this, [&] { output->Finish(); });
      output.reset();
    }
    extraOutputs_.clear();
  }

  // Every output, complete under its temporary name, replaces the earlier one now.
  void ReplaceOutputs() {
    const QStringList targets = pending_.targets();
    if (!Attempt(*this, [&] { pending_.ReplaceAll(); })) throw JumpToWrapUp{};
    result_.outputFiles = targets;
    if (emptyOutputs_)
      host_.Warning(QStringLiteral("the DMAP files %1 and %2, which this run replaced, now hold no species")
                        .arg(namesPath_, distributionPath_));
  }

  // Every file the run opened is closed, also after a jump here; outputs not replaced
  // by now are dropped (the earlier ones stay).
  void WrapUp() {
    try {
      workFile_.Close();
    } catch (...) {
      if (!workFile_.failed()) policy_.HandleCurrentException();
    }
    mapOutput_.reset();
    extraOutputs_.clear();
  }

  void Finish(const QDateTime& start) {
    throttle_.Flush();
    host_.ProgressVisible(false);
    host_.SetEnables(true);
    result_.recordCount = builder_.RecordCount();
    result_.stopReason = feedback_.stopReason();
    result_.errorsReported = policy_.errorsReported() + lookupPrompts_.shown();
    result_.dateWarnings = dateWarnings_.dates().join(QStringLiteral("; "));
    result_.completionMessage =
        CompletionMessage(result_.speciesNumber, result_.recordCount, ElapsedSeconds(start, clock_.Now()));
    if (result_.completed) {
      const bool stopped = result_.stopReason == StopReason::Requested;
      result_.outcome = stopped ? RunOutcome::Stopped : RunOutcome::Written;
      result_.outcomeMessage = stopped ? StoppedMessage(result_.recordCount) : result_.completionMessage;
    } else if (stoppedUnwritten_) {
      result_.outcome = RunOutcome::NothingWritten;
      result_.outcomeMessage = StoppedUnwrittenMessage(result_.recordCount);
    } else if (passwordDeclined_ && result_.errorsReported == 0) {
      result_.outcome = RunOutcome::NothingWritten;
      result_.outcomeMessage = QStringLiteral("No password was given: no DMAP file was written, the earlier files are as they were");
    } else {
      result_.outcome = RunOutcome::Failed;
      result_.outcomeMessage = FailedMessage();
    }
    host_.Finished(result_.outcomeMessage);
    if (!dateWarnings_.isEmpty())
      host_.ShowMessage(dateWarnings_.Message(), QStringLiteral("Help"));
  }

  const ExportSettings& settings_;
  const RecordFilterSet& filters_;
  RunHost& host_;
  const RunEnvironment& env_;
  const Clock& clock_;
  Feedback ownFeedback_;
  Feedback& feedback_;
  const SourceKind& kind_;
  ProgressThrottle throttle_;
  DateReader dates_;
  RunErrorPolicy policy_;
  SymbolAssigner symbols_;
  WorkFileWriter workFile_;
  RecordBuilder builder_;
  CountingPrompts lookupPrompts_;
  ExtractionSetup setup_;
  PendingReplacements pending_;  // the run's complete outputs, waiting to replace the earlier ones
  std::unique_ptr<Extraction> extraction_;
  std::unique_ptr<MapOutput> mapOutput_;
  std::vector<std::unique_ptr<MapOutput>> extraOutputs_;  // the caller's (RunEnvironment::extraOutputs)
  QString namesPath_, distributionPath_, keyPath_;
  DateWarningList dateWarnings_;
  bool progressShown_ = false;
  bool hadDmapFiles_ = false;  // the run replaces DMAP files of an earlier run
  bool emptyOutputs_ = false;  // ... with files that hold no species
  bool extracting_ = false;    // the source's loop is running
  bool stoppedUnwritten_ = false;  // stopped on request, and nothing is written
  bool passwordDeclined_ = false;  // the password prompt was answered with nothing
  RunResult result_;
};

}  // namespace

RunResult CreateFiles(const ExportSettings& settings, const RecordFilterSet& filters, RunHost& host,
                      const RunEnvironment& environment) {
  return ExportRun(settings, filters, host, environment).Execute();
}

}  // namespace fenwright
