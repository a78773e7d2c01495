/*
 * Writes Wine registry text for tests. WriteSystemReg puts a fixed header and one fixed key ahead
 * of the caller's body, and RecorderKeySection builds such a body holding server and database
 * values.
 */
#include "support/wine_prefix.h"

#include "support/test_files.h"

#include <QDir>

namespace fenwright::test {

void WriteSystemReg(const QString& prefix, const QByteArray& body, const QString& arch) {
  QDir().mkpath(prefix);
  QByteArray text = "WINE REGISTRY Version 2\n;; All keys relative to \\\\Machine\n\n";
  if (!arch.isEmpty()) text += "#arch=" + arch.toUtf8() + "\n\n";
  text += "[Software\\\\Microsoft\\\\Windows NT\\\\CurrentVersion] 1700000000\n#time=1da0b1c2d3e4f50\n"
          "\"CurrentVersion\"=\"6.1\"\n\n";
  text += body;
  WriteBytes(QDir(prefix).filePath(QStringLiteral("system.reg")), text);
}

QByteArray RecorderKeySection(const QString& server, const QString& database) {
  // Backslashes are doubled as the registry text format needs, so a server named HOST\SQLEXPRESS
  // is written as HOST\\SQLEXPRESS.
  const auto escaped = [](QString s) { return s.replace(QLatin1String("\\"), QLatin1String("\\\\")).toUtf8(); };
  return "[Software\\\\Wow6432Node\\\\Dorset Software\\\\Recorder 6] 1700000000\n#time=1da0b1c2d3e4f51\n"
         "\"Database Name\"=\"" + escaped(database) + "\"\n"
         "\"Server Name\"=\"" + escaped(server) + "\"\n\n";
}

}  // namespace fenwright::test
