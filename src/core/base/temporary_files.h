#pragma once
// The program's own temporary files (sort runs, files written beside their final
// names): named with the process id, so that a later run can tell those left behind by
// a run that is gone from those of one still going, and registered while they exist,
// so that a program stopped by Ctrl-C or SIGTERM can remove them before it ends.
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace fenwright {

// "NAME.KIND-PID-XXXXXX": a template for QTemporaryFile beside `target`.
QString TemporaryTemplate(const QString& target, const QString& kind);
// "Fenwright-PID-XXXXXX" in the system's temporary folder: a template for QTemporaryDir.
QString TemporaryFolderTemplate();

void RegisterTemporaryFile(const QString& path);
void ForgetTemporaryFile(const QString& path);
// A temporary folder, removed with everything in it.
void RegisterTemporaryFolder(const QString& path);
void ForgetTemporaryFolder(const QString& path);
// Removes every registered file and folder; for a program that is about to end.
void RemoveRegisteredTemporaryFiles();
// The same for a program that ends at once, on another thread than the one at work: the
// registry stays held, so that nothing new is made between the removal and the end.
void RemoveRegisteredTemporaryFilesBeforeExit();

// Held while a temporary file or folder is made and registered, removed and forgotten,
// or while files are made inside a registered folder: a program stopped meanwhile
// removes all of it once this is let go, never only the part made before the stop.
class TemporaryFilesBeingMade {
 public:
  TemporaryFilesBeingMade();
  ~TemporaryFilesBeingMade();
  TemporaryFilesBeingMade(const TemporaryFilesBeingMade&) = delete;
  TemporaryFilesBeingMade& operator=(const TemporaryFilesBeingMade&) = delete;
};

// A temporary folder of this run (TemporaryFolderTemplate), registered while it exists:
// removed with everything in it when destroyed, or by RemoveRegisteredTemporaryFiles
// when the program is stopped first. The first one made in a run also removes the
// folders that runs gone before left behind.
class TemporaryFolder {
 public:
  TemporaryFolder();
  ~TemporaryFolder();
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;

  bool isValid() const { return !path_.isEmpty(); }
  QString errorString() const { return error_; }
  QString path() const { return path_; }
  QString filePath(const QString& name) const;

 private:
  QString path_;
  QString error_;
};

// Removes the temporary folders (TemporaryFolderTemplate) in `parent` that runs of this
// program left behind: named for a process that is gone, and owned by this user.
// Returns the folders removed.
QStringList RemoveLeftoverTemporaryFolders(const QString& parent);

// Removes the temporary files of the given kinds beside `target` whose process is gone.
// Returns the files removed.
QStringList RemoveLeftoverTemporaryFiles(const QString& target, const QStringList& kinds);

// Whether a process of this id still runs.
bool ProcessIsRunning(qint64 pid);

}  // namespace fenwright
