/*
 * Checks a run's settings before any data is read and gathers one message for each problem found.
 * A source kind that refuses to start returns its reason alone, and no other check runs. Otherwise
 * it checks the data path (except for Recorder 6), then the DMAP program's path and folder, then
 * the file prefix's characters. Paths are resolved against the wine prefix, so Windows-style paths
 * reach native files. An empty list lets the run start.
 */
#include "export/run_checks.h"

#include "base/paths.h"
#include "sources/source_kinds.h"

#include <QDir>
#include <QFileInfo>

namespace fenwright {

// Each refused character is kept once, in the order met: "a:b:c?" gives ":?".
QString CharactersNotInFileNames(const QString& prefix) {
  // Not in a file name on Windows, where DMAP reads them, nor "/" anywhere.
  static const QString kRefused = QStringLiteral("/\\:*?\"<>|");
  QString found;
  for (const QChar c : prefix) {
    // Control characters below 0x20 and DEL are refused along with the listed ones.
    const bool refused = kRefused.contains(c) || c.unicode() < 0x20 || c.unicode() == 0x7f;
    if (refused && !found.contains(c)) found += c;
  }
  return found;
}

namespace {

// What is wrong with the data path of a source read from a file.
QString DataPathProblem(const ExportSettings& s, const QString& winePrefix) {
  // Runs the checks in order and returns the first problem found. The empty text means none.
  const QString& path = s.DataPath;
  if (path.trimmed().isEmpty())
    return QStringLiteral("Path To Data Is Empty: Choose The %1 File With The \"...\" Beside It")
        .arg(KindOf(s.SourceType).name);
  const ResolvedPath resolved = ResolvePath(path, winePrefix);
  if (!resolved.ok()) return QStringLiteral("Path To Data (%1): %2").arg(path, resolved.problem);
  const QFileInfo info(resolved.native);
  // The folder test comes before the existence test, because a folder also exists and would
  // otherwise pass.
  if (info.isDir()) return QStringLiteral("Path To Data Names A Folder (%1): Choose The Data File In It").arg(path);
  if (!info.exists()) return QStringLiteral("Path To Data: %1 Does Not Exist").arg(path);
  return {};
}

// Only the program's folder must exist, not the program file, since the DMAP files are written
// into that folder.
QString DmapPathProblem(const QString& path, const QString& winePrefix) {
  if (path.trimmed().isEmpty())
    return QStringLiteral("Path To DMAPW Is Empty: Give The DMAP Program (DMAPW.EXE) In The Folder Where The DMAP "
                          "Files Are To Go");
  const QString native = NativePath(path, winePrefix);
  if (QFileInfo(native).isDir())
    return QStringLiteral("Path To DMAPW Names A Folder (%1): Give The DMAP Program In It, Such As %2. The DMAP Files "
                          "Are Written Beside The Program")
        .arg(path, QDir(native).filePath(QStringLiteral("DMAPW.EXE")));
  const QString folder = FolderPart(path);
  // A bare file name has no folder part, so the current folder "." is checked in its place.
  const ResolvedPath resolved = ResolvePath(folder.isEmpty() ? QStringLiteral(".") : folder, winePrefix);
  if (!resolved.ok()) return QStringLiteral("Path To DMAPW (%1): %2").arg(path, resolved.problem);
  if (!QFileInfo(resolved.native).isDir())
    return QStringLiteral("Path To DMAPW: The Folder %1 Does Not Exist (The DMAP Files Are Written Beside The DMAP "
                          "Program, In That Folder)")
        .arg(folder.isEmpty() ? path : folder);
  return {};
}

}  // namespace

QStringList ProblemsBeforeRun(const ExportSettings& s, const QString& winePrefix) {
  QStringList problems;
  // The source's own reason not to start comes first, alone ("Cannot Locate Species
  // Dictionary").
  const SourceKind& kind = KindOf(s.SourceType);
  // cannotStart is optional, and a source without it goes straight to the path checks.
  if (kind.cannotStart)
    if (const auto reason = kind.cannotStart(s)) return {*reason};
  // Recorder 6's data path is a connection text, tried when the run opens it.
  if (s.SourceType != SourceCode::Recorder6)
    if (const QString p = DataPathProblem(s, winePrefix); !p.isEmpty()) problems << p;
  if (const QString p = DmapPathProblem(s.DmapPath, winePrefix); !p.isEmpty()) problems << p;
  if (const QString bad = CharactersNotInFileNames(s.FilePrefix); !bad.isEmpty()) {
    QStringList quoted;
    // Each character is shown in quotes: the prefix "a/b?" lists "/", "?".
    for (const QChar c : bad) quoted << QLatin1Char('"') + QString(c) + QLatin1Char('"');
    problems << QStringLiteral("DMAP File Prefix \"%1\" Holds %2, Which Cannot Be In A File Name: Use Letters, Digits, "
                               "\"-\" Or \"_\"")
                    .arg(s.FilePrefix, quoted.join(QStringLiteral(", ")));
  }
  return problems;
}

}  // namespace fenwright
