#include "main_window.h"

#include "base/clock.h"

#include "about_window.h"
#include "artwork.h"
#include "base/paths.h"
#include "busy_work.h"
#include "export/dmap_launcher.h"
#include "export/map_outputs.h"
#include "export/run.h"
#include "maps/atlas_output.h"
#include "export/run_checks.h"
#include "sources/recorder/survey_names.h"
#include "sources/source_kinds.h"
#include "symbol_windows.h"
#include "widgets.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QStatusBar>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QShortcut>
#include <QTimer>
#include <algorithm>
#include <limits>

namespace fenwright::gui {
namespace {

// The open dialog of a data file, by source type.
struct DataFileDialog {
  QString defaultName;
  QString filter;
  QString title;
  QString folder;
};

DataFileDialog DataFileDialogFor(SourceCode sourceType) {
  switch (sourceType) {
    case SourceCode::Marlpit:
      return {QStringLiteral("Marlpit.mdb"), QStringLiteral("Marlpit Database (MARLPIT.MDB)|MARLPIT.MDB|All Files *.*|*.*"),
              QStringLiteral("Marlpit Data"), QStringLiteral("C:\\Marlpit\\")};
    case SourceCode::Levana:
      return {QString(), QStringLiteral("Levana Export (*.txt)|*.txt|All Files *.*|*.*"), QStringLiteral("Levana Export"),
              QStringLiteral("C:\\Levana\\")};
    case SourceCode::MapMateExport:
      return {QString(), QStringLiteral("MapMate Export (*.txt)|*.txt|All Files *.*|*.*"),
              QStringLiteral("MapMate Export"), QStringLiteral("C:\\")};
    default:
      return {QStringLiteral("Nbndata.mdb"),
              QStringLiteral("Recorder 2000/2 NBNDATA.MDB (NBNDATA.MDB)|NBNDATA.MDB|All Files *.*|*.*"),
              QStringLiteral("Recorder 2000/2 Data"), QStringLiteral("C:\\Recorder 2002\\Database\\")};
  }
}

QString SettingsFilter() { return QStringLiteral("Setup Files|*.INI|All Files *.*|*.*"); }

// The questions of leaving, as the window asks them.
class CloseQuestions final : public SettingsDocument::CloseQuestions {
 public:
  CloseQuestions(QWidget* window, std::function<std::optional<QString>(const QString&)> askPath)
      : window_(window), askPath_(std::move(askPath)) {}
  SettingsDocument::CloseAnswer AskSave() override {
    switch (Dialogs::Message(window_, QMessageBox::Question, QStringLiteral("Help"),
                             QStringLiteral("Settings Have Changed, Do You Want To Save Them"),
                             QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel)) {
      case QMessageBox::Yes: return SettingsDocument::CloseAnswer::Yes;
      case QMessageBox::No: return SettingsDocument::CloseAnswer::No;
      default: return SettingsDocument::CloseAnswer::Cancel;
    }
  }
  QString AskSavePath(const QString& initialName) override { return askPath_(initialName).value_or(QString()); }
  void ShowError(const QString& text) override {
    Dialogs::Message(window_, QMessageBox::Information, QStringLiteral("Help"), text);
  }

 private:
  QWidget* window_;
  std::function<std::optional<QString>(const QString&)> askPath_;
};

// The six rows of a value table and their controls.
struct TableControls {
  ValueSymbolTable ExportSettings::*table;
  int firstCombo;
  int firstSymbol;
};
const TableControls kTables[] = {
    {&ExportSettings::AbundanceRanges, mcombo::kAbundanceValues, mtext::kAbundanceSymbols},
    {&ExportSettings::SampleMethods, mcombo::kSampleMethodValues, mtext::kSampleSymbols},
    {&ExportSettings::Stages, mcombo::kStageValues, mtext::kStageSymbols},
};
// The table of a value group (its "?" button's index: 6, 7, 8).
const TableControls& TableOf(ValueGroup group) { return kTables[int(group) - int(ValueGroup::Abundance)]; }

// The map-output boxes: ticking one clears the others and asks for its file.
struct MapOutputBox {
  int check;
  const char* title;
  const char* filter;
  QString (*name)(const QString& chosen);  // the extension added
};
const MapOutputBox kMapOutputs[] = {
    {mcheck::kGoogleEarth, "Google Earth Output", "Google Files *.kml|*.kml|All Files *.*|*.*", &GetGoogleName},
    {mcheck::kVirtualEarth, "Virtual Earth Output", "Html Files *.htm|*.htm|All Files *.*|*.*", &GetLiveName},
    {mcheck::kWebMap, "Web Map Output", "Html Files *.htm|*.htm|All Files *.*|*.*", &GetLiveName},
};

// The text boxes that hold one text setting each.
struct TextControl {
  int index;
  QString ExportSettings::*field;
};
const TextControl kTextControls[] = {
    {mtext::kDmapPath, &ExportSettings::DmapPath},       {mtext::kYear1, &ExportSettings::Year1},
    {mtext::kYear2, &ExportSettings::Year2},             {mtext::kBeforeSymbol, &ExportSettings::BeforeSymbol},
    {mtext::kBetweenSymbol, &ExportSettings::BetweenSymbol}, {mtext::kAfterSymbol, &ExportSettings::AfterSymbol},
    {mtext::kClassCount, &ExportSettings::ClassCount},   {mtext::kClassInterval, &ExportSettings::ClassInterval},
    {mtext::kDataPath, &ExportSettings::DataPath},       {mtext::kFilePrefix, &ExportSettings::FilePrefix},
};

// The check boxes and the Options menu's check marks that hold one yes/no setting each.
struct TickControl {
  int index;
  bool ExportSettings::*field;
};
const TickControl kCheckBoxes[] = {
    {mcheck::kFirst500, &ExportSettings::First500Only},
    {mcheck::kGoogleEarth, &ExportSettings::GoogleEarthOutput},
    {mcheck::kVirtualEarth, &ExportSettings::VirtualEarthOutput},
    {mcheck::kWebMap, &ExportSettings::WebMapOutput},
};
const TickControl kOptionItems[] = {
    {omenu::kRefreshLists, &ExportSettings::RefreshLists},
    {omenu::kNoTimeout, &ExportSettings::NoTimeout},
    {omenu::kPreferredNames, &ExportSettings::UsePreferredNames},
};
// The "Use Count Two In Marlpit" boxes, whose settings hold 1 or 0.
struct CountTwoBox {
  int index;
  int ExportSettings::*field;
};
const CountTwoBox kCountTwoBoxes[] = {
    {mcheck::kNumericCountTwo, &ExportSettings::NumericUseCountTwo},
    {mcheck::kRangeCountTwo, &ExportSettings::RangeUseCountTwo},
};

// The option button of a symbol rule, and the rule of a button.
int OptionOf(SymbolRule rule) { return moption::kYearRange + int(rule); }
SymbolRule RuleOf(int option) { return static_cast<SymbolRule>(option - moption::kYearRange); }

// A symbol box's caption and frame, as the window shows them ("Abn 1", "Abundance Ranges").
struct SymbolBoxName {
  QString name;
  QString frame;
};
SymbolBoxName SymbolBoxNameOf(int index) {
  if (index == mtext::kBeforeSymbol) return {QStringLiteral("Before Year 1"), QStringLiteral("Year Ranges")};
  if (index == mtext::kBetweenSymbol) return {QStringLiteral("Year 1 To Year 2 Inclusive"), QStringLiteral("Year Ranges")};
  if (index == mtext::kAfterSymbol) return {QStringLiteral("After Year 2"), QStringLiteral("Year Ranges")};
  const struct {
    int first;
    const char* row;
    const char* frame;
  } tables[] = {{mtext::kAbundanceSymbols, "Abn", "Abundance Ranges"},
                {mtext::kSampleSymbols, "Smp", "Sample Method"},
                {mtext::kStageSymbols, "Stg", "Stage"}};
  for (const auto& t : tables) {
    const int row = index - t.first;
    if (row < 0 || row > 6) continue;
    return {row == 6 ? QStringLiteral("Other") : QStringLiteral("%1 %2").arg(QLatin1String(t.row)).arg(row + 1),
            QString::fromLatin1(t.frame)};
  }
  return {};
}

void SelectByData(QComboBox* list, int data) {
  const int index = list->findData(data);
  if (index >= 0) list->setCurrentIndex(index);
}

}  // namespace

MainWindow::MainWindow(const SiteLogin& login, std::unique_ptr<ProgramEngines> engines, QWidget* parent)
    : QMainWindow(parent),
      login_(login),
      prompts_(this),
      engines_(engines ? std::move(engines) : std::make_unique<ProgramEngines>(login.SettingsFolder, WinePrefix())),
      listPassword_(ExportSettings().DefaultAccessPassword),
      runner_(std::make_unique<ExportRunner>(static_cast<RunDisplay&>(*this), this)) {
  BuildMainWindowControls(this, c_);
  setWindowIcon(ProgramIcon());
  setFixedSize(kMainWindowWidth, kMainWindowHeight);
  // The window has one size: no maximise button (window managers show the buttons the
  // window asks for only when it names them all).
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
  ConnectControls();
  SetInstructions();
  ShowSettings(document_.settings);
  ShowCaption();
  Centre();
  LoadDefaultSettings();
}

MainWindow::~MainWindow() {
  // A run still going reports to this window: it ends first, a species picker it waits
  // for answering as Cancel.
  runner_->RequestStop();
  if (speciesPicker_) speciesPicker_->Cancel();
  runner_->WaitUntilFinished();
}

// ---- binding the settings ----------------------------------------------------------

ExportSettings MainWindow::CurrentSettings() const {
  ExportSettings s = document_.settings;
  s.SourceType = ChosenSourceType();
  for (const TextControl& t : kTextControls) s.*(t.field) = c_.text[t.index]->text();
  for (int option = moption::kYearRange; option <= moption::kStage; ++option)
    if (c_.option[option]->isChecked()) s.SymbolSource = RuleOf(option);
  s.TreatMissingAsOne = !c_.option[moption::kMissingIgnored]->isChecked();
  for (const TickControl& t : kCheckBoxes) s.*(t.field) = c_.check[t.index]->isChecked();
  for (const TickControl& t : kOptionItems) s.*(t.field) = c_.optionItem[t.index]->isChecked();
  for (const CountTwoBox& t : kCountTwoBoxes) s.*(t.field) = c_.check[t.index]->isChecked() ? 1 : 0;
  for (const TableControls& t : kTables) {
    ValueSymbolTable& table = s.*(t.table);
    for (int row = 0; row < 6; ++row) {
      table.rows[row].value = c_.combo[t.firstCombo + row]->currentText();
      table.rows[row].symbol = c_.text[t.firstSymbol + row]->text();
    }
    table.otherSymbol = c_.text[t.firstSymbol + 6]->text();
  }
  s.SampleUserField = c_.sampleUserField->currentData().toInt();
  s.StageUserField = c_.stageUserField->currentData().toInt();
  s.Surveys.entries.clear();
  s.Surveys.selected.clear();
  for (int i = 0; i < c_.surveyList->count(); ++i) {
    s.Surveys.entries << c_.surveyList->item(i)->text();
    s.Surveys.selected << c_.surveyList->item(i)->isSelected();
  }
  s.GoogleEarthPath = googleEarthPath_;
  s.VirtualEarthPath = virtualEarthPath_;
  s.WebMapPath = webMapPath_;
  return s;
}

void MainWindow::ShowSettings(const ExportSettings& s) {
  for (int row = 0; row < c_.sourceList->count(); ++row)
    if (c_.sourceList->item(row)->data(Qt::UserRole).toInt() == int(s.SourceType)) c_.sourceList->setCurrentRow(row);
  for (const TextControl& t : kTextControls) c_.text[t.index]->setText(s.*(t.field));
  ShowSymbolTexts(s);
  for (const TableControls& t : kTables) {
    const ValueSymbolTable& table = s.*(t.table);
    for (int row = 0; row < 6; ++row) c_.combo[t.firstCombo + row]->setEditText(table.rows[row].value);
  }
  // A value wider than its drop-down shows its beginning (setting a text leaves the
  // cursor at its end, also when the text did not change).
  for (QComboBox* combo : c_.combo)
    if (combo->lineEdit()) combo->lineEdit()->setCursorPosition(0);
  const int option = OptionOf(s.SymbolSource);
  if (moption::IsSymbolSource(option)) {
    c_.option[option]->setChecked(true);
    SetFrames(option);
  }
  c_.option[s.TreatMissingAsOne ? moption::kMissingAsOne : moption::kMissingIgnored]->setChecked(true);
  for (const CountTwoBox& t : kCountTwoBoxes) c_.check[t.index]->setChecked(s.*(t.field) != 0);
  SelectByData(c_.sampleUserField, s.SampleUserField);
  SelectByData(c_.stageUserField, s.StageUserField);

  ShowSurveys(s.Surveys);

  for (const TickControl& t : kOptionItems) c_.optionItem[t.index]->setChecked(s.*(t.field));
  for (const TickControl& t : kCheckBoxes) c_.check[t.index]->setChecked(s.*(t.field));
  googleEarthPath_ = s.GoogleEarthPath;
  virtualEarthPath_ = s.VirtualEarthPath;
  webMapPath_ = s.WebMapPath;
}

void MainWindow::ShowSurveys(const SurveyList& surveys) {
  QStringList shown;
  for (int i = 0; i < c_.surveyList->count(); ++i) shown << c_.surveyList->item(i)->text();
  if (shown != surveys.entries) {
    c_.surveyList->clear();
    c_.surveyList->addItems(surveys.entries);
  }
  // Each entry's tip holds its whole name.
  for (int i = 0; i < c_.surveyList->count(); ++i) c_.surveyList->item(i)->setToolTip(c_.surveyList->item(i)->text());
  for (int i = 0; i < c_.surveyList->count(); ++i) c_.surveyList->item(i)->setSelected(surveys.selected.value(i));
}

void MainWindow::ShowSymbolTexts(const ExportSettings& s) {
  c_.text[mtext::kYear2]->setText(s.Year2);
  c_.text[mtext::kBeforeSymbol]->setText(s.BeforeSymbol);
  c_.text[mtext::kBetweenSymbol]->setText(s.BetweenSymbol);
  c_.text[mtext::kAfterSymbol]->setText(s.AfterSymbol);
  for (const TableControls& t : kTables) {
    const ValueSymbolTable& table = s.*(t.table);
    for (int row = 0; row < 6; ++row) c_.text[t.firstSymbol + row]->setText(table.rows[row].symbol);
    c_.text[t.firstSymbol + 6]->setText(table.otherSymbol);
  }
}

SourceCode MainWindow::ChosenSourceType() const {
  const QListWidgetItem* item = c_.sourceList->currentItem();
  const auto code = item ? SourceCodeOf(item->data(Qt::UserRole).toInt()) : std::nullopt;
  return code.value_or(document_.settings.SourceType);
}

void MainWindow::ShowCaption() { setWindowTitle(document_.caption); }

void MainWindow::Centre() {
  if (const QScreen* screen = this->screen()) {
    const QRect area = screen->availableGeometry();
    move(area.left() + (area.width() - width()) / 2, area.top() + (area.height() - height()) / 2);
  }
}

// ---- the window's operations --------------------------------------------------------

void MainWindow::SetInstructions() {
  const QStringList steps = {
      QStringLiteral("Set Path To Data"),     QStringLiteral("Set Path To DMAP"), QStringLiteral("Select Symbol Source"),
      QStringLiteral("Set Symbol Values"),    QStringLiteral("Add Data Filters"), QStringLiteral("Create Files"),
      QStringLiteral("Run DMAP")};
  QString procedure;
  for (const QString& step : steps) procedure += QLatin1Char('\n') + step;
  c_.procedure->setText(procedure + QLatin1Char('\n'));

  c_.sourceList->clear();
  for (const SourceKind& kind : SourceKinds()) {
    auto* item = new QListWidgetItem(kind.name, c_.sourceList);
    item->setData(Qt::UserRole, int(kind.code));
  }
  c_.sourceList->setCurrentRow(0);
  for (QComboBox* list : {c_.sampleUserField, c_.stageUserField}) {
    list->clear();
    for (int n = 1; n <= 8; ++n) list->addItem(QStringLiteral("User %1").arg(n), n);
    list->setCurrentIndex(0);
  }
  c_.surveyList->clear();
  c_.surveyList->addItem(SurveyList::AllSurveys());
  c_.surveyList->setCurrentRow(0);
  c_.surveyList->item(0)->setSelected(true);
}

void MainWindow::SetControls(SourceCode sourceType) {
  const SourceOffers& offers = KindOf(sourceType).offers;
  if (filterWindow_) filterWindow_->WithdrawFilters();  // filters belong to the source they were made for
  const std::initializer_list<QWidget*> marlpitControls = {
      c_.check[mcheck::kNumericCountTwo], c_.check[mcheck::kRangeCountTwo], c_.userFieldLabel[0],
      c_.userFieldLabel[1],               c_.sampleUserField,              c_.stageUserField};
  for (QWidget* control : marlpitControls) control->setEnabled(offers.countTwoAndUserFields);
  if (sourceType == SourceCode::Marlpit && c_.surveyList->count() > 0) c_.surveyList->item(0)->setSelected(true);
  c_.surveyList->setEnabled(offers.surveyList);
  c_.action[maction::kSurveyNames]->setEnabled(offers.surveyList);
  c_.action[maction::kDataFilters]->setEnabled(offers.surveyList && offers.dataFilters);
  c_.option[moption::kSampleMethod]->setEnabled(OffersSymbolRule(sourceType, SymbolRule::SampleMethod));
  c_.option[moption::kStage]->setEnabled(OffersSymbolRule(sourceType, SymbolRule::Stage));
}

void MainWindow::SetFrames(int optionIndex) {
  struct FrameFocus {
    int frame;
    QWidget* first;
  };
  // The frame of each symbol source, in SymbolRule order, and its first control.
  const FrameFocus frames[] = {{mframe::kYearRanges, c_.text[mtext::kYear1]},
                               {mframe::kNumericAbundance, c_.text[mtext::kClassCount]},
                               {mframe::kAbundanceRanges, c_.combo[mcombo::kAbundanceValues]},
                               {mframe::kSampleMethods, c_.combo[mcombo::kSampleMethodValues]},
                               {mframe::kStages, c_.combo[mcombo::kStageValues]}};
  for (CaptionFrame* frame : c_.frame) frame->SetCaptionColour(QColor());  // the style's own, black on most
  for (const FrameFocus& f : frames) c_.frame[f.frame]->setEnabled(false);
  if (!moption::IsSymbolSource(optionIndex)) return;
  const FrameFocus& chosen = frames[int(RuleOf(optionIndex))];
  c_.frame[chosen.frame]->setEnabled(true);
  c_.frame[chosen.frame]->SetCaptionColour(Qt::red);
  chosen.first->setFocus();
}

void MainWindow::SetEnables(bool enabled) {
  // Everything but the Options items and the progress bar, which stops a run.
  centralWidget()->setEnabled(enabled);
  for (QMenu* menu : {c_.fileMenu, c_.optionMenu, c_.helpMenu}) menu->menuAction()->setEnabled(enabled);
  for (QAction* item : c_.fileItem) item->setEnabled(enabled);
  for (QAction* item : c_.helpItem) item->setEnabled(enabled);
  c_.mapItem->setEnabled(enabled);  // the run rewrites the work file
  c_.instructionsKey->setEnabled(enabled);
}

void MainWindow::ShowSymbolList(int textIndex) {
  auto* list = new SymbolListWindow(this);
  list->setAttribute(Qt::WA_DeleteOnClose);
  symbolList_ = list;
  QLineEdit* box = c_.text[textIndex];
  connect(list, &QDialog::finished, this, [list, box] {
    const QString code = list->chosenCode();
    if (!code.isEmpty()) box->setText(code);
  });
  list->open();
}

void MainWindow::GetFileName(bool dmap) {
  if (dmap) {
    QLineEdit* field = c_.text[mtext::kDmapPath];
    const QString preset = field->text();
    field->clear();
    const auto chosen = Dialogs::OpenFile(this, QStringLiteral("DMAP Program"),
                                          QStringLiteral("DMAPW DMAPW.EXE|DMAPW.EXE|All Files *.*|*.*"),
                                          QStringLiteral("C:\\DMAPW\\"), preset);
    field->setText(chosen.value_or(preset));  // a cancelled dialog leaves the path as it was
    return;
  }
  QLineEdit* field = c_.text[mtext::kDataPath];
  const QString before = field->text();
  // A Recorder 6 connection text is no file name to offer.
  QString preset = before.contains(QLatin1String("SQLOLEDB"), Qt::CaseInsensitive) ? QString() : before;
  field->clear();
  const DataFileDialog dialog = DataFileDialogFor(ChosenSourceType());
  if (preset.isEmpty()) preset = dialog.defaultName;
  const auto chosen = Dialogs::OpenFile(this, dialog.title, dialog.filter, dialog.folder, preset);
  field->setText(chosen.value_or(before));
  if (!chosen) return;  // nothing new to read the lists from
  if (Dialogs::Message(this, QMessageBox::Question, QStringLiteral("Help"),
                       QStringLiteral("Update Survey, Sample And Stage Lists"),
                       QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes)
    UpdateLists();
}

// ---- the lists and the connection, read off the window's thread ----------------------

void MainWindow::UpdateLists() {
  ExportSettings settings = CurrentSettings();
  UpdateLists(settings);
  if (KindOf(settings.SourceType).offers.surveyList) ShowSurveys(settings.Surveys);
}

void MainWindow::UpdateLists(ExportSettings& settings) {
  if (KindOf(settings.SourceType).offers.surveyList) ReadSurveyNamesInto(settings);
  for (ValueGroup group : {ValueGroup::Abundance, ValueGroup::SampleMethod, ValueGroup::Stage})
    ReadExamplesInto(settings, group);
}

bool MainWindow::ReadSurveyNamesInto(ExportSettings& settings) {
  const ExportSettings reading = settings;
  const auto names = BusyWork::Run(prompts_, QStringLiteral("MainForm:SurveyNames"), [&](Prompts& prompts) {
    return ReadSurveyNames(reading, engines_->set(), prompts, SystemClock(), listPassword_);
  });
  if (!names) {
    // Not the surveys of the source read before: a run would match none of them.
    settings.Surveys.ResetToAllSurveys();
    return false;
  }
  settings.Surveys.SetNames(*names);
  document_.settings.Surveys.wanted.clear();  // a settings file's surveys wait for one read only
  return true;
}

bool MainWindow::ReadExamplesInto(ExportSettings& settings, ValueGroup group) {
  const ExportSettings reading = settings;
  const ListSource source{engines_->set(), &listPassword_};
  const auto values = BusyWork::Run(prompts_, QStringLiteral("MainForm:Examples"), [&](Prompts& prompts) {
    return ReadExamples(reading, group, source, prompts, SystemClock());
  });
  if (!values) return false;
  const TableControls& t = TableOf(group);
  // Every drop-down takes the values. A row whose value is still among them keeps it;
  // the others show the first.
  c_.combo[t.firstCombo]->clear();
  if (values->isEmpty()) return true;
  for (int row = 0; row < 6; ++row) {
    QComboBox* combo = c_.combo[t.firstCombo + row];
    const QString before = (settings.*(t.table)).rows[row].value;
    combo->clear();
    combo->addItems(*values);
    const int kept = before.isEmpty() ? -1 : int(values->indexOf(before));
    combo->setCurrentIndex(kept >= 0 ? kept : 0);
    FitValueList(combo);
    (settings.*(t.table)).rows[row].value = combo->currentText();
  }
  return true;
}

std::optional<QString> MainWindow::ReadSqlServer(bool askUser, bool noTimeout) {
  SqlServerConnection& connection = engines_->sqlServer();
  const auto shown = BusyWork::Run(prompts_, QStringLiteral("MainForm:ReadSqlServer"), [&](Prompts& prompts) {
    return connection.ReadSqlServer(askUser, noTimeout, prompts, SystemClock());
  });
  ShowAutoTip();
  return shown;
}

void MainWindow::ShowAutoTip() {
  const QString tip = engines_->sqlServer().autoTip();
  if (!tip.isEmpty()) c_.action[maction::kBrowseData]->setToolTip(tip);
}

// ---- events ------------------------------------------------------------------------

void MainWindow::ConnectControls() {
  connect(c_.action[maction::kRunDmap], &QPushButton::clicked, this, &MainWindow::RunDmapClicked);
  connect(c_.action[maction::kCreateFiles], &QPushButton::clicked, this, &MainWindow::CreateFilesClicked);
  connect(c_.action[maction::kSymbolKey], &QPushButton::clicked, this, &MainWindow::ShowSymbolKey);
  connect(c_.action[maction::kExit], &QPushButton::clicked, this, &QWidget::close);
  connect(c_.action[maction::kBrowseDmap], &QPushButton::clicked, this, [this] { GetFileName(true); });
  connect(c_.action[maction::kBrowseData], &QPushButton::clicked, this, &MainWindow::BrowseDataPath);
  for (ValueGroup group : {ValueGroup::Abundance, ValueGroup::SampleMethod, ValueGroup::Stage}) {
    connect(c_.action[int(group)], &QPushButton::clicked, this, [this, group] {
      ExportSettings settings = CurrentSettings();
      ReadExamplesInto(settings, group);
    });
  }
  connect(c_.action[maction::kSurveyNames], &QPushButton::clicked, this, &MainWindow::RefreshSurveyNames);
  connect(c_.action[maction::kDataFilters], &QPushButton::clicked, this, &MainWindow::ShowDataFilters);
  connect(c_.mapItem, &QAction::triggered, this, &MainWindow::ShowMap);
  connect(c_.check[mcheck::kAtlas], &QCheckBox::clicked, this, &MainWindow::AtlasClicked);

  connect(c_.sourceList, &QListWidget::currentRowChanged, this, [this](int row) {
    if (row < 0) return;
    MarkChanged();
    SetControls(ChosenSourceType());
  });
  connect(c_.surveyList, &QListWidget::itemSelectionChanged, this, &MainWindow::MarkChanged);
  for (QComboBox* list : {c_.sampleUserField, c_.stageUserField})
    connect(list, &QComboBox::activated, this, &MainWindow::MarkChanged);
  for (int option = moption::kYearRange; option <= moption::kMissingIgnored; ++option) {
    connect(c_.option[option], &QRadioButton::clicked, this, [this, option] {
      MarkChanged();
      if (moption::IsSymbolSource(option)) SetFrames(option);
    });
  }
  connect(c_.check[mcheck::kFirst500], &QCheckBox::clicked, this, &MainWindow::MarkChanged);
  for (const MapOutputBox& box : kMapOutputs)
    connect(c_.check[box.check], &QCheckBox::clicked, this,
            [this, index = box.check](bool ticked) { MapOutputClicked(index, ticked); });
  for (QComboBox* combo : c_.combo) {
    connect(combo, &QComboBox::editTextChanged, this, &MainWindow::MarkChanged);
    connect(combo, &QComboBox::activated, this, &MainWindow::MarkChanged);
  }
  for (QLineEdit* text : c_.text) {
    connect(text, &QLineEdit::textChanged, this, &MainWindow::MarkChanged);
    text->installEventFilter(this);
  }
  for (int index = 0; index < int(c_.text.size()); ++index) {
    if (!mtext::IsSymbolBox(index)) continue;
    connect(c_.text[index], &QLineEdit::inputRejected, this, [this, index] { SymbolRefused(index); });
  }
  // A run stops on a click on the progress bar, on Escape, and when the window closes.
  connect(c_.progress, &ClickableProgressBar::clicked, this, &MainWindow::StopRun);
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  escape->setContext(Qt::WindowShortcut);
  connect(escape, &QShortcut::activated, this, &MainWindow::StopRun);

  connect(c_.fileItem[fmenu::kSave], &QAction::triggered, this, &MainWindow::SaveSettings);
  connect(c_.fileItem[fmenu::kSaveAs], &QAction::triggered, this, &MainWindow::SaveSettingsAs);
  connect(c_.fileItem[fmenu::kLoad], &QAction::triggered, this, &MainWindow::LoadSettings);
  connect(c_.fileItem[fmenu::kExit], &QAction::triggered, this, &QWidget::close);
  connect(c_.helpItem[hmenu::kAbout], &QAction::triggered, this, &MainWindow::ShowAbout);
  connect(c_.helpItem[hmenu::kInstructions], &QAction::triggered, this, &MainWindow::ShowExtraText);
  connect(c_.instructionsKey, &QShortcut::activated, this, &MainWindow::ShowExtraText);
  connect(runner_.get(), &ExportRunner::finished, this, &MainWindow::RunEnded);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  auto* box = qobject_cast<QLineEdit*>(watched);
  const int index = box ? int(std::find(c_.text.begin(), c_.text.end(), box) - c_.text.begin()) : -1;
  if (index >= 0 && index < int(c_.text.size())) {
    switch (event->type()) {
      case QEvent::FocusIn:
        // The whole text is selected, also after the click that gave the focus.
        QTimer::singleShot(0, box, &QLineEdit::selectAll);
        break;
      case QEvent::FocusOut:
        if (index == mtext::kYear1 || index == mtext::kYear2) {
          const QString typed = box->text();
          box->setText(NormaliseYearEntry(typed, dates_));
          // A text that is no year is not blanked in silence.
          if (!typed.trimmed().isEmpty() && box->text().isEmpty())
            QTimer::singleShot(0, this, [this, index, typed] { YearRefused(index, typed); });
        }
        break;
      case QEvent::MouseButtonDblClick:
        if (mtext::IsSymbolBox(index)) {
          ShowSymbolList(index);
          return true;
        }
        break;
      default:
        break;
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

void MainWindow::MarkChanged() { document_.SettingsChanged = true; }

void MainWindow::YearRefused(int index, const QString& typed) {
  Dialogs::Message(this, QMessageBox::Information, QStringLiteral("Year Ranges"),
                   QStringLiteral("%1 Takes A Year, Such As 1998 (98 Gives 1998, 05 Gives 2005): \"%2\" Is Not One, "
                                  "So The Box Was Cleared")
                       .arg(index == mtext::kYear1 ? QStringLiteral("Year 1") : QStringLiteral("Year 2"), typed));
}

void MainWindow::SymbolRefused(int index) {
  const SymbolBoxName box = SymbolBoxNameOf(index);
  statusBar()->showMessage(QStringLiteral("%1 In %2 Takes One DMAP Symbol Code (Double-Click The Box For The List), "
                                          "Or \"-\" For No Plot")
                               .arg(box.name, box.frame),
                           10000);
}

void MainWindow::CreateFilesClicked() {
  if (runner_->active()) return;
  ExportSettings settings = CurrentSettings();
  ValidationResult validation = Validate(settings, KindOf(settings.SourceType).offers.surveyList);
  // The symbols the run would write to the DMAP files: one DMAP code each.
  if (validation.ok) {
    validation.messages = SymbolCodeProblems(settings);
    validation.ok = validation.messages.isEmpty();
  }
  ShowSymbolTexts(settings);  // Year 2 copied from Year 1, empty symbols as "-"
  for (const ValidationMessage& message : validation.messages)
    Dialogs::Message(this, QMessageBox::Information, message.title, message.text);
  if (!validation.ok) return;
  // What can be found wrong before the source is read is found now, naming its box:
  // a run of a large source would otherwise meet it only at its end.
  if (const QStringList problems = ProblemsBeforeRun(settings); !problems.isEmpty()) {
    for (const QString& problem : problems) Dialogs::Message(this, QMessageBox::Information, QStringLiteral("Help"), problem);
    RunStatus(QStringLiteral("No Files Written: ") + problems.first());
    return;
  }
  // The Access password the user last gave (to "?" or to a run) is tried first.
  settings.DefaultAccessPassword = listPassword_;

  SetEnables(false);
  // A busy bar until the source says how far it has come.
  c_.progress->setRange(0, 0);
  c_.progress->setValue(0);
  c_.progress->show();
  centralWidget()->setCursor(Qt::BusyCursor);
  const RecordFilterSet filters = RunFilters();
  // The drawn maps, made by the same builder as the command line's.
  MapOutputFactory drawnMaps;
  if (c_.check[mcheck::kAtlas]->isChecked() && atlasChoice_.any())
    drawnMaps = [choice = atlasChoice_](const MapOutputRequest& request) { return MakeDrawnMapOutputs(request, choice); };
  // The map window lists this run's species as its names file does.
  MapSource maps;
  maps.workFilePath = WorkFilePath(login_.ProgramFolder);
  maps.options.preferredOrder = filters.PreferredOrder;
  maps.options.tidyNames = filters.TidyNames;
  maps.key = SymbolKeyEntries(settings);
  lastRunMaps_ = maps;
  runner_->Start(settings, filters, login_.ProgramFolder, engines_->set(), &engines_->sqlServer().preferredNames,
                 std::move(drawnMaps));
}

MapSource MainWindow::MapSourceNow() const {
  MapSource maps;
  if (lastRunMaps_) {
    maps = *lastRunMaps_;
  } else {
    const RecordFilterSet filters = RunFilters();
    maps.workFilePath = WorkFilePath(login_.ProgramFolder);
    maps.options.preferredOrder = filters.PreferredOrder;
    maps.options.tidyNames = filters.TidyNames;
    maps.key = SymbolKeyEntries(CurrentSettings());
  }
  // The extent and squares the map window shows, else those of "Atlas Output".
  maps.extent = mapWindow_ ? mapWindow_->extentChoice() : atlasChoice_.extent;
  maps.options.resolution = mapWindow_ ? mapWindow_->resolution() : atlasChoice_.resolution;
  return maps;
}

void MainWindow::ShowMap() {
  if (!mapWindow_) {
    const MapSource source = MapSourceNow();  // the atlas's extent and squares
    mapWindow_ = new MapWindow(this);
    mapWindow_->setAttribute(Qt::WA_DeleteOnClose);
    mapWindow_->Open(source);
    // Over the main window, within its screen (the frame's room kept for the title bar).
    if (const QScreen* screen = this->screen()) {
      const QRect room = screen->availableGeometry();
      const int frame = std::max(0, frameGeometry().height() - geometry().height());
      mapWindow_->resize(std::min(mapWindow_->width(), room.width() - 2 * frame),
                         std::min(mapWindow_->height(), room.height() - 2 * frame));
    }
    QRect area = mapWindow_->frameGeometry();
    area.moveCenter(frameGeometry().center());
    if (const QScreen* screen = this->screen()) {
      const QRect room = screen->availableGeometry();
      area.moveLeft(std::clamp(area.left(), room.left(), std::max(room.left(), room.right() - area.width())));
      area.moveTop(std::clamp(area.top(), room.top(), std::max(room.top(), room.bottom() - area.height())));
    }
    mapWindow_->move(area.topLeft());
  } else {
    mapWindow_->Open(MapSourceNow());
  }
  mapWindow_->show();
  mapWindow_->raise();
  mapWindow_->activateWindow();
}

void MainWindow::AtlasClicked(bool ticked) {
  if (!ticked) return;  // the choice is kept for the next tick
  auto* window = new AtlasWindow(atlasChoice_, this);
  window->setAttribute(Qt::WA_DeleteOnClose);
  atlasWindow_ = window;
  connect(window, &QDialog::finished, this, [this, window](int result) {
    if (result == QDialog::Accepted) atlasChoice_ = window->choice();
    else c_.check[mcheck::kAtlas]->setChecked(false);  // nothing chosen, nothing drawn
  });
  window->open();
}

RecordFilterSet MainWindow::RunFilters() const {
  return filterWindow_ ? filterWindow_->filters() : RecordFilterSet{};
}

void MainWindow::RunDmapClicked() { RunDmap(c_.text[mtext::kDmapPath]->text(), prompts_, SystemClock()); }

void MainWindow::BrowseDataPath() {
  if (ChosenSourceType() == SourceCode::Recorder6) {
    if (const auto shown = ReadSqlServer(true, c_.optionItem[omenu::kNoTimeout]->isChecked()))
      c_.text[mtext::kDataPath]->setText(*shown);
    return;
  }
  GetFileName(false);
}

void MainWindow::ShowDataFilters() {
  if (!filterWindow_) {
    filterWindow_ = new FilterWindow(engines_->set(), login_, SystemClock(), this);
    connect(filterWindow_, &FilterWindow::surveysChosen, this, &MainWindow::SetSurveySelection);
    connect(filterWindow_, &FilterWindow::surveyNamesWanted, this, [this] {
      RefreshSurveyNames();
      filterWindow_->ShowSurveys(CurrentSettings().Surveys);
    });
  }
  // Each opening shows the main window's surveys as they are now.
  filterWindow_->ShowSurveys(CurrentSettings().Surveys);
  filterWindow_->open();  // modal; Apply and Cancel hide it, keeping what it shows
}

void MainWindow::MapOutputClicked(int box, bool ticked) {
  if (!ticked) return;
  const MapOutputBox* output = nullptr;
  for (const MapOutputBox& b : kMapOutputs) {
    if (b.check == box) output = &b;
    else c_.check[b.check]->setChecked(false);  // one map output at a time
  }
  QString& path = box == 3 ? googleEarthPath_ : box == 4 ? virtualEarthPath_ : webMapPath_;
  const auto chosen = Dialogs::SaveFile(this, QString::fromLatin1(output->title), QString::fromLatin1(output->filter),
                                        QStringLiteral("C:\\Fenwright\\"), path);
  if (!chosen || chosen->isEmpty()) {
    c_.check[box]->setChecked(false);  // no file, no output
    return;
  }
  path = output->name(*chosen);
}

std::optional<QString> MainWindow::GetIniName(const QString& initialName, bool save) {
  // The default file offers its name only: the dialog opens where the user last chose
  // a file rather than in the program's own folder.
  const QString offered = initialName == document_.DefaultSettingsFile ? QFileInfo(initialName).fileName() : initialName;
  if (save)
    return Dialogs::SaveFile(this, QStringLiteral("Save Settings"), SettingsFilter(), login_.SettingsFolder, offered);
  return Dialogs::OpenFile(this, QStringLiteral("Load Settings"), SettingsFilter(), login_.SettingsFolder, offered);
}

void MainWindow::SaveTo(const QString& path) {
  if (path.isEmpty()) return;
  document_.settings = CurrentSettings();
  const SaveResult result = document_.SaveMySettings(path);
  if (!result.ok) Dialogs::Message(this, QMessageBox::Information, QStringLiteral("Help"), result.error);
}

void MainWindow::SaveSettings() {
  if (document_.SaveGoesToDefaultFile()) {
    SaveTo(document_.DefaultSettingsFile);
    return;
  }
  SaveTo(GetIniName(document_.CurrentSettingsFile, true).value_or(QString()));
}

void MainWindow::SaveSettingsAs() { SaveTo(GetIniName(document_.CurrentSettingsFile, true).value_or(QString())); }

void MainWindow::LoadSettings() {
  const auto path = GetIniName(document_.CurrentSettingsFile, false);
  if (!path || path->isEmpty()) return;
  document_.settings = CurrentSettings();
  if (!document_.LoadMySettings(*path, false, this)) return;
  SelectWantedSurveys();
  ShowSettings(document_.settings);
  document_.SettingsChanged = false;
  ShowCaption();
}

void MainWindow::LoadDefaultSettings() {
  const QString path = login_.ProgramFolder + DefaultSettingsFileName();
  document_.settings = CurrentSettings();
  document_.LoadMySettings(path, true, this);
  SelectWantedSurveys();
  // Without a default file yet, "&Save Settings" writes one.
  if (document_.CurrentSettingsFile.isEmpty()) document_.CurrentSettingsFile = document_.DefaultSettingsFile;
  ShowSettings(document_.settings);
  document_.SettingsChanged = false;
  ShowCaption();
}

void MainWindow::SourceTypeApplied(ExportSettings& settings) {
  SetControls(settings.SourceType);
  if (settings.SourceType == SourceCode::Recorder6) {
    if (const auto shown = ReadSqlServer(false, settings.NoTimeout)) settings.DataPath = *shown;
  }
  // The file's later lines (the drop-downs' texts, the surveys) apply over what is read.
  if (settings.RefreshLists) UpdateLists(settings);
}

void MainWindow::ShowSymbolKey() {
  auto* key = new SymbolKeyWindow(this);
  key->setAttribute(Qt::WA_DeleteOnClose);
  symbolKey_ = key;
  key->open();
}

void MainWindow::OpenAboutWindow(AboutWindow::Use use) {
  auto* about = new AboutWindow(use, this);
  about->setAttribute(Qt::WA_DeleteOnClose);
  about_ = about;
  about->open();
}

void MainWindow::ShowAbout() { OpenAboutWindow(AboutWindow::Use::About); }

void MainWindow::ShowExtraText() {
  if (runner_->active() || BusyWork::Active()) return;
  OpenAboutWindow(AboutWindow::Use::Instructions);
}

void MainWindow::closeEvent(QCloseEvent* event) {
  if (BusyWork::Active()) {
    event->ignore();  // the lists are being read into this window
    return;
  }
  if (runner_->active()) {
    // The run stops first; then the window asks about the settings as usual.
    StopRun();
    closeAfterRun_ = true;
    SetEnables(false);
    event->ignore();
    return;
  }
  document_.settings = CurrentSettings();
  CloseQuestions questions(this, [this](const QString& initial) { return GetIniName(initial, true); });
  if (document_.QueryAppClose(questions) == SettingsDocument::CloseDecision::EndProgram) event->accept();
  else event->ignore();
}

// ---- the run's display --------------------------------------------------------------

void MainWindow::RunStatus(const QString& text) {
  c_.status->setText(text);
  c_.status->setToolTip(text);  // a text longer than the bar is read whole here
}

void MainWindow::RunProgress(qint64 maximum, qint64 value) {
  // The bar counts in int; a larger count is shown in proportion.
  constexpr qint64 kLimit = std::numeric_limits<int>::max();
  if (maximum > kLimit) {
    value = qint64(double(value) / double(maximum) * 1e6);
    maximum = 1000000;
  }
  c_.progress->setRange(0, int(std::max<qint64>(maximum, 1)));
  c_.progress->setValue(int(std::clamp<qint64>(value, 0, std::max<qint64>(maximum, 1))));
}

void MainWindow::RunProgressVisible(bool visible) { c_.progress->setVisible(visible); }

void MainWindow::StopRun() {
  if (!runner_->active() || !runner_->keepRunning()) return;
  runner_->RequestStop();
  c_.status->setText(QStringLiteral("Stopping The Run..."));
}

void MainWindow::RunPasswordGiven(const QString& password) { listPassword_ = password; }

void MainWindow::RunEnables(bool enabled) { SetEnables(enabled && !closeAfterRun_); }

void MainWindow::RunSelectSpecies(const QStringList& names, std::function<void(const QString&)> done) {
  auto* picker = new SpeciesPicker(names, this);
  picker->setAttribute(Qt::WA_DeleteOnClose);
  speciesPicker_ = picker;
  // The run waits for exactly one answer, whichever way the picker closes.
  auto answer = std::make_shared<std::function<void(const QString&)>>(std::move(done));
  connect(picker, &QDialog::finished, this, [this, picker, answer] {
    if (!*answer) return;
    const auto give = std::exchange(*answer, nullptr);
    if (lastRunMaps_) lastRunMaps_->options.speciesSelection = picker->speciesSelection();
    give(picker->speciesSelection());
  });
  picker->open();
}

// ---- the survey list -------------------------------------------------------------------

void MainWindow::SetSurveySelection(const QList<bool>& selected) {
  for (int i = 0; i < c_.surveyList->count(); ++i) c_.surveyList->item(i)->setSelected(selected.value(i));
}

void MainWindow::RefreshSurveyNames() {
  ExportSettings settings = CurrentSettings();
  ReadSurveyNamesInto(settings);
  ShowSurveys(settings.Surveys);
}

void MainWindow::SelectWantedSurveys() {
  // A settings file's surveys that the list did not hold as its lines were read (its
  // source could not be read yet when the file chose it): with "Refresh", the list is
  // read again now and they are selected in it. Otherwise they wait for the next read
  // of the list (the "?" button), once.
  ExportSettings& s = document_.settings;
  if (!s.Surveys.wanted.isEmpty() && s.RefreshLists && KindOf(s.SourceType).offers.surveyList) ReadSurveyNamesInto(s);
}

namespace {

// The status bar's last word on a run: shown is what the run left there.
QString RunOutcomeText(const RunResult& r, const QString& shown) {
  const QString folder =
      r.outputFiles.isEmpty() ? QString() : QDir::toNativeSeparators(QFileInfo(r.outputFiles.first()).absolutePath());
  switch (r.outcome) {
    case RunOutcome::Written: {
      // "Export Complete ..." and where the files went.
      const QString complete = r.outcomeMessage.isEmpty() ? shown : r.outcomeMessage;
      if (folder.isEmpty() || complete.contains(folder)) return complete;
      return complete + QStringLiteral(" Written To ") + folder;
    }
    case RunOutcome::Stopped:
      return folder.isEmpty() ? r.outcomeMessage : r.outcomeMessage + QStringLiteral(" (") + folder + QLatin1Char(')');
    case RunOutcome::Failed:
      return QStringLiteral("Run Failed: No Files Written");
    case RunOutcome::NothingWritten:
      break;
  }
  if (!r.started) return shown;  // the run's own message said why; nothing was opened
  return r.outcomeMessage.isEmpty() ? QStringLiteral("No Files Written")
                                    : QStringLiteral("No Files Written: ") + r.outcomeMessage;
}

}  // namespace

void MainWindow::RunEnded() {
  centralWidget()->unsetCursor();
  c_.progress->hide();
  SetEnables(true);
  // The status bar tells how the run ended: failed, stopped, or complete and where.
  const RunResult& result = runner_->lastResult();
  const QString outcome = RunOutcomeText(result, c_.status->text());
  c_.status->setText(outcome);
  // The tip holds what the bar has no room for: why a run failed, the files written.
  QStringList tip{outcome};
  if (result.outcome == RunOutcome::Failed && !result.outcomeMessage.isEmpty()) tip << result.outcomeMessage;
  tip << result.outputFiles;
  c_.status->setToolTip(tip.join(QLatin1Char('\n')));
  // An open map window shows the maps of this run.
  if (mapWindow_ && mapWindow_->isVisible()) mapWindow_->Open(MapSourceNow());
  emit runFinished();
  if (closeAfterRun_) {
    closeAfterRun_ = false;
    close();
  }
}

}  // namespace fenwright::gui
