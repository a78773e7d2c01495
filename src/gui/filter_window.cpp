/*
 * Builds and runs the record filter window. The constructor has Builder create every control,
 * recording each in the FilterWindowControls arrays under its index and giving it the matching
 * object name, then wires the signals, then sets the opening values. That order is required,
 * because Connect and the opening values use the pointers Build stores. Fetch buttons read a key
 * list through BusyWork into a string model, and Toggle and Select Via change that list's
 * selection. Date boxes are checked as focus leaves them. Apply turns the widgets' state into
 * filters_ and emits the survey selection; Cancel resets part of filters_ and emits an "All
 * Surveys" only selection.
 */
#include "filter_window.h"

#include "base/clock.h"
#include "busy_work.h"
#include "widgets.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStringListModel>
#include <QTimer>
#include <QVBoxLayout>

namespace fenwright::gui {
namespace {

// The label handed to BusyWork::Run for each key list; the final empty return only covers a value
// outside the three enumerators.
QString FetchLabel(FilterList list) {
  switch (list) {
    case FilterList::Sites: return QStringLiteral("SiteForm:FetchData");
    case FilterList::Individuals: return QStringLiteral("SiteFormForm:FetchIndividuals");
    case FilterList::ViceCounties: return QStringLiteral("SiteForm:FetchAdmins");
  }
  return QString();
}

// A row of the Record Status list: its shown text and the code stored in the item's Qt::UserRole,
// which SaveFilters copies into RecordStatus.
struct StatusEntry {
  const char* text;
  int code;
};
constexpr StatusEntry kStatuses[] = {{"All", kAnyRecordStatus}, {"Unverified", 0}, {"Failed/Pending", 1}, {"Verified", 2}};

}  // namespace

// Build must run before Connect and before the lines below, since all of them reach widgets
// through the c_ pointers that Build fills.
FilterWindow::FilterWindow(const EngineSet& engines, SiteLogin& login, const Clock& clock, QWidget* parent)
    : QDialog(parent), engines_(engines), login_(login), clock_(clock), dates_(&clock), prompts_(this) {
  setObjectName(QStringLiteral("SiteForm"));
  setWindowTitle(QStringLiteral("Fenwright - Data Filters"));
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  Build();
  Connect();
  // Opening: the date range from 01/01/1850 to today, every status; nothing fetched.
  c_.text[stext::kFromDate]->setText(FirstDate());
  c_.text[stext::kToDate]->setText(Today());
  c_.text[stext::kFileCode]->setText(QStringLiteral("YH"));
  // Four entries, matching the four text rows that StatusColumn sizes the list for; row 0, "All",
  // is made current so an untouched list applies kAnyRecordStatus.
  for (const StatusEntry& status : kStatuses) {
    auto* item = new QListWidgetItem(QString::fromLatin1(status.text), c_.statusList);
    item->setData(Qt::UserRole, status.code);
  }
  c_.statusList->setCurrentRow(0);
}

// Reads "T" in display mode; the constructor shows the result in To Date, and CheckDate falls back
// to it when a To Date cannot be read.
QString FilterWindow::Today() { return dates_.ReadDate(QStringLiteral("T"), DateMode::Display); }

// Makes the controls, each under its control name, and lays them out: the three key
// lists above, the surveys, the date range and the status column below.
class FilterWindow::Builder {
 public:
  // Holds references only, so it lives just for the Build call that creates it; every widget it
  // makes is parented to the window or to one of its frames.
  Builder(FilterWindow& window, FilterWindowControls& c) : window_(window), c_(c) {}

  QGroupBox* Sites();
  // The individuals' or the vice counties' frame: a key list, its Fetch and Toggle.
  QGroupBox* KeyListFrame(int frameIndex, const QString& caption, int list, int fetch, const QString& fetchCaption,
                          int toggle);
  QGroupBox* Surveys();
  QGroupBox* Dates();
  QVBoxLayout* StatusColumn();

 private:
  // Sets the object name and returns the widget with its own type, so a creation, its naming and
  // its storing fit in one expression.
  template <typename W>
  W* Named(W* widget, const QString& name) {
    widget->setObjectName(name);
    return widget;
  }
  QPushButton* Action(int index, const QString& caption, QWidget* parent, const QString& tip = {});
  QGroupBox* Frame(int index, const QString& caption);
  QListView* KeyList(int index, QWidget* parent);
  QCheckBox* Check(int index, const QString& caption, const QString& tip);

  FilterWindow& window_;
  FilterWindowControls& c_;
};

// Auto-default is turned off because a QDialog push button would otherwise take Enter, so pressing
// Enter in a date box could click a button.
QPushButton* FilterWindow::Builder::Action(int index, const QString& caption, QWidget* parent, const QString& tip) {
  auto* button = Named(new QPushButton(caption, parent), QStringLiteral("Action%1").arg(index));
  button->setAutoDefault(false);
  if (!tip.isEmpty()) button->setToolTip(tip);
  c_.action[index] = button;
  return button;
}

QGroupBox* FilterWindow::Builder::Frame(int index, const QString& caption) {
  auto* box = Named(new QGroupBox(caption, &window_), QStringLiteral("Sframe%1").arg(index));
  c_.frame[index] = box;
  return box;
}

// The model is parented to the view and is deleted with it. MultiSelection lets a click add or
// remove a single row without Ctrl, which Toggle and Select Via build on.
QListView* FilterWindow::Builder::KeyList(int index, QWidget* parent) {
  auto* view = Named(new QListView(parent), QStringLiteral("Slist%1").arg(index));
  view->setSelectionMode(QAbstractItemView::MultiSelection);
  view->setEditTriggers(QAbstractItemView::NoEditTriggers);
  view->setUniformItemSizes(true);  // a hundred thousand rows lay out at once
  auto* model = new QStringListModel(view);
  view->setModel(model);
  c_.keyList[index] = view;
  c_.keyModel[index] = model;
  return view;
}

QCheckBox* FilterWindow::Builder::Check(int index, const QString& caption, const QString& tip) {
  auto* box = Named(new QCheckBox(caption, &window_), QStringLiteral("Scheck%1").arg(index));
  box->setToolTip(tip);
  c_.check[index] = box;
  return box;
}

// Grid layout: the key list spans both columns of row 0, the file code box and Select Via sit on
// row 1, and Fetch and Toggle sit on row 2. Row 0 and column 1 take the spare space.
QGroupBox* FilterWindow::Builder::Sites() {
  QGroupBox* sites = Frame(sframe::kSites, QStringLiteral("Sites"));
  auto* grid = new QGridLayout(sites);
  grid->addWidget(KeyList(slist::kSites, sites), 0, 0, 1, 2);
  c_.text[stext::kFileCode] = Named(new QLineEdit(sites), QStringLiteral("Stext%1").arg(stext::kFileCode));
  c_.text[stext::kFileCode]->setFixedWidth(60);
  grid->addWidget(c_.text[stext::kFileCode], 1, 0);
  grid->addWidget(Action(saction::kSelectVia, QStringLiteral("Select Sites &Via 'File Code'"), sites,
                         QStringLiteral("File Code will display between {} in the sites list")),
                  1, 1);
  grid->addWidget(Action(saction::kFetchSites, QStringLiteral("&Fetch Sites"), sites), 2, 0);
  grid->addWidget(Action(saction::kToggleSites, QStringLiteral("&Toggle Selection"), sites), 2, 1);
  grid->setRowStretch(0, 1);
  grid->setColumnStretch(1, 1);
  return sites;
}

QGroupBox* FilterWindow::Builder::KeyListFrame(int frameIndex, const QString& caption, int list, int fetch,
                                               const QString& fetchCaption, int toggle) {
  QGroupBox* box = Frame(frameIndex, caption);
  auto* grid = new QGridLayout(box);
  grid->addWidget(KeyList(list, box), 0, 0, 1, 2);
  grid->addWidget(Action(fetch, fetchCaption, box), 1, 0);
  grid->addWidget(Action(toggle, QStringLiteral("Toggle &Selection"), box), 1, 1);
  grid->setRowStretch(0, 1);
  return box;
}

QGroupBox* FilterWindow::Builder::Surveys() {
  QGroupBox* surveys = Frame(sframe::kSurvey, QStringLiteral("Survey"));
  auto* layout = new QVBoxLayout(surveys);
  // The object name is written out literally, continuing the Slist numbering after the three key
  // lists; StatusColumn names the status list Slist4 the same way.
  c_.surveyList = Named(new QListWidget(surveys), QStringLiteral("Slist3"));
  c_.surveyList->setSelectionMode(QAbstractItemView::MultiSelection);
  layout->addWidget(c_.surveyList, 1);
  layout->addWidget(Action(saction::kRefreshSurveys, QStringLiteral("Refresh Survey List"), surveys), 0, Qt::AlignLeft);
  return surveys;
}

QGroupBox* FilterWindow::Builder::Dates() {
  QGroupBox* dates = Frame(sframe::kDateRange, QStringLiteral("Date Range"));
  auto* grid = new QGridLayout(dates);
  grid->addWidget(new QLabel(QStringLiteral("From Date"), dates), 0, 0);
  grid->addWidget(new QLabel(QStringLiteral("To Date"), dates), 0, 1);
  // The box index doubles as the grid column: kFromDate (0) goes in column 0 under "From Date",
  // and kToDate (1) goes in column 1 under "To Date".
  for (int box : {stext::kFromDate, stext::kToDate}) {
    QLineEdit* field = Named(new QLineEdit(dates), QStringLiteral("Stext%1").arg(box));
    field->setMinimumWidth(field->fontMetrics().horizontalAdvance(QStringLiteral("00/00/00000")) + 12);
    c_.text[box] = field;
    grid->addWidget(field, 1, box);
  }
  // It has never had an action: it stays in its place, withdrawn.
  QPushButton* fetchFromRecorder = Action(saction::kFetchFromRecorder, QStringLiteral("&Fetch Sites From Recorder"), dates);
  fetchFromRecorder->setEnabled(false);
  grid->addWidget(fetchFromRecorder, 2, 0, 1, 2);
  grid->setRowStretch(3, 1);
  return dates;
}

QVBoxLayout* FilterWindow::Builder::StatusColumn() {
  auto* column = new QVBoxLayout;
  column->addWidget(new QLabel(QStringLiteral("Record Status"), &window_));
  c_.statusList = Named(new QListWidget(&window_), QStringLiteral("Slist4"));
  c_.statusList->setSelectionMode(QAbstractItemView::SingleSelection);
  c_.statusList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  c_.statusList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Fixed to four text rows plus a margin, with both scroll bars off, so the four kStatuses
  // entries show without scrolling.
  c_.statusList->setFixedHeight(c_.statusList->fontMetrics().height() * 4 + 14);
  column->addWidget(c_.statusList);
  column->addWidget(Check(scheck::kSelectSpecies, QStringLiteral("Select Species"),
                          QStringLiteral("Select species after extract from R6")));
  column->addWidget(Check(scheck::kTidyNames, QStringLiteral("Tidy &Names for DMAP"),
                          QStringLiteral("Remove subgeneric names on export to DMAP")));
  column->addWidget(Check(scheck::kPreferredOrder, QStringLiteral("Names In 'Preferred' &Order"),
                          QStringLiteral("Use preferred taxon sort order")));
  column->addStretch(1);
  auto* applyRow = new QHBoxLayout;
  applyRow->addWidget(Action(saction::kApply, QStringLiteral("&Apply Filters"), &window_));
  applyRow->addWidget(Action(saction::kCancel, QStringLiteral("&Cancel Filters"), &window_));
  column->addLayout(applyRow);
  return column;
}

// The menu bar goes in through QVBoxLayout::setMenuBar, since a QDialog has no menu bar of its
// own. The key lists get a stretch of 3 against 2 for the row below.
void FilterWindow::Build() {
  auto* menuBar = new QMenuBar(this);
  QMenu* file = menuBar->addMenu(QStringLiteral("&File"));
  file->setObjectName(QStringLiteral("FileMenu"));
  c_.quit = file->addAction(QStringLiteral("&Quit"));
  c_.quit->setObjectName(QStringLiteral("Quit"));

  Builder build(*this, c_);
  auto* top = new QHBoxLayout;
  top->addWidget(build.Sites(), 3);
  top->addWidget(build.KeyListFrame(sframe::kIndividuals, QStringLiteral("Individuals"), slist::kIndividuals,
                                    saction::kFetchIndividuals, QStringLiteral("Fetch &Individuals"),
                                    saction::kToggleIndividuals),
                 2);
  top->addWidget(build.KeyListFrame(sframe::kViceCounties, QStringLiteral("Vice Counties"), slist::kViceCounties,
                                    saction::kFetchViceCounties, QStringLiteral("Fetch Vice Counties"),
                                    saction::kToggleViceCounties),
                 2);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(build.Surveys(), 3);
  bottom->addWidget(build.Dates(), 0);
  bottom->addLayout(build.StatusColumn(), 0);
  auto* layout = new QVBoxLayout(this);
  layout->setMenuBar(menuBar);
  layout->addLayout(top, 3);
  layout->addLayout(bottom, 2);
  layout->activate();  // the window's least size is known before it is first shown
  resize(860, 600);
}

void FilterWindow::Connect() {
  // Each key list's Fetch and Toggle buttons pass their own FilterList or slist index; both enums
  // use the order sites, individuals, vice counties.
  connect(c_.action[saction::kFetchSites], &QPushButton::clicked, this, [this] { FetchList(FilterList::Sites); });
  connect(c_.action[saction::kFetchIndividuals], &QPushButton::clicked, this, [this] { FetchList(FilterList::Individuals); });
  connect(c_.action[saction::kFetchViceCounties], &QPushButton::clicked, this, [this] { FetchList(FilterList::ViceCounties); });
  connect(c_.action[saction::kToggleSites], &QPushButton::clicked, this, [this] { Toggle(slist::kSites); });
  connect(c_.action[saction::kToggleIndividuals], &QPushButton::clicked, this, [this] { Toggle(slist::kIndividuals); });
  connect(c_.action[saction::kToggleViceCounties], &QPushButton::clicked, this, [this] { Toggle(slist::kViceCounties); });
  connect(c_.action[saction::kSelectVia], &QPushButton::clicked, this, &FilterWindow::SelectVia);
  connect(c_.action[saction::kRefreshSurveys], &QPushButton::clicked, this, &FilterWindow::surveyNamesWanted);
  connect(c_.action[saction::kApply], &QPushButton::clicked, this, &FilterWindow::SaveFilters);
  connect(c_.action[saction::kCancel], &QPushButton::clicked, this, &FilterWindow::CancelFilters);
  connect(c_.quit, &QAction::triggered, this, &QWidget::close);
  // setSelected emits itemSelectionChanged again, so fillingSurveys_ stops the handler from
  // running on its own changes and while ShowSurveys fills the list. For example, with "All
  // Surveys" selected, clicking row 3 selects it and then deselects it at once.
  connect(c_.surveyList, &QListWidget::itemSelectionChanged, this, [this] {
    // "All Surveys" chosen: no other survey with it.
    if (fillingSurveys_ || c_.surveyList->count() == 0 || !c_.surveyList->item(0)->isSelected()) return;
    fillingSurveys_ = true;
    for (int i = 1; i < c_.surveyList->count(); ++i) c_.surveyList->item(i)->setSelected(false);
    fillingSurveys_ = false;
  });
  for (int box : {stext::kFromDate, stext::kToDate}) c_.text[box]->installEventFilter(this);
}

void FilterWindow::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Centres only on the first showing; the window is hidden between openings, so later openings
  // keep wherever the user moved it.
  if (!centred_) {
    centred_ = true;
    CentreOnScreen(this);
  }
}

void FilterWindow::closeEvent(QCloseEvent* event) {
  // Closing is refused while BusyWork is running, which covers the time a Fetch is reading a list
  // into this window.
  if (BusyWork::Active()) {
    event->ignore();  // a list is being read into this window
    return;
  }
  QDialog::closeEvent(event);
}

bool FilterWindow::eventFilter(QObject* watched, QEvent* event) {
  for (int box : {stext::kFromDate, stext::kToDate}) {
    if (watched != c_.text[box]) continue;
    if (event->type() == QEvent::FocusIn) {
      // Deferred with a zero timer so selectAll runs after the line edit has handled the focus
      // event, and after any click that placed the cursor.
      QTimer::singleShot(0, c_.text[box], &QLineEdit::selectAll);
    } else if (event->type() == QEvent::FocusOut) {
      // Leaving the box, not the window (another program, a menu).
      const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
      // Leaving for another window or a popup does not check the date; any other loss of focus,
      // such as Tab or a click on another control, does.
      if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) CheckDate(box);
    }
  }
  // Always passes the event on, so the line edits still handle their own focus changes.
  return QDialog::eventFilter(watched, event);
}

// ReadDate returns empty for text it cannot read; the box then gets the default for its side,
// 01/01/1850 or today. A readable date is written back in its display form.
void FilterWindow::CheckDate(int box) {
  QLineEdit* field = c_.text[box];
  QString shown = dates_.ReadDate(field->text(), DateMode::Display);
  if (shown.isEmpty()) {
    // Goes through Dialogs, so a test can answer this message in advance.
    Dialogs::Message(this, QMessageBox::Information, QStringLiteral("Help"),
                     QStringLiteral("Program Too Stupid To Understand Your Date"));
    shown = box == stext::kFromDate ? FirstDate() : Today();
  }
  field->setText(shown);
}

void FilterWindow::ShowSurveys(const SurveyList& surveys) {
  fillingSurveys_ = true;
  c_.surveyList->clear();
  c_.surveyList->addItems(surveys.entries);
  // QList::value gives false past the end, so a selection list shorter than the entries leaves the
  // remaining rows unselected.
  for (int i = 0; i < c_.surveyList->count(); ++i) c_.surveyList->item(i)->setSelected(surveys.selected.value(i));
  fillingSurveys_ = false;
}

void FilterWindow::FetchList(FilterList list) {
  const int index = int(list);
  // The old list is emptied before the read, so it is not shown while the new one is being
  // fetched.
  c_.keyModel[index]->setStringList({});
  const EngineSet& engines = engines_;
  const Clock& clock = clock_;
  // The work lambda captures the engine set and clock but not the window, so the read touches no
  // widget; its result reaches the model only after Run returns.
  const QStringList items = BusyWork::Run(prompts_, FetchLabel(list), [&engines, list, &clock](Prompts& prompts) {
    return ReadFilterList(engines, list, prompts, clock);
  });
  c_.keyModel[index]->setStringList(items);
  SelectAllRows(c_.keyList[index]);  // every fetched item selected, the list at its top
}

void FilterWindow::Toggle(int list) { ToggleAllRows(c_.keyList[list]); }

void FilterWindow::SelectVia() {
  // fenwright:: picks the free SelectVia over this member of the same name. Its rows are chosen
  // from the whole site list against the file code box's text.
  SelectRows(c_.keyList[slist::kSites], fenwright::SelectVia(c_.keyModel[slist::kSites]->stringList(), c_.text[stext::kFileCode]->text()));
}

QString FilterWindow::KeysOf(int list) const {
  return KeyString(c_.keyModel[list]->stringList(), SelectedRows(c_.keyList[list]));
}

// The survey selection is emitted first, with one bool per row in row order. The filter fields are
// then read from the widgets, dates in comparison mode.
void FilterWindow::SaveFilters() {
  QList<bool> surveys;
  for (int i = 0; i < c_.surveyList->count(); ++i) surveys << c_.surveyList->item(i)->isSelected();
  emit surveysChosen(surveys);
  filters_.SelectSpecies = c_.check[scheck::kSelectSpecies]->isChecked();
  filters_.TidyNames = c_.check[scheck::kTidyNames]->isChecked();
  filters_.PreferredOrder = c_.check[scheck::kPreferredOrder]->isChecked();
  const QListWidgetItem* status = c_.statusList->currentItem();
  // With no current status item, the filter falls back to any status.
  filters_.RecordStatus = status ? status->data(Qt::UserRole).toInt() : kAnyRecordStatus;
  filters_.FromDate = dates_.ReadDate(c_.text[stext::kFromDate]->text(), DateMode::Comparison);
  filters_.ToDate = dates_.ReadDate(c_.text[stext::kToDate]->text(), DateMode::Comparison);
  filters_.SiteKeys = KeysOf(slist::kSites);
  filters_.IndividualKeys = KeysOf(slist::kIndividuals);
  filters_.ViceCountyKeys = KeysOf(slist::kViceCounties);
  filters_.FiltersApplied = true;
  accept();
}

// Only the naming options, the status and FiltersApplied are reset; the key lists, dates and
// Select Species keep their values. For example, four surveys emit {true, false, false, false},
// and an empty list emits an empty selection.
void FilterWindow::CancelFilters() {
  QList<bool> onlyAll(c_.surveyList->count(), false);
  if (!onlyAll.isEmpty()) onlyAll[0] = true;  // "All Surveys" alone
  emit surveysChosen(onlyAll);
  filters_.TidyNames = false;
  filters_.PreferredOrder = false;
  filters_.RecordStatus = kAnyRecordStatus;
  filters_.FiltersApplied = false;
  reject();
}

}  // namespace fenwright::gui
