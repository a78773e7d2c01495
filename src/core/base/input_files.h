#pragma once
// Where input files are read from: the disk, or in tests a stand-in that fails where a
// real disk might (a read error half way through a file).
#include <QIODevice>
#include <QString>
#include <memory>

namespace fenwright {

class InputFiles {
 public:
  virtual ~InputFiles() = default;
  // Opens a file for reading; throws RunError naming it when it cannot be read (not
  // found, not a regular file, no permission).
  virtual std::unique_ptr<QIODevice> OpenRead(const QString& path) const;

  // The disk itself.
  static const InputFiles& Disk();
};

}  // namespace fenwright
