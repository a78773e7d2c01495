/*
 * Maps upper-cased column names to positions and keeps a 64-slot cache keyed by the address of a
 * caller's string data. A name passed again from the same storage skips hashing, and a cache miss
 * falls back to the hash map.
 */
#include "engines/column_names.h"

#include <cstring>

namespace fenwright {

void ColumnNames::Append(const QString& name) {
  const QString upper = name.toUpper();
  // Duplicates still take a position, but the map keeps the first one.
  if (!byName_.contains(upper)) byName_.insert(upper, int(names_.size()));
  names_ << upper;
}

int ColumnNames::IndexOf(const QString& name) const {
  const quint64 where = reinterpret_cast<quintptr>(name.constData());
  Hit& hit = hits_[(where * 0x9E3779B97F4A7C15ull) >> 58];
  if (hit.text == name.constData() && hit.column >= 0) {
    const QString& known = names_[hit.column];
    // The same place may hold another text by now.
    if (known.size() == name.size() &&
        std::memcmp(known.constData(), name.constData(), size_t(name.size()) * sizeof(QChar)) == 0)
      return hit.column;
  }
  auto it = byName_.constFind(name);  // callers mostly name fields in capitals
  if (it != byName_.constEnd()) {
    hit = Hit{name.constData(), it.value()};
    return it.value();
  }
  // Only exact-case hits are cached, so mixed-case names are upper-cased on every call.
  it = byName_.constFind(name.toUpper());
  return it == byName_.constEnd() ? -1 : it.value();
}

}  // namespace fenwright
