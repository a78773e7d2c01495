/*
 * Helpers the fenwright-cli commands share for printing and for reading the options that name a
 * source. Print makes text printable on the terminal and ends it with a newline. ParseOptions,
 * LoadSettings and PasswordFromFile each print their own reason to the error stream, so a caller
 * only has to stop on a false or empty result.
 */
#include "cli_common.h"

#include "terminal_host.h"

#include "app/startup.h"

#include <QFile>
#include <QFileInfo>

namespace fenwright::cli {

void Print(std::FILE* stream, const QString& text) {
  const QByteArray bytes = PrintableOnTerminal(text).toLocal8Bit();
  std::fwrite(bytes.constData(), 1, bytes.size(), stream);
  // Adds a newline only when the text lacks one, so a text ending in one is not followed by a
  // blank line.
  if (!text.endsWith(QLatin1Char('\n'))) std::fputc('\n', stream);
}

bool ParseOptions(QCommandLineParser& parser, const QStringList& arguments, std::FILE* err) {
  // QCommandLineParser expects the program name as the first item, so one is put before the
  // command's options.
  if (!parser.parse(QStringList{QStringLiteral("fenwright-cli")} + arguments)) {
    // Trailing full stops are removed from the parser's reason so the hint joins it as one
    // sentence.
    QString why = parser.errorText();
    while (why.endsWith(QLatin1Char('.'))) why.chop(1);
    Print(err, why + QStringLiteral("; see fenwright-cli --help"));
    return false;
  }
  if (!parser.positionalArguments().isEmpty()) {
    Print(err, QStringLiteral("Unexpected argument \"%1\"; see fenwright-cli --help").arg(parser.positionalArguments().first()));
    return false;
  }
  return true;
}

std::optional<SettingsDocument> LoadSettings(const QCommandLineParser& parser, const SourceOptions& options,
                                             const QString& command, std::FILE* err, SettingsLoadObserver* observer) {
  if (!parser.isSet(options.settings)) {
    Print(err, QStringLiteral("%1 needs --settings FILE; see fenwright-cli --help").arg(command));
    return std::nullopt;
  }
  // --data given with an empty value is refused rather than replacing the data path with nothing.
  if (parser.isSet(options.data) && parser.value(options.data).isEmpty()) {
    Print(err, QStringLiteral("--data needs a path; see fenwright-cli --help"));
    return std::nullopt;
  }
  SettingsDocument document;
  const QString path = parser.value(options.settings);
  if (!QFileInfo(path).isFile() || !document.LoadMySettings(path, false, observer)) {
    Print(err, QStringLiteral("Cannot read the settings file %1").arg(path));
    return std::nullopt;
  }
  for (const QString& warning : document.loadWarnings) Print(err, QStringLiteral("Warning: ") + warning);
  // Applied after loading, so --data wins over the file's data path.
  if (parser.isSet(options.data)) document.settings.DataPath = parser.value(options.data);
  return document;
}

std::optional<QString> PasswordFromFile(const QCommandLineParser& parser, const SourceOptions& options, std::FILE* err,
                                        bool* failed) {
  *failed = false;
  // *failed was cleared first, so a caller seeing no value with failed false knows the option was
  // not given.
  if (!parser.isSet(options.passwordFile)) return std::nullopt;
  const QString path = parser.value(options.passwordFile);
  QFile file(path);
  const QFileInfo info(path);
  // A missing file gets its own reason; a path that is not a regular file, or will not open, gets
  // a different one.
  if (!info.exists()) {
    Print(err, QStringLiteral("Cannot read the password file %1: not found").arg(path));
    *failed = true;
    return std::nullopt;
  }
  if (!info.isFile() || !file.open(QIODevice::ReadOnly)) {
    Print(err, QStringLiteral("Cannot read the password file %1: %2")
                   .arg(path, !info.isFile() ? QStringLiteral("not a regular file") : file.errorString()));
    *failed = true;
    return std::nullopt;
  }
  // Only the first line is read, up to a 64 KiB limit. Trailing CR and LF are stripped, so
  // "pw\r\n" gives "pw", and a first line holding only a line break counts as empty.
  QByteArray line = file.readLine(64 * 1024);
  while (line.endsWith('\n') || line.endsWith('\r')) line.chop(1);
  if (line.isEmpty()) {
    Print(err, QStringLiteral("The password file %1 is empty: its first line is the password").arg(path));
    *failed = true;
    return std::nullopt;
  }
  return QString::fromUtf8(line);
}

QString ProgramFolderOption(const QCommandLineParser& parser, const SourceOptions& options) {
  return parser.isSet(options.programFolder) ? parser.value(options.programFolder) : ProgramStartFolders().ProgramFolder;
}

}  // namespace fenwright::cli
