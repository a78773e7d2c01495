#pragma once
// What can be found wrong with a run's settings before anything is read: the data file,
// the DMAP file prefix and the DMAP program's path and folder. A run whose source takes
// long to read would otherwise find these only at its end. Each problem names the box
// it is about (as the main window captions it) and the path.
#include "app/export_settings.h"
#include "base/paths.h"

#include <QStringList>

namespace fenwright {

// The problems, in the order of the window's boxes; none when the run may start.
// winePrefix: where Windows paths ("C:\DMAPW\") are found.
QStringList ProblemsBeforeRun(const ExportSettings& settings, const QString& winePrefix = WinePrefix());

// The characters of a DMAP file prefix that cannot be in a file name, once each, in
// the order met (spaces are removed from a prefix, never refused).
QString CharactersNotInFileNames(const QString& prefix);

}  // namespace fenwright
