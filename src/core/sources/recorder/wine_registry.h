#pragma once
// Wine's registry files ("system.reg" holds HKEY_LOCAL_MACHINE, "user.reg" the user's
// keys), read as the Wine server writes them:
//
//   WINE REGISTRY Version 2
//   #arch=win64
//   [Software\\Dorset Software\\Recorder 6] 1700000000
//   #time=1d9a1b2c3d4e5f6
//   "Server Name"="HOST\\SQLEXPRESS"
//   @="the key's default value"
//   "Count"=dword:ffffffff
//   "Path"=str(2):"%ProgramFiles%\\Recorder 6"
//   "Names"=str(7):"one\0two\0"
//   "Raw"=hex:01,02,03
//   "Long"=hex(7):6f,00,6e,00,65,00,00,00,74,00,77,00,6f,00,00,00,00,00,\   <- runs on
//     00,00
//
// Key paths are relative to the file's root, written with "\\" between their parts;
// keys and value names are matched without regard to letter case. Texts are UTF-8 with
// C escapes (\\ \" \n \t ..., \x followed by up to four hex digits for one UTF-16 unit,
// \ followed by up to three octal digits); a text value gains its terminating zero as
// Windows stores it. Hex data runs on over lines that end in "\".
#include <QByteArray>
#include <QString>
#include <optional>

namespace fenwright {

// A registry value as Windows holds it: its type (1 REG_SZ, 2 REG_EXPAND_SZ,
// 3 REG_BINARY, 4 REG_DWORD, 7 REG_MULTI_SZ, 11 REG_QWORD, ...) and its bytes, texts
// in UTF-16LE with their terminating zero. A value Wine could not read has type 0
// (REG_NONE) and no bytes, as Wine itself loads it.
struct RegistryValue {
  quint32 type = 0;
  QByteArray data;
};

// The value `valueName` (empty: the key's default value, "@") of a key in a Wine
// registry file, as a 32-bit program such as Recorder 6 sees it: on a 64-bit prefix
// ("#arch=win64") a key under SOFTWARE is looked up in its Wow6432Node twin first and
// then as given, elsewhere the other way round; the first that holds the value gives
// it. Nothing when the file, the keys or the value are missing; the file's errors are
// those of ReadRegistryFile.
std::optional<RegistryValue> ReadWineRegistryValue(const QString& registryFile, const QString& keyPath,
                                                   const QString& valueName);

// The same, from the text of a registry file.
std::optional<RegistryValue> FindWineRegistryValue(const QByteArray& registryText, const QString& keyPath,
                                                   const QString& valueName);

// The largest registry file read; Wine's own files stay far below it.
inline constexpr qint64 kMaxRegistryFileBytes = qint64(64) << 20;

// A registry file's bytes; nothing when it is missing or cannot be opened. Throws
// RunError (FileAccess) for anything but a regular file (a pipe, a device, a folder, or a
// link to one) and for a file larger than kMaxRegistryFileBytes, without waiting on a
// pipe or reading a device.
std::optional<QByteArray> ReadRegistryFile(const QString& registryFile);

// The 32-bit view's twin of a key under SOFTWARE ("SOFTWARE\Wow6432Node\..."), where a
// 32-bit program such as Recorder 6 finds its keys on a 64-bit system; empty for a key
// that has none.
QString Wow6432Twin(const QString& keyPath);

// One escaped text of a registry file, from just after its opening mark up to the
// closing one (not taken): the text, and the number of bytes read including the closing
// mark; nothing when the closing mark is missing.
std::optional<std::pair<QString, qsizetype>> ParseRegistryText(QByteArrayView line, char closing);

}  // namespace fenwright
