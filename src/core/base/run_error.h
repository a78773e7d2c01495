#pragma once
// Errors that are not database errors: files that cannot be opened, read or written,
// and values that cannot be converted. They carry the number and description the error
// report shows.
#include <QString>
#include <stdexcept>

class QFileDevice;

namespace fenwright {

class RunError : public std::runtime_error {
 public:
  RunError(int number, QString description)
      : std::runtime_error(description.toStdString()), number_(number), description_(std::move(description)) {}
  int number() const { return number_; }
  const QString& description() const { return description_; }

  static constexpr int kTypeMismatch = 13;
  static constexpr int kFileNotFound = 53;
  static constexpr int kDiskFull = 61;
  static constexpr int kPathFileAccess = 75;
  static constexpr int kPathNotFound = 76;
  static constexpr int kInvalidUseOfNull = 94;

 private:
  int number_;
  QString description_;
};

// A file that could not be opened, read or written, named with the system's reason:
// "Path/File access error (PATH: REASON)", or error 61 when the disk is full.
RunError FileError(const QFileDevice& file, const QString& path);

}  // namespace fenwright
