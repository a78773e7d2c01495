#pragma once
#include <QStringList>
#include <cstdio>

namespace fenwright::cli {

// fenwright-cli with its arguments (without the program name); returns the exit code:
// 0 the export completed, 1 it ended on an error, 2 the command or settings were wrong.
int RunCli(const QStringList& arguments, std::FILE* out = stdout, std::FILE* err = stderr);

QString HelpText();

}  // namespace fenwright::cli
