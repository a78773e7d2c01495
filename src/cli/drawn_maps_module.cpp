/*
 * Finds the drawn maps' module file and loads it. DrawnMapsCandidates lists the paths to try, and
 * LoadDrawnMaps takes the first one that is a file. It loads that file with every symbol resolved,
 * calls its entry function, and checks the returned table's version and both function pointers.
 * Each failure comes back as a null module with a message that names the file or the places
 * searched.
 */
#include "drawn_maps_module.h"

#include <QDir>
#include <QFileInfo>
#include <QLibrary>

namespace fenwright::cli {

QString DrawnMapsFileName() {
#ifdef Q_OS_WIN
  return QStringLiteral("fenwright-drawn-maps.dll");
#else
  return QStringLiteral("fenwright-drawn-maps.so");
#endif
}

QStringList DrawnMapsCandidates(const QString& programFolder) {
  const QString configured = qEnvironmentVariable("FENWRIGHT_DRAWN_MAPS");
  // A set variable replaces the search: only that one path is tried, and if it is not a file the
  // module is reported missing.
  if (!configured.isEmpty()) return {configured};
  const QDir programs(programFolder);
  // FENWRIGHT_MODULES_FROM_PROGRAMS: the modules' install folder relative to the programs'.
  return {programs.filePath(DrawnMapsFileName()),
          QDir::cleanPath(programs.filePath(QStringLiteral(FENWRIGHT_MODULES_FROM_PROGRAMS "/") + DrawnMapsFileName()))};
}

LoadedDrawnMaps LoadDrawnMaps(const QString& programFolder) {
  const QStringList candidates = DrawnMapsCandidates(programFolder);
  QString path;
  // The first existing file wins. A candidate that exists but then fails to load does not lead on
  // to the next candidate.
  for (const QString& candidate : candidates)
    if (QFileInfo(candidate).isFile()) {
      path = candidate;
      break;
    }
  if (path.isEmpty())
    return {nullptr, QStringLiteral("The drawn maps (--atlas, --map-images) need the module %1, which is not at %2")
                         .arg(DrawnMapsFileName(), candidates.join(QStringLiteral(" nor at ")))};
  // Every symbol is resolved now, so that a module that does not fit fails here rather
  // than in the middle of a run.
  QLibrary library(path);
  library.setLoadHints(QLibrary::ResolveAllSymbolsHint);
  if (!library.load())
    return {nullptr, QStringLiteral("The drawn maps' module %1 could not be loaded: %2").arg(path, library.errorString())};
  const auto entry = reinterpret_cast<DrawnMapsEntryFunction>(library.resolve(kDrawnMapsEntry));
  const DrawnMapsModule* module = entry ? entry() : nullptr;
  // A table from another build may have another layout, so the version is compared before either
  // pointer is trusted.
  if (!module || module->interfaceVersion != kDrawnMapsInterface || !module->makeApplication || !module->makeOutputs)
    return {nullptr, QStringLiteral("%1 is not the drawn maps' module of this fenwright-cli (a module of another "
                                    "version or build)").arg(path)};
  // The QLibrary object goes out of scope without unload(), so the library stays loaded and the
  // returned pointer into its static table stays valid.
  return {module, {}};
}

}  // namespace fenwright::cli
