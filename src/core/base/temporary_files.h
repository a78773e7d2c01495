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

  bool isValid() const { return folder_.isValid(); }
  QString errorString() const { return folder_.errorString(); }
  QString path() const { return folder_.path(); }
  QString filePath(const QString& name) const { return folder_.filePath(name); }

 private:
  QTemporaryDir folder_;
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
