#include "sources/recorder/recorder_reader.h"

#include "base/run_error.h"
#include "base/values.h"
#include "engines/database.h"

#include <algorithm>

namespace fenwright {

int CompareKeys(const QString& a, const QString& b) {
  // Keys are ASCII as a rule, and compared here a character at a time, folded to lower
  // case as Qt folds ASCII; from the first character that is not ASCII Qt compares the rest.
  const QStringView x = TrimmedKey(a), y = TrimmedKey(b);
  const qsizetype common = std::min(x.size(), y.size());
  for (qsizetype i = 0; i < common; ++i) {
    const char16_t c = x[i].unicode(), d = y[i].unicode();
    if (c == d) continue;
    if (c >= 0x80 || d >= 0x80) return x.mid(i).compare(y.mid(i), Qt::CaseInsensitive);
    const int fc = c >= u'A' && c <= u'Z' ? c + 32 : c;
    const int fd = d >= u'A' && d <= u'Z' ? d + 32 : d;
    if (fc != fd) return fc - fd;
  }
  return x.size() < y.size() ? -1 : x.size() > y.size() ? 1 : 0;
}

bool ReadBefore(const RecorderDeterminationRow& a, const RecorderDeterminationRow& b) {
  if (a.preferred != b.preferred) return a.preferred;
  return CompareKeys(ValueText(a.key), ValueText(b.key)) < 0;
}

bool HasColumn(Database& database, const QString& table, const QString& column) {
  try {
    // Names, not values: both are the program's own constants.
    database.Query(QStringLiteral("Select %1 From %2 Where 1 = 0").arg(column, table));
    return true;
  } catch (const RunError& e) {
    if (e.kind() == ErrorKind::TableMissing || e.kind() == ErrorKind::FieldMissing) return false;
    throw;
  }
}

}  // namespace fenwright
