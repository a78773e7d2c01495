#include "export/run_lock.h"

#include <QCoreApplication>
#include <cerrno>
#include <QDir>
#include <QFileInfo>
#include <QSysInfo>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace fenwright {

QString ProgramFolderLockPath(const QString& programFolder) {
  return QDir(programFolder.isEmpty() ? QStringLiteral(".") : programFolder).filePath(QStringLiteral("Fenwright.lock"));
}

ProgramFolderLock::ProgramFolderLock(const QString& programFolder)
    : path_(ProgramFolderLockPath(programFolder)), lock_(std::make_unique<QLockFile>(path_)) {
  lock_->setStaleLockTime(0);  // a lock is stale only when its process is gone, however long a run takes
}

ProgramFolderLock::~ProgramFolderLock() {
#ifdef Q_OS_UNIX
  if (createdHandle_ >= 0) {
    QFile::remove(path_);
    ::close(createdHandle_);
  }
#endif
  if (lock_->isLocked()) lock_->unlock();
}

bool ProgramFolderLock::held() const { return createdHandle_ >= 0 || lock_->isLocked(); }

// Where no lock file is there, the run makes it as QLockFile would, with the same lines
// and the same native lock, so that QLockFile in another run reads its holder and tells
// when it is stale. Only the forcing of its bytes to disk is left out: that waits until
// every file written before it is on disk, the last run's work file among them, which
// can take longer than a short run itself. A lock file lost in a crash is no loss.
bool ProgramFolderLock::CreateLockFile() {
#ifdef Q_OS_UNIX
  const QByteArray name = QFile::encodeName(path_);
  const int handle = ::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (handle < 0) return false;  // there already, or not to be made: QLockFile tells which
  ::flock(handle, LOCK_EX | LOCK_NB);  // as QLockFile: a native lock where the system has one
  QString program = QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).fileName();
  if (program.endsWith(QLatin1String(" (deleted)"))) program.chop(10);  // the program was replaced while running
  if (program.isEmpty()) program = QCoreApplication::applicationName();
  const QByteArray lines = QByteArray::number(QCoreApplication::applicationPid()) + '\n' + program.toUtf8() + '\n' +
                           QSysInfo::machineHostName().toUtf8() + '\n' + QSysInfo::machineUniqueId() + '\n' +
                           QSysInfo::bootUniqueId() + '\n';
  qsizetype written = 0;
  while (written < lines.size()) {
    const ssize_t n = ::write(handle, lines.constData() + written, static_cast<size_t>(lines.size() - written));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    written += n;
  }
  if (written < lines.size()) {  // a full disk: the lock is taken the slow way, or fails as it should
    ::close(handle);
    QFile::remove(path_);
    return false;
  }
  createdHandle_ = handle;
  return true;
#else
  return false;
#endif
}

bool ProgramFolderLock::Take(int waitMilliseconds) {
  const QString folder = QFileInfo(path_).absolutePath();
  if (!QDir().mkpath(folder) || !QFileInfo(folder).isDir()) return true;
  if (held() || CreateLockFile()) return true;
  if (lock_->tryLock(waitMilliseconds)) return true;
  // A folder where no file can be made is not held by anyone.
  return lock_->error() == QLockFile::PermissionError || lock_->error() == QLockFile::UnknownError;
}

QString ProgramFolderLock::Holder() const {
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
