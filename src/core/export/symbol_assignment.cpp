#include "export/symbol_assignment.h"

#include "base/run_error.h"
#include "base/dates.h"
#include "base/values.h"

namespace fenwright {

ClassBoundsArray ClassBounds(qint64 interval) {
  ClassBoundsArray bounds{};
  bounds[1] = 0;
  for (int k = 1; k <= 8; ++k) bounds[k + 1] = k * interval;
  return bounds;
}

qint64 WholeNumber(const QString& text) { return RoundHalfEven(LeadingNumber(text)); }

std::optional<int> YearOfDisplayDate(const QString& d) {
  if (d.size() == 10 && d[2] == QLatin1Char('/') && d[5] == QLatin1Char('/') && IsAllDigits(QStringView(d).right(4)))
    return QStringView(d).right(4).toInt();
  if ((d.size() == 4 || d.size() == 6) && IsAllDigits(d)) return QStringView(d).left(4).toInt();
  return std::nullopt;
}

SymbolAssigner::SymbolAssigner(const ExportSettings& settings, DateReader& dates, SymbolLookups* lookups)
    : settings_(settings),
      dates_(dates),
      lookups_(lookups),
      year1_(WholeNumber(settings.Year1)),
      year2_(WholeNumber(settings.Year2)),
      classInterval_(WholeNumber(settings.ClassInterval)),
      classBounds_(ClassBounds(classInterval_)) {}

QString SymbolAssigner::FromTable(const ValueSymbolTable& table, const QString& value) {
  for (const auto& row : table.rows)
    if (row.value == value) return row.symbol;
  return table.otherSymbol;
}

QString SymbolAssigner::UserField(const Occurrence& occurrence, int field, QString& carried) const {
  if (field >= 1 && field <= 8) carried = ValueText(occurrence.Item.User[field - 1]);
  return carried;  // a field number outside 1..8 keeps the previous record's text
}

SymbolOutcome SymbolAssigner::Assign(Occurrence& o) {
  SymbolOutcome out;
  const bool marlpit = settings_.SourceType == kMarlpit;
  switch (settings_.SymbolSource) {
    case kYearRange: {
      if (o.RecordDate.isEmpty()) o.RecordDate = ValueText(o.Item.ItemDate);
      if (o.RecordDate.isEmpty()) o.RecordDate = QStringLiteral("01/01/1750");
      const auto year = YearOfDisplayDate(dates_.ReadDate(o.RecordDate, kDisplayForm));
      if (!year) throw RunError(RunError::kTypeMismatch, QStringLiteral("Type mismatch"));
      if (*year < year1_) out.symbol = settings_.BeforeSymbol;
      else if (*year > year2_) out.symbol = settings_.AfterSymbol;
      else out.symbol = settings_.BetweenSymbol;
      break;
    }
    case kNumericAbundance: {
      if (marlpit && settings_.NumericUseCountTwo == 1) o.Item.CountOne = o.Item.CountTwo;
      const QVariant& count = o.Item.CountOne;
      if (IsNumericValue(count)) {
        const qint64 n = RoundHalfEven(LeadingNumberOfValue(count));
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
        out.plot = false;
      }
      if (LeadingNumber(settings_.ClassCount) < LeadingNumber(out.symbol)) out.symbol = settings_.ClassCount;
      break;
    }
    case kAbundanceRange: {
      if (marlpit && settings_.RangeUseCountTwo == 1) o.Item.CountOne = o.Item.CountTwo;
      out.symbol = FromTable(settings_.AbundanceRanges, ValueText(o.Item.CountOne));
      break;
    }
    case kSampleMethod: {
      QString method;
      if (marlpit) method = UserField(o, settings_.SampleUserField, lastSampleMethod_);
      else if (settings_.SourceType == kMapMateExport) method = o.ExportColumns[10];
      else if (lookups_) method = lookups_->ReadSampleMethod(o.SampleTypeKey);
      out.symbol = FromTable(settings_.SampleMethods, method);
      break;
    }
    case kStage: {
      QString stage;
      if (marlpit) stage = UserField(o, settings_.StageUserField, lastStage_);
      else if (settings_.SourceType == kMapMateExport) stage = o.ExportColumns[11];
      else if (settings_.SourceType == kRecorder2000) stage = o.StageQualifier;
      else if (lookups_) stage = lookups_->ReadSampleStage(o.StageQualifier);
      out.symbol = FromTable(settings_.Stages, stage);
      break;
    }
    default:
      break;
  }
  return out;
}

}  // namespace fenwright
