#pragma once
// Symbol assignment: the DMAP symbol of one record by the chosen rule (year range,
// numeric abundance class, abundance range, sample method or stage). The sources have
// already resolved what the rules read, so the rules treat every source alike.
#include "app/export_settings.h"
#include "sources/occurrence.h"

#include <QString>
#include <array>

namespace fenwright {

// Slots 1..9: slot 1 = 0, slot k + 1 = k x interval. Slot 0 is unused.
using ClassBoundsArray = std::array<qint64, 10>;
ClassBoundsArray ClassBounds(qint64 classInterval);
// A setting read as a whole number (its leading number, halves to even).
qint64 WholeNumber(const QString& text);

struct SymbolOutcome {
  QString symbol = QStringLiteral("-");
  bool plot = true;
  // The date the record stores: the year bands give an undated record the fallback
  // date they placed it by.
  QString storedDate;
};

class SymbolAssigner {
 public:
  explicit SymbolAssigner(const ExportSettings& settings);

  SymbolOutcome Assign(const Occurrence& occurrence) const;

  const ClassBoundsArray& classBounds() const { return classBounds_; }
  qint64 year1() const { return year1_; }
  qint64 year2() const { return year2_; }

 private:
  static QString FromTable(const ValueSymbolTable& table, const QString& value);

  const ExportSettings& settings_;
  qint64 year1_, year2_, classInterval_;
  ClassBoundsArray classBounds_;
};

}  // namespace fenwright
