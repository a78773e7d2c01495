/*
 * Keeps one registry, for the whole process, of the temporary files and folders that still exist,
 * guarded by one recursive mutex, so that a program being stopped can delete whatever is still
 * listed. Callers build a name with TemporaryTemplate or TemporaryFolderTemplate, register the
 * path once it is made and forget it once it is removed, holding a TemporaryFilesBeingMade across
 * each pair of steps. TemporaryFolder bundles these steps for one folder in the system's temporary
 * folder. The process id in each name lets RemoveLeftoverTemporaryFolders and
 * RemoveLeftoverTemporaryFiles delete only what a run that is no longer running left behind.
 */
#include "base/temporary_files.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <mutex>
#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <signal.h>
#include <unistd.h>
#else
#include <QDirIterator>
#endif
#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace fenwright {
namespace {

// Recursive: a thread making files (TemporaryFilesBeingMade) registers them while it
// holds the registry.
std::recursive_mutex& RegistryMutex() {
  // A function-local static is built on first use, so the registry works even when it is called
  // during static initialisation of other files.
  static std::recursive_mutex mutex;
  return mutex;
}
QSet<QString>& Registry() {
  static QSet<QString> files;
  return files;
}
QSet<QString>& FolderRegistry() {
  static QSet<QString> folders;
  return folders;
}

}  // namespace

// For example, target "/data/out.txt", kind "sort" and pid 4242 give
// "/data/out.txt.sort-4242-XXXXXX". QTemporaryFile replaces the X's, and the pattern in
// RemoveLeftoverTemporaryFiles expects six letters or digits there.
QString TemporaryTemplate(const QString& target, const QString& kind) {
  return target + QLatin1Char('.') + kind + QLatin1Char('-') + QString::number(QCoreApplication::applicationPid()) +
         QStringLiteral("-XXXXXX");
}

// The registry is a set: registering twice keeps one entry, and a single forget removes it.
void RegisterTemporaryFile(const QString& path) {
  std::lock_guard lock(RegistryMutex());
  Registry().insert(path);
}

void ForgetTemporaryFile(const QString& path) {
  std::lock_guard lock(RegistryMutex());
  Registry().remove(path);
}

QString TemporaryFolderTemplate() {
  // The "Fenwright-" prefix and the pid position must match kFolderPrefix and the pattern in
  // RemoveLeftoverTemporaryFolders, or leftovers are never found.
  return QDir(QDir::tempPath()).filePath(QStringLiteral("Fenwright-%1-XXXXXX").arg(QCoreApplication::applicationPid()));
}

void RegisterTemporaryFolder(const QString& path) {
  std::lock_guard lock(RegistryMutex());
  FolderRegistry().insert(path);
}

void ForgetTemporaryFolder(const QString& path) {
  std::lock_guard lock(RegistryMutex());
  FolderRegistry().remove(path);
}

namespace {

// The caller holds the registry mutex. Both sets are emptied even when a removal fails, so a
// failed path is not retried.
void RemoveRegistered() {
  for (const QString& path : std::as_const(Registry())) QFile::remove(path);
  Registry().clear();
  for (const QString& path : std::as_const(FolderRegistry())) QDir(path).removeRecursively();
  FolderRegistry().clear();
}

}  // namespace

void RemoveRegisteredTemporaryFiles() {
  std::lock_guard lock(RegistryMutex());
  RemoveRegistered();
}

void RemoveRegisteredTemporaryFilesBeforeExit() {
  // No other thread can register, forget or start making files after this point, because they
  // block on this lock.
  RegistryMutex().lock();  // never let go: the program ends
  RemoveRegistered();
}

// The lock lasts for the object's lifetime. Because the mutex is recursive, registering or
// forgetting on the same thread inside the scope does not deadlock.
TemporaryFilesBeingMade::TemporaryFilesBeingMade() { RegistryMutex().lock(); }

TemporaryFilesBeingMade::~TemporaryFilesBeingMade() { RegistryMutex().unlock(); }

TemporaryFolder::TemporaryFolder() {
  static std::once_flag tidied;
  // The sweep runs once per process, before the first folder is made. It runs outside the registry
  // lock, and a second thread waits for it to finish.
  std::call_once(tidied, [] { RemoveLeftoverTemporaryFolders(QDir::tempPath()); });
  // The lock spans creation and registration, so a stop cannot fall between QTemporaryDir making
  // the folder and the registry learning of it.
  TemporaryFilesBeingMade making;
  QTemporaryDir folder(TemporaryFolderTemplate());
  if (!folder.isValid()) {
    // path_ stays empty, so isValid is false and the destructor does nothing.
    error_ = folder.errorString();
    return;
  }
  // Without this, the local QTemporaryDir would delete the folder when the constructor returns.
  folder.setAutoRemove(false);
  path_ = folder.path();
  RegisterTemporaryFolder(path_);
}

TemporaryFolder::~TemporaryFolder() {
  if (path_.isEmpty()) return;
  TemporaryFilesBeingMade removing;
  QDir(path_).removeRecursively();
  ForgetTemporaryFolder(path_);
}

QString TemporaryFolder::filePath(const QString& name) const { return QDir(path_).filePath(name); }

namespace {

constexpr char kFolderPrefix[] = "Fenwright-";

// The names in `parent` that start like this program's temporary folders. The system's
// temporary folder can hold thousands of entries: they are told apart by their first
// bytes, without a file-information object or a pattern match for each.
QStringList CandidateFolderNames(const QString& parent) {
  QStringList names;
#ifdef Q_OS_UNIX
  // A missing or unreadable parent gives an empty list.
  DIR* dir = ::opendir(QFile::encodeName(parent).constData());
  if (!dir) return names;
  const size_t prefixLength = std::strlen(kFolderPrefix);
  // Only the prefix is checked here. Files, links and odd names that share it are filtered by the
  // caller.
  while (const dirent* entry = ::readdir(dir))
    if (std::strncmp(entry->d_name, kFolderPrefix, prefixLength) == 0) names << QFile::decodeName(entry->d_name);
  ::closedir(dir);
#else
  QDirIterator entries(parent, {QLatin1String(kFolderPrefix) + QLatin1Char('*')},
                       QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
  while (entries.hasNext()) names << QFileInfo(entries.next()).fileName();
#endif
  return names;
}

}  // namespace

QStringList RemoveLeftoverTemporaryFolders(const QString& parent) {
  // For example, "Fenwright-4242-aB3xY9" matches and captures "4242"; a name with five trailing
  // characters does not.
  static const QRegularExpression pattern(QStringLiteral("^Fenwright-(\\d+)-[A-Za-z0-9]{6}$"));
  const QDir folder(parent);
  QStringList removed;
  for (const QString& name : CandidateFolderNames(parent)) {
    const auto match = pattern.match(name);
    if (!match.hasMatch()) continue;
    const QFileInfo entry(folder.filePath(name));
    // Links are skipped, so removeRecursively never reaches content outside the temporary folder
    // through one.
    if (entry.isSymLink() || !entry.isDir()) continue;
#ifdef Q_OS_UNIX
    if (entry.ownerId() != ::getuid()) continue;  // another user's run: not ours to remove
#endif
    // A live process keeps its folder, and this covers the current run's own folders.
    if (ProcessIsRunning(match.captured(1).toLongLong())) continue;
    if (QDir(entry.absoluteFilePath()).removeRecursively()) removed << entry.absoluteFilePath();
  }
  // Sorted so that callers get the same order on every platform.
  removed.sort();
  return removed;
}

bool ProcessIsRunning(qint64 pid) {
  // On Unix, kill with 0 or a negative id addresses process groups, so such ids never count as one
  // process.
  if (pid <= 0) return false;
#ifdef Q_OS_UNIX
  // Signal 0 only tests for the process. EPERM means it exists but belongs to another user, so it
  // still counts as running.
  return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
#elif defined(Q_OS_WIN)
  HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
  if (!process) return false;
  DWORD code = 0;
  const bool running = GetExitCodeProcess(process, &code) && code == STILL_ACTIVE;
  CloseHandle(process);
  return running;
#else
  // Every id counts as running here, so neither sweep removes anything.
  return true;  // unknown: never remove another run's files
#endif
}

QStringList RemoveLeftoverTemporaryFiles(const QString& target, const QStringList& kinds) {
  const QFileInfo info(target);
  const QDir folder = info.absoluteDir();
  // For example, target "/data/out.txt" with kinds {"sort","part"} gives
  // ^out\.txt\.(sort|part)-(\d+)-[A-Za-z0-9]{6}$. The file name is escaped, while each kind is
  // used as written, and the pid is capture 2.
  const QRegularExpression pattern(QStringLiteral("^%1\\.(%2)-(\\d+)-[A-Za-z0-9]{6}$")
                                       .arg(QRegularExpression::escape(info.fileName()), kinds.join(QLatin1Char('|'))));
  QStringList removed;
  // Only the target's own folder is searched, including entries hidden by a leading dot.
  for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden)) {
    const auto match = pattern.match(name);
    if (!match.hasMatch() || ProcessIsRunning(match.captured(2).toLongLong())) continue;
    if (QFile::remove(folder.filePath(name))) removed << folder.filePath(name);
  }
  return removed;
}

}  // namespace fenwright
