/*
 * Runs an export from the command line, checking everything before the run starts. RunCli parses
 * the options and rejects conflicting or unusable paths through OptionProblem. It then loads the
 * settings file, lays the command-line overrides over it, validates the result and reads the
 * password file. Only after all that does it call CreateFiles with a Jet engine, a terminal host
 * and a signal watch. The exit status follows the stages: 2 for anything wrong before the run, 1
 * when the run did not start or did not finish cleanly, 0 otherwise.
 */
#include "cli_export.h"

#include "app/settings_file.h"
#include "app/startup.h"
#include "export/map_outputs.h"
#include "engines/jet/jet_engine.h"
#include "export/run.h"
#include "base/paths.h"
#include "sources/source_kinds.h"
#include "signal_watch.h"
#include "terminal_host.h"

#include <QCommandLineParser>
#include <QFile>
#include <QDir>
#include <QFileInfo>

namespace fenwright::cli {
namespace {

// Writes the text as local 8-bit, adding a newline when it lacks one.
void Print(std::FILE* stream, const QString& text) {
  const QByteArray bytes = text.toLocal8Bit();
  std::fwrite(bytes.constData(), 1, bytes.size(), stream);
  if (!text.endsWith(QLatin1Char('\n'))) std::fputc('\n', stream);
}

// On failure nothing is returned and the reason goes to *error: the path is not a readable regular
// file, or its first line is empty.
std::optional<QString> FirstLineOf(const QString& path, QString* error) {
  QFile file(path);
  // The reason is "not a regular file" only when the path exists and is something else, e.g. a
  // folder; otherwise it is the file's error string.
  if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) {
    *error = QStringLiteral("Cannot read the password file %1: %2")
                 .arg(path, QFileInfo(path).exists() && !QFileInfo(path).isFile() ? QStringLiteral("not a regular file")
                                                                                    : file.errorString());
    return std::nullopt;
  }
  // First line up to a 64 KiB limit, with trailing CR and LF stripped.
  QByteArray line = file.readLine(64 * 1024);
  while (line.endsWith('\n') || line.endsWith('\r')) line.chop(1);
  if (line.isEmpty()) {
    *error = QStringLiteral("The password file %1 is empty: its first line is the password").arg(path);
    return std::nullopt;
  }
  return QString::fromUtf8(line);
}

// Options that would write where nothing should be written: an empty path (the current
// folder), a DMAP path that names a folder (its parent would receive the files), a map
// file in a folder that does not exist.
QString OptionProblem(const QCommandLineParser& parser, const QCommandLineOption& data, const QCommandLineOption& dmap,
                      const QList<QCommandLineOption>& maps) {
  if (parser.isSet(data) && parser.value(data).isEmpty()) return QStringLiteral("--data needs a path");
  if (parser.isSet(dmap)) {
    const QString value = parser.value(dmap);
    if (value.isEmpty()) return QStringLiteral("--dmap needs the DMAP program's path (for example /opt/dmap/DMAPW.EXE)");
    // Paths go through NativePath before the check, so a Windows path is tested where it resolves.
    // For a folder the message names the program inside it: --dmap /opt/dmap suggests
    // /opt/dmap/DMAPW.EXE.
    if (QFileInfo(NativePath(value)).isDir())
      return QStringLiteral("--dmap %1 names a folder; give the DMAP program in it (%2): the DMAP files are written "
                            "beside the program").arg(value, QDir(NativePath(value)).filePath(QStringLiteral("DMAPW.EXE")));
  }
  for (const QCommandLineOption& map : maps) {
    if (!parser.isSet(map)) continue;
    // The option's first name, e.g. --kml, used in every message about it.
    const QString name = QStringLiteral("--") + map.names().first();
    const QString value = parser.value(map);
    if (value.isEmpty()) return name + QStringLiteral(" needs a file name");
    const QFileInfo info(NativePath(value));
    // The containing folder is checked first. A value naming an existing folder passes this check,
    // since its parent exists, and is caught by the isDir test next.
    if (!info.absoluteDir().exists())
      return QStringLiteral("%1 %2: the folder %3 does not exist").arg(name, value, info.absolutePath());
    if (info.isDir()) return QStringLiteral("%1 %2 names a folder; give a file name").arg(name, value);
  }
  return QString();
}

}  // namespace

QString HelpText() {
  return QStringLiteral(
      "Usage: fenwright-cli export --settings FILE [options]\n"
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
      "  --password-file FILE   the password of a protected Access database: the\n"
      "                         file's first line. Without it an interactive terminal\n"
      "                         is asked at a hidden prompt; otherwise the run ends.\n"
      "  -h, --help             this text\n"
      "\n"
      "Status texts go to standard output, the completion message last; messages\n"
      "and questions go to standard error. Questions are answered without a person:\n"
      "the database structure question with No (the run ends), error reports with\n"
      "\"go on\". Windows paths (C:\\DMAPW\\DMAPW.EXE) resolve through the Wine prefix.\n"
      "\n"
      "Exit status: 0 the export completed; 1 it ended on an error or reported errors\n"
      "on the way; 2 the command line or the settings were not usable.\n");
}

int RunCli(const QStringList& arguments, std::FILE* out, std::FILE* err) {
  // Same help rule as the general command line: no arguments print help to standard error with 2;
  // --help or -h anywhere prints it to standard output with 0.
  if (arguments.isEmpty() || arguments.contains(QStringLiteral("--help")) || arguments.contains(QStringLiteral("-h"))) {
    Print(arguments.isEmpty() ? err : out, HelpText());
    return arguments.isEmpty() ? 2 : 0;
  }
  // Only the export command is known here; anything else exits with 2.
  if (arguments.first() != QLatin1String("export")) {
    Print(err, QStringLiteral("Unknown command \"%1\"; see fenwright-cli --help").arg(arguments.first()));
    return 2;
  }

  QCommandLineParser parser;
  const QCommandLineOption settingsOption(QStringLiteral("settings"), {}, QStringLiteral("FILE"));
  const QCommandLineOption folderOption(QStringLiteral("program-folder"), {}, QStringLiteral("DIR"));
  const QCommandLineOption dataOption(QStringLiteral("data"), {}, QStringLiteral("PATH"));
  const QCommandLineOption dmapOption(QStringLiteral("dmap"), {}, QStringLiteral("PATH"));
  const QCommandLineOption first500Option(QStringLiteral("first-500"));
  const QCommandLineOption kmlOption(QStringLiteral("kml"), {}, QStringLiteral("FILE"));
  const QCommandLineOption htmlOption(QStringLiteral("html"), {}, QStringLiteral("FILE"));
  const QCommandLineOption webMapOption(QStringLiteral("web-map"), {}, QStringLiteral("FILE"));
  const QCommandLineOption passwordOption(QStringLiteral("password-file"), {}, QStringLiteral("FILE"));
  parser.addOptions({settingsOption, folderOption, dataOption, dmapOption, first500Option, kmlOption, htmlOption,
                     webMapOption, passwordOption});
  // The command name is dropped and the program name put first, as QCommandLineParser expects.
  if (!parser.parse(QStringList{QStringLiteral("fenwright-cli")} + arguments.mid(1))) {
    QString why = parser.errorText();
    while (why.endsWith(QLatin1Char('.'))) why.chop(1);
    Print(err, why + QStringLiteral("; see fenwright-cli --help"));
    return 2;
  }
  if (!parser.positionalArguments().isEmpty()) {
    Print(err, QStringLiteral("Unexpected argument \"%1\"; see fenwright-cli --help").arg(parser.positionalArguments().first()));
    return 2;
  }
  if (!parser.isSet(settingsOption)) {
    Print(err, QStringLiteral("export needs --settings FILE; see fenwright-cli --help"));
    return 2;
  }
  // At most one of the three map outputs may be given; two or more end with status 2.
  if (int(parser.isSet(kmlOption)) + int(parser.isSet(htmlOption)) + int(parser.isSet(webMapOption)) > 1) {
    Print(err, QStringLiteral("Choose one of --kml, --html and --web-map"));
    return 2;
  }
  // Checked before the settings file is read, so a bad path is reported without loading anything.
  if (const QString wrong = OptionProblem(parser, dataOption, dmapOption, {kmlOption, htmlOption, webMapOption}); !wrong.isEmpty()) {
    Print(err, wrong + QStringLiteral("; see fenwright-cli --help"));
    return 2;
  }

  SettingsDocument document;
  const QString settingsPath = parser.value(settingsOption);
  // A path that is not a regular file is refused before LoadMySettings is tried.
  if (!QFileInfo(settingsPath).isFile() || !document.LoadMySettings(settingsPath, false)) {
    Print(err, QStringLiteral("Cannot read the settings file %1").arg(settingsPath));
    return 2;
  }
  // Warnings from loading are printed but do not stop the run.
  for (const QString& warning : document.loadWarnings) Print(err, QStringLiteral("Warning: ") + warning);
  ExportSettings& settings = document.settings;
  // Options given on the command line replace what the settings file says; options not given leave
  // its values.
  if (parser.isSet(dataOption)) settings.DataPath = parser.value(dataOption);
  if (parser.isSet(dmapOption)) settings.DmapPath = parser.value(dmapOption);
  if (parser.isSet(first500Option)) settings.First500Only = true;
  if (parser.isSet(kmlOption)) {
    settings.GoogleEarthOutput = true;
    settings.GoogleEarthPath = GetGoogleName(parser.value(kmlOption));
  }
  if (parser.isSet(htmlOption)) {
    settings.VirtualEarthOutput = true;
    settings.VirtualEarthPath = GetLiveName(parser.value(htmlOption));
  }
  if (parser.isSet(webMapOption)) {
    settings.WebMapOutput = true;
    settings.WebMapPath = GetLiveName(parser.value(webMapOption));
  }

  // Validation sees the settings after the overrides, so an overridden path is what gets checked.
  // Any failure prints every message as "title: text" and ends with 2.
  const ValidationResult validation = Validate(settings);
  if (!validation.ok) {
    for (const auto& m : validation.messages) Print(err, m.title + QStringLiteral(": ") + m.text);
    return 2;
  }

  std::optional<QString> password;
  // The file is read only when --password-file is given; otherwise the host gets no password. An
  // unreadable or empty password file ends with 2 before the run.
  if (parser.isSet(passwordOption)) {
    QString error;
    password = FirstLineOf(parser.value(passwordOption), &error);
    if (!password) {
      Print(err, error);
      return 2;
    }
  }

  JetEngine jet;
  RunEnvironment environment;
  environment.programFolder =
      parser.isSet(folderOption) ? parser.value(folderOption) : ProgramStartFolders().ProgramFolder;
  // jet is registered by address and lives until after CreateFiles returns.
  environment.engines.Set(EngineKind::Jet, &jet);
  SignalWatch interrupts(err);
  // Whether an interrupt can cancel depends on the source type's kind.
  interrupts.SetCancellable(KindOf(settings.SourceType).cancellable);
  TerminalHost host(out, err, password, &interrupts);
  const RunResult result = CreateFiles(settings, RecordFilterSet{}, host, environment);
  // A run that did not start ends with 1 and lists no files.
  if (!result.started) return 1;
  if (result.completed) {
    // Written files are listed on standard error, and only for a completed run.
    for (const QString& file : result.outputFiles) Print(err, QStringLiteral("Wrote ") + file);
  }
  // Returns 0 only for a run that completed, was not wrapped up early and reported no errors; a
  // completed run that reported 2 errors exits with 1.
  return result.completed && !result.wrappedUpEarly && result.errorsReported == 0 ? 0 : 1;
}

}  // namespace fenwright::cli
