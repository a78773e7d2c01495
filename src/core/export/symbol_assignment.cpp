/*
 * Picks a DMAP symbol for each record by the rule in the settings. The constructor reads the year
 * bounds and class interval once as whole numbers and builds the class bounds. Assign then reads
 * only those and the settings it holds by reference, so the settings must outlive the assigner.
 */
#include "export/symbol_assignment.h"

#include "base/values.h"

namespace fenwright {

// Interval 10 gives slots 1..9 as 0, 10, 20 … 80. Slot 0 stays 0.
ClassBoundsArray ClassBounds(qint64 interval) {
  ClassBoundsArray bounds{};
  bounds[1] = 0;
  for (int k = 1; k <= 8; ++k) bounds[k + 1] = k * interval;
  return bounds;
}

qint64 WholeNumber(const QString& text) { return RoundHalfEven(LeadingNumber(text)); }

SymbolAssigner::SymbolAssigner(const ExportSettings& settings)
    : settings_(settings),
      year1_(WholeNumber(settings.Year1)),
      year2_(WholeNumber(settings.Year2)),
      classInterval_(WholeNumber(settings.ClassInterval)),
      classBounds_(ClassBounds(classInterval_)) {}

// The first row whose value matches exactly wins. No match gives the table's other symbol.
QString SymbolAssigner::FromTable(const ValueSymbolTable& table, const QString& value) {
  for (const auto& row : table.rows)
    if (row.value == value) return row.symbol;
  return table.otherSymbol;
}

SymbolOutcome SymbolAssigner::Assign(const Occurrence& o) const {
  SymbolOutcome out;
  // Every rule stores the record's own date unless the year rule replaces it below.
  out.storedDate = o.RecordDate.text;
  switch (settings_.SymbolSource) {
    case SymbolRule::YearRange: {
      // An undated record falls back on its item date, then on 1750, and stores that.
      int year = o.RecordDate.year;
      if (o.RecordDate.isEmpty()) {
        out.storedDate = o.ItemDate.isEmpty() ? QStringLiteral("01/01/1750") : o.ItemDate.text;
        year = o.ItemDate.isEmpty() ? 1750 : o.ItemDate.year;
      }
      // A year equal to either bound counts as between.
      if (year < year1_) out.symbol = settings_.BeforeSymbol;
      else if (year > year2_) out.symbol = settings_.AfterSymbol;
      else out.symbol = settings_.BetweenSymbol;
      break;
    }
    case SymbolRule::NumericAbundance: {
      const QVariant& count = o.CountOne;
      if (IsNumericValue(count)) {
        const qint64 n = RoundHalfEven(LeadingNumberOfValue(count));
        // The class is the first k whose upper bound holds n. With interval 10, 0 gives 1, 15
        // gives 2 and 95 gives 9.
        int cls = 9;
        for (int k = 1; k <= 8; ++k) {
          if (n <= classBounds_[k + 1]) {
            cls = k;
            break;
          }
        }
        out.symbol = QString::number(cls);
      } else if (settings_.TreatMissingAsOne) {
        out.symbol = QStringLiteral("1");
      } else {
        // The symbol stays "-" and the record is not plotted.
        out.plot = false;
      }
      // Caps the class at the class count: with count "5", class 7 becomes "5".
      if (LeadingNumber(settings_.ClassCount) < LeadingNumber(out.symbol)) out.symbol = settings_.ClassCount;
      break;
    }
    case SymbolRule::AbundanceRange:
      out.symbol = FromTable(settings_.AbundanceRanges, ValueText(o.CountOne));
      break;
    case SymbolRule::SampleMethod:
      out.symbol = FromTable(settings_.SampleMethods, o.SampleMethod);
      break;
    case SymbolRule::Stage:
      out.symbol = FromTable(settings_.Stages, o.Stage);
      break;
    // Any other rule keeps "-" with plot true.
    default:
      break;
  }
  return out;
}

}  // namespace fenwright
