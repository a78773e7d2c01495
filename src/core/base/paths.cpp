#include "base/paths.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace fenwright {

QString FolderPart(const QString& path) {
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

QString NativePath(const QString& path, const QString& winePrefix) {
#ifdef Q_OS_WIN
  Q_UNUSED(winePrefix);
  return path;
#else
  static const QRegularExpression kDrive(QStringLiteral("^([A-Za-z]):[\\\\/]?"));
  const auto drive = kDrive.match(path);
  if (!drive.hasMatch()) {
    QString native = path;
    native.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return native;
  }
  // dosdevices/c: -> the drive's folder; each further name matched without regard to
  // letter case against what exists, as Wine does.
  QString current = winePrefix + QStringLiteral("/dosdevices/") + drive.captured(1).toLower() + QLatin1Char(':');
  const QStringList names = path.mid(drive.capturedLength()).split(QRegularExpression(QStringLiteral("[\\\\/]")));
  for (qsizetype i = 0; i < names.size(); ++i) {
    const QString& name = names[i];
    if (name.isEmpty()) {
      if (i == names.size() - 1) current += QLatin1Char('/');
      continue;
    }
    QString chosen = name;
    const QDir dir(current);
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
#endif
}

}  // namespace fenwright
