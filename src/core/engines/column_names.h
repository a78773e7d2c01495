#pragma once
// A query's column names, looked up without regard to letter case. Callers name fields
// with the same string constants row after row: a name met before at the same place in
// memory is found without hashing it again.
#include <QHash>
#include <QString>
#include <QStringList>
#include <array>

namespace fenwright {

class ColumnNames {
 public:
  // Adds the next column; of equal names the first is the one found.
  void Append(const QString& name);
  // The column a name stands for; -1 for none.
  int IndexOf(const QString& name) const;
  qsizetype size() const { return names_.size(); }

 private:
  QHash<QString, int> byName_;  // upper case
  QStringList names_;           // upper case, by position
  struct Hit {
    const QChar* text = nullptr;
    int column = -1;
  };
  mutable std::array<Hit, 64> hits_{};  // indexed by the top six bits of a hash of the place
};

}  // namespace fenwright
