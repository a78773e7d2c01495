#pragma once
// Paths as the settings hold them: Windows paths ("C:\DMAPW\DMAPW.EXE") or native ones.
// "\" and "/" both separate folders; a drive-letter path resolves through the Wine
// prefix's dosdevices, with letter case ignored as Wine does.
#include <QString>

namespace fenwright {

// The folder part of a path, up to and including its last "\" or "/"; the whole text
// when it has neither.
QString FolderPart(const QString& path);
// Whether the path names a folder at all ("\" or "/" in it).
bool HasFolder(const QString& path);
// The file prefix: every space removed, "R2K" when nothing is left.
QString DmapFilePrefix(const QString& filePrefix);

// The Wine prefix: $WINEPREFIX, else ~/.wine.
QString WinePrefix();
struct ResolvedPath {
  QString native;   // the native path (one that may not exist when there is a problem)
  QString problem;  // why the path cannot be reached, naming it and what to set up
  bool ok() const { return problem.isEmpty(); }
};
// Where a path text leads. A drive letter resolves only through a mapping the Wine
// prefix has (dosdevices/c:), a UNC path (\\server\share\...) only where Wine finds the
// share mounted (dosdevices/unc/server/share); nothing is created on the way. On
// Windows the text is used as it is.
ResolvedPath ResolvePath(const QString& path, const QString& winePrefix = WinePrefix());
// The first folder on the way to a native path that exists but that this user cannot
// look into (no search permission); empty when there is none. A file behind
// such a folder cannot be found, though it may be there.
QString UnreadableFolderOnPath(const QString& path);
// "The folder F cannot be read (permission denied), so PATH cannot be opened"
QString UnreadableFolderText(const QString& folder, const QString& path);

// The native path of a path text (ResolvePath's, also when it cannot be reached).
QString NativePath(const QString& path, const QString& winePrefix = WinePrefix());

}  // namespace fenwright
