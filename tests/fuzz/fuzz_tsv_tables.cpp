// The table files of fenwright-make-mdb: a tab-separated file read into an Access
// table, as the test fixtures and the demo data are made. A file that cannot be read
// is an error naming its line, never a crash.
#include "fuzz_common.h"
#include "tsv_tables.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace fenwright;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 16) return 0;
  static QTemporaryDir folder;
  const QString tsv = QDir(folder.path()).filePath(QStringLiteral("SAMPLE.tsv"));
  const QString database = QDir(folder.path()).filePath(QStringLiteral("out.mdb"));
  {
    QFile file(tsv);
    FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(reinterpret_cast<const char*>(data), qint64(size));
  }
  const QString error = tools::WriteTsvTables(database, {tsv}, {});
  if (!error.isEmpty()) FUZZ_CHECK(error.startsWith(tsv) || error.startsWith(database));
  QFile::remove(database);
  return 0;
}
