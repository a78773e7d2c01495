/*
 * Writes files and folders under temporary names and swaps them into place once complete, so a
 * failed run leaves the earlier file or folder untouched. Each temporary name is registered while
 * it exists and forgotten once it is renamed or removed, under a TemporaryFilesBeingMade guard. A
 * ReplacingFile is completed first (flushed, closed, given permissions), then replaced.
 * PendingReplacements holds completed files and folders until the run's end and checks every
 * target before renaming any.
 */
#include "export/replacing_file.h"

#include "base/run_error.h"
#include "base/temporary_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cerrno>
#include <cstdio>
#include <cstring>
#ifdef Q_OS_LINUX
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>
#endif
#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace fenwright {

RegisteredTemporaryFile::~RegisteredTemporaryFile() {
  // Removed before it is forgotten, as one step for a program stopped meanwhile.
  TemporaryFilesBeingMade removing;
  // Skipped when autoRemove is off, as after a successful replace, because the temporary name is
  // gone by then.
  if (autoRemove() && !registered_.isEmpty()) remove();
  Forget();
}

bool RegisteredTemporaryFile::open(OpenMode flags) {
  // Made and registered as one step for a program stopped meanwhile.
  TemporaryFilesBeingMade making;
  if (!QTemporaryFile::open(flags)) return false;
  // Registers only on the first open, so reopening the same file keeps a single registration.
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
  // Repeat calls return true at once, so commit after an earlier complete still goes on to
  // replace.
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
  // With exchanged_ set, the two files swap places and the earlier one is unlinked; otherwise the
  // temporary file is renamed over the target.
  if (!(exchanged_ ? ExchangeFile(fileName(), target_, &error) : ReplaceFile(fileName(), target_, &error))) {
    setErrorString(error);
    return false;
  }
  setAutoRemove(false);  // the temporary name no longer exists
  Forget();
  // Clearing completed_ makes a second replace return false rather than rename a name that no
  // longer exists.
  completed_ = false;
  return true;
}

ReplacingFolder::ReplacingFolder(QString target) : target_(std::move(target)) {}

ReplacingFolder::~ReplacingFolder() {
  if (path_.isEmpty()) return;
  // An unreplaced folder is removed with its contents. After a successful replace path_ is empty
  // and nothing is removed.
  QDir(path_).removeRecursively();
  ForgetTemporaryFolder(path_);
}

bool ReplacingFolder::create() {
  QTemporaryDir folder(TemporaryTemplate(target_, QStringLiteral("new")));
  if (!folder.isValid()) {
    error_ = folder.errorString();
    return false;
  }
  folder.setAutoRemove(false);  // removed here, or swapped in
  // From here path_ is set, so the destructor removes the folder if it is never replaced.
  path_ = folder.path();
  // A temporary folder is private to its owner; the result is an ordinary folder.
  QFile::setPermissions(path_, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                   QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser |
                                   QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                   QFileDevice::ExeOther);
  RegisterTemporaryFolder(path_);
  return true;
}

bool ReplacingFolder::replace() {
  if (path_.isEmpty()) return false;
  const QFileInfo target(target_);
  // A file or symbolic link at the target is refused, so only a real folder is ever swapped out.
  if (target.exists() && (!target.isDir() || target.isSymLink())) {
    error_ = QStringLiteral("something other than a folder is there");
    return false;
  }
  const QByteArray from = QFile::encodeName(path_), to = QFile::encodeName(target_);
#if defined(Q_OS_LINUX) && defined(RENAME_EXCHANGE)
  // The two folders change places in one step; the earlier one, now under the
  // temporary name, is removed.
  if (target.exists() && ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_EXCHANGE) == 0) {
    QDir(path_).removeRecursively();
    ForgetTemporaryFolder(path_);
    path_.clear();
    return true;
  }
#endif
  // Otherwise the earlier folder steps aside first, and comes back should the new one
  // not go in.
  QString aside;
  if (target.exists()) {
    aside = path_ + QStringLiteral(".old");
    // If the earlier folder cannot step aside, nothing has moved, and the new folder stays at
    // path_ for the destructor to remove.
    if (std::rename(to.constData(), QFile::encodeName(aside).constData()) != 0) {
      error_ = QString::fromLocal8Bit(std::strerror(errno));
      return false;
    }
  }
  if (std::rename(from.constData(), to.constData()) != 0) {
    error_ = QString::fromLocal8Bit(std::strerror(errno));
    if (!aside.isEmpty()) std::rename(QFile::encodeName(aside).constData(), to.constData());
    return false;
  }
  ForgetTemporaryFolder(path_);
  path_.clear();
  if (!aside.isEmpty()) QDir(aside).removeRecursively();
  return true;
}

void PendingReplacements::Hold(std::unique_ptr<ReplacingFolder> folder) { folders_.push_back(std::move(folder)); }

void PendingReplacements::Hold(std::unique_ptr<ReplacingFile> file) {
  // Completing at hold time surfaces write errors when the file is handed over. An incomplete file
  // throws and is not held.
  if (!file->complete()) throw FileError(*file, file->target());
  files_.push_back(std::move(file));
}

void PendingReplacements::ReplaceAll() {
  // What can be seen to stop a rename is found before any file is replaced.
  for (const auto& file : files_) {
    const QFileInfo target(file->target());
    // A folder or any other non-file at a file's target stops the whole replacement before
    // anything moves.
    if (target.isDir() || (target.exists() && !target.isFile()))
      throw RunError(ErrorKind::FileAccess,
                     QStringLiteral("Path/File access error (%1: something other than a file is there)")
                         .arg(file->target()));
  }
  for (const auto& folder : folders_) {
    const QFileInfo target(folder->target());
    if (target.exists() && (!target.isDir() || target.isSymLink()))
      throw RunError(ErrorKind::FileAccess,
                     QStringLiteral("Path/File access error (%1: something other than a folder is there)")
                         .arg(folder->target()));
  }
  // Files go in before folders, in the order they were held. Each replaced file is reset to null,
  // so if a later rename throws, targets() lists only those still waiting.
  for (auto& file : files_) {
    if (!file->replace()) throw FileError(*file, file->target());
    file.reset();
  }
  files_.clear();
  for (auto& folder : folders_) {
    if (!folder->replace())
      throw RunError(ErrorKind::FileAccess,
                     QStringLiteral("Path/File access error (%1: %2)").arg(folder->target(), folder->errorString()));
    folder.reset();
  }
  folders_.clear();
}

QStringList PendingReplacements::targets() const {
  QStringList targets;
  for (const auto& file : files_)
    if (file) targets << file->target();
  for (const auto& folder : folders_)
    if (folder) targets << folder->target();
  return targets;
}

void FinishReplacing(std::unique_ptr<ReplacingFile>& file, PendingReplacements* pending) {
  // The caller's pointer is emptied first, so however this ends the caller no longer holds the
  // file.
  std::unique_ptr<ReplacingFile> done = std::move(file);
  if (!done) return;
  if (pending) {
    pending->Hold(std::move(done));
    return;
  }
  // Without pending replacements the file is completed and renamed at once. On failure the throw
  // carries the file's error, and the temporary file is removed when done is destroyed.
  if (!done->commit()) throw FileError(*done, done->target());
}

bool ReplaceFile(const QString& from, const QString& to, QString* error) {
#ifdef Q_OS_WIN
  // MOVEFILE_REPLACE_EXISTING lets the move overwrite an existing target.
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

bool ExchangeFile(const QString& from, const QString& to, QString* error) {
#if defined(Q_OS_LINUX) && defined(RENAME_EXCHANGE)
  const QFileInfo target(to);
  // The swap is tried only over a regular file that is not a symbolic link. Otherwise, or if the
  // swap fails, a plain replace is done.
  if (target.isFile() && !target.isSymLink()) {
    const QByteArray fromName = QFile::encodeName(from);
    if (::renameat2(AT_FDCWD, fromName.constData(), AT_FDCWD, QFile::encodeName(to).constData(), RENAME_EXCHANGE) == 0) {
      // Left behind only if this fails; the next run removes it with the other leftovers.
      ::unlink(fromName.constData());
      return true;
    }
  }
#endif
  return ReplaceFile(from, to, error);
}

}  // namespace fenwright
