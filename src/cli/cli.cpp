/*
 * Top level of fenwright-cli. RunCli answers --help and --version itself; otherwise it hands the
 * arguments after the command name to the export, surveys or lists command. HelpText joins the
 * three commands' help texts with the shared notes. DrawsMaps reads the same arguments separately
 * and says whether an export run asks for drawn maps; help and version requests never do, since
 * RunCli answers them before any command runs.
 */
#include "cli.h"

#include "cli_common.h"
#include "commands.h"

#include "app/version.h"

namespace fenwright::cli {

QString HelpText() {
  return QStringLiteral("Usage: fenwright-cli COMMAND [options]\n\n") + ExportHelp() + QLatin1Char('\n') + SurveysHelp() + QLatin1Char('\n') + ListsHelp() +
         QStringLiteral(
             "\n"
             "fenwright-cli --help shows this text, fenwright-cli --version the version.\n"
             "Windows paths (C:\\DMAPW\\DMAPW.EXE) resolve through the Wine prefix. Exit status:\n"
             "0 done; 1 the command ended on an error or reported errors on the way; 2 the\n"
             "command line or the settings were not usable.\n");
}

bool DrawsMaps(const QStringList& arguments) {
  if (arguments.isEmpty() || arguments.first() != QLatin1String("export")) return false;
  // Checked anywhere in the list, matching RunCli, which answers these before running export.
  for (const char* shown : {"--help", "-h", "--version"})
    if (arguments.contains(QLatin1String(shown))) return false;
  for (const QString& argument : arguments)
    for (const char* option : {"--atlas", "--map-images"})
      if (argument == QLatin1String(option) || argument.startsWith(QLatin1String(option) + QLatin1Char('='))) return true;
  return false;
}

int RunCli(const QStringList& arguments, std::FILE* out, std::FILE* err, const DrawnMapsModule* drawnMaps) {
  // With no arguments the help goes to standard error with status 2; when asked for, it goes to
  // standard output with 0. Help is checked anywhere in the list and before --version, so "export
  // --help" shows this general text.
  if (arguments.isEmpty() || arguments.contains(QStringLiteral("--help")) || arguments.contains(QStringLiteral("-h"))) {
    Print(arguments.isEmpty() ? err : out, HelpText());
    return arguments.isEmpty() ? 2 : 0;
  }
  if (arguments.contains(QStringLiteral("--version"))) {
    Print(out, QStringLiteral("fenwright-cli ") + ProgramVersion());
    return 0;
  }
  const QString command = arguments.first();
  if (command == QLatin1String("export")) return RunExport(arguments.mid(1), out, err, drawnMaps);
  if (command == QLatin1String("surveys")) return RunSurveys(arguments.mid(1), out, err);
  if (command == QLatin1String("lists")) return RunLists(arguments.mid(1), out, err);
  Print(err, QStringLiteral("Unknown command \"%1\"; see fenwright-cli --help").arg(command));
  return 2;
}

}  // namespace fenwright::cli
