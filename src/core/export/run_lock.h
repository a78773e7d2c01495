#pragma once
// One run at a time per program folder. Runs that share a program folder share its work
// file (dataout.wrk): a second run would read or overwrite the first one's records. A
// run holds the lock file "Fenwright.lock" in the program folder while it works; the
// lock of a run that is gone (its process ended) is taken over.
#include <QLockFile>
#include <QString>
#include <memory>

namespace fenwright {

class ProgramFolderLock {
 public:
  explicit ProgramFolderLock(const QString& programFolder);
  ~ProgramFolderLock();
  ProgramFolderLock(const ProgramFolderLock&) = delete;
  ProgramFolderLock& operator=(const ProgramFolderLock&) = delete;

  // Takes the lock, waiting up to `waitMilliseconds` (0: not at all). True when this run
  // holds it, or when the folder cannot hold a lock file (the run then meets the folder's
  // own problem when it opens its work file).
  bool Take(int waitMilliseconds);
  bool held() const;
  // Who holds the lock: "process 1234 (fenwright-cli) on fen-pc"; empty when unknown.
  QString Holder() const;
  QString path() const { return path_; }

 private:
  bool CreateLockFile();

  QString path_;
  std::unique_ptr<QLockFile> lock_;
  int createdHandle_ = -1;  // the lock file this run made itself, open while it is held
};

// The lock file's path in a program folder.
QString ProgramFolderLockPath(const QString& programFolder);

// "Another Fenwright run (process 1234 (fenwright-cli) on fen-pc) is using the program folder
// /home/ann/.config/Fenwright: ..." — for a run that did not get the lock.
QString FolderInUseMessage(const QString& programFolder, const QString& holder);
// "Waiting for the Fenwright run ... to end (up to N seconds)"
QString WaitingForFolderMessage(const QString& programFolder, const QString& holder, int waitSeconds);

}  // namespace fenwright
