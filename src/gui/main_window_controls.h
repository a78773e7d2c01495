#pragma once
// The controls of the main window and their layout, by the names the window's code uses:
// Mtext(0..30), Mcombo(0..17), Mlist(0..3), Moption(2..8), Mcheck(0..6), Action(0..10),
// Mframe(0..7), the menus, the status text and the progress bar. Each family's members
// are reached by the names below (mtext::kDataPath, maction::kCreateFiles), never by a
// bare number. Each widget's object name is its control name ("Mtext29", "Action5").
// Nothing here reacts to the user; MainWindow does.
#include <QString>
#include <array>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMainWindow;
class QMenu;
class QPushButton;
class QRadioButton;
class QShortcut;

namespace fenwright::gui {

class CaptionFrame;
class ClickableProgressBar;

// Text-box indexes with a meaning of their own.
namespace mtext {
constexpr int kDmapPath = 0;
constexpr int kYear1 = 1;
constexpr int kYear2 = 2;
constexpr int kBeforeSymbol = 3;
constexpr int kBetweenSymbol = 4;
constexpr int kAfterSymbol = 5;
constexpr int kClassCount = 6;
constexpr int kClassInterval = 7;
constexpr int kAbundanceSymbols = 8;  // 8..13, Other 14
constexpr int kSampleSymbols = 15;    // 15..20, Other 21
constexpr int kStageSymbols = 22;     // 22..28, Other 28
constexpr int kDataPath = 29;
constexpr int kFilePrefix = 30;
// Whether a double-click on the box opens the symbol list.
constexpr bool IsSymbolBox(int index) { return (index >= 3 && index <= 5) || (index >= 8 && index <= 28); }
}  // namespace mtext

// The drop-downs of the value tables, six to a table, by the first of each.
namespace mcombo {
constexpr int kAbundanceValues = 0;     // 0..5
constexpr int kSampleMethodValues = 6;  // 6..11
constexpr int kStageValues = 12;        // 12..17
}  // namespace mcombo

// The buttons, Action(0..10).
namespace maction {
constexpr int kRunDmap = 0;              // "&Run DMAP"
constexpr int kCreateFiles = 1;          // "&Create Files"
constexpr int kSymbolKey = 2;            // "&Symbol Key"
constexpr int kExit = 3;                 // "&Exit"
constexpr int kBrowseDmap = 4;           // "..." beside "Path To DMAPW"
constexpr int kBrowseData = 5;           // "..." beside "Path To Data"
constexpr int kAbundanceValues = 6;      // the tables' "?", numbered as their ValueGroup
constexpr int kSampleMethodValues = 7;
constexpr int kStageValues = 8;
constexpr int kSurveyNames = 9;          // "?" under the survey list
constexpr int kDataFilters = 10;         // "&Data Filters"
}  // namespace maction

// The check boxes, Mcheck(0..5).
namespace mcheck {
constexpr int kFirst500 = 0;             // "Firs&t 500 Records Only"
constexpr int kNumericCountTwo = 1;      // "&Use Count Two In Marlpit" of Numeric Abundance
constexpr int kRangeCountTwo = 2;        // and of Abundance Ranges
constexpr int kGoogleEarth = 3;          // "Output To &Google Earth"
constexpr int kVirtualEarth = 4;         // "Output To &Virtual Earth"
constexpr int kWebMap = 5;               // "Output To &Web Map"
constexpr int kAtlas = 6;                // "Output To &Atlas": drawn maps beside any other output
}  // namespace mcheck

// The option buttons, Moption(2..8): the symbol sources in SymbolRule order, then what a
// record without a numeric abundance counts as.
namespace moption {
constexpr int kYearRange = 2;
constexpr int kNumericAbundance = 3;
constexpr int kAbundanceRange = 4;
constexpr int kSampleMethod = 5;
constexpr int kStage = 6;
constexpr int kMissingAsOne = 7;         // "Treat As 1"
constexpr int kMissingIgnored = 8;       // "Ignore"
constexpr bool IsSymbolSource(int index) { return index >= kYearRange && index <= kStage; }
}  // namespace moption

// The frames, Mframe(0..7).
namespace mframe {
constexpr int kOptions = 0;
constexpr int kSymbolSource = 1;
constexpr int kYearRanges = 2;
constexpr int kProcedure = 3;
constexpr int kNumericAbundance = 4;
constexpr int kAbundanceRanges = 5;
constexpr int kSampleMethods = 6;
constexpr int kStages = 7;
}  // namespace mframe

// The menu items: File Fmenu(0..3), Options Omenu(0..2) (check marks), Help Hmenu(0..1).
namespace fmenu {
constexpr int kSave = 0;                 // "&Save Settings"
constexpr int kSaveAs = 1;               // "Save Settings &As"
constexpr int kLoad = 2;                 // "&Load Settings"
constexpr int kExit = 3;                 // "&Exit"
}  // namespace fmenu
namespace omenu {
constexpr int kRefreshLists = 0;         // "&Refresh Lists On Startup And Change Of Data Source"
constexpr int kNoTimeout = 1;            // "&Unlimited Timeout For Sql Server"
constexpr int kPreferredNames = 2;       // "Use &Preferred Names For R6"
}  // namespace omenu
namespace hmenu {
constexpr int kAbout = 0;                // "&About This Program"
constexpr int kInstructions = 1;         // "&Extra Instructions"
}  // namespace hmenu

struct MainWindowControls {
  std::array<CaptionFrame*, 8> frame{};
  std::array<QLineEdit*, 31> text{};
  std::array<QComboBox*, 18> combo{};
  QListWidget* sourceList = nullptr;    // Mlist(0)
  QComboBox* sampleUserField = nullptr; // Mlist(1), "User 1".."User 8"
  QComboBox* stageUserField = nullptr;  // Mlist(2)
  QListWidget* surveyList = nullptr;    // Mlist(3), several entries may be selected
  std::array<QLabel*, 2> userFieldLabel{};
  std::array<QRadioButton*, 9> option{};  // Moption(2..8); 0 and 1 unused
  std::array<QCheckBox*, 7> check{};  // 3 Google Earth, 4 Virtual Earth, 5 web map, 6 atlas
  std::array<QPushButton*, 11> action{};
  QLabel* procedure = nullptr;  // Mlabel(6)
  QLabel* status = nullptr;     // Mstatus
  ClickableProgressBar* progress = nullptr;  // Eprogress

  QMenu* fileMenu = nullptr;
  QMenu* optionMenu = nullptr;
  QMenu* helpMenu = nullptr;
  std::array<QAction*, 4> fileItem{};    // Fmenu(0..3)
  std::array<QAction*, 3> optionItem{};  // Omenu(0..2), check marks
  std::array<QAction*, 2> helpItem{};    // Hmenu(0..1)
  QAction* mapItem = nullptr;            // "&Map" on the menu bar: the last run's maps
  QShortcut* instructionsKey = nullptr;  // F1 anywhere in the window
};

// Creates the controls in the window, laid out to fit its fixed size, with their
// captions, tips and mnemonics; the tab order follows the frames from the top left.
void BuildMainWindowControls(QMainWindow* window, MainWindowControls& controls);

// The tip of "Output To &Virtual Earth": its map service is retired.
QString VirtualEarthTip();

// The main window's fixed size: 11895 x 8505 twips.
constexpr int kMainWindowWidth = 793;
constexpr int kMainWindowHeight = 567;

}  // namespace fenwright::gui
