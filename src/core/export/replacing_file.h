#pragma once
// A file written beside its target and renamed over it when complete, so the target is
// never seen half-written. Unlike QSaveFile it does not force the data to disk first:
// for the large work file that would cost more than the whole sort.
#include <QString>
#include <QStringList>
#include <QTemporaryFile>
#include <memory>
#include <vector>

namespace fenwright {

// A temporary file named for its process and registered while it exists, so that it is
// removed when the program is stopped, or by a later run when its own run is gone.
class RegisteredTemporaryFile : public QTemporaryFile {
 public:
  explicit RegisteredTemporaryFile(const QString& templateName) : QTemporaryFile(templateName) {}
  ~RegisteredTemporaryFile() override;
  using QTemporaryFile::open;
  bool open(OpenMode flags) override;

 protected:
  void Forget();

 private:
  QString registered_;
};

class ReplacingFile : public RegisteredTemporaryFile {
 public:
  explicit ReplacingFile(const QString& target);
  // Closes the file and renames it over the target; false (with errorString) on failure.
  bool commit();
  // Writes out and closes the file, which stays under its temporary name (with the
  // permissions it is to have) until Replace; false (with errorString) on failure.
  bool complete();
  // Renames a completed file over the target; false (with errorString) on failure.
  bool replace();
  QString target() const { return target_; }
  // For a large file that a later run can make again (the work file): the file and the
  // target change places, and the earlier content is then removed. A rename over a file
  // makes some file systems (ext4) start writing the whole new file out at once and wait
  // for the earlier one's pending writes; an exchange does neither. Files the user keeps
  // are renamed over their targets, and so reach the disk soon.
  void setExchanged(bool exchanged) { exchanged_ = exchanged; }

 private:
  QString target_;
  bool completed_ = false;
  bool exchanged_ = false;
};

// A folder of files built beside its target ("NAME.new-PID-XXXXXX") and swapped in for
// it when complete, so that the target is never seen half-filled. A folder never
// swapped in is removed with everything in it, and an earlier target stays as it was.
class ReplacingFolder {
 public:
  explicit ReplacingFolder(QString target);
  ~ReplacingFolder();
  ReplacingFolder(const ReplacingFolder&) = delete;
  ReplacingFolder& operator=(const ReplacingFolder&) = delete;

  // Makes the folder the files are written into; false (with errorString) on failure.
  bool create();
  QString path() const { return path_; }  // where the files are written
  QString target() const { return target_; }
  // Puts the folder in the target's place; the earlier target, if any, is removed
  // afterwards. False (with errorString) on failure, the target as it was.
  bool replace();
  QString errorString() const { return error_; }

 private:
  QString target_, path_, error_;
};

// The files of a run, each complete under its temporary name, that replace their
// targets together once the whole run has succeeded. Files still held when this is
// destroyed (the run failed or was stopped) are removed, and the earlier targets stay
// as they were.
class PendingReplacements {
 public:
  // Completes the file and holds it; throws RunError when it cannot be completed.
  void Hold(std::unique_ptr<ReplacingFile> file);
  // Holds a folder whose files are all written.
  void Hold(std::unique_ptr<ReplacingFolder> folder);
  // Renames every held file over its target, in the order held; throws RunError at
  // the first that cannot be renamed.
  void ReplaceAll();
  QStringList targets() const;
  bool isEmpty() const { return files_.empty() && folders_.empty(); }

 private:
  std::vector<std::unique_ptr<ReplacingFile>> files_;
  std::vector<std::unique_ptr<ReplacingFolder>> folders_;
};

// A written file finished: held in `pending` when there is one, else renamed over its
// target at once; throws RunError. The file is gone from `file` afterwards.
void FinishReplacing(std::unique_ptr<ReplacingFile>& file, PendingReplacements* pending);

// Renames a file over another, replacing it in one step.
bool ReplaceFile(const QString& from, const QString& to, QString* error);
// The same, by exchanging the two where the system can and then removing the earlier
// one (now under the name `from`).
bool ExchangeFile(const QString& from, const QString& to, QString* error);

}  // namespace fenwright
