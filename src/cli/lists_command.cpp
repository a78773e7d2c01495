/*
 * Runs the lists command. It parses the source options and one LIST word, loads the settings,
 * connects to Recorder 6 when the settings name it, and prints each value the source gives. Sites,
 * individuals and vice-counties come from the filter lists, and are refused for source kinds that
 * offer no data filters. Abundance, methods and stages come from the example reader. Usage and
 * setup errors return 2; a failed connection returns 1.
 */
#include "cli_common.h"
#include "commands.h"
#include "filter_options.h"
#include "terminal_host.h"

#include "base/clock.h"
#include "base/paths.h"
#include "sources/program_engines.h"
#include "sources/source_kinds.h"
#include "sources/value_lists.h"

namespace fenwright::cli {

QString ListsHelp() {
  return QStringLiteral(
      "fenwright-cli lists --settings FILE [--data PATH] [--password-file FILE] LIST\n"
      "\n"
      "Prints the values a data source holds, one a line, as the window's \"?\" buttons\n"
      "and the filter window list them. LIST is one of\n"
      "  abundance, methods, stages   the values for the three symbol tables (the\n"
      "                               settings choose Marlpit's count and user fields)\n"
      "  sites, individuals, vice-counties   the filter window's lists (Recorder 6),\n"
      "                               each item ending in its key in brackets\n");
}

int RunLists(const QStringList& arguments, std::FILE* out, std::FILE* err) {
  QCommandLineParser parser;
  const SourceOptions source;
  source.AddTo(parser);
  parser.addPositionalArgument(QStringLiteral("list"), QString());
  // The program name is put in front because the parser takes the first entry as the executable,
  // not as an argument.
  if (!parser.parse(QStringList{QStringLiteral("fenwright-cli")} + arguments) ||
      parser.positionalArguments().size() != 1) {
    QString why = parser.errorText().isEmpty() ? QStringLiteral("lists needs one LIST") : parser.errorText();
    while (why.endsWith(QLatin1Char('.'))) why.chop(1);
    Print(err, why + QStringLiteral("; see fenwright-cli --help"));
    return 2;
  }
  const QString list = parser.positionalArguments().first();
  static const QStringList kGroups{QStringLiteral("abundance"), QStringLiteral("methods"), QStringLiteral("stages")};
  static const QStringList kFilters{QStringLiteral("sites"), QStringLiteral("individuals"), QStringLiteral("vice-counties")};
  if (!kGroups.contains(list) && !kFilters.contains(list)) {
    Print(err, QStringLiteral("Unknown list \"%1\"; see fenwright-cli --help").arg(list));
    return 2;
  }
  bool passwordFailed = false;
  const std::optional<QString> password = PasswordFromFile(parser, source, err, &passwordFailed);
  if (passwordFailed) return 2;
  auto document = LoadSettings(parser, source, QStringLiteral("lists"), err);
  if (!document) return 2;
  const ExportSettings& settings = document->settings;
  if (kFilters.contains(list) && !KindOf(settings.SourceType).offers.dataFilters) {
    Print(err, QStringLiteral("lists %1: the filter lists belong to Recorder 6").arg(list));
    return 2;
  }
  TerminalHost prompts(out, err, password);
  ProgramEngines engines(ProgramFolderOption(parser, source), WinePrefix());
  if (settings.SourceType == SourceCode::Recorder6 &&
      !ConnectRecorder6(engines.sqlServer(), settings.DataPath, settings.NoTimeout, password, prompts))
    return 1;
  QStringList values;
  if (kFilters.contains(list)) {
    // The order of kFilters decides the FilterList each word picks: sites gives 0, individuals 1
    // and vice-counties 2.
    values = ReadFilterList(engines.set(), FilterList(kFilters.indexOf(list)), prompts, SystemClock());
  } else {
    // A password from the file replaces the settings' default Access password. ListSource is given
    // this local's address, so the local must outlive the read.
    QString accessPassword = password.value_or(settings.DefaultAccessPassword);
    const ListSource from{engines.set(), &accessPassword};
    // kGroups' index is offset by 6, so abundance, methods and stages give ValueGroup 6, 7 and 8.
    const auto read = ReadExamples(settings, ValueGroup(6 + kGroups.indexOf(list)), from, prompts, SystemClock());
    // A read that gives nothing leaves values empty, so nothing is printed.
    if (read) values = *read;
  }
  for (const QString& value : values) Print(out, value);
  // A source that could not be read has said so on standard error; its exit status says so too.
  return prompts.ProblemsReported() > 0 ? 1 : 0;
}

}  // namespace fenwright::cli
