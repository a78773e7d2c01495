#include "sources/recorder/recorder_reader.h"

#include "base/run_error.h"
#include "base/values.h"
#include "engines/database.h"

namespace fenwright {

int CompareKeys(const QString& a, const QString& b) { return KeyText(a).compare(KeyText(b), Qt::CaseInsensitive); }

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
