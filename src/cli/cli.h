#pragma once
#include <QStringList>
#include <cstdio>

namespace fenwright::cli {

// fenwright-cli with its arguments (without the program name); returns the exit code:
// 0 done, 1 the command ended on an error, 2 the command line or settings were wrong.
int RunCli(const QStringList& arguments, std::FILE* out = stdout, std::FILE* err = stderr);

QString HelpText();

// Whether the arguments ask for drawn maps, which need Qt's graphical application (for
// fonts) where every other command needs only its core.
bool DrawsMaps(const QStringList& arguments);

}  // namespace fenwright::cli
