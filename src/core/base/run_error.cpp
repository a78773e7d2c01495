#include "base/run_error.h"

#include <QFileDevice>

namespace fenwright {

RunError FileError(const QFileDevice& file, const QString& path) {
  const QString reason = file.errorString();
  if (reason.contains(QLatin1String("No space left on device"), Qt::CaseInsensitive))
    return RunError(RunError::kDiskFull, QStringLiteral("Disk full (%1: %2)").arg(path, reason));
  return RunError(RunError::kPathFileAccess, QStringLiteral("Path/File access error (%1: %2)").arg(path, reason));
}

}  // namespace fenwright
