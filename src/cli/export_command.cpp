/*
 * Runs the export command from parsed options to exit status. RunExport puts the source, export
 * and filter options into one parser, then checks them in stages: the output choice, the paths,
 * the drawn maps, the lock wait and the password file. Each mistake found there returns 2 before
 * the settings are loaded. It then loads the settings, with RefreshingSurveys refreshing survey
 * lists during loading, and lays the command line's outputs over the file's. It connects Recorder
 * 6, chooses the surveys, validates the settings and reads the filters. Last, it builds a
 * RunEnvironment and calls CreateFiles with Ctrl-C routed to its Feedback, and ExitStatus turns
 * the RunResult into 0, 1 or 130.
 */
#include "cli.h"
#include "cli_common.h"
#include "commands.h"

#include "app/settings_file.h"
#include "app/startup.h"
#include "export/map_outputs.h"
#include "base/clock.h"
#include "sources/recorder/survey_names.h"
#include "filter_options.h"
#include "export/run.h"
#include "export/drawn_map_choice.h"
#include "drawn_maps_module.h"
#include "base/paths.h"
#include "sources/program_engines.h"
#include "sources/source_kinds.h"
#include "signal_watch.h"
#include "terminal_host.h"

#include <QCommandLineParser>
#include <QFile>
#include <QDir>
#include <QFileInfo>

namespace fenwright::cli {
namespace {

// Options that would write where nothing should be written: an empty path (the current
// folder), a DMAP path that names a folder (its parent would receive the files), a map
// file in a folder that does not exist.
QString OptionProblem(const QCommandLineParser& parser, const QCommandLineOption& data, const QCommandLineOption& dmap,
                      const QList<QCommandLineOption>& maps) {
  // A set option with an empty value, such as --data= with nothing after it, is refused rather
  // than read as the current folder.
  if (parser.isSet(data) && parser.value(data).isEmpty()) return QStringLiteral("--data needs a path");
  if (parser.isSet(dmap)) {
    const QString value = parser.value(dmap);
    if (value.isEmpty()) return QStringLiteral("--dmap needs the DMAP program's path (for example /opt/dmap/DMAPW.EXE)");
    // The DMAP files go in the program's folder. For example, --dmap /opt/dmap is refused with the
    // hint /opt/dmap/DMAPW.EXE.
    if (QFileInfo(NativePath(value)).isDir())
      return QStringLiteral("--dmap %1 names a folder; give the DMAP program in it (%2): the DMAP files are written "
                            "beside the program").arg(value, QDir(NativePath(value)).filePath(QStringLiteral("DMAPW.EXE")));
  }
  for (const QCommandLineOption& map : maps) {
    if (!parser.isSet(map)) continue;
    // Each of these options is built with its long name alone, so first() gives for example "kml"
    // and the message says --kml.
    const QString name = QStringLiteral("--") + map.names().first();
    const QString value = parser.value(map);
    if (value.isEmpty()) return name + QStringLiteral(" needs a file name");
    const QFileInfo info(NativePath(value));
    // absoluteDir is the folder that would hold the file, so --kml out/x with no out folder fails
    // here rather than when the run writes.
    if (!info.absoluteDir().exists())
      return QStringLiteral("%1 %2: the folder %3 does not exist").arg(name, value, info.absolutePath());
    if (info.isDir()) return QStringLiteral("%1 %2 names a folder; give a file name").arg(name, value);
  }
  // An empty string means no problem; the caller tests isEmpty.
  return QString();
}

}  // namespace

QString ExportHelp() {
  return QStringLiteral(
      "fenwright-cli export --settings FILE [options]\n"
      "\n"
      "Exports species records to DMAP's input files (.NAM, .DIS, .MPK) as the\n"
      "\"Create Files\" button does, with the settings of a Fenwright settings file.\n"
      "\n"
      "Options:\n"
      "  --settings FILE        the settings file (Fenwright.ini or a project file),\n"
      "                         read over the initial settings as the window reads it\n"
      "  --program-folder DIR   the folder of the work file dataout.wrk (default: the\n"
      "                         program folder: beside the program when Fenwright.ini is\n"
      "                         there, else the user's configuration folder)\n"
      "  --data PATH            the data source, in place of the settings' data path\n"
      "  --dmap PATH            the DMAP program, in place of the settings' DMAP path;\n"
      "                         the DMAP files are written in its folder\n"
      "  --first-500            stop after the first 500 records\n"
      "  --kml FILE             also write a Google Earth file (.kml is added)\n"
      "  --html FILE            or a Virtual Earth page (.htm is added)\n"
      "  --web-map FILE         or a web map page on OpenStreetMap that any browser\n"
      "                         opens (.htm is added); one of the three at most\n"
      "  --atlas FILE           also draw an atlas of distribution maps (.pdf is\n"
      "                         added): a title page, a page per species in the\n"
      "                         names file's order, an index\n"
      "  --map-images DIR       also draw each species' map as an SVG file into this\n"
      "                         folder (made or replaced whole)\n"
      "  --map-png              with --map-images: PNG files beside the SVG files\n"
      "  --map-extent EXTENT    all (Britain and Ireland, the default) or records (the\n"
      "                         records' own area), the same for every map of the run\n"
      "  --map-resolution SIZE  record (each record's own square, the default), 10km,\n"
      "                         2km or 1km\n"
      "  --survey NAME          export the records of this survey (repeatable): these\n"
      "                         surveys are selected, not \"All Surveys\", whatever the\n"
      "                         settings file selects (Recorder sources)\n"
      "  --password-file FILE   the password of a protected Access database: the\n"
      "                         file's first line. Without it an interactive terminal\n"
      "                         is asked at a hidden prompt; otherwise the run ends.\n"
      "Recorder 6 (the data path is the connection text: \"Provider=SQLOLEDB.1;Data Source =\n"
      "SERVER;Initial Catalog=NBNDATA;User ID=sa\", an ODBC text, or \"?\" for the server\n"
      "Recorder 6 names in the Wine prefix's registry; the password from --password-file):\n"
      "  --no-timeout           wait for the server as long as it takes to connect\n"
      "  the filter window's values; any of them applies the filters, the others at\n"
      "  their defaults (from 01/01/1850 to today, every site, recorder, vice county\n"
      "  and status, boxes clear):\n"
      "  --filter-from DATE     records from this date (any form a date box reads)\n"
      "  --filter-to DATE       records up to this date\n"
      "  --site-keys KEYS       only these sites: \"[LOCATION_KEY][LOCATION_KEY]...\"\n"
      "  --recorder-keys KEYS   only these recorders: \"[NAME_KEY]...\"\n"
      "  --vice-county-keys KEYS  only these vice counties: \"[ADMIN_AREA_KEY]...\"\n"
      "  --status STATUS        all, unverified, failed or verified\n"
      "  --preferred-order      species in the preferred taxon order\n"
      "  --tidy-names           subgeneric names left out of the names file\n"
      "  --select-species NAME  export only these species (repeatable): the species\n"
      "                         picker's answer\n"
      "  --lock-wait SECONDS    how long to wait for another run that is using the\n"
      "                         program folder (default 600; 0: give up at once)\n"
      "  --query-per-row        read a Recorder database with one query per sample,\n"
      "                         occurrence and row, as the recording program does (slow;\n"
      "                         for comparing with the usual reading)\n"
      "\n"
      "Status texts go to standard output, the completion message last; messages\n"
      "and questions go to standard error. Questions are answered without a person:\n"
      "the database structure question with No (the run ends), error reports with\n"
      "\"go on\". The exit status is 0 only when the files were written and no error\n"
      "was reported; a run that fails replaces no earlier file. Ctrl-C stops a\n"
      "Recorder 6 export after its current sample and writes nothing, the earlier\n"
      "DMAP files kept as they were (status 130); a second Ctrl-C, or Ctrl-C in any\n"
      "other export, ends at once, leaving no file behind.\n");
}

namespace {

// A settings file that sets a Recorder source while "Refresh" is on refreshes the
// survey list from the source before its survey lines select in it, as the window does.
class RefreshingSurveys : public SettingsLoadObserver {
 public:
  RefreshingSurveys(const EngineSet& engines, Prompts& prompts, QString dataOverride, QString& password)
      : engines_(engines), prompts_(prompts), dataOverride_(std::move(dataOverride)), password_(password) {}
  void SourceTypeApplied(ExportSettings& settings) override {
    // With Refresh off, or with a source that has no survey list, the file's survey lines apply as
    // they are.
    if (!settings.RefreshLists || !KindOf(settings.SourceType).offers.surveyList) return;
    // The copy reads from --data when it is given, and leaves the settings' own DataPath as the
    // file set it.
    ExportSettings reading = settings;
    if (!dataOverride_.isEmpty()) reading.DataPath = dataOverride_;
    if (const auto names = ReadSurveyNames(reading, engines_, prompts_, SystemClock(), password_))
      settings.Surveys.SetNames(*names);
    else
      settings.Surveys.ResetToAllSurveys();  // not the previous source's surveys
  }

 private:
  const EngineSet& engines_;
  Prompts& prompts_;
  QString dataOverride_;
  // Refers to RunExport's accessPassword, which outlives this observer.
  QString& password_;
};

}  // namespace

namespace {

// The export command's own options, beside the source's and the filters'.
struct ExportOptions {
  QCommandLineOption dmap{QStringLiteral("dmap"), {}, QStringLiteral("PATH")};
  QCommandLineOption first500{QStringLiteral("first-500")};
  QCommandLineOption kml{QStringLiteral("kml"), {}, QStringLiteral("FILE")};
  QCommandLineOption html{QStringLiteral("html"), {}, QStringLiteral("FILE")};
  QCommandLineOption webMap{QStringLiteral("web-map"), {}, QStringLiteral("FILE")};
  QCommandLineOption survey{QStringLiteral("survey"), {}, QStringLiteral("NAME")};
  QCommandLineOption queryPerRow{QStringLiteral("query-per-row")};
  QCommandLineOption noTimeout{QStringLiteral("no-timeout")};
  // The default is text; RunExport converts it and checks its range.
  QCommandLineOption lockWait{QStringLiteral("lock-wait"), {}, QStringLiteral("SECONDS"), QStringLiteral("600")};
  QCommandLineOption atlas{QStringLiteral("atlas"), {}, QStringLiteral("FILE")};
  QCommandLineOption mapImages{QStringLiteral("map-images"), {}, QStringLiteral("DIR")};
  QCommandLineOption mapPng{QStringLiteral("map-png")};
  // "all" and "record" are the defaults that ReadDrawnMapOptions looks up by name when the option
  // is absent.
  QCommandLineOption mapExtent{QStringLiteral("map-extent"), {}, QStringLiteral("EXTENT"), QStringLiteral("all")};
  QCommandLineOption mapResolution{QStringLiteral("map-resolution"), {}, QStringLiteral("SIZE"), QStringLiteral("record")};

  void AddTo(QCommandLineParser& parser) const {
    parser.addOptions({dmap, first500, kml, html, webMap, survey, queryPerRow, noTimeout, lockWait, atlas, mapImages,
                       mapPng, mapExtent, mapResolution});
  }
};

// The drawn maps the command line asks for; a problem with the options in `problem`.
DrawnMapChoice ReadDrawnMapOptions(const QCommandLineParser& parser, const ExportOptions& o, QString* problem) {
  DrawnMapChoice choice;
  if (parser.isSet(o.atlas)) choice.atlasPath = AtlasFileName(parser.value(o.atlas));
  if (parser.isSet(o.mapImages)) {
    // The folder itself may be absent, but its parent must exist. For example, --map-images
    // out/maps needs out to exist, and an existing file named out/maps is refused.
    choice.imagesFolder = parser.value(o.mapImages);
    const QFileInfo folder(NativePath(choice.imagesFolder));
    if (choice.imagesFolder.isEmpty()) *problem = QStringLiteral("--map-images needs a folder");
    else if (folder.exists() && !folder.isDir())
      *problem = QStringLiteral("--map-images %1 is a file; give a folder").arg(choice.imagesFolder);
    else if (!folder.absoluteDir().exists())
      *problem = QStringLiteral("--map-images %1: the folder %2 does not exist").arg(choice.imagesFolder, folder.absolutePath());
  }
  choice.pngImages = parser.isSet(o.mapPng);
  // Later checks overwrite *problem, so when several fail the last one found is the one reported.
  if (choice.pngImages && choice.imagesFolder.isEmpty()) *problem = QStringLiteral("--map-png needs --map-images");
  // parser.value gives the option's default when it is not set, so both lookups run on every call.
  if (const auto extent = ExtentChoiceFromName(parser.value(o.mapExtent))) choice.extent = *extent;
  else *problem = QStringLiteral("--map-extent is all or records");
  if (const auto resolution = MapResolutionFromName(parser.value(o.mapResolution))) choice.resolution = *resolution;
  else *problem = QStringLiteral("--map-resolution is record, 10km, 2km or 1km");
  return choice;
}

// The command line's outputs over the settings file's.
void ApplyOutputOptions(const QCommandLineParser& parser, const ExportOptions& o, ExportSettings& settings) {
  // Each option applies only when set, so the file's values stand otherwise; no option here turns
  // an output off.
  if (parser.isSet(o.dmap)) settings.DmapPath = parser.value(o.dmap);
  if (parser.isSet(o.first500)) settings.First500Only = true;
  if (parser.isSet(o.kml)) {
    settings.GoogleEarthOutput = true;
    settings.GoogleEarthPath = GetGoogleName(parser.value(o.kml));
  }
  if (parser.isSet(o.html)) {
    settings.VirtualEarthOutput = true;
    settings.VirtualEarthPath = GetLiveName(parser.value(o.html));
  }
  if (parser.isSet(o.webMap)) {
    settings.WebMapOutput = true;
    // The web map page is named through GetLiveName, as the Virtual Earth page is.
    settings.WebMapPath = GetLiveName(parser.value(o.webMap));
  }
}

// The surveys the run reads: --survey's, or the settings file's once the list is read.
// 0 when they are chosen, else the exit status.
int ChooseSurveys(const QCommandLineParser& parser, const ExportOptions& o, ExportSettings& settings,
                  ProgramEngines& engines, TerminalHost& host, QString& accessPassword, std::FILE* err) {
  // With "Refresh", the settings file's surveys that its list did not hold (Recorder 6 is
  // read only now that it is connected) are selected in the list read now, as the window
  // selects them once it has read its list.
  if (!parser.isSet(o.survey) && settings.RefreshLists && !settings.Surveys.wanted.isEmpty() &&
      KindOf(settings.SourceType).offers.surveyList) {
    // Copied before SetNames so that the warnings below check the file's own list.
    const QStringList wanted = settings.Surveys.wanted;
    const auto names = ReadSurveyNames(settings, engines.set(), host, SystemClock(), accessPassword);
    // Failing here ends the run with 1, because the file's survey selection cannot be applied
    // without the list.
    if (!names) {
      Print(err, QStringLiteral("The survey list could not be read to select the settings file's surveys"));
      return 1;
    }
    settings.Surveys.SetNames(*names);
    for (const QString& name : wanted)
      if (!names->contains(name))
        Print(err, QStringLiteral("Warning: the source has no survey named \"%1\" (fenwright-cli surveys lists them)").arg(name));
  }
  if (parser.isSet(o.survey)) {
    settings.Surveys.wanted.clear();  // the command line's choice replaces the file's
    // This returns 2 because the command does not fit this source.
    if (!KindOf(settings.SourceType).offers.surveyList) {
      Print(err, QStringLiteral("--survey: %1 sources have no surveys").arg(SourceName(settings.SourceType)));
      return 2;
    }
    const auto names = ReadSurveyNames(settings, engines.set(), host, SystemClock(), accessPassword);
    // A list that cannot be read is a run error (1) rather than a command error.
    if (!names) return 1;
    settings.Surveys.SetNames(*names);
    // The search below starts at entry 1, so entry 0 is "All Surveys"; clearing it first leaves
    // only the named surveys selected.
    settings.Surveys.Select(0, false);
    for (const QString& wanted : parser.values(o.survey)) {
      // Starting at 1 keeps entry 0 from ever matching, and indexOf gives -1 for a name it lacks,
      // hence the test for below 1.
      const qsizetype at = settings.Surveys.entries.indexOf(wanted, 1);
      if (at < 1) {
        Print(err, QStringLiteral("--survey: the source has no survey named \"%1\" (fenwright-cli surveys lists them)").arg(wanted));
        return 2;
      }
      settings.Surveys.Select(int(at));
    }
  }

  return 0;
}

// The exit status of a run that started, and the lines that go with it.
int ExitStatus(const RunResult& result, std::FILE* err) {
  // Written and Stopped print every file in outputFiles. Any error reported during the run makes
  // the status 1, and Stopped on its own gives 1.
  switch (result.outcome) {
    case RunOutcome::Written:
    case RunOutcome::Stopped:
      for (const QString& file : result.outputFiles) Print(err, QStringLiteral("Wrote ") + file);
      if (result.errorsReported > 0) {
        Print(err, QStringLiteral("%1 error(s) were reported during the run: the files may lack records")
                       .arg(result.errorsReported));
        return 1;
      }
      return result.outcome == RunOutcome::Written ? 0 : 1;
    case RunOutcome::NothingWritten:
      // 130 is the shell's 128 plus SIGINT (2) for a stop that was asked for; any other run that
      // wrote nothing gives 1.
      return result.stopReason == StopReason::Requested ? 130 : 1;
    // A failed run falls through to 1.
    case RunOutcome::Failed:
      break;
  }
  return 1;
}

}  // namespace

int RunExport(const QStringList& arguments, std::FILE* out, std::FILE* err, const DrawnMapsModule* drawnMapsModule) {
  QCommandLineParser parser;
  const SourceOptions source;
  source.AddTo(parser);
  const ExportOptions options;
  options.AddTo(parser);
  const FilterOptions filterOptions;
  filterOptions.AddTo(parser);
  // The option checks from here until settings are loaded each end with 2.
  if (!ParseOptions(parser, arguments, err)) return 2;
  // Adding the bools counts the options that are set: --kml with --web-map gives 2 and is refused.
  if (int(parser.isSet(options.kml)) + int(parser.isSet(options.html)) + int(parser.isSet(options.webMap)) > 1) {
    Print(err, QStringLiteral("Choose one of --kml, --html and --web-map"));
    return 2;
  }
  // --map-images is left out because it names a folder; ReadDrawnMapOptions checks it instead.
  if (const QString wrong =
          OptionProblem(parser, source.data, options.dmap, {options.kml, options.html, options.webMap, options.atlas});
      !wrong.isEmpty()) {
    Print(err, wrong + QStringLiteral("; see fenwright-cli --help"));
    return 2;
  }
  QString mapProblem;
  const DrawnMapChoice drawnMaps = ReadDrawnMapOptions(parser, options, &mapProblem);
  if (!mapProblem.isEmpty()) {
    Print(err, mapProblem + QStringLiteral("; see fenwright-cli --help"));
    return 2;
  }
  // Checked here, so a missing module stops the command before any source is read.
  if (drawnMaps.any() && !drawnMapsModule) {
    Print(err, QStringLiteral("--atlas and --map-images need the drawn maps' module, which is not loaded"));
    return 2;
  }

  bool lockWaitRead = false;
  // toInt fails on text such as "ten". The upper bound 7*24*3600 is 604800 seconds, one week, and
  // 0 gives up at once.
  const int lockWait = parser.value(options.lockWait).toInt(&lockWaitRead);
  if (!lockWaitRead || lockWait < 0 || lockWait > 7 * 24 * 3600) {
    Print(err, QStringLiteral("--lock-wait needs a number of seconds; see fenwright-cli --help"));
    return 2;
  }
  bool passwordFailed = false;
  // Only passwordFailed ends the run; an empty optional on its own does not.
  const std::optional<QString> password = PasswordFromFile(parser, source, err, &passwordFailed);
  if (passwordFailed) return 2;
  // Ctrl-C reaches the export only between StopOnInterrupt(&feedback) and StopOnInterrupt(nullptr)
  // below.
  SignalWatch interrupts(err);
  TerminalHost host(out, err, password);
  const QString programFolder = ProgramFolderOption(parser, source);
  ProgramEngines engines(programFolder, WinePrefix());
  // Without --password-file, ExportSettings' default Access password is used. This variable is
  // shared with RefreshingSurveys and ChooseSurveys.
  QString accessPassword = password.value_or(ExportSettings().DefaultAccessPassword);
  // Given to LoadSettings so that the survey lists are refreshed while the file loads, read from
  // --data's value when it is set.
  RefreshingSurveys refresh(engines.set(), host, parser.value(source.data), accessPassword);
  auto document = LoadSettings(parser, source, QStringLiteral("export"), err, &refresh);
  // A settings document that could not be loaded is a command error (2).
  if (!document) return 2;
  ExportSettings& settings = document->settings;
  // Applied after loading, so the command line's outputs win over the file's.
  ApplyOutputOptions(parser, options, settings);
  // Recorder 6: the connection the run reads, opened before it starts.
  if (settings.SourceType == SourceCode::Recorder6 &&
      !ConnectRecorder6(engines.sqlServer(), settings.DataPath, parser.isSet(options.noTimeout) || settings.NoTimeout,
                        password, host))
    return 1;
  if (const int status = ChooseSurveys(parser, options, settings, engines, host, accessPassword, err); status != 0)
    return status;
  // Validation runs after every override, so it checks what the run will use; each message is
  // printed as "title: text".
  const ValidationResult validation = Validate(settings);
  if (!validation.ok) {
    for (const auto& m : validation.messages) Print(err, m.title + QStringLiteral(": ") + m.text);
    return 2;
  }
  QString filterProblem;
  // SystemClock gives today for the filters' default end date.
  const RecordFilterSet filters = ReadFilterOptions(parser, filterOptions, SystemClock(), &filterProblem);
  if (!filterProblem.isEmpty()) {
    Print(err, filterProblem + QStringLiteral("; see fenwright-cli --help"));
    return 2;
  }
  // Only sources that offer data filters accept the filter options.
  if (filters.FiltersApplied && !KindOf(settings.SourceType).offers.dataFilters) {
    Print(err, QStringLiteral("The filter options apply to Recorder 6 only"));
    return 2;
  }
  // The species picker is answered from --select-species, because no person answers questions.
  host.SetSpeciesChoice(parser.values(filterOptions.selectSpecies));

  RunEnvironment environment;
  // Points into engines, which lives until RunExport returns, past CreateFiles.
  environment.preferredNameSwitch = &engines.sqlServer().preferredNames;
  environment.programFolder = programFolder;
  environment.engines = engines.set();
  environment.queryPerRow = parser.isSet(options.queryPerRow);
  Feedback feedback;
  environment.feedback = &feedback;
  // Ctrl-C keeps the earlier DMAP files: files under the usual names that hold part of
  // the data would be taken for a whole export by whatever reads them next.
  environment.writeWhenStopped = false;
  environment.lockWaitSeconds = lockWait;
  // The lambda copies the choice and the module pointer. The module is never unloaded, so the
  // pointer stays valid for as long as the outputs are made.
  if (drawnMaps.any())
    environment.extraOutputs = [drawnMaps, drawnMapsModule](const MapOutputRequest& request) {
      return drawnMapsModule->makeOutputs(request, drawnMaps);
    };
  // Only cancellable sources have Ctrl-C routed to feedback; for the others the help says Ctrl-C
  // ends at once.
  if (KindOf(settings.SourceType).cancellable) interrupts.StopOnInterrupt(&feedback);
  const RunResult result = CreateFiles(settings, filters, host, environment);
  // Detached straight after the run, so a late Ctrl-C does not reach a Feedback that is about to
  // go out of scope.
  interrupts.StopOnInterrupt(nullptr);
  // A run that did not start is an error (1), whatever its other fields hold.
  if (!result.started) return 1;
  return ExitStatus(result, err);
}

}  // namespace fenwright::cli
