#pragma once
// Symbol assignment: the DMAP symbol of one occurrence by the chosen rule (year range,
// numeric abundance class, abundance range, sample method or stage).
#include "app/export_settings.h"
#include "sources/occurrence.h"

#include <QString>
#include <array>

namespace fenwright {

class DateReader;

// The names of sample types and stage qualifiers, looked up in the source.
class SymbolLookups {
 public:
  virtual ~SymbolLookups() = default;
  virtual QString ReadSampleMethod(const QString& sampleTypeKey) = 0;
  virtual QString ReadSampleStage(const QString& qualifierKey) = 0;
};

// Slots 1..9: slot 1 = 0, slot k + 1 = k x interval. Slot 0 is unused.
using ClassBoundsArray = std::array<qint64, 10>;
ClassBoundsArray ClassBounds(qint64 classInterval);
// A setting read as a whole number (its leading number, halves to even).
qint64 WholeNumber(const QString& text);

struct SymbolOutcome {
  QString symbol = QStringLiteral("-");
  bool plot = true;
};

class SymbolAssigner {
 public:
  SymbolAssigner(const ExportSettings& settings, DateReader& dates, SymbolLookups* lookups);

  // May change the occurrence: an undated record gets its date, and the Marlpit
  // count-two options copy CountTwo into CountOne. Throws RunError when a record date
  // gives no year.
  SymbolOutcome Assign(Occurrence& occurrence);

  const ClassBoundsArray& classBounds() const { return classBounds_; }
  qint64 year1() const { return year1_; }
  qint64 year2() const { return year2_; }

 private:
  QString UserField(const Occurrence& occurrence, int field, QString& carried) const;
  static QString FromTable(const ValueSymbolTable& table, const QString& value);

  const ExportSettings& settings_;
  DateReader& dates_;
  SymbolLookups* lookups_;
  qint64 year1_, year2_, classInterval_;
  ClassBoundsArray classBounds_;
  QString lastSampleMethod_, lastStage_;
};

// The year of a display-form date from ReadDate ("dd/mm/yyyy", "yyyymm" or "yyyy").
std::optional<int> YearOfDisplayDate(const QString& displayDate);

}  // namespace fenwright
