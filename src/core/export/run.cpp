#include "export/run.h"

#include "base/run_error.h"
#include "base/paths.h"
#include "export/run_context.h"
#include "engines/database.h"
#include "sources/extraction_factory.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

namespace fenwright {

// ---- the error policy -------------------------------------------------------------

RunContext::RunContext(const ExportSettings& settings, const RecordFilterSet& filters, RunHost& host,
                       const RunEnvironment& environment, RecordBuilder& builder, DateReader& dates)
    : settings(settings),
      filters(filters),
      host(host),
      environment(environment),
      dates(dates),
      builder_(builder),
      reporter_(ErrorReporter::Host{{}, {}, [&host](const QString& text) { return host.AskRetry(text); },
                                    [&host](const QString& text) { host.ShowMessage(text, QStringLiteral("Help")); },
                                    {}},
                environment.userOptions) {}

RunContext::Action RunContext::Report(qint64 number, const QString& description) {
  if (!(number > 0 && number < INT_MAX && IsLockingError(static_cast<int>(number)))) ++errorsReported_;
  return reporter_.ReportError(QStringLiteral("MainForm:CreateFiles"), number, description) ? Action::Retry
                                                                                            : Action::GoOn;
}

RunContext::Action RunContext::HandleCurrentException() {
  try {
    throw;
  } catch (const DatabaseError& e) {
    switch (e.kind()) {
      case DbErrorKind::EndOfInput:
        return Action::GoOn;
      case DbErrorKind::PasswordRefused: {
        const auto answer = host.AskPassword(QStringLiteral("Enter Password"),
                                             QStringLiteral("Database Is Password Protected"), DatabasePassword);
        if (!answer || answer->isEmpty()) return Action::WrapUp;
        DatabasePassword = *answer;
        return Action::Restart;
      }
      case DbErrorKind::PathNotValid:
        host.ShowMessage(QStringLiteral("Cannot Find The Recorder Data"), QStringLiteral("Help"));
        return Action::WrapUp;
      case DbErrorKind::NotADatabase:
        host.ShowMessage(QStringLiteral("Unrecognised Database Format - Please Check"), QStringLiteral("Help"));
        return Action::WrapUp;
      case DbErrorKind::FieldMissing:
      case DbErrorKind::TableMissing:
      case DbErrorKind::ObjectOpen: {
        if (structureErrorsSilenced_) return Action::GoOn;
        const QString text = QStringLiteral(
                                 "The Database Structure Is Not Quite What The Program Expected - Have You Selected "
                                 "The Correct Data Source (Last Field = ") +
                             LastField + QStringLiteral(", Last Query = ") + LastQuery +
                             QStringLiteral(", Click Cancel To Track More Errors)");
        switch (host.AskStructure(SourceName(settings.SourceType), text)) {
          case StructureAnswer::Yes:
            structureErrorsSilenced_ = true;
            return Action::GoOn;
          case StructureAnswer::Cancel:
            return Action::GoOn;
          case StructureAnswer::No:
            return Action::WrapUp;
        }
        return Action::WrapUp;
      }
      default:
        return Report(e.number(), e.description());
    }
  } catch (const RunError& e) {
    return Report(e.number(), e.description());
  } catch (const std::bad_alloc&) {
    return Report(7, QStringLiteral("Out of memory"));
  } catch (const std::exception& e) {
    return Report(51, QString::fromLocal8Bit(e.what()));
  }
}

bool RunContext::Continue(Action action) {
  switch (action) {
    case Action::Retry: return true;
    case Action::GoOn: return false;
    case Action::WrapUp: throw JumpToWrapUp{};
    case Action::Restart: throw RestartExtraction{};
  }
  return false;
}

bool RunContext::AddWorkRecord(Occurrence& occurrence) {
  bool written = false;
  Attempt([&] { written = builder_.AddWorkRecord(occurrence); });
  if (builder_.fileFailed()) throw JumpToWrapUp{};  // no further record can be kept
  return written;
}

// ---- timing -------------------------------------------------------------------------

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

// ---- the run ------------------------------------------------------------------------

namespace {

// Sends a file to the desktop's trash (the freedesktop.org home trash), so that an
// earlier work file can be restored from there; a file on another file system, which
// cannot be moved there, is removed: the work file is only scratch.
bool DefaultTrash(const QString& path) {
#ifdef Q_OS_WIN
  if (QFile::moveToTrash(path)) return true;
  return QFile::remove(path);
#else
  const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
  const QDir trash(data + QStringLiteral("/Trash"));
  if (data.isEmpty() || !trash.mkpath(QStringLiteral("files")) || !trash.mkpath(QStringLiteral("info")))
    return QFile::remove(path);
  const QFileInfo info(path);
  QString name = info.fileName();
  for (int n = 1; QFileInfo::exists(trash.filePath(QStringLiteral("files/") + name)) ||
                  QFileInfo::exists(trash.filePath(QStringLiteral("info/") + name + QStringLiteral(".trashinfo")));
       ++n)
    name = info.fileName() + QStringLiteral(".%1").arg(n);
  QFile record(trash.filePath(QStringLiteral("info/") + name + QStringLiteral(".trashinfo")));
  if (!record.open(QIODevice::WriteOnly)) return QFile::remove(path);
  record.write("[Trash Info]\nPath=" + QUrl::toPercentEncoding(info.absoluteFilePath(), "/") + "\nDeletionDate=" +
               QDateTime::currentDateTime().toString(Qt::ISODate).toUtf8() + "\n");
  record.close();
  if (QFile::rename(path, trash.filePath(QStringLiteral("files/") + name))) return true;
  record.remove();
  return QFile::remove(path);
#endif
}

}  // namespace

RunResult CreateFiles(const ExportSettings& settings, const RecordFilterSet& filters, RunHost& host,
                      const RunEnvironment& env) {
  RunResult result;
  const auto clock = env.clock ? env.clock : [] { return QDateTime::currentDateTime(); };
  const QDateTime start = clock();

  QString dictionaryPath;
  if (HasFolder(settings.DataPath)) {
    dictionaryPath = FolderPart(settings.DataPath) + QStringLiteral("NBNDICT.MDB");
  } else if (settings.SourceType == kRecorder2002) {
    host.ShowMessage(QStringLiteral("Cannot Locate Species Dictionary"), QStringLiteral("Help"));
    return result;
  }
  result.started = true;

  host.SetEnables(false);
  host.Status(QStringLiteral("Creating Files"));

  DateReader dates(env.today);
  SymbolAssigner symbols(settings, dates, nullptr);
  WorkFileWriter workFile(env.sortOptions);
  const bool recorder6 = settings.SourceType == kRecorder6;
  RecordBuilder builder(symbols, workFile, [&](qint64 n) { host.RecordWritten(n, recorder6); });
  RunContext context(settings, filters, host, env, builder, dates);
  context.DictionaryPath = dictionaryPath;
  context.DatabasePassword = settings.DefaultAccessPassword;

  const QString dmapFolder = FolderPart(settings.DmapPath);
  const QString prefix = DmapFilePrefix(settings.FilePrefix);
  const QString namesPath = NativePath(dmapFolder + prefix + QStringLiteral(".NAM"));
  const QString distributionPath = NativePath(dmapFolder + prefix + QStringLiteral(".DIS"));
  const QString keyPath = NativePath(dmapFolder + prefix + QStringLiteral(".MPK"));

  QString folder = env.programFolder;
  if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')) && !folder.endsWith(QLatin1Char('\\')))
    folder += QLatin1Char('/');
  result.workFilePath = NativePath(folder + QStringLiteral("dataout.wrk"));

  std::unique_ptr<MapOutput> mapOutput;
  if (env.makeMapOutput && (settings.GoogleEarthOutput || settings.VirtualEarthOutput || settings.WebMapOutput))
    mapOutput = env.makeMapOutput(settings);

  try {
    // The work file: an earlier one goes to the trash.
    context.Attempt([&] {
      QDir().mkpath(QFileInfo(result.workFilePath).absolutePath());
      if (QFileInfo::exists(result.workFilePath)) (env.trash ? env.trash : DefaultTrash)(result.workFilePath);
      workFile.Open(result.workFilePath);
    });
    if (!workFile.isOpen()) throw JumpToWrapUp{};

    if (mapOutput && !context.Attempt([&] { mapOutput->Begin(); })) mapOutput.reset();

    host.Status(QStringLiteral("Extracting Data"));
    std::unique_ptr<Extraction> extraction = MakeExtraction(settings.SourceType, env);
    if (!extraction) {
      host.ShowMessage(QStringLiteral("Reading %1 Sources Is Not Available In This Version").arg(SourceName(settings.SourceType)),
                       QStringLiteral("Help"));
      throw JumpToWrapUp{};
    }
    while (true) {
      try {
        extraction->Run(context);
        break;
      } catch (const RestartExtraction&) {
        continue;  // a new password: read the source again
      }
    }

    // The writer pass. Closing the work file writes it in species and grid-reference
    // order (the records were sorted as they came); the DMAP files are written from
    // the sorted records as they go to the work file, unless the species picker needs
    // the whole sorted file first.
    WriterPassOptions pass;
    pass.workFilePath = result.workFilePath;
    pass.namesFilePath = namesPath;
    pass.distributionFilePath = distributionPath;
    pass.preferredOrder = filters.PreferredOrder;
    pass.tidyNames = filters.TidyNames;
    if (mapOutput) pass.sinks.push_back(mapOutput.get());
    pass.speciesStarted = [&](const QString& name) { host.Status(name); };

    host.Status(QStringLiteral("Sorting Data"));
    if (recorder6 && filters.FiltersApplied && filters.SelectSpecies) {
      if (!context.Attempt([&] { workFile.Close(); })) throw JumpToWrapUp{};
      pass.speciesSelection = host.SelectSpecies(result.workFilePath, filters.PreferredOrder);
      host.Status(QStringLiteral("Creating Output Files"));
      const bool written = context.Attempt([&] {
        QDir().mkpath(QFileInfo(namesPath).absolutePath());
        result.speciesNumber = WriteOutputFiles(pass);
      });
      if (!written) throw JumpToWrapUp{};
    } else {
      const bool written = context.Attempt([&] {
        QDir().mkpath(QFileInfo(namesPath).absolutePath());
        WriterPass writer(pass);
        bool announced = false;
        auto announce = [&] {
          if (!announced) host.Status(QStringLiteral("Creating Output Files"));
          announced = true;
        };
        workFile.Close([&](const char* records, qint64 bytes) {
          announce();
          writer.Consume(records, bytes);
        });
        announce();
        result.speciesNumber = writer.Finish();
      });
      if (!written) throw JumpToWrapUp{};
    }
    result.outputFiles << namesPath << distributionPath;

    host.Status(QStringLiteral("Creating Symbols"));
    if (context.Attempt([&] { WriteSymbolKey(keyPath, settings, symbols.year1(), symbols.year2(), symbols.classBounds()); }))
      result.outputFiles << keyPath;
    result.completed = true;
  } catch (const JumpToWrapUp&) {
    result.wrappedUpEarly = true;
  }

  // The wrap-up: every file the run opened is closed.
  try {
    workFile.Close();
  } catch (const RunError&) {
  }
  if (mapOutput) {
    try {
      context.Attempt([&] { mapOutput->Finish(); });
      result.outputFiles << mapOutput->path();
    } catch (const JumpToWrapUp&) {
    } catch (const RestartExtraction&) {
    }
  }
  host.ProgressVisible(false);
  host.SetEnables(true);

  result.recordCount = builder.RecordCount();
  result.errorsReported = context.errorsReported();
  result.dateWarnings = context.DateWarnings;
  result.completionMessage = CompletionMessage(result.speciesNumber, result.recordCount, ElapsedSeconds(start, clock()));
  host.Status(result.completionMessage);
  if (!context.DateWarnings.isEmpty())
    host.ShowMessage(QStringLiteral("Date Warning For ") + context.DateWarnings, QStringLiteral("Help"));
  return result;
}

}  // namespace fenwright
