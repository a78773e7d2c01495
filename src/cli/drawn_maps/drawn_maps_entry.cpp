// The drawn maps' module of fenwright-cli (see drawn_maps_module.h): Qt's graphical
// application and the atlas and map images outputs, over the maps library.
#include "drawn_maps_module.h"

#include "maps/atlas_output.h"

#include <QGuiApplication>

namespace {

using fenwright::cli::DrawnMapsModule;

// Drawn maps need fonts, which Qt's graphical application provides; the command line
// draws off screen, with or without a display.
QCoreApplication* MakeApplication(int& argc, char** argv) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  return new QGuiApplication(argc, argv);
}

const DrawnMapsModule kModule{fenwright::cli::kDrawnMapsInterface, MakeApplication, fenwright::MakeDrawnMapOutputs};

}  // namespace

extern "C" Q_DECL_EXPORT const DrawnMapsModule* fenwright_drawn_maps() { return &kModule; }
