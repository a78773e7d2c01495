/*
 * Runs the surveys command. It parses the source options, reads an optional password file, loads
 * the settings, refuses source kinds without a survey list, connects to Recorder 6 when needed,
 * then prints each survey name. Setup errors return 2; a failed connection or unread names return
 * 1.
 */
#include "cli_common.h"
#include "commands.h"
#include "filter_options.h"
#include "terminal_host.h"

#include "base/clock.h"
#include "base/paths.h"
#include "sources/program_engines.h"
#include "sources/recorder/survey_names.h"
#include "sources/source_kinds.h"

namespace fenwright::cli {

QString SurveysHelp() {
  return QStringLiteral(
      "fenwright-cli surveys --settings FILE [--data PATH] [--password-file FILE]\n"
      "\n"
      "Lists the survey names a Recorder database holds, one a line, in the order the\n"
      "database gives them: the names --survey NAME and the settings file's \"Survey\"\n"
      "lines select from.\n");
}

int RunSurveys(const QStringList& arguments, std::FILE* out, std::FILE* err) {
  QCommandLineParser parser;
  const SourceOptions source;
  source.AddTo(parser);
  if (!ParseOptions(parser, arguments, err)) return 2;
  bool passwordFailed = false;
  const std::optional<QString> password = PasswordFromFile(parser, source, err, &passwordFailed);
  if (passwordFailed) return 2;
  auto document = LoadSettings(parser, source, QStringLiteral("surveys"), err);
  if (!document) return 2;
  const ExportSettings& settings = document->settings;
  if (!KindOf(settings.SourceType).offers.surveyList) {
    Print(err, QStringLiteral("surveys: %1 sources have no surveys").arg(SourceName(settings.SourceType)));
    return 2;
  }
  TerminalHost prompts(out, err, password);
  ProgramEngines engines(ProgramFolderOption(parser, source), WinePrefix());
  if (settings.SourceType == SourceCode::Recorder6 &&
      !ConnectRecorder6(engines.sqlServer(), settings.DataPath, settings.NoTimeout, password, prompts))
    return 1;
  // A password from the file replaces the settings' default Access password for this read.
  QString accessPassword = password.value_or(settings.DefaultAccessPassword);
  const auto names = ReadSurveyNames(settings, engines.set(), prompts, SystemClock(), accessPassword);
  // A read that succeeds exits 0 even if the host counted problems meanwhile, unlike the lists
  // command.
  if (!names) return 1;
  for (const QString& name : *names) Print(out, name);
  return 0;
}

}  // namespace fenwright::cli
