#pragma once
// What the commands of fenwright-cli share: printing, the options naming a source
// (settings file, data path, password file, program folder).
#include "app/settings_file.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QString>
#include <cstdio>
#include <memory>
#include <optional>

namespace fenwright::cli {

void Print(std::FILE* stream, const QString& text);

// Parses a command's options (arguments without the command's name). False, with the
// reason printed and "see --help", when they cannot be read or a positional argument
// is left.
bool ParseOptions(QCommandLineParser& parser, const QStringList& arguments, std::FILE* err);

// --settings FILE, --data PATH, --password-file FILE, --program-folder DIR.
struct SourceOptions {
  QCommandLineOption settings{QStringLiteral("settings"), {}, QStringLiteral("FILE")};
  QCommandLineOption data{QStringLiteral("data"), {}, QStringLiteral("PATH")};
  QCommandLineOption passwordFile{QStringLiteral("password-file"), {}, QStringLiteral("FILE")};
  QCommandLineOption programFolder{QStringLiteral("program-folder"), {}, QStringLiteral("DIR")};
  void AddTo(QCommandLineParser& parser) const { parser.addOptions({settings, data, passwordFile, programFolder}); }
};

// The settings file read over the initial settings as the window reads it, the data
// path replaced by --data; warnings printed. No value (the reason printed) when the
// options are wrong or the file cannot be read.
std::optional<SettingsDocument> LoadSettings(const QCommandLineParser& parser, const SourceOptions& options,
                                             const QString& command, std::FILE* err,
                                             SettingsLoadObserver* observer = nullptr);

// The password from --password-file (its first line); nothing when the option is not
// given; `failed` set (the reason printed) when the file cannot be used.
std::optional<QString> PasswordFromFile(const QCommandLineParser& parser, const SourceOptions& options, std::FILE* err,
                                        bool* failed);

// --program-folder, else the program folder.
QString ProgramFolderOption(const QCommandLineParser& parser, const SourceOptions& options);

}  // namespace fenwright::cli
