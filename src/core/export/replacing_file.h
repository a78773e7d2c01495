#pragma once
// A file written beside its target and renamed over it when complete, so the target is
// never seen half-written. Unlike QSaveFile it does not force the data to disk first:
// for the large work file that would cost more than the whole sort.
#include <QString>
#include <QTemporaryFile>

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
  QString target() const { return target_; }

 private:
  QString target_;
};

// Renames a file over another, replacing it in one step.
bool ReplaceFile(const QString& from, const QString& to, QString* error);

}  // namespace fenwright
