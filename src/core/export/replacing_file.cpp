#include "export/replacing_file.h"

#include "base/temporary_files.h"

#include <QFile>
#include <cerrno>
#include <cstdio>
#include <cstring>
#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace fenwright {

RegisteredTemporaryFile::~RegisteredTemporaryFile() { Forget(); }

bool RegisteredTemporaryFile::open(OpenMode flags) {
  if (!QTemporaryFile::open(flags)) return false;
  if (registered_.isEmpty()) {
    registered_ = fileName();
    RegisterTemporaryFile(registered_);
  }
  return true;
}

void RegisteredTemporaryFile::Forget() {
  if (registered_.isEmpty()) return;
  ForgetTemporaryFile(registered_);
  registered_.clear();
}

ReplacingFile::ReplacingFile(const QString& target)
    : RegisteredTemporaryFile(TemporaryTemplate(target, QStringLiteral("new"))), target_(target) {}

bool ReplacingFile::commit() {
  if (!isOpen()) return false;
  if (!flush()) return false;
  const QString written = fileName();
  close();
  // A temporary file is private to its owner; the result gets the permissions the
  // target had, or those of an ordinary new file.
  const QFileDevice::Permissions ordinary = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
                                            QFileDevice::WriteUser | QFileDevice::ReadGroup | QFileDevice::ReadOther;
  QFile::setPermissions(written, QFile::exists(target_) ? QFile::permissions(target_) : ordinary);
  QString error;
  if (!ReplaceFile(written, target_, &error)) {
    setErrorString(error);
    return false;
  }
  setAutoRemove(false);  // the temporary name no longer exists
  Forget();
  return true;
}

bool ReplaceFile(const QString& from, const QString& to, QString* error) {
#ifdef Q_OS_WIN
  if (MoveFileExW(reinterpret_cast<LPCWSTR>(from.utf16()), reinterpret_cast<LPCWSTR>(to.utf16()),
                  MOVEFILE_REPLACE_EXISTING))
    return true;
  if (error) *error = QStringLiteral("cannot replace %1").arg(to);
  return false;
#else
  if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0) return true;
  if (error) *error = QString::fromLocal8Bit(std::strerror(errno));
  return false;
#endif
}

}  // namespace fenwright
