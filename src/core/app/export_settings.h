#pragma once
// ExportSettings: every value that defines one export run, as a plain value the main
// window binds its controls to. Loading, saving, Validate and the run take it as an
// argument; nothing here knows about widgets.
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

namespace fenwright {

// The kinds of data source, by the codes the settings files store.
enum class SourceCode : int {
  Recorder2002 = 1,
  Recorder2000 = 2,
  Marlpit = 3,
  Levana = 4,
  MapMateExport = 5,
  Recorder6 = 6,
};
// The code a settings file's number stands for, if any.
std::optional<SourceCode> SourceCodeOf(qint64 number);

// How the symbol of a record is chosen: the "Symbol Source" options in order.
enum class SymbolRule : int {
  YearRange = 0,
  NumericAbundance = 1,
  AbundanceRange = 2,
  SampleMethod = 3,
  Stage = 4,
};

struct ValueSymbolRow {
  QString value;
  QString symbol;
};

// Six rows of value and symbol, plus the symbol for every value not in the rows.
struct ValueSymbolTable {
  std::array<ValueSymbolRow, 6> rows;
  QString otherSymbol;
};

// The survey list: entry 0 is always "All Surveys", the others are survey names.
struct SurveyList {
  static QString AllSurveys() { return QStringLiteral("All Surveys"); }
  SurveyList();
  QStringList entries;
  QList<bool> selected;

  // Names a settings file's "Survey" lines chose that the list did not hold when they
  // were read: the next refill selects them instead of "All Surveys".
  QStringList wanted;

  // Refills: "All Surveys" + names, entry 0 selected; or, with names wanted, those of
  // them that the names hold (the wanted names are then used up).
  void SetNames(const QStringList& names);
  // After a failed read: "All Surveys" alone, selected (the wanted names wait for the
  // next refill).
  void ResetToAllSurveys();
  void Select(int index, bool on = true);
  bool AllSurveysSelected() const { return !selected.isEmpty() && selected[0]; }
  bool AnySelected() const;
  QStringList SelectedNames() const;  // selected entries 1..n-1, in list order
};

struct ExportSettings {
  // Source and paths
  SourceCode SourceType = SourceCode::Recorder6;
  QString DataPath = QStringLiteral("C:\\Recorder 2002\\Database\\NBNDATA.MDB");
  QString DmapPath = QStringLiteral("C:\\DMAPW\\DMAPW.EXE");
  QString FilePrefix = QStringLiteral("R2K");

  // The chosen "Symbol Source" option (the settings file stores its number + 2).
  SymbolRule SymbolSource = SymbolRule::YearRange;

  // Year range
  QString Year1 = QStringLiteral("2000");
  QString Year2 = QStringLiteral("2005");
  QString BeforeSymbol = QStringLiteral("G");
  QString BetweenSymbol = QStringLiteral("D");
  QString AfterSymbol = QStringLiteral("A");

  // Numeric abundance
  QString ClassCount = QStringLiteral("3");
  QString ClassInterval = QStringLiteral("5");
  bool TreatMissingAsOne = true;
  int NumericUseCountTwo = 0;  // check state 0/1

  // Value tables
  ValueSymbolTable AbundanceRanges = {
      {{{"A", "A"}, {"B", "D"}, {"D", "G"}, {"", "-"}, {"", "-"}, {"", "-"}}}, "H"};
  int RangeUseCountTwo = 0;  // check state 0/1
  ValueSymbolTable SampleMethods = {
      {{{"Field Observation", "A"}, {"", "-"}, {"", "-"}, {"", "-"}, {"", "-"}, {"", "-"}}}, "H"};
  ValueSymbolTable Stages = {
      {{{"Ov", "A"}, {"Ex", "A"}, {"Co", "D"}, {"Ad", "G"}, {"", "-"}, {"", "-"}}}, "H"};

  // Marlpit user fields, 1..8
  int SampleUserField = 1;
  int StageUserField = 1;

  SurveyList Surveys;

  // Options and outputs
  bool RefreshLists = false;
  bool NoTimeout = false;
  bool UsePreferredNames = false;
  bool First500Only = false;
  bool GoogleEarthOutput = false;
  bool VirtualEarthOutput = false;
  QString GoogleEarthPath;   // chosen when GoogleEarthOutput is ticked
  QString VirtualEarthPath;  // chosen when VirtualEarthOutput is ticked
  bool WebMapOutput = false;  // the web map page on OpenStreetMap; not stored in settings files
  QString WebMapPath;

  // The password tried first on an Access source; the user's answer to the
  // password prompt replaces it for the rest of a run. Not stored in settings files.
  QString DefaultAccessPassword = QStringLiteral("drumlins");
};

// A user's choice of source type, with what it does to the settings: choosing
// Marlpit selects "All Surveys".
void ChooseSourceType(ExportSettings& settings, SourceCode sourceType);

struct ValidationMessage {
  QString text;
  QString title;  // the frame of the boxes it is about: "Year Range", "Numeric Abundance"
};

struct ValidationResult {
  bool ok = false;
  QList<ValidationMessage> messages;  // in the order they are shown
};

// Checks the settings before a run. On success every empty symbol field becomes "-";
// an empty Year 2 becomes a copy of Year 1 whatever the outcome. sourceHasSurveys:
// whether the source offers the survey list; only then must a survey be selected.
ValidationResult Validate(ExportSettings& settings, bool sourceHasSurveys = true);

// Whether a text is one of DMAP's symbol codes ("-" for no plot among them).
bool IsSymbolCode(const QString& text);

// A symbol box of the window: its frame, the caption of its row ("Abn 1", "Other",
// "Before Year 1") and the setting it shows.
struct SymbolBox {
  QString frame;
  QString name;
  QString* symbol;
};
// The symbol boxes whose symbols the chosen symbol source writes.
QList<SymbolBox> SymbolBoxes(ExportSettings& settings);
// The symbol boxes of the chosen symbol source that hold something other than one DMAP
// symbol code (empty is "-"), each message naming its box and titled after its frame.
// The window refuses these at "&Create Files"; the command line writes what a settings
// file holds.
QList<ValidationMessage> SymbolCodeProblems(ExportSettings& settings);
// Why a symbol box's text is refused, naming the box.
QString NotASymbolCodeMessage(const QString& box, const QString& frame, const QString& text);

class DateReader;
// The year boxes' normalisation when the focus leaves them: "98" -> "1998",
// "05" -> "2005", unreadable -> "".
QString NormaliseYearEntry(const QString& text, DateReader& dates);

}  // namespace fenwright
