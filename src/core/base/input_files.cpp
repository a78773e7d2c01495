/*
 * Opens input files from the disk and turns each way a path can fail into a RunError before any
 * read is tried; Disk returns one shared instance.
 */
#include "base/input_files.h"

#include "base/paths.h"
#include "base/run_error.h"

#include <QFile>
#include <QFileInfo>

namespace fenwright {

std::unique_ptr<QIODevice> InputFiles::OpenRead(const QString& path) const {
  const QFileInfo info(path);
  if (!info.exists()) {
    // A missing file that sits behind a folder without search permission is reported as an access
    // error, not as a missing file.
    const QString unreadable = UnreadableFolderOnPath(path);
    if (!unreadable.isEmpty()) throw RunError(ErrorKind::FileAccess, UnreadableFolderText(unreadable, path));
    throw RunError(ErrorKind::FileNotFound, QStringLiteral("File not found: ") + path);
  }
  if (!info.isFile())
    throw RunError(ErrorKind::FileAccess,
                   QStringLiteral("%1 is not a regular file (a folder, device or pipe cannot be read as data)").arg(path));
  auto file = std::make_unique<QFile>(path);
  if (!file->open(QIODevice::ReadOnly)) throw FileError(*file, path);
  return file;
}

const InputFiles& InputFiles::Disk() {
  static const InputFiles kDisk;
  return kDisk;
}

}  // namespace fenwright
