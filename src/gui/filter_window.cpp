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

QString FetchLabel(FilterList list) {
  switch (list) {
    case FilterList::Sites: return QStringLiteral("SiteForm:FetchData");
    case FilterList::Individuals: return QStringLiteral("SiteFormForm:FetchIndividuals");
    case FilterList::ViceCounties: return QStringLiteral("SiteForm:FetchAdmins");
  }
  return QString();
}

struct StatusEntry {
  const char* text;
  int code;
};
constexpr StatusEntry kStatuses[] = {{"All", -2}, {"Unverified", 0}, {"Failed/Pending", 1}, {"Verified", 2}};

}  // namespace

FilterWindow::FilterWindow(const EngineSet& engines, SiteLogin& login, const Clock& clock, QWidget* parent)
    : QDialog(parent), engines_(engines), login_(login), clock_(clock), dates_(&clock), prompts_(this) {
  setObjectName(QStringLiteral("SiteForm"));
  setWindowTitle(QStringLiteral("Fenwright - Data Filters"));
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  Build();
  Connect();
  // Opening: the date range from 01/01/1850 to today, every status; nothing fetched.
  c_.text[0]->setText(FirstDate());
  c_.text[1]->setText(Today());
  c_.text[2]->setText(QStringLiteral("YH"));
  for (const StatusEntry& status : kStatuses) {
    auto* item = new QListWidgetItem(QString::fromLatin1(status.text), c_.statusList);
    item->setData(Qt::UserRole, status.code);
  }
  c_.statusList->setCurrentRow(0);
}

QString FilterWindow::Today() { return dates_.ReadDate(QStringLiteral("T"), DateMode::Display); }

void FilterWindow::Build() {
  auto named = [](QWidget* widget, const QString& name) {
    widget->setObjectName(name);
    return widget;
  };
  auto action = [&](int index, const QString& caption, QWidget* parent, const QString& tip = {}) {
    auto* button = new QPushButton(caption, parent);
    named(button, QStringLiteral("Action%1").arg(index));
    button->setAutoDefault(false);
    if (!tip.isEmpty()) button->setToolTip(tip);
    c_.action[index] = button;
    return button;
  };
  auto frame = [&](int index, const QString& caption) {
    auto* box = new QGroupBox(caption, this);
    named(box, QStringLiteral("Sframe%1").arg(index));
    c_.frame[index] = box;
    return box;
  };
  auto keyList = [&](int index, QWidget* parent) {
    auto* view = new QListView(parent);
    named(view, QStringLiteral("Slist%1").arg(index));
    view->setSelectionMode(QAbstractItemView::MultiSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setUniformItemSizes(true);  // a hundred thousand rows lay out at once
    auto* model = new QStringListModel(view);
    view->setModel(model);
    c_.keyList[index] = view;
    c_.keyModel[index] = model;
    return view;
  };
  auto check = [&](int index, const QString& caption, const QString& tip) {
    auto* box = new QCheckBox(caption, this);
    named(box, QStringLiteral("Scheck%1").arg(index));
    box->setToolTip(tip);
    c_.check[index] = box;
    return box;
  };

  auto* menuBar = new QMenuBar(this);
  QMenu* file = menuBar->addMenu(QStringLiteral("&File"));
  file->setObjectName(QStringLiteral("FileMenu"));
  c_.quit = file->addAction(QStringLiteral("&Quit"));
  c_.quit->setObjectName(QStringLiteral("Quit"));

  // Sites
  QGroupBox* sites = frame(0, QStringLiteral("Sites"));
  auto* sitesGrid = new QGridLayout(sites);
  sitesGrid->addWidget(keyList(0, sites), 0, 0, 1, 2);
  c_.text[2] = new QLineEdit(sites);
  named(c_.text[2], QStringLiteral("Stext2"));
  c_.text[2]->setFixedWidth(60);
  sitesGrid->addWidget(c_.text[2], 1, 0);
  sitesGrid->addWidget(action(7, QStringLiteral("Select Sites &Via 'File Code'"), sites,
                              QStringLiteral("File Code will display between {} in the sites list")),
                       1, 1);
  sitesGrid->addWidget(action(4, QStringLiteral("&Fetch Sites"), sites), 2, 0);
  sitesGrid->addWidget(action(5, QStringLiteral("&Toggle Selection"), sites), 2, 1);
  sitesGrid->setRowStretch(0, 1);
  sitesGrid->setColumnStretch(1, 1);

  // Individuals and vice counties
  auto listFrame = [&](int frameIndex, const QString& caption, int list, int fetch, const QString& fetchCaption,
                       int toggle) {
    QGroupBox* box = frame(frameIndex, caption);
    auto* grid = new QGridLayout(box);
    grid->addWidget(keyList(list, box), 0, 0, 1, 2);
    grid->addWidget(action(fetch, fetchCaption, box), 1, 0);
    grid->addWidget(action(toggle, QStringLiteral("Toggle &Selection"), box), 1, 1);
    grid->setRowStretch(0, 1);
    return box;
  };
  QGroupBox* individuals = listFrame(1, QStringLiteral("Individuals"), 1, 0, QStringLiteral("Fetch &Individuals"), 6);
  QGroupBox* viceCounties = listFrame(2, QStringLiteral("Vice Counties"), 2, 9, QStringLiteral("Fetch Vice Counties"), 8);

  // Surveys
  QGroupBox* surveys = frame(3, QStringLiteral("Survey"));
  auto* surveyLayout = new QVBoxLayout(surveys);
  c_.surveyList = new QListWidget(surveys);
  named(c_.surveyList, QStringLiteral("Slist3"));
  c_.surveyList->setSelectionMode(QAbstractItemView::MultiSelection);
  surveyLayout->addWidget(c_.surveyList, 1);
  surveyLayout->addWidget(action(10, QStringLiteral("Refresh Survey List"), surveys), 0, Qt::AlignLeft);

  // Date range
  QGroupBox* dates = frame(4, QStringLiteral("Date Range"));
  auto* dateGrid = new QGridLayout(dates);
  dateGrid->addWidget(new QLabel(QStringLiteral("From Date"), dates), 0, 0);
  dateGrid->addWidget(new QLabel(QStringLiteral("To Date"), dates), 0, 1);
  for (int box : {0, 1}) {
    c_.text[box] = new QLineEdit(dates);
    named(c_.text[box], QStringLiteral("Stext%1").arg(box));
    c_.text[box]->setMinimumWidth(c_.text[box]->fontMetrics().horizontalAdvance(QStringLiteral("00/00/00000")) + 12);
    dateGrid->addWidget(c_.text[box], 1, box);
  }
  // It has never had an action: it stays in its place, withdrawn.
  QPushButton* fetchFromRecorder = action(2, QStringLiteral("&Fetch Sites From Recorder"), dates);
  fetchFromRecorder->setEnabled(false);
  dateGrid->addWidget(fetchFromRecorder, 2, 0, 1, 2);
  dateGrid->setRowStretch(3, 1);

  // Status, options, Apply and Cancel
  auto* statusColumn = new QVBoxLayout;
  auto* statusLabel = new QLabel(QStringLiteral("Record Status"), this);
  statusColumn->addWidget(statusLabel);
  c_.statusList = new QListWidget(this);
  named(c_.statusList, QStringLiteral("Slist4"));
  c_.statusList->setSelectionMode(QAbstractItemView::SingleSelection);
  c_.statusList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  c_.statusList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  c_.statusList->setFixedHeight(c_.statusList->fontMetrics().height() * 4 + 14);
  statusColumn->addWidget(c_.statusList);
  statusColumn->addWidget(check(0, QStringLiteral("Select Species"), QStringLiteral("Select species after extract from R6")));
  statusColumn->addWidget(
      check(1, QStringLiteral("Tidy &Names for DMAP"), QStringLiteral("Remove subgeneric names on export to DMAP")));
  statusColumn->addWidget(
      check(2, QStringLiteral("Names In 'Preferred' &Order"), QStringLiteral("Use preferred taxon sort order")));
  statusColumn->addStretch(1);
  auto* applyRow = new QHBoxLayout;
  applyRow->addWidget(action(1, QStringLiteral("&Apply Filters"), this));
  applyRow->addWidget(action(3, QStringLiteral("&Cancel Filters"), this));
  statusColumn->addLayout(applyRow);

  auto* top = new QHBoxLayout;
  top->addWidget(sites, 3);
  top->addWidget(individuals, 2);
  top->addWidget(viceCounties, 2);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(surveys, 3);
  bottom->addWidget(dates, 0);
  bottom->addLayout(statusColumn, 0);
  auto* layout = new QVBoxLayout(this);
  layout->setMenuBar(menuBar);
  layout->addLayout(top, 3);
  layout->addLayout(bottom, 2);
  layout->activate();  // the window's least size is known before it is first shown
  resize(860, 600);
}

void FilterWindow::Connect() {
  connect(c_.action[4], &QPushButton::clicked, this, [this] { FetchList(FilterList::Sites); });
  connect(c_.action[0], &QPushButton::clicked, this, [this] { FetchList(FilterList::Individuals); });
  connect(c_.action[9], &QPushButton::clicked, this, [this] { FetchList(FilterList::ViceCounties); });
  connect(c_.action[5], &QPushButton::clicked, this, [this] { Toggle(0); });
  connect(c_.action[6], &QPushButton::clicked, this, [this] { Toggle(1); });
  connect(c_.action[8], &QPushButton::clicked, this, [this] { Toggle(2); });
  connect(c_.action[7], &QPushButton::clicked, this, &FilterWindow::SelectVia);
  connect(c_.action[10], &QPushButton::clicked, this, &FilterWindow::surveyNamesWanted);
  connect(c_.action[1], &QPushButton::clicked, this, &FilterWindow::SaveFilters);
  connect(c_.action[3], &QPushButton::clicked, this, &FilterWindow::CancelFilters);
  connect(c_.quit, &QAction::triggered, this, &QWidget::close);
  connect(c_.surveyList, &QListWidget::itemSelectionChanged, this, [this] {
    // "All Surveys" chosen: no other survey with it.
    if (fillingSurveys_ || c_.surveyList->count() == 0 || !c_.surveyList->item(0)->isSelected()) return;
    fillingSurveys_ = true;
    for (int i = 1; i < c_.surveyList->count(); ++i) c_.surveyList->item(i)->setSelected(false);
    fillingSurveys_ = false;
  });
  for (int box : {0, 1}) c_.text[box]->installEventFilter(this);
}

void FilterWindow::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (!centred_) {
    centred_ = true;
    CentreOnScreen(this);
  }
}

void FilterWindow::closeEvent(QCloseEvent* event) {
  if (BusyWork::Active()) {
    event->ignore();  // a list is being read into this window
    return;
  }
  QDialog::closeEvent(event);
}

bool FilterWindow::eventFilter(QObject* watched, QEvent* event) {
  for (int box : {0, 1}) {
    if (watched != c_.text[box]) continue;
    if (event->type() == QEvent::FocusIn) {
      QTimer::singleShot(0, c_.text[box], &QLineEdit::selectAll);
    } else if (event->type() == QEvent::FocusOut) {
      // Leaving the box, not the window (another program, a menu).
      const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
      if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) CheckDate(box);
    }
  }
  return QDialog::eventFilter(watched, event);
}

void FilterWindow::CheckDate(int box) {
  QLineEdit* field = c_.text[box];
  QString shown = dates_.ReadDate(field->text(), DateMode::Display);
  if (shown.isEmpty()) {
    Dialogs::Message(this, QMessageBox::Information, QStringLiteral("Help"),
                     QStringLiteral("Program Too Stupid To Understand Your Date"));
    shown = box == 0 ? FirstDate() : Today();
  }
  field->setText(shown);
}

void FilterWindow::ShowSurveys(const SurveyList& surveys) {
  fillingSurveys_ = true;
  c_.surveyList->clear();
  c_.surveyList->addItems(surveys.entries);
  for (int i = 0; i < c_.surveyList->count(); ++i) c_.surveyList->item(i)->setSelected(surveys.selected.value(i));
  fillingSurveys_ = false;
}

void FilterWindow::FetchList(FilterList list) {
  const int index = int(list);
  c_.keyModel[index]->setStringList({});
  const EngineSet& engines = engines_;
  const Clock& clock = clock_;
  const QStringList items = BusyWork::Run(prompts_, FetchLabel(list), [&engines, list, &clock](Prompts& prompts) {
    return ReadFilterList(engines, list, prompts, clock);
  });
  c_.keyModel[index]->setStringList(items);
  SelectAllRows(c_.keyList[index]);  // every fetched item selected, the list at its top
}

void FilterWindow::Toggle(int list) { ToggleAllRows(c_.keyList[list]); }

void FilterWindow::SelectVia() {
  SelectRows(c_.keyList[0], fenwright::SelectVia(c_.keyModel[0]->stringList(), c_.text[2]->text()));
}

QString FilterWindow::KeysOf(int list) const {
  return KeyString(c_.keyModel[list]->stringList(), SelectedRows(c_.keyList[list]));
}

void FilterWindow::SaveFilters() {
  QList<bool> surveys;
  for (int i = 0; i < c_.surveyList->count(); ++i) surveys << c_.surveyList->item(i)->isSelected();
  emit surveysChosen(surveys);
  filters_.SelectSpecies = c_.check[0]->isChecked();
  filters_.TidyNames = c_.check[1]->isChecked();
  filters_.PreferredOrder = c_.check[2]->isChecked();
  const QListWidgetItem* status = c_.statusList->currentItem();
  filters_.RecordStatus = status ? status->data(Qt::UserRole).toInt() : -2;
  filters_.FromDate = dates_.ReadDate(c_.text[0]->text(), DateMode::Comparison);
  filters_.ToDate = dates_.ReadDate(c_.text[1]->text(), DateMode::Comparison);
  filters_.SiteKeys = KeysOf(0);
  filters_.IndividualKeys = KeysOf(1);
  filters_.ViceCountyKeys = KeysOf(2);
  login_.FiltersApplied = true;
  filters_.FiltersApplied = true;
  accept();
}

void FilterWindow::CancelFilters() {
  QList<bool> onlyAll(c_.surveyList->count(), false);
  if (!onlyAll.isEmpty()) onlyAll[0] = true;  // "All Surveys" alone
  emit surveysChosen(onlyAll);
  filters_.TidyNames = false;
  filters_.PreferredOrder = false;
  filters_.RecordStatus = -2;
  login_.FiltersApplied = false;
  filters_.FiltersApplied = false;
  reject();
}

}  // namespace fenwright::gui
