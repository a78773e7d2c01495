#pragma once
// The drawn maps (--atlas, --map-images) live in a module of their own, loaded only by a
// run that draws: the painting code needs QtGui and QtSvg, which the command line would
// otherwise load at every start. The module exports one C function, DrawnMapsEntry,
// that returns the table below. The program and its module are built together, so the
// table may carry the program's own C++ types; its version tells a module of another
// build apart.
#include "export/drawn_map_choice.h"
#include "export/run.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class QCoreApplication;

namespace fenwright::cli {

inline constexpr int kDrawnMapsInterface = 1;
inline constexpr char kDrawnMapsEntry[] = "fenwright_drawn_maps";

struct DrawnMapsModule {
  int interfaceVersion = 0;  // kDrawnMapsInterface of the module's build
  // Qt's graphical application, which gives the drawing its fonts; on the offscreen
  // platform unless QT_QPA_PLATFORM names another.
  QCoreApplication* (*makeApplication)(int& argc, char** argv) = nullptr;
  // The outputs that draw the choice in a run (for RunEnvironment::extraOutputs).
  std::vector<std::unique_ptr<MapOutput>> (*makeOutputs)(const MapOutputRequest& request,
                                                         const DrawnMapChoice& choice) = nullptr;
};

using DrawnMapsEntryFunction = const DrawnMapsModule* (*)();

// The module's file: "fenwright-drawn-maps.so" ("fenwright-drawn-maps.dll" on Windows).
QString DrawnMapsFileName();

// Where the module is looked for, in order: $FENWRIGHT_DRAWN_MAPS alone when set (a
// file), else beside the program (as in the build tree), then in its install folder
// seen from the programs' folder.
QStringList DrawnMapsCandidates(const QString& programFolder);

struct LoadedDrawnMaps {
  const DrawnMapsModule* module = nullptr;  // null: not found or not usable
  QString problem;                          // why, naming the file or the places looked at
};

// Loads the module for good (it is never unloaded).
LoadedDrawnMaps LoadDrawnMaps(const QString& programFolder);

}  // namespace fenwright::cli
