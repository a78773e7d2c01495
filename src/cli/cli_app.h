#pragma once
#include <QStringList>

namespace fenwright::cli {
// Runs fenwright-cli with its arguments (without the program name); returns the exit code.
int RunCli(const QStringList& arguments);
}
