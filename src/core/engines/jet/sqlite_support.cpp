#include "engines/jet/sqlite_support.h"

#include <cstring>
#include <sqlite3.h>

namespace fenwright {
namespace {

// Access column types as the reader reports them.
enum AccessType : unsigned char {
  kBool = 0x01, kByte = 0x02, kInt = 0x03, kLong = 0x04, kMoney = 0x05, kFloat = 0x06, kDouble = 0x07,
  kDateTime = 0x08, kText = 0x0A, kMemo = 0x0C,
};

// Text compared without regard to letter case, as Access compares it: the letters A-Z
// fold to lower case. Equal runs are passed over eight bytes at a time.
int CompareNoCase(void*, int n1, const void* p1, int n2, const void* p2) {
  const auto* a = static_cast<const unsigned char*>(p1);
  const auto* b = static_cast<const unsigned char*>(p2);
  const int n = n1 < n2 ? n1 : n2;
  int i = 0;
  while (i + 8 <= n && std::memcmp(a + i, b + i, 8) == 0) i += 8;
  for (; i < n; ++i) {
    unsigned char x = a[i], y = b[i];
    if (x == y) continue;
    if (x >= 'A' && x <= 'Z') x += 32;
    if (y >= 'A' && y <= 'Z') y += 32;
    if (x != y) return x < y ? -1 : 1;
  }
  return n1 < n2 ? -1 : n1 > n2 ? 1 : 0;
}

}  // namespace

QString Quoted(const QString& identifier) {
  QString q = identifier;
  q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
  return QLatin1Char('"') + q + QLatin1Char('"');
}

QString DeclaredType(unsigned char type) {
  switch (type) {
    case kBool: return QStringLiteral("BOOLEAN");
    case kByte: case kInt: case kLong: return QStringLiteral("INTEGER");
    case kMoney: case kFloat: case kDouble: return QStringLiteral("REAL");
    case kDateTime: return QStringLiteral("DATETIME");
    case kText: case kMemo: return QStringLiteral("TEXT COLLATE NOCASE");
    default: return QStringLiteral("BLOB");
  }
}

void UseAccessNoCase(sqlite3* db) { sqlite3_create_collation(db, "NOCASE", SQLITE_UTF8, nullptr, &CompareNoCase); }

}  // namespace fenwright
