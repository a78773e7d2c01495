#pragma once
#include <QStringList>
#include <cstdio>

namespace fenwright::cli {

struct DrawnMapsModule;

// fenwright-cli with its arguments (without the program name); returns the exit code:
// 0 done, 1 the command ended on an error, 2 the command line or settings were wrong.
// `drawnMaps`: the loaded drawn maps' module, for a run that draws them (DrawsMaps).
int RunCli(const QStringList& arguments, std::FILE* out = stdout, std::FILE* err = stderr,
           const DrawnMapsModule* drawnMaps = nullptr);

QString HelpText();

// Whether the arguments ask for drawn maps (an export with --atlas or --map-images, not
// one that only shows the help or version), which need their module and Qt's graphical
// application (for fonts) where every other command needs only its core.
bool DrawsMaps(const QStringList& arguments);

}  // namespace fenwright::cli
