#include "export/replacing_file.h"

#include "base/run_error.h"
#include "base/temporary_files.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstring>
#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace fenwright {

RegisteredTemporaryFile::~RegisteredTemporaryFile() {
  // Removed before it is forgotten, as one step for a program stopped meanwhile.
  TemporaryFilesBeingMade removing;
  if (autoRemove() && !registered_.isEmpty()) remove();
  Forget();
}

bool RegisteredTemporaryFile::open(OpenMode flags) {
  // Made and registered as one step for a program stopped meanwhile.
  TemporaryFilesBeingMade making;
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

bool ReplacingFile::commit() { return complete() && replace(); }

bool ReplacingFile::complete() {
  if (completed_) return true;
  if (!isOpen()) return false;
  if (!flush()) return false;
  close();
  // A temporary file is private to its owner; the result gets the permissions the
  // target had, or those of an ordinary new file.
  const QFileDevice::Permissions ordinary = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
                                            QFileDevice::WriteUser | QFileDevice::ReadGroup | QFileDevice::ReadOther;
  QFile::setPermissions(fileName(), QFile::exists(target_) ? QFile::permissions(target_) : ordinary);
  completed_ = true;
  return true;
}

bool ReplacingFile::replace() {
  if (!completed_) return false;
  QString error;
  if (!ReplaceFile(fileName(), target_, &error)) {
    setErrorString(error);
    return false;
  }
  setAutoRemove(false);  // the temporary name no longer exists
  Forget();
  completed_ = false;
  return true;
}

void PendingReplacements::Hold(std::unique_ptr<ReplacingFile> file) {
  if (!file->complete()) throw FileError(*file, file->target());
  files_.push_back(std::move(file));
}

void PendingReplacements::ReplaceAll() {
  // What can be seen to stop a rename is found before any file is replaced.
  for (const auto& file : files_) {
    const QFileInfo target(file->target());
    if (target.isDir() || (target.exists() && !target.isFile()))
      throw RunError(ErrorKind::FileAccess,
                     QStringLiteral("Path/File access error (%1: something other than a file is there)")
                         .arg(file->target()));
  }
  for (auto& file : files_) {
    if (!file->replace()) throw FileError(*file, file->target());
    file.reset();
  }
  files_.clear();
}

QStringList PendingReplacements::targets() const {
  QStringList targets;
  for (const auto& file : files_)
    if (file) targets << file->target();
  return targets;
}

void FinishReplacing(std::unique_ptr<ReplacingFile>& file, PendingReplacements* pending) {
  std::unique_ptr<ReplacingFile> done = std::move(file);
  if (!done) return;
  if (pending) {
    pending->Hold(std::move(done));
    return;
  }
  if (!done->commit()) throw FileError(*done, done->target());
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
