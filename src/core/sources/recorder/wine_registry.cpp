/*
 * Reads one value from a Wine registry text file. ReadWineRegistryValue fetches the bytes through
 * ReadRegistryFile and passes them to FindWineRegistryValue, which walks the lines once and tracks
 * which key section it is in. Sections whose path matches the requested key or its Wow6432Node
 * twin send their value lines to one of two result slots. Quoted names and key paths are decoded
 * by ParseRegistryText, and value data by ParseValueData, which may take continuation lines by
 * advancing the shared line index. After the scan, the file's #arch option decides which slot
 * wins.
 */
#include "sources/recorder/wine_registry.h"

#include "base/run_error.h"

#include <QFile>
#include <QStringList>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fenwright {
namespace {

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
// Only meaningful for a character IsHexDigit accepts: OR-ing 0x20 lowercases 'A'-'F', so 'B' gives
// 'b' - 'a' + 10 = 11.
int HexValue(char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; }
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

QByteArrayView TrimmedLeft(QByteArrayView s) {
  qsizetype i = 0;
  while (i < s.size() && IsSpace(s[i])) ++i;
  return s.sliced(i);
}

// A key path with single "\" between its parts and none at either end.
QString NormalKeyPath(const QString& path) {
  // Splitting with SkipEmptyParts drops doubled, leading and trailing separators, so
  // "\Software\\X\" becomes "Software\X".
  return path.split(QLatin1Char('\\'), Qt::SkipEmptyParts).join(QLatin1Char('\\'));
}

bool SameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// Each UTF-16 unit is written low byte first, then two zero bytes end the text: "ab" gives 61 00
// 62 00 00 00, six bytes, which is the (size + 1) * 2 reserved.
QByteArray Utf16WithZero(const QString& text) {
  QByteArray data;
  data.reserve((text.size() + 1) * 2);
  for (const QChar c : text) {
    data.append(char(c.unicode() & 0xff));
    data.append(char(c.unicode() >> 8));
  }
  data.append('\0');
  data.append('\0');
  return data;
}

// Comma-separated hex bytes ("01,ff, 2a"); the count of characters read, or nothing
// for a malformed item.
std::optional<qsizetype> ParseHexBytes(QByteArrayView s, QByteArray& out) {
  qsizetype i = 0;
  // Each item is a run of hex digits. The value is checked after every digit, so "100" fails once
  // it passes 0xff, while "0ff" still gives one byte. The loop stops at the first character that
  // is not a hex digit, such as a trailing "\", and returns its index for the caller to inspect.
  // Empty input returns 0.
  while (i < s.size() && IsHexDigit(s[i])) {
    unsigned value = 0;
    while (i < s.size() && IsHexDigit(s[i])) {
      value = value * 16 + unsigned(HexValue(s[i++]));
      if (value > 0xff) return std::nullopt;
    }
    out.append(char(value));
    while (i < s.size() && IsSpace(s[i])) ++i;
    if (i < s.size() && s[i] == ',') ++i;
    while (i < s.size() && IsSpace(s[i])) ++i;
  }
  return i;
}

// The data of a value, from its type tag on. Hex data may run on over the following
// lines; `next` is moved past the lines it took. A malformed value is REG_NONE without
// data, as Wine loads it.
RegistryValue ParseValueData(QByteArrayView s, const QList<QByteArray>& lines, qsizetype& next) {
  // Every failure path returns this REG_NONE value rather than nothing, so a broken line still
  // replaces an earlier value of the same name.
  const RegistryValue malformed{0, {}};
  RegistryValue value;
  bool text = false;
  if (s.startsWith("\"")) {
    value.type = 1;
    text = true;
    s = s.sliced(1);
  } else if (s.startsWith("str:\"")) {
    value.type = 1;
    text = true;
    s = s.sliced(5);
  } else if (s.startsWith("dword:")) {
    s = s.sliced(6);
    quint64 number = 0;
    // Digits are gathered in 64 bits and cut to the low 32, and no digits gives 0. The bytes are
    // stored little-endian, so dword:1 gives 01 00 00 00.
    for (qsizetype i = 0; i < s.size() && IsHexDigit(s[i]); ++i) number = number * 16 + quint64(HexValue(s[i]));
    const quint32 dword = quint32(number);
    value.type = 4;
    for (int b = 0; b < 4; ++b) value.data.append(char((dword >> (8 * b)) & 0xff));
    return value;
  } else if (s.startsWith("hex:")) {
    value.type = 3;
    s = s.sliced(4);
  } else if (s.startsWith("hex(") || s.startsWith("str(")) {
    const bool isText = s.startsWith("str(");
    // i starts after the four-character "hex(" or "str(" prefix. At least one hex digit and then
    // "):" must follow, so "hex(7):" gives type 7 and "hex():" is malformed.
    qsizetype i = 4;
    quint64 type = 0;
    const qsizetype digits = i;
    while (i < s.size() && IsHexDigit(s[i])) type = type * 16 + quint64(HexValue(s[i++]));
    if (i == digits || !s.sliced(i).startsWith("):")) return malformed;
    value.type = quint32(type);
    s = s.sliced(i + 2);
    if (isText) {
      if (!s.startsWith("\"")) return malformed;
      text = true;
      s = s.sliced(1);
    }
  } else {
    return malformed;
  }

  if (text) {
    // The text is decoded up to its closing quote, and anything after that quote on the line is
    // ignored.
    const auto parsed = ParseRegistryText(s, '"');
    if (!parsed) return malformed;
    value.data = Utf16WithZero(parsed->first);
    return value;
  }

  // Each pass reads one line's hex bytes. A leftover that starts with "\" continues on
  // lines[next], and next is advanced so the caller's loop skips that line. Any other leftover, or
  // a "\" with no line after it, makes the whole value malformed.
  while (true) {
    const auto read = ParseHexBytes(s, value.data);
    if (!read) return malformed;
    s = TrimmedLeft(s.sliced(*read));
    if (s.isEmpty()) return value;
    if (s[0] != '\\' || next >= lines.size()) return malformed;
    s = TrimmedLeft(lines[next++]);
  }
}

}  // namespace

// Plain bytes gather in utf8 and are decoded in runs, flushed before each escape. This keeps
// multi-byte characters whole, while each escape adds exactly one UTF-16 unit.
std::optional<std::pair<QString, qsizetype>> ParseRegistryText(QByteArrayView s, char closing) {
  QString text;
  QByteArray utf8;  // a run of plain bytes, decoded as UTF-8 when it ends
  const auto flush = [&] {
    if (utf8.isEmpty()) return;
    text += QString::fromUtf8(utf8);
    utf8.clear();
  };
  qsizetype i = 0;
  while (i < s.size() && s[i] != closing) {
    if (s[i] == '\\') {
      ++i;
      // A backslash as the last byte leaves i at the end, which returns nothing below.
      if (i >= s.size()) break;
      const char c = s[i];
      char16_t unit = 0;
      bool escaped = true;
      switch (c) {
        case 'a': unit = u'\a'; ++i; break;
        case 'b': unit = u'\b'; ++i; break;
        case 'e': unit = 0x1b; ++i; break;
        case 'f': unit = u'\f'; ++i; break;
        case 'n': unit = u'\n'; ++i; break;
        case 'r': unit = u'\r'; ++i; break;
        case 't': unit = u'\t'; ++i; break;
        case 'v': unit = u'\v'; ++i; break;
        case 'x':
          ++i;
          // "\x" with no hex digit after it yields a literal 'x'.
          if (i >= s.size() || !IsHexDigit(s[i])) {
            unit = u'x';
          } else {
            // At most four hex digits are taken: "\x41" gives 'A', and "\x00412" gives 0x0041
            // followed by a plain '2'.
            for (int n = 0; n < 4 && i < s.size() && IsHexDigit(s[i]); ++n) unit = char16_t(unit * 16 + HexValue(s[i++]));
          }
          break;
        default:
          // Up to three octal digits form one unit: "\101" gives 'A' and "\0" a zero unit, as used
          // between the texts of a multi-string.
          if (c >= '0' && c <= '7') {
            for (int n = 0; n < 3 && i < s.size() && s[i] >= '0' && s[i] <= '7'; ++n)
              unit = char16_t(unit * 8 + (s[i++] - '0'));
          } else {
            escaped = false;  // "\\", "\"", "\]" ...: the character itself
          }
      }
      if (escaped) {
        flush();
        text += QChar(unit);
        continue;
      }
    }
    utf8.append(s[i++]);
  }
  if (i >= s.size()) return std::nullopt;  // no closing mark
  flush();
  // The count includes the closing mark: for the input ab"=1 the text is "ab" and the count 3.
  return std::make_pair(text, i + 1);
}

std::optional<QByteArray> ReadRegistryFile(const QString& registryFile) {
  // Opened without waiting (a pipe would wait for a writer), then looked at: only a
  // regular file of a sensible size is read.
  const int fd = ::open(QFile::encodeName(registryFile).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  QFile file;
  struct stat st{};
  // On failure before QFile takes the descriptor it is closed here. After a successful open,
  // AutoCloseHandle makes QFile close it, including when a later throw unwinds.
  if (::fstat(fd, &st) != 0 || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
    ::close(fd);
    return std::nullopt;
  }
  // fstat looks at the opened descriptor, so a link is judged by what it points to.
  if (!S_ISREG(st.st_mode))
    throw RunError(ErrorKind::FileAccess,
                   QStringLiteral("The registry file %1 is not a regular file (a folder, device or pipe cannot be "
                                  "read as one).")
                       .arg(registryFile));
  const auto tooLarge = [&] {
    return RunError(ErrorKind::FileAccess, QStringLiteral("The registry file %1 is larger than %2 MB: it is not read.")
                                               .arg(registryFile)
                                               .arg(kMaxRegistryFileBytes >> 20));
  };
  if (st.st_size > kMaxRegistryFileBytes) throw tooLarge();
  // Reading one byte past the limit tells a file that grew beyond it apart from one that reached
  // it exactly.
  QByteArray bytes = file.read(kMaxRegistryFileBytes + 1);  // a file that grows meanwhile stops here
  if (bytes.size() > kMaxRegistryFileBytes) throw tooLarge();
  return bytes;
}

// The comparison ignores case. "Software\Classes\X" gives "Software\Wow6432Node\Classes\X", while
// "Software" alone or a path already under Wow6432Node gives an empty string.
QString Wow6432Twin(const QString& keyPath) {
  QStringList parts = NormalKeyPath(keyPath).split(QLatin1Char('\\'), Qt::SkipEmptyParts);
  if (parts.size() < 2 || !SameName(parts[0], QStringLiteral("Software")) ||
      SameName(parts[1], QStringLiteral("Wow6432Node")))
    return {};
  parts.insert(1, QStringLiteral("Wow6432Node"));
  return parts.join(QLatin1Char('\\'));
}

std::optional<RegistryValue> ReadWineRegistryValue(const QString& registryFile, const QString& keyPath,
                                                   const QString& valueName) {
  const std::optional<QByteArray> bytes = ReadRegistryFile(registryFile);
  if (!bytes) return std::nullopt;
  return FindWineRegistryValue(*bytes, keyPath, valueName);
}

std::optional<RegistryValue> FindWineRegistryValue(const QByteArray& registryText, const QString& keyPath,
                                                   const QString& valueName) {
  // Lines are split on LF, and a trailing CR is stripped per line, so CRLF files also match the
  // header. Any other first line yields nothing.
  const QList<QByteArray> lines = registryText.split('\n');
  const auto withoutCr = [](QByteArrayView line) { return line.endsWith('\r') ? line.chopped(1) : line; };
  if (lines.isEmpty() || withoutCr(lines[0]) != "WINE REGISTRY Version 2") return std::nullopt;

  const QString key = NormalKeyPath(keyPath);
  // Empty when the key is not under Software, which leaves inTwin unused.
  const QString twin = Wow6432Twin(key);
  std::optional<RegistryValue> inKey, inTwin;
  bool win64 = false;
  bool inAnyKey = false;
  // Points at inKey or inTwin while inside a matching section, and is null otherwise.
  std::optional<RegistryValue>* target = nullptr;  // the key being read is one of ours

  for (qsizetype next = 1; next < lines.size();) {
    const QByteArrayView line = TrimmedLeft(withoutCr(lines[next++]));
    if (line.isEmpty()) continue;
    switch (line[0]) {
      // Every section header clears target first, so value lines under an unparsable or unrelated
      // header are skipped. The name is decoded up to ']', and the number after it is not read.
      case '[': {
        inAnyKey = true;
        target = nullptr;
        const auto name = ParseRegistryText(line.sliced(1), ']');
        if (!name) break;
        const QString path = NormalKeyPath(name->first);
        if (SameName(path, key)) target = &inKey;
        else if (!twin.isEmpty() && SameName(path, twin)) target = &inTwin;
        break;
      }
      case '#':
        // Options before the first key belong to the file; after it, to the key.
        if (!inAnyKey && line.startsWith("#arch=")) win64 = line.sliced(6) == "win64";
        break;
      case '@':
      case '"': {
        if (!target) break;
        QString name;
        // at starts past '@' or the opening quote, and for a quoted name moves past the closing
        // quote. For "ab"=1 the count 3 gives at = 4, the index of '='. '@' leaves the name empty,
        // matching an empty valueName.
        qsizetype at = 1;
        if (line[0] == '"') {
          const auto parsed = ParseRegistryText(line.sliced(1), '"');
          if (!parsed) break;
          name = parsed->first;
          at += parsed->second;
        }
        if (!SameName(name, valueName)) break;
        QByteArrayView rest = TrimmedLeft(line.sliced(at));
        if (!rest.startsWith('=')) break;
        rest = TrimmedLeft(rest.sliced(1));
        *target = ParseValueData(rest, lines, next);  // a later line for the same value wins, as in Wine
        break;
      }
      default:  // comments (";") and anything Wine does not recognise either
        break;
    }
  }
  // On a win64 file the twin is preferred and the key as given is the fallback; otherwise it is
  // the reverse.
  if (win64) return inTwin ? inTwin : inKey;
  return inKey ? inKey : inTwin;
}

}  // namespace fenwright
