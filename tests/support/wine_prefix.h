#pragma once
// Wine prefixes for tests: a folder with a system.reg (HKEY_LOCAL_MACHINE) holding
// hand-written keys and values in Wine's own format.
#include <QByteArray>
#include <QString>

namespace fenwright::test {

// Writes PREFIX/system.reg: Wine's header line, the architecture option ("win64",
// "win32", or none when empty) and the body as written, e.g.
//   [Software\\Dorset Software\\Recorder 6] 1700000000
//   "Server Name"="HOST\\SQLEXPRESS"
void WriteSystemReg(const QString& prefix, const QByteArray& body, const QString& arch = QStringLiteral("win64"));

// The Recorder 6 key with its server and database names, as Recorder's installer on a
// 64-bit prefix leaves it (under Wow6432Node).
QByteArray RecorderKeySection(const QString& server, const QString& database);

}  // namespace fenwright::test
