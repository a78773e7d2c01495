#pragma once
// Text values as an Access file stores them, turned into the UTF-8 of the row stream:
// Jet 3 in the Windows code page (Windows-1252), Jet 4 in UTF-16LE or its compressed
// form ("0xFF 0xFE", then one byte a character, a 0 byte switching between one byte and
// two). Shared by fenwright-mdb-reader, which has no Qt, and the tests.
//
// Jet 4 holds UTF-16, not UCS-2: a character outside the Basic Multilingual Plane (an
// emoji in a survey name) is a surrogate pair and becomes one character; a half of a
// pair standing alone becomes U+FFFD.
#include <cstddef>
#include <string>
#include <vector>

namespace fenwright::jettext {

inline void AppendUtf8(std::string& s, char32_t cp) {
  if (cp < 0x80) {
    s.push_back(char(cp));
  } else if (cp < 0x800) {
    s.push_back(char(0xC0 | (cp >> 6)));
    s.push_back(char(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    s.push_back(char(0xE0 | (cp >> 12)));
    s.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
    s.push_back(char(0x80 | (cp & 0x3F)));
  } else {
    s.push_back(char(0xF0 | (cp >> 18)));
    s.push_back(char(0x80 | ((cp >> 12) & 0x3F)));
    s.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
    s.push_back(char(0x80 | (cp & 0x3F)));
  }
}

// UTF-16 code units as UTF-8: pairs joined, lone halves as U+FFFD.
inline void AppendUtf16(std::string& s, const std::vector<char16_t>& units) {
  for (size_t i = 0; i < units.size(); ++i) {
    const char32_t u = units[i];
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
      AppendUtf8(s, 0x10000 + ((u - 0xD800) << 10) + (char32_t(units[i + 1]) - 0xDC00));
      ++i;
    } else if (u >= 0xD800 && u <= 0xDFFF) {
      AppendUtf8(s, 0xFFFD);
    } else {
      AppendUtf8(s, u);
    }
  }
}

// Windows-1252 bytes 0x80..0x9F.
inline constexpr char16_t kWindows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// A stored text value of n bytes as UTF-8; jet4 says which form the file uses.
inline std::string Decode(bool jet4, const unsigned char* s, size_t n) {
  std::string text;
  text.reserve(n);
  if (!jet4) {
    for (size_t i = 0; i < n; ++i)
      AppendUtf8(text, s[i] >= 0x80 && s[i] < 0xA0 ? kWindows1252High[s[i] - 0x80] : s[i]);
    return text;
  }
  std::vector<char16_t> units;
  units.reserve(n);
  if (n >= 2 && s[0] == 0xFF && s[1] == 0xFE) {
    bool compressed = true;
    for (size_t i = 2; i < n;) {
      if (s[i] == 0) {
        compressed = !compressed;
        ++i;
      } else if (compressed) {
        units.push_back(s[i++]);
      } else {
        if (i + 1 >= n) break;
        units.push_back(char16_t(s[i] | (s[i + 1] << 8)));
        i += 2;
      }
    }
  } else {
    for (size_t i = 0; i + 1 < n; i += 2) units.push_back(char16_t(s[i] | (s[i + 1] << 8)));
  }
  AppendUtf16(text, units);
  return text;
}

}  // namespace fenwright::jettext
