/*
 * Keeps the rules behind the export settings: source codes from stored numbers, the survey list's
 * selection, the symbol boxes each symbol rule shows, and validation before a run. Validate checks
 * the year range, the class settings and the survey selection. Only when all of these pass does it
 * fill empty symbol boxes with "-", so a failed validation leaves the symbols untouched.
 * SymbolBoxes hands out pointers into the settings, which SymbolCodeProblems reads and a caller
 * may write through.
 */
#include "app/export_settings.h"

#include "base/dates.h"
#include "base/values.h"
#include "symbols/symbol_codes.h"

namespace fenwright {

std::optional<SourceCode> SourceCodeOf(qint64 number) {
  // Any number from Recorder2002's value to Recorder6's is cast as is; others give nothing.
  if (number < int(SourceCode::Recorder2002) || number > int(SourceCode::Recorder6)) return std::nullopt;
  return static_cast<SourceCode>(number);
}

SurveyList::SurveyList() { SetNames({}); }

void SurveyList::SetNames(const QStringList& names) {
  // Entry 0 is always the all-surveys entry, with the names after it, so entries and selected keep
  // equal length.
  entries = QStringList{AllSurveys()} + names;
  selected = QList<bool>(entries.size(), false);
  // With no wanted names, the all-surveys entry starts selected. Wanted names are selected
  // wherever they appear, then forgotten, so they apply to one SetNames call only.
  selected[0] = wanted.isEmpty();
  for (int i = 0; i < entries.size(); ++i)  // "All Surveys" may be among them
    if (wanted.contains(entries[i])) selected[i] = true;
  wanted.clear();
}

void SurveyList::ResetToAllSurveys() {
  // SetNames would consume wanted, so it is cleared around the call and restored. The list becomes
  // all surveys alone, while the wanted names wait for the next SetNames.
  const QStringList keep = wanted;
  wanted.clear();
  SetNames({});
  wanted = keep;
}

void SurveyList::Select(int index, bool on) {
  // Indexes outside the list are ignored.
  if (index >= 0 && index < selected.size()) selected[index] = on;
}

bool SurveyList::AnySelected() const { return selected.contains(true); }

QStringList SurveyList::SelectedNames() const {
  QStringList out;
  // Starts at 1, so the all-surveys entry is never returned; selecting only that entry gives an
  // empty list.
  for (int i = 1; i < entries.size(); ++i)
    if (selected.value(i)) out << entries[i];
  return out;
}

void ChooseSourceType(ExportSettings& settings, SourceCode sourceType) {
  settings.SourceType = sourceType;
  if (sourceType == SourceCode::Marlpit) settings.Surveys.Select(0);
}

bool IsSymbolCode(const QString& text) {
  // A code is exactly one character equal to some entry of SymbolCodes().
  if (text.size() != 1) return false;
  for (const SymbolCode& code : SymbolCodes())
    if (text[0] == QLatin1Char(code.code)) return true;
  return false;
}

QList<SymbolBox> SymbolBoxes(ExportSettings& s) {
  QList<SymbolBox> boxes;
  auto table = [&](ValueSymbolTable& t, const QString& frame, const QString& row) {
    // Each table gives seven boxes: six rows, for example "Abn 1" to "Abn 6", then "Other".
    for (int i = 0; i < 6; ++i) boxes.append({frame, QStringLiteral("%1 %2").arg(row).arg(i + 1), &t.rows[i].symbol});
    boxes.append({frame, QStringLiteral("Other"), &t.otherSymbol});
  };
  switch (s.SymbolSource) {
    case SymbolRule::YearRange: {
      const QString frame = QStringLiteral("Year Ranges");
      boxes.append({frame, QStringLiteral("Before Year 1"), &s.BeforeSymbol});
      boxes.append({frame, QStringLiteral("Year 1 To Year 2 Inclusive"), &s.BetweenSymbol});
      boxes.append({frame, QStringLiteral("After Year 2"), &s.AfterSymbol});
      break;
    }
    case SymbolRule::NumericAbundance: break;  // the classes give the symbols
    case SymbolRule::AbundanceRange: table(s.AbundanceRanges, QStringLiteral("Abundance Ranges"), QStringLiteral("Abn")); break;
    case SymbolRule::SampleMethod: table(s.SampleMethods, QStringLiteral("Sample Method"), QStringLiteral("Smp")); break;
    case SymbolRule::Stage: table(s.Stages, QStringLiteral("Stage"), QStringLiteral("Stg")); break;
  }
  return boxes;
}

QString NotASymbolCodeMessage(const QString& box, const QString& frame, const QString& text) {
  return QStringLiteral("%1 In %2 Holds \"%3\", Which Is Not A DMAP Symbol Code: It Takes One Code From The Symbol "
                        "List (Double-Click The Box To Choose), Or \"-\" For No Plot")
      .arg(box, frame, text);
}

QList<ValidationMessage> SymbolCodeProblems(ExportSettings& s) {
  QList<ValidationMessage> problems;
  for (const SymbolBox& box : SymbolBoxes(s))
    if (!box.symbol->isEmpty() && !IsSymbolCode(*box.symbol))
      problems.append({NotASymbolCodeMessage(box.name, box.frame, *box.symbol), box.frame});
  return problems;
}

ValidationResult Validate(ExportSettings& s, bool sourceHasSurveys) {
  // Each message is titled after the frame of the boxes it is about.
  const QString yearTitle = QStringLiteral("Year Range");
  const QString classTitle = QStringLiteral("Numeric Abundance");
  ValidationResult result;
  result.ok = true;
  auto fail = [&](const QString& text, const QString& title) {
    result.messages.append({text, title});
    result.ok = false;
  };

  // Years and class intervals are 32-bit whole numbers to the run.
  auto outside32Bits = [](const QString& text) {
    const double value = LeadingNumber(text);
    return value < -2147483648.0 || value > 2147483647.0;
  };
  if (s.SymbolSource == SymbolRule::YearRange) {
    if (s.Year1.isEmpty()) fail(QStringLiteral("You Must Set Year 1"), yearTitle);
    // An empty Year 2 takes Year 1's text, so one year makes a one-year range. This change to the
    // settings happens even when validation fails.
    if (s.Year2.isEmpty()) s.Year2 = s.Year1;
    if (outside32Bits(s.Year1)) fail(QStringLiteral("Year 1 Is Out Of Range"), yearTitle);
    if (outside32Bits(s.Year2)) fail(QStringLiteral("Year 2 Is Out Of Range"), yearTitle);
    // For example, Year 1 1990 with Year 2 1985 fails.
    if (LeadingNumber(s.Year1) > LeadingNumber(s.Year2))
      fail(QStringLiteral("Year 2 Cannot Be Earlier Than Year 1"), yearTitle);
  }
  if (s.SymbolSource == SymbolRule::NumericAbundance) {
    const double classes = LeadingNumber(s.ClassCount);
    if (classes < 2 || classes > 9) fail(QStringLiteral("Number Of Classes Must Be In The Range 2 To 9"), classTitle);
    // The class limits run to 8 intervals, which must stay a 32-bit number.
    const qint64 interval = RoundHalfEven(LeadingNumber(s.ClassInterval));
    if (interval < 1) fail(QStringLiteral("Class Interval Must Be 1 Or More"), classTitle);
    else if (interval > 2147483647 / 8) fail(QStringLiteral("Class Interval Is Out Of Range"), classTitle);
  }
  // Only a source with surveys can have none selected: for the others the list is not
  // offered, and a selection left from another source cannot be changed there.
  if (result.ok && sourceHasSurveys && !s.Surveys.AnySelected())
    fail(QStringLiteral("You Have No Surveys Selected"), QStringLiteral("Procedure"));
  if (!result.ok) return result;

  auto fill = [](QString& symbol) {
    if (symbol.isEmpty()) symbol = QStringLiteral("-");
  };
  fill(s.BeforeSymbol);
  fill(s.BetweenSymbol);
  fill(s.AfterSymbol);
  // All three tables are filled whatever the symbol rule, so later code never sees an empty box.
  for (ValueSymbolTable* table : {&s.SampleMethods, &s.Stages, &s.AbundanceRanges}) {
    for (auto& row : table->rows) fill(row.symbol);
    fill(table->otherSymbol);
  }
  return result;
}

QString NormaliseYearEntry(const QString& text, DateReader& dates) {
  QString year = text;
  // Entries shorter than four characters get a century: a leading number of 20 or more gets "19",
  // otherwise "20". So "85" becomes "1985" and "07" becomes "2007", and the first four characters
  // of the comparison key are kept.
  if (year.size() < 4) year.prepend(LeadingNumber(year) >= 20 ? QStringLiteral("19") : QStringLiteral("20"));
  return dates.ReadDate(year, DateMode::Comparison).left(4);
}

}  // namespace fenwright
