#include "export/run_lock.h"

#include <QDir>
#include <QFileInfo>

namespace fenwright {

QString ProgramFolderLockPath(const QString& programFolder) {
  return QDir(programFolder.isEmpty() ? QStringLiteral(".") : programFolder).filePath(QStringLiteral("Fenwright.lock"));
}

ProgramFolderLock::ProgramFolderLock(const QString& programFolder) : path_(ProgramFolderLockPath(programFolder)) {}

ProgramFolderLock::~ProgramFolderLock() {
  if (lock_ && lock_->isLocked()) lock_->unlock();
}

bool ProgramFolderLock::Take(int waitMilliseconds) {
  const QString folder = QFileInfo(path_).absolutePath();
  if (!QDir().mkpath(folder) || !QFileInfo(folder).isDir()) return true;
  if (!lock_) {
    lock_ = std::make_unique<QLockFile>(path_);
    lock_->setStaleLockTime(0);  // a lock is stale only when its process is gone, however long a run takes
  }
  if (lock_->isLocked()) return true;
  if (lock_->tryLock(waitMilliseconds)) return true;
  // A folder where no file can be made is not held by anyone.
  return lock_->error() == QLockFile::PermissionError || lock_->error() == QLockFile::UnknownError;
}

QString ProgramFolderLock::Holder() const {
  if (!lock_) return QString();
  qint64 pid = 0;
  QString host, application;
  if (!lock_->getLockInfo(&pid, &host, &application)) return QString();
  QString text = QStringLiteral("process %1").arg(pid);
  if (!application.isEmpty()) text += QStringLiteral(" (%1)").arg(application);
  if (!host.isEmpty()) text += QStringLiteral(" on %1").arg(host);
  return text;
}

QString FolderInUseMessage(const QString& programFolder, const QString& holder) {
  return QStringLiteral("Another Fenwright run%1 is using the program folder %2; one run at a time can use a "
                        "program folder (its work file dataout.wrk). Wait for that run to end, or give this one "
                        "a program folder of its own.")
      .arg(holder.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(holder), QDir::toNativeSeparators(programFolder));
}

QString WaitingForFolderMessage(const QString& programFolder, const QString& holder, int waitSeconds) {
  return QStringLiteral("Waiting for the Fenwright run%1 that is using the program folder %2 to end (up to %3 seconds)")
      .arg(holder.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(holder), QDir::toNativeSeparators(programFolder))
      .arg(waitSeconds);
}

}  // namespace fenwright
