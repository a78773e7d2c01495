/*
 * Turns the settings' path texts into native paths. A drive letter or UNC share maps into the Wine
 * prefix's dosdevices, and each later name there is matched without regard to letter case against
 * what exists. Any other text only has its backslashes turned into slashes. UnreadableFolderOnPath
 * finds the first folder, from the root down, that lacks search permission.
 */
#include "base/paths.h"

#include <QFile>
#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace fenwright {

QString FolderPart(const QString& path) {
  // Either separator counts, and lastIndexOf gives -1 when one is absent: C:\DMAP\a.dat gives
  // C:\DMAP\, and a.dat stays whole.
  const qsizetype last = std::max(path.lastIndexOf(QLatin1Char('\\')), path.lastIndexOf(QLatin1Char('/')));
  return last < 0 ? path : path.left(last + 1);
}

bool HasFolder(const QString& path) {
  return path.contains(QLatin1Char('\\')) || path.contains(QLatin1Char('/'));
}

QString DmapFilePrefix(const QString& filePrefix) {
  QString prefix = filePrefix;
  prefix.remove(QLatin1Char(' '));
  return prefix.isEmpty() ? QStringLiteral("R2K") : prefix;
}

QString WinePrefix() {
  // Read once: the environment does not change while the program runs.
  static const QString kPrefix = [] {
    const QString prefix = qEnvironmentVariable("WINEPREFIX");
    return prefix.isEmpty() ? QDir::homePath() + QStringLiteral("/.wine") : prefix;
  }();
  return kPrefix;
}

namespace {

// Follows the names below a folder Wine knows, each matched without regard to letter
// case against what exists, as Wine does.
QString Below(QString current, const QString& rest) {
  const QStringList names = rest.split(QRegularExpression(QStringLiteral("[\\\\/]")));
  for (qsizetype i = 0; i < names.size(); ++i) {
    const QString& name = names[i];
    // Doubled or trailing separators leave empty names; only a trailing one is kept, as a final
    // slash.
    if (name.isEmpty()) {
      if (i == names.size() - 1) current += QLatin1Char('/');
      continue;
    }
    QString chosen = name;
    const QDir dir(current);
    // Other entries are searched only when the exact name is missing from an existing folder; with
    // no match the name stays as written, so the result may lead nowhere.
    if (dir.exists() && !QFileInfo::exists(dir.filePath(name))) {
      for (const QString& entry : dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0) {
          chosen = entry;
          break;
        }
      }
    }
    current += QLatin1Char('/') + chosen;
  }
  return current;
}

}  // namespace

ResolvedPath ResolvePath(const QString& path, const QString& winePrefix) {
#ifdef Q_OS_WIN
  Q_UNUSED(winePrefix);
  return {path, QString()};
#else
  // A drive path is a letter, a colon and an optional separator: d:\Data\x.mdb becomes
  // <prefix>/dosdevices/d:/Data/x.mdb, with Data matched by case.
  static const QRegularExpression kDrive(QStringLiteral("^([A-Za-z]):[\\\\/]?"));
  static const QRegularExpression kUnc(QStringLiteral("^\\\\\\\\([^\\\\/]+)[\\\\/]([^\\\\/]+)[\\\\/]?"));
  ResolvedPath resolved;
  if (const auto drive = kDrive.match(path); drive.hasMatch()) {
    // dosdevices/c: -> the drive's folder.
    const QString letter = drive.captured(1).toLower();
    const QString device = winePrefix + QStringLiteral("/dosdevices/") + letter + QLatin1Char(':');
    resolved.native = Below(device, path.mid(drive.capturedLength()));
    // native is filled even when the drive is unmapped, so NativePath still returns it; only
    // problem marks the path as unreachable.
    if (!QFileInfo(device).isDir())
      resolved.problem = QStringLiteral("the drive %1: of %2 is not mapped in the Wine prefix %3 (it has no "
                                        "dosdevices/%4:); map the drive with winecfg, or give a native path")
                             .arg(letter.toUpper(), path, winePrefix, letter);
    return resolved;
  }
  if (const auto unc = kUnc.match(path); unc.hasMatch()) {
    // \\server\share -> dosdevices/unc/server/share, where Wine finds a mounted share.
    const QString share = Below(winePrefix + QStringLiteral("/dosdevices/unc"), unc.captured(1) + QLatin1Char('/') + unc.captured(2));
    resolved.native = Below(share, path.mid(unc.capturedLength()));
    if (!QFileInfo(share).isDir())
      resolved.problem = QStringLiteral("the network share \\\\%1\\%2 of %3 is not mounted where Wine looks for it (%4); "
                                        "mount the share there, or give a native path")
                             .arg(unc.captured(1), unc.captured(2), path, share);
    return resolved;
  }
  // Any other text counts as native already; problem stays empty here.
  resolved.native = path;
  resolved.native.replace(QLatin1Char('\\'), QLatin1Char('/'));
  return resolved;
#endif
}

QString NativePath(const QString& path, const QString& winePrefix) { return ResolvePath(path, winePrefix).native; }

QString UnreadableFolderOnPath(const QString& path) {
#ifdef Q_OS_UNIX
  // Folders are collected upward from the file's folder and prepended, so they are checked from
  // the root down and the blocker nearest the root is reported.
  const QString absolute = QFileInfo(path).absoluteFilePath();
  QString folder = QFileInfo(absolute).absolutePath();
  QStringList way;
  for (QString at = folder; !at.isEmpty();) {
    way.prepend(at);
    const QString up = QFileInfo(at).absolutePath();
    if (up == at) break;
    at = up;
  }
  for (const QString& at : way) {
    const QByteArray native = QFile::encodeName(at);
    struct stat st {};
    if (::stat(native.constData(), &st) != 0) return QString();  // not there: not a permission matter
    if (!S_ISDIR(st.st_mode)) return QString();
    // X_OK on a folder is search permission, which a path needs in order to pass through it.
    if (::access(native.constData(), X_OK) != 0) return at;
  }
#else
  Q_UNUSED(path);
#endif
  return QString();
}

QString UnreadableFolderText(const QString& folder, const QString& path) {
  return QStringLiteral("The folder %1 cannot be read (permission denied), so %2 cannot be opened").arg(folder, path);
}

}  // namespace fenwright
