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
// The native path of a path text. On Windows the text is used as it is.
QString NativePath(const QString& path, const QString& winePrefix = WinePrefix());

}  // namespace fenwright
