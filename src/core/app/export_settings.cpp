#include "app/export_settings.h"

#include "base/dates.h"
#include "base/values.h"

namespace fenwright {

std::optional<SourceCode> SourceCodeOf(qint64 number) {
  if (number < int(SourceCode::Recorder2002) || number > int(SourceCode::Recorder6)) return std::nullopt;
  return static_cast<SourceCode>(number);
}

SurveyList::SurveyList() { SetNames({}); }

void SurveyList::SetNames(const QStringList& names) {
  entries = QStringList{AllSurveys()} + names;
  selected = QList<bool>(entries.size(), false);
  selected[0] = wanted.isEmpty();
  for (int i = 0; i < entries.size(); ++i)  // "All Surveys" may be among them
    if (wanted.contains(entries[i])) selected[i] = true;
  wanted.clear();
}

void SurveyList::ResetToAllSurveys() {
  const QStringList keep = wanted;
  wanted.clear();
  SetNames({});
  wanted = keep;
}

void SurveyList::Select(int index, bool on) {
  if (index >= 0 && index < selected.size()) selected[index] = on;
}

bool SurveyList::AnySelected() const { return selected.contains(true); }

QStringList SurveyList::SelectedNames() const {
  QStringList out;
  for (int i = 1; i < entries.size(); ++i)
    if (selected.value(i)) out << entries[i];
  return out;
}

void ChooseSourceType(ExportSettings& settings, SourceCode sourceType) {
  settings.SourceType = sourceType;
  if (sourceType == SourceCode::Marlpit) settings.Surveys.Select(0);
}

ValidationResult Validate(ExportSettings& s) {
  const QString title = QStringLiteral("Year Range");
  ValidationResult result;
  result.ok = true;
  auto fail = [&](const char* text) {
    result.messages.append({QString::fromLatin1(text), title});
    result.ok = false;
  };

  // Years and class intervals are 32-bit whole numbers to the run.
  auto outside32Bits = [](const QString& text) {
    const double value = LeadingNumber(text);
    return value < -2147483648.0 || value > 2147483647.0;
  };
  if (s.SymbolSource == SymbolRule::YearRange) {
    if (s.Year1.isEmpty()) fail("You Must Set Year 1");
    if (s.Year2.isEmpty()) s.Year2 = s.Year1;
    if (outside32Bits(s.Year1)) fail("Year 1 Is Out Of Range");
    if (outside32Bits(s.Year2)) fail("Year 2 Is Out Of Range");
    if (LeadingNumber(s.Year1) > LeadingNumber(s.Year2)) fail("Year 2 Cannot Be Earlier Than Year 1");
  }
  if (s.SymbolSource == SymbolRule::NumericAbundance) {
    const double classes = LeadingNumber(s.ClassCount);
    if (classes < 2 || classes > 9) fail("Number Of Classes Must Be In The Range 2 To 9");
    // The class limits run to 8 intervals, which must stay a 32-bit number.
    const qint64 interval = RoundHalfEven(LeadingNumber(s.ClassInterval));
    if (interval < 1) fail("Class Interval Must Be 1 Or More");
    else if (interval > 2147483647 / 8) fail("Class Interval Is Out Of Range");
  }
  if (result.ok && !s.Surveys.AnySelected()) fail("You Have No Surveys Selected");
  if (!result.ok) return result;

  auto fill = [](QString& symbol) {
    if (symbol.isEmpty()) symbol = QStringLiteral("-");
  };
  fill(s.BeforeSymbol);
  fill(s.BetweenSymbol);
  fill(s.AfterSymbol);
  for (ValueSymbolTable* table : {&s.SampleMethods, &s.Stages, &s.AbundanceRanges}) {
    for (auto& row : table->rows) fill(row.symbol);
    fill(table->otherSymbol);
  }
  return result;
}

QString NormaliseYearEntry(const QString& text, DateReader& dates) {
  QString year = text;
  if (year.size() < 4) year.prepend(LeadingNumber(year) >= 20 ? QStringLiteral("19") : QStringLiteral("20"));
  return dates.ReadDate(year, DateMode::Comparison).left(4);
}

}  // namespace fenwright
