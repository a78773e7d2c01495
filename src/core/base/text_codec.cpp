/*
 * Converts between QString and Windows-1252 bytes, and picks how input bytes are decoded. Bytes
 * 0x00–0x7F and 0xA0–0xFF map to the code point of the same value; bytes 0x80–0x9F go through
 * kHigh, which encoding searches in reverse. DecodeInputText drops a UTF-8 byte-order mark and
 * then lets IsValidUtf8 choose between UTF-8 and Windows-1252.
 */
#include "base/text_codec.h"

#include <array>
#include <cstring>

namespace fenwright {
namespace {

// Code points of the bytes 0x80..0x9F; the five bytes Windows leaves undefined map
// to the C1 control of the same value, as Windows itself does.
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char EncodeOne(char16_t c) {
  // For example, U+00E9 gives 0xE9 directly and U+20AC is found at kHigh[0], giving 0x80. U+0080
  // and U+0100 appear nowhere and give '?'.
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<char>(c);
  for (int i = 0; i < 32; ++i)
    if (kHigh[i] == c) return static_cast<char>(0x80 + i);
  return '?';
}

}  // namespace

void AppendWindows1252(QByteArray& out, QStringView text) {
  const qsizetype start = out.size();
  // One byte per UTF-16 unit is the most that can be written. A surrogate pair writes one byte for
  // two units, and the final resize drops the spare.
  out.resize(start + text.size());
  char* p = out.data() + start;
  qsizetype n = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
      ++i;  // one character outside the code page: one "?"
      p[n++] = '?';
      continue;
    }
    p[n++] = EncodeOne(c.unicode());
  }
  out.resize(start + n);
}

QByteArray ToWindows1252(QStringView text) {
  QByteArray out;
  AppendWindows1252(out, text);
  return out;
}

QString FromWindows1252(QByteArrayView bytes) {
  // Every position is written in the loop, so the uninitialised buffer is never read.
  QString out(bytes.size(), Qt::Uninitialized);
  QChar* p = out.data();
  for (qsizetype i = 0; i < bytes.size(); ++i) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    p[i] = (b >= 0x80 && b < 0xA0) ? QChar(kHigh[b - 0x80]) : QChar(b);
  }
  return out;
}

bool IsValidUtf8(QByteArrayView bytes) {
  const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
  const qsizetype n = bytes.size();
  qsizetype i = 0;
  while (i < n) {
    // Plain ASCII eight bytes at a time.
    while (i + 8 <= n) {
      quint64 word;
      // memcpy reads eight bytes at any alignment. The mask tests the top bit of each byte, and
      // any set bit falls through to the byte-by-byte checks.
      std::memcpy(&word, s + i, 8);
      if (word & 0x8080808080808080ULL) break;
      i += 8;
    }
    if (i >= n) break;
    const unsigned char c = s[i];
    if (c < 0x80) { ++i; continue; }
    int more;
    char32_t cp;
    // C0 and C1 are excluded because they could only start overlong two-byte forms; F5 and above
    // are excluded because they go past U+10FFFF.
    if (c >= 0xC2 && c <= 0xDF) { more = 1; cp = c & 0x1F; }
    else if (c >= 0xE0 && c <= 0xEF) { more = 2; cp = c & 0x0F; }
    else if (c >= 0xF0 && c <= 0xF4) { more = 3; cp = c & 0x07; }
    else return false;
    for (int k = 1; k <= more; ++k) {
      if (i + k >= n) return false;
      const unsigned char d = s[i + k];
      if ((d & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (d & 0x3F);
    }
    // This rejects overlong three- and four-byte forms, UTF-16 surrogates and values past
    // U+10FFFF. For example, E0 80 80 builds 0, which is below 0x800, so it fails.
    if ((more == 2 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) ||
        (more == 3 && (cp < 0x10000 || cp > 0x10FFFF)))
      return false;
    i += more + 1;
  }
  return true;
}

QString DecodeInputText(QByteArrayView bytes) {
  // Input that was only a byte-order mark is now empty, which is valid UTF-8 and gives an empty
  // string.
  if (bytes.startsWith("\xEF\xBB\xBF")) bytes = bytes.sliced(3);
  if (IsValidUtf8(bytes)) return QString::fromUtf8(bytes);
  return FromWindows1252(bytes);
}

}  // namespace fenwright
