// Runs a fuzz target over files instead of under libFuzzer: every file named, and every
// file in the folders named (in name order), once each. ctest replays the seed corpora
// and the inputs that once failed this way, in the normal and the sanitizer builds.
#include "fuzz_common.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

int main(int argc, char** argv) {
  QStringList files;
  for (int i = 1; i < argc; ++i) {
    const QString path = QString::fromLocal8Bit(argv[i]);
    if (QFileInfo(path).isDir()) {
      for (const QFileInfo& entry : QDir(path).entryInfoList(QDir::Files | QDir::Hidden, QDir::Name))
        files << entry.filePath();
    } else {
      files << path;
    }
  }
  if (files.isEmpty()) {
    std::fprintf(stderr, "no inputs to replay\n");
    return 2;
  }
  for (const QString& path : files) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
      std::fprintf(stderr, "%s: cannot be read\n", qPrintable(path));
      return 2;
    }
    const QByteArray bytes = file.readAll();
    std::fprintf(stderr, "%s\n", qPrintable(path));  // the input at hand, should it fail
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()));
  }
  std::printf("%lld inputs replayed\n", static_cast<long long>(files.size()));
  return 0;
}
