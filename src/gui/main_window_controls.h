#pragma once
// The controls of the main window and their layout, by the names the window's code uses:
// Mtext(0..30), Mcombo(0..17), Mlist(0..3), Moption(2..8), Mcheck(0..5), Action(0..10),
// Mframe(0..7), the menus, the status text and the progress bar. Each widget's object
// name is its control name ("Mtext29", "Action5"), so tests find them by name. Nothing
// here reacts to the user; MainWindow does.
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
  std::array<QCheckBox*, 6> check{};  // 3 Google Earth, 4 Virtual Earth, 5 web map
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
  QShortcut* instructionsKey = nullptr;  // F1 anywhere in the window
};

// Creates the controls in the window, laid out to fit its fixed size, with their
// captions, tips and mnemonics; the tab order follows the frames from the top left.
void BuildMainWindowControls(QMainWindow* window, MainWindowControls& controls);

// The main window's fixed size: 11895 x 8505 twips.
constexpr int kMainWindowWidth = 793;
constexpr int kMainWindowHeight = 567;

}  // namespace fenwright::gui
