// SQLDATA.INI, the saved Recorder 6 connection: its first line read from the file as
// the program reads it at start, then opened as the desktop program opens it (with an
// engine that refuses every connection, so nothing reaches a driver). Nothing is saved
// over the file, and a password in the file is never shown.
#include "app/prompts.h"
#include "base/run_error.h"
#include "engines/database.h"
#include "fuzz_common.h"
#include "sources/recorder/sql_server.h"
#include "support/fixed_clock.h"
#include "support/scripted_host.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace fenwright;

namespace {

class RefusingEngine : public DatabaseEngine {
 public:
  std::unique_ptr<Database> Open(const QString& text, const QString&) override {
    FUZZ_CHECK(text.size() <= 32767);  // a longer text never reaches an engine
    throw RunError(ErrorKind::ConnectFailed, QStringLiteral("Cannot connect: refused"));
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 17) return 0;
  static QTemporaryDir folder;
  const QString path = QDir(folder.path()).filePath(QStringLiteral("SQLDATA.INI"));
  const QByteArray bytes = fuzz::Bytes(data, size);
  {
    QFile file(path);
    FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    FUZZ_CHECK(file.write(bytes) == bytes.size());
  }
  const std::optional<QString> text = ReadSqlDataFile(folder.path());
  FUZZ_CHECK(text.has_value());

  SqlServerConnection connection(folder.path(), folder.path());
  connection.SetEngineMaker([](int) -> std::unique_ptr<DatabaseEngine> { return std::make_unique<RefusingEngine>(); });
  test::ScriptedHost host;
  const test::FixedClock clock;
  FUZZ_CHECK(!connection.ReadSqlServer(false, false, host, clock));
  QFile file(path);
  FUZZ_CHECK(file.open(QIODevice::ReadOnly) && file.readAll() == bytes);  // left as it was
  return 0;
}
