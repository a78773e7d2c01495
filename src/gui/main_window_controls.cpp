/*
 * Builds every control of the main window: the menu bar, eight captioned frames laid out as a left
 * column and a right block, a bottom row of buttons and output boxes, and the status bar. A
 * Builder works frame by frame, and each helper makes one widget, gives it an object name made of
 * its kind and index (such as "Mtext5"), and stores it in the matching MainWindowControls slot.
 * Named also appends each focusable widget to a list, and Build chains that list once at the end,
 * so the Tab key visits widgets in the order they were created rather than the order the layout
 * places them. Frames are created first and moved under the central widget before they are laid
 * out.
 */
#include "main_window_controls.h"

#include "symbols/symbol_codes.h"
#include "widgets.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenuBar>
#include <algorithm>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QStatusBar>
#include <QVBoxLayout>

namespace fenwright::gui {
namespace {

// Used as the gap between frames in every column layout and in the central layout.
constexpr int kFrameSpacing = 4;
// Also the width of the two numeric-abundance boxes, which hold short numbers like the symbol
// codes do.
constexpr int kSymbolBoxWidth = 28;
constexpr int kSmallButtonWidth = 26;
constexpr int kPathButtonWidth = 22;  // "..." beside a path
// Set in Build as the fixed width of the Options, Symbol Source and Year Ranges frames.
constexpr int kLeftColumnWidth = 246;
// The frames that hold "Use Count Two In Marlpit".
constexpr int kWideFrameWidth = 194;

// Builds the controls frame by frame, remembering the order for the tab key.
class Builder {
 public:
  // Keeps a reference to the controls, so they must outlive the Builder; Build fills them in
  // place.
  Builder(QMainWindow* window, MainWindowControls& c) : window_(window), c_(c) {}

  void Build();

 private:
  // Returns the widget as its own type so callers can keep using it. Only widgets that can take
  // focus join tabOrder_, so labels made through here would not be visited by Tab.
  template <typename W>
  W* Named(W* widget, const QString& name) {
    widget->setObjectName(name);
    if (widget->focusPolicy() != Qt::NoFocus) tabOrder_.append(widget);
    return widget;
  }
  // Frames are not passed through Named, so no frame joins the tab order.
  CaptionFrame* Frame(int index, const QString& caption);
  QLabel* Label(const QString& text, QWidget* parent, bool wrap = false);
  QLineEdit* Text(int index, QWidget* parent, int fixedWidth = 0);
  QComboBox* Combo(int index, QWidget* parent);
  QPushButton* Action(int index, const QString& caption, QWidget* parent, const QString& tip = {});
  QPushButton* QueryButton(int index, QWidget* parent);
  QRadioButton* Option(int index, const QString& caption, QWidget* parent);
  QCheckBox* Check(int index, const QString& caption, QWidget* parent, const QString& tip = {});
  // A "Use Count Two In Marlpit" box.
  QCheckBox* CountTwo(int index, QWidget* parent);
  QComboBox* UserFieldList(int listIndex, QWidget* parent);

  QWidget* OptionsFrame();
  QWidget* SymbolSourceFrame();
  QWidget* YearRangesFrame();
  QWidget* NumericAbundanceFrame();
  QWidget* ProcedureFrame();
  // Abundance Ranges, Sample Method, Stage: six rows of value and symbol, then Other.
  QWidget* ValueTableFrame(int frameIndex, const QString& caption, const QString& rowLabel, int firstCombo,
                           int firstSymbol, int queryButton, int userFieldList);
  QLayout* BottomRow(QWidget* parent);
  void Menus();
  void StatusBar();

  QMainWindow* window_;
  MainWindowControls& c_;
  // Focusable widgets in creation order; Build links each one to the next, so creation order is
  // the Tab order.
  QList<QWidget*> tabOrder_;
};

// "A = Black Circle Max" for "A"; for anything else, what the box takes.
QString SymbolDescription(const QString& text) {
  // A match needs a single-character text. The first code that matches wins, and empty or longer
  // text falls through to the general hint.
  for (const SymbolCode& code : SymbolCodes())
    if (text.size() == 1 && text[0] == QLatin1Char(code.code)) return QString::fromLatin1(code.text);
  return QStringLiteral("One DMAP Symbol Code (Double-Click For The List), Or - For No Plot");
}

// The grid becomes the frame's layout; its tight margins and spacing are shared by every frame.
QGridLayout* FrameGrid(QWidget* frame) {
  auto* grid = new QGridLayout(frame);
  grid->setContentsMargins(5, 3, 5, 5);
  grid->setHorizontalSpacing(4);
  grid->setVerticalSpacing(2);
  return grid;
}

CaptionFrame* Builder::Frame(int index, const QString& caption) {
  auto* frame = new CaptionFrame(caption);
  // The frame's slot is keyed by index, so building the same index twice would leave only the
  // later frame in c_.frame.
  frame->setObjectName(QStringLiteral("Mframe%1").arg(index));
  c_.frame[index] = frame;
  return frame;
}

QLabel* Builder::Label(const QString& text, QWidget* parent, bool wrap) {
  auto* label = new QLabel(text, parent);
  if (wrap) {
    // A caption longer than its frame is wide takes two lines.
    label->setWordWrap(true);
    // Reserves two full lines plus 2 pixels so the wrapped second line stays visible when the
    // layout squeezes the frame.
    label->setMinimumHeight(label->fontMetrics().lineSpacing() * 2 + 2);
  }
  return label;
}

QLineEdit* Builder::Text(int index, QWidget* parent, int fixedWidth) {
  // The paths show their file name and their whole text in the tip.
  const bool path = index == mtext::kDataPath || index == mtext::kDmapPath;
  auto* edit = Named(path ? new PathBox(parent) : new QLineEdit(parent), QStringLiteral("Mtext%1").arg(index));
  if (fixedWidth > 0) edit->setFixedWidth(fixedWidth);
  // A symbol box has a validator that limits what can be typed, and its tip is refreshed on each
  // text change, whether typed or set by code.
  if (mtext::IsSymbolBox(index)) {
    // One code, centred, named in full in the tip ("A = Black Circle Max").
    edit->setValidator(new SymbolCodeValidator(edit));
    edit->setAlignment(Qt::AlignCenter);
    // The connection's context is the box itself, so the lambda is dropped together with it.
    QObject::connect(edit, &QLineEdit::textChanged, edit, [edit](const QString& text) {
      edit->setToolTip(SymbolDescription(text));
    });
  }
  c_.text[index] = edit;
  return edit;
}

QComboBox* Builder::Combo(int index, QWidget* parent) {
  auto* combo = Named(new QComboBox(parent), QStringLiteral("Mcombo%1").arg(index));
  // Editable so any value can be typed; NoInsert keeps typed text out of the drop-down list.
  combo->setEditable(true);
  combo->setInsertPolicy(QComboBox::NoInsert);
  combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  // The box asks for room for at least three characters and 60 pixels, then grows sideways with
  // its grid column.
  combo->setMinimumContentsLength(3);
  combo->setMinimumWidth(60);
  combo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  // A value wider than the box: the tip holds it whole and the box shows its beginning.
  auto showBeginning = [combo](const QString& text) {
    combo->setToolTip(text);
    // The cursor moves to the start only while the box lacks focus, so typing is not disturbed; an
    // editable combo always has a line edit.
    if (!combo->hasFocus() && combo->lineEdit()) combo->lineEdit()->setCursorPosition(0);
  };
  // Both signals are connected because picking from the list and typing emit different ones, and
  // either should refresh the tip.
  QObject::connect(combo, &QComboBox::currentTextChanged, combo, showBeginning);
  QObject::connect(combo, &QComboBox::editTextChanged, combo, showBeginning);
  c_.combo[index] = combo;
  return combo;
}

QPushButton* Builder::Action(int index, const QString& caption, QWidget* parent, const QString& tip) {
  auto* button = Named(new QPushButton(caption, parent), QStringLiteral("Action%1").arg(index));
  // No button turns into a default button that the Enter key would press.
  button->setAutoDefault(false);
  if (!tip.isEmpty()) button->setToolTip(tip);
  c_.action[index] = button;
  return button;
}

QPushButton* Builder::QueryButton(int index, QWidget* parent) {
  // Every "?" button gets the same caption and tip and a narrow fixed width.
  QPushButton* button = Action(index, QStringLiteral("?"), parent, QStringLiteral("Query The Data"));
  button->setFixedWidth(kSmallButtonWidth);
  return button;
}

QRadioButton* Builder::Option(int index, const QString& caption, QWidget* parent) {
  auto* option = Named(new QRadioButton(caption, parent), QStringLiteral("Moption%1").arg(index));
  c_.option[index] = option;
  return option;
}

QCheckBox* Builder::Check(int index, const QString& caption, QWidget* parent, const QString& tip) {
  auto* check = Named(new QCheckBox(caption, parent), QStringLiteral("Mcheck%1").arg(index));
  if (!tip.isEmpty()) check->setToolTip(tip);
  c_.check[index] = check;
  return check;
}

QCheckBox* Builder::CountTwo(int index, QWidget* parent) {
  return Check(index, QStringLiteral("&Use Count Two In Marlpit"), parent,
               QStringLiteral("Use Count Two Instead Of Count One"));
}

QComboBox* Builder::UserFieldList(int listIndex, QWidget* parent) {
  auto* list = Named(new QComboBox(parent), QStringLiteral("Mlist%1").arg(listIndex));
  (listIndex == 1 ? c_.sampleUserField : c_.stageUserField) = list;
  return list;
}

QWidget* Builder::OptionsFrame() {
  CaptionFrame* frame = Frame(mframe::kOptions, QStringLiteral("Options"));
  QGridLayout* grid = FrameGrid(frame);
  // The source list is "Mlist0". It spans rows 0 to 5 of column 0, beside the two path rows and
  // the prefix rows.
  c_.sourceList = Named(new QListWidget(frame), QStringLiteral("Mlist0"));
  c_.sourceList->setFixedWidth(112);
  c_.sourceList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  grid->addWidget(c_.sourceList, 0, 0, 6, 1);

  // The paths show their file name (PathBox); a narrow "..." leaves them the room.
  auto pathRow = [&](int row, const QString& caption, int textIndex, int browseIndex) {
    grid->addWidget(Label(caption, frame), row, 1, 1, 2);
    grid->addWidget(Text(textIndex, frame), row + 1, 1);
    QPushButton* browse = Action(browseIndex, QStringLiteral("..."), frame);
    browse->setFixedWidth(kPathButtonWidth);
    grid->addWidget(browse, row + 1, 2);
  };
  pathRow(0, QStringLiteral("Path To Data"), mtext::kDataPath, maction::kBrowseData);
  pathRow(2, QStringLiteral("Path To DMAPW"), mtext::kDmapPath, maction::kBrowseDmap);
  grid->addWidget(Label(QStringLiteral("DMAP File Prefix"), frame), 4, 1, 1, 2);
  grid->addWidget(Text(mtext::kFilePrefix, frame), 5, 1, 1, 2);
  // Column 1 takes the spare width, so the path and prefix boxes grow while the list keeps its 112
  // pixels.
  grid->setColumnStretch(1, 1);
  return frame;
}

QWidget* Builder::SymbolSourceFrame() {
  CaptionFrame* frame = Frame(mframe::kSymbolSource, QStringLiteral("Symbol Source"));
  QGridLayout* grid = FrameGrid(frame);
  const char* captions[] = {"Year Range", "Numeric Abundance", "Abundance Range", "Sample Method", "Stage"};
  // A caption is picked by option minus kYearRange, so kYearRange through kStage must be five
  // consecutive indices that match the five captions. For example, kYearRange+2 gives "Abundance
  // Range" on row 2. The radio buttons share this frame as parent, so they exclude each other.
  for (int option = moption::kYearRange; option <= moption::kStage; ++option)
    grid->addWidget(Option(option, QString::fromLatin1(captions[option - moption::kYearRange]), frame),
                    option - moption::kYearRange, 0);
  grid->setColumnStretch(1, 1);
  return frame;
}

QWidget* Builder::YearRangesFrame() {
  CaptionFrame* frame = Frame(mframe::kYearRanges, QStringLiteral("Year Ranges"));
  QGridLayout* grid = FrameGrid(frame);
  // The year boxes are 50 pixels wide for four-digit years; the three symbol boxes use the narrow
  // symbol width.
  const struct {
    const char* caption;
    int index;
    int width;
  } rows[] = {
      {"Year 1", mtext::kYear1, 50},
      {"Year 2", mtext::kYear2, 50},
      {"Before Year 1", mtext::kBeforeSymbol, kSymbolBoxWidth},
      {"Year 1 To Year 2 Inclusive", mtext::kBetweenSymbol, kSymbolBoxWidth},
      {"After Year 2", mtext::kAfterSymbol, kSymbolBoxWidth},
  };
  grid->setHorizontalSpacing(10);  // the longest caption keeps clear of its box
  int row = 0;
  for (const auto& r : rows) {
    grid->addWidget(Label(QString::fromLatin1(r.caption), frame), row, 0);
    grid->addWidget(Text(r.index, frame, r.width), row, 1);
    ++row;
  }
  // The empty column 2 takes the extra width, which keeps the captions and boxes packed to the
  // left.
  grid->setColumnStretch(2, 1);
  return frame;
}

QWidget* Builder::NumericAbundanceFrame() {
  CaptionFrame* frame = Frame(mframe::kNumericAbundance, QStringLiteral("Numeric Abundance"));
  QGridLayout* grid = FrameGrid(frame);
  grid->addWidget(Label(QStringLiteral("Number Of Classes"), frame), 0, 0);
  grid->addWidget(Text(mtext::kClassCount, frame, kSymbolBoxWidth), 0, 1);
  grid->addWidget(Label(QStringLiteral("Class Interval"), frame), 1, 0);
  grid->addWidget(Text(mtext::kClassInterval, frame, kSymbolBoxWidth), 1, 1);
  // The long caption spans all three columns and wraps onto two lines.
  grid->addWidget(Label(QStringLiteral("No Numeric Abundance For Record"), frame, true), 2, 0, 1, 3);
  auto* missing = new QHBoxLayout;
  // These two options sit together in this frame, so they exclude each other and not the Symbol
  // Source options, which live in another frame.
  missing->addWidget(Option(moption::kMissingAsOne, QStringLiteral("Treat As 1"), frame));
  missing->addWidget(Option(moption::kMissingIgnored, QStringLiteral("Ignore"), frame));
  missing->addStretch(1);
  grid->addLayout(missing, 3, 0, 1, 3);
  grid->addWidget(CountTwo(mcheck::kNumericCountTwo, frame), 4, 0, 1, 3);
  // The empty row 5 takes the extra height, so the rows above stay at the top.
  grid->setRowStretch(5, 1);
  grid->setColumnStretch(2, 1);
  return frame;
}

QWidget* Builder::ProcedureFrame() {
  CaptionFrame* frame = Frame(mframe::kProcedure, QStringLiteral("Procedure"));
  QGridLayout* grid = FrameGrid(frame);
  // The procedure label is created empty and does not go through Named, so Tab skips it; it spans
  // both grid rows of column 0.
  c_.procedure = new QLabel(frame);
  c_.procedure->setObjectName(QStringLiteral("Mlabel6"));
  c_.procedure->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  grid->addWidget(c_.procedure, 0, 0, 2, 1);
  grid->addWidget(Action(maction::kDataFilters, QStringLiteral("&Data Filters"), frame,
                         QStringLiteral("Add Filters for Survey, Site, Vice County, Recorder, Etc")),
                  0, 1);
  // The survey list takes the frame's height below the buttons; a long name scrolls
  // sideways instead of being cut, and its tip holds it whole.
  c_.surveyList = Named(new QListWidget(frame), QStringLiteral("Mlist3"));
  // MultiSelection lets each click toggle one survey without Ctrl, so several surveys can be
  // chosen.
  c_.surveyList->setSelectionMode(QAbstractItemView::MultiSelection);
  // An Ignored vertical policy keeps the list from deciding the frame's height; it only fills what
  // row 1's stretch gives it.
  c_.surveyList->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
  c_.surveyList->setTextElideMode(Qt::ElideNone);
  c_.surveyList->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  c_.surveyList->setSpacing(0);
  grid->addWidget(c_.surveyList, 1, 1, 1, 2);
  // The "?" button is created after the list, so Tab goes Data Filters, then the survey list, then
  // "?", even though "?" sits above the list.
  grid->addWidget(QueryButton(maction::kSurveyNames, frame), 0, 2, Qt::AlignRight);
  grid->setColumnStretch(1, 1);
  grid->setRowStretch(1, 1);
  return frame;
}

QWidget* Builder::ValueTableFrame(int frameIndex, const QString& caption, const QString& rowLabel, int firstCombo,
                                  int firstSymbol, int queryButton, int userFieldList) {
  CaptionFrame* frame = Frame(frameIndex, caption);
  QGridLayout* grid = FrameGrid(frame);
  // Row r takes combo firstCombo+r and symbol box firstSymbol+r. For example, the third Sample
  // Method row is labelled "Smp 3" and uses firstCombo+2. With the "Other" box at firstSymbol+6,
  // each table uses six combo indices and seven symbol indices.
  for (int row = 0; row < 6; ++row) {
    grid->addWidget(Label(QStringLiteral("%1 %2").arg(rowLabel).arg(row + 1), frame), row, 0);
    grid->addWidget(Combo(firstCombo + row, frame), row, 1, 1, 2);
    grid->addWidget(Text(firstSymbol + row, frame, kSymbolBoxWidth), row, 3);
  }
  grid->addWidget(Label(QStringLiteral("Other"), frame), 6, 0);
  grid->addWidget(Text(firstSymbol + 6, frame, kSymbolBoxWidth), 6, 3);
  // "?" on a row of its own under the table, under the values it fills.
  grid->addWidget(QueryButton(queryButton, frame), 7, 1, 1, 3, Qt::AlignRight);
  // 0 marks the Abundance Ranges table, which gets the count-two box. Tables 1 and 2 instead get a
  // wrapped label stored at userFieldLabel[index-1] and a user-field list below it.
  if (userFieldList == 0) {
    grid->addWidget(CountTwo(mcheck::kRangeCountTwo, frame), 8, 0, 1, 4);
  } else {
    QLabel* label = Label(QStringLiteral("User Defined Field In Marlpit"), frame, true);
    c_.userFieldLabel[userFieldList - 1] = label;
    grid->addWidget(label, 8, 0, 1, 4);
    grid->addWidget(UserFieldList(userFieldList, frame), 9, 0, 1, 3);
  }
  // The empty row 10 soaks up spare height so the table stays at the top of its frame.
  grid->setRowStretch(10, 1);
  grid->setColumnStretch(1, 1);
  return frame;
}

QLayout* Builder::BottomRow(QWidget* parent) {
  auto* row = new QHBoxLayout;
  row->setSpacing(8);
  // "Exit" is as wide as its caption needs, leaving room for the output boxes.
  QPushButton* exit = Action(maction::kExit, QStringLiteral("&Exit"), parent);
  // The width is the caption's width plus two font heights of padding, but never below 56. For
  // example, a 24-pixel caption with a 14-pixel font gives 52, so the button is 56 wide.
  exit->setFixedWidth(std::max(56, exit->fontMetrics().horizontalAdvance(QStringLiteral("Exit")) + 2 * exit->fontMetrics().height()));
  row->addWidget(exit);
  row->addWidget(Action(maction::kSymbolKey, QStringLiteral("&Symbol Key"), parent));
  // "Firs&t 500 Records Only" above the web map, beside the other two map outputs; one
  // map output at most is ticked.
  auto* boxes = new QGridLayout;
  boxes->setHorizontalSpacing(6);
  boxes->setVerticalSpacing(0);
  // Alt+F is the File menu's.
  boxes->addWidget(Check(mcheck::kFirst500, QStringLiteral("Firs&t 500 Records Only"), parent), 0, 0);
  boxes->addWidget(Check(mcheck::kVirtualEarth, QStringLiteral("Output To &Virtual Earth"), parent,
                         VirtualEarthTip()),
                   0, 1);
  boxes->addWidget(Check(mcheck::kWebMap, QStringLiteral("Output To &Web Map"), parent), 1, 0);
  boxes->addWidget(Check(mcheck::kGoogleEarth, QStringLiteral("Output To &Google Earth"), parent), 1, 1);
  // The drawn maps go with any of them; "Map" shows the last run's maps.
  boxes->addWidget(Check(mcheck::kAtlas, QStringLiteral("Output To &Atlas"), parent,
                         QStringLiteral("Draws The Distribution Maps Too: An Atlas (PDF) And Map Images")),
                   0, 2);
  row->addLayout(boxes);
  // The stretch pushes Create Files and Run DMAP to the right edge.
  row->addStretch(1);
  row->addWidget(Action(maction::kCreateFiles, QStringLiteral("&Create Files"), parent));
  row->addWidget(Action(maction::kRunDmap, QStringLiteral("&Run DMAP"), parent));
  return row;
}

void Builder::Menus() {
  QMenuBar* bar = window_->menuBar();
  // Each menu item gets an object name, so it can be found by name like the widgets.
  auto item = [](QMenu* menu, const QString& caption, const QString& name) {
    QAction* action = menu->addAction(caption);
    action->setObjectName(name);
    return action;
  };
  c_.fileMenu = bar->addMenu(QStringLiteral("&File"));
  c_.fileMenu->setObjectName(QStringLiteral("FileMenu"));
  c_.fileItem[fmenu::kSave] = item(c_.fileMenu, QStringLiteral("&Save Settings"), QStringLiteral("Fmenu0"));
  c_.fileItem[fmenu::kSaveAs] = item(c_.fileMenu, QStringLiteral("Save Settings &As"), QStringLiteral("Fmenu1"));
  c_.fileItem[fmenu::kLoad] = item(c_.fileMenu, QStringLiteral("&Load Settings"), QStringLiteral("Fmenu2"));
  c_.fileItem[fmenu::kExit] = item(c_.fileMenu, QStringLiteral("&Exit"), QStringLiteral("Fmenu3"));

  c_.optionMenu = bar->addMenu(QStringLiteral("&Options"));
  c_.optionMenu->setObjectName(QStringLiteral("OptionMenu"));
  c_.optionItem[omenu::kRefreshLists] = item(c_.optionMenu, QStringLiteral("&Refresh Lists On Startup And Change Of Data Source"),
                          QStringLiteral("Omenu0"));
  c_.optionItem[omenu::kNoTimeout] = item(c_.optionMenu, QStringLiteral("&Unlimited Timeout For Sql Server"), QStringLiteral("Omenu1"));
  c_.optionItem[omenu::kPreferredNames] = item(c_.optionMenu, QStringLiteral("Use &Preferred Names For R6"), QStringLiteral("Omenu2"));
  // This loop visits every slot of optionItem, so each one must have been filled just above.
  for (QAction* option : c_.optionItem) option->setCheckable(true);

  // The last run's maps open from the menu bar itself.
  c_.mapItem = bar->addAction(QStringLiteral("&Map"));
  c_.mapItem->setObjectName(QStringLiteral("MapItem"));
  c_.mapItem->setToolTip(QStringLiteral("The Last Run's Species And Their Maps"));

  c_.helpMenu = bar->addMenu(QStringLiteral("&Help"));
  c_.helpMenu->setObjectName(QStringLiteral("HelpMenu"));
  c_.helpItem[hmenu::kAbout] = item(c_.helpMenu, QStringLiteral("&About This Program"), QStringLiteral("Hmenu0"));
  c_.helpItem[hmenu::kInstructions] = item(c_.helpMenu, QStringLiteral("&Extra Instructions"), QStringLiteral("Hmenu1"));

  // F1 is limited to this window, so it fires only while the main window is active; its handler is
  // not connected here.
  c_.instructionsKey = new QShortcut(QKeySequence(Qt::Key_F1), window_);
  c_.instructionsKey->setContext(Qt::WindowShortcut);
}

void Builder::StatusBar() {
  QStatusBar* bar = window_->statusBar();
  // There is no size grip. The status label takes all spare width, and the progress bar stays at
  // the right, hidden until a run shows it.
  bar->setSizeGripEnabled(false);
  c_.status = new QLabel(bar);
  c_.status->setObjectName(QStringLiteral("Mstatus"));
  bar->addWidget(c_.status, 1);
  c_.progress = new ClickableProgressBar(bar);
  c_.progress->setObjectName(QStringLiteral("Eprogress"));
  c_.progress->setFixedWidth(220);
  c_.progress->setTextVisible(false);
  c_.progress->setCursor(Qt::PointingHandCursor);
  c_.progress->hide();
  bar->addPermanentWidget(c_.progress);
}

void Builder::Build() {
  // The menus come first so the bar exists. Menu items are actions, not widgets, so they never
  // enter the tab order.
  Menus();
  auto* central = new QWidget(window_);
  central->setObjectName(QStringLiteral("MainForm"));
  auto* layout = new QVBoxLayout(central);
  layout->setContentsMargins(4, 4, 4, 2);
  layout->setSpacing(kFrameSpacing);

  auto* frames = new QHBoxLayout;
  frames->setSpacing(kFrameSpacing);
  auto* left = new QVBoxLayout;
  left->setSpacing(kFrameSpacing);
  auto* right = new QVBoxLayout;
  right->setSpacing(kFrameSpacing);
  auto* rightTop = new QHBoxLayout;
  rightTop->setSpacing(kFrameSpacing);
  auto* rightBottom = new QHBoxLayout;
  rightBottom->setSpacing(kFrameSpacing);

  // Frames are made in Tab order, not layout order: Options, Symbol Source, Year Ranges, Numeric
  // Abundance, Procedure, then the three tables, and after them the bottom row.
  QWidget* options = OptionsFrame();
  QWidget* symbolSource = SymbolSourceFrame();
  QWidget* years = YearRangesFrame();
  QWidget* numeric = NumericAbundanceFrame();
  QWidget* procedure = ProcedureFrame();
  QWidget* abundance = ValueTableFrame(mframe::kAbundanceRanges, QStringLiteral("Abundance Ranges"), QStringLiteral("Abn"),
                                       mcombo::kAbundanceValues, mtext::kAbundanceSymbols, maction::kAbundanceValues, 0);
  QWidget* sample = ValueTableFrame(mframe::kSampleMethods, QStringLiteral("Sample Method"), QStringLiteral("Smp"),
                                    mcombo::kSampleMethodValues, mtext::kSampleSymbols, maction::kSampleMethodValues, 1);
  QWidget* stage = ValueTableFrame(mframe::kStages, QStringLiteral("Stage"), QStringLiteral("Stg"), mcombo::kStageValues,
                                   mtext::kStageSymbols, maction::kStageValues, 2);
  // Each frame is moved under the central widget before it is added to the nested layouts.
  for (QWidget* frame : {options, symbolSource, years, numeric, procedure, abundance, sample, stage})
    frame->setParent(central);

  left->addWidget(options);
  left->addWidget(symbolSource);
  left->addWidget(years, 1);
  rightTop->addWidget(numeric, 0);
  rightTop->addWidget(procedure, 1);
  rightBottom->addWidget(abundance, 0);
  rightBottom->addWidget(sample, 1);
  rightBottom->addWidget(stage, 1);
  // Numeric Abundance and Abundance Ranges share one width, so the upper and lower right rows line
  // up at their left columns.
  numeric->setFixedWidth(kWideFrameWidth);
  abundance->setFixedWidth(kWideFrameWidth);
  right->addLayout(rightTop, 0);
  right->addLayout(rightBottom, 1);
  frames->addLayout(left, 0);
  frames->addLayout(right, 1);
  for (QWidget* frame : {options, symbolSource, years}) frame->setFixedWidth(kLeftColumnWidth);
  layout->addLayout(frames, 1);
  layout->addLayout(BottomRow(central));
  window_->setCentralWidget(central);
  StatusBar();

  // Each widget is linked to the next, so the Tab chain runs once through every focusable control
  // in creation order.
  for (qsizetype i = 1; i < tabOrder_.size(); ++i) QWidget::setTabOrder(tabOrder_[i - 1], tabOrder_[i]);
}

}  // namespace

// Tip for the "Output To Virtual Earth" box, also available outside this file.
QString VirtualEarthTip() {
  return QStringLiteral(
      "Writes a page for Bing Maps (Virtual Earth), whose map service has been retired: the page no longer "
      "shows a map. Use Output To Web Map for a page with a working map");
}

// A short-lived Builder fills the controls in place and gives the window its menus, central widget
// and status bar.
void BuildMainWindowControls(QMainWindow* window, MainWindowControls& controls) {
  Builder(window, controls).Build();
}

}  // namespace fenwright::gui
