#pragma once
// The filter window ("Fenwright - Data Filters") of a Recorder 6 export: sites,
// individuals and vice counties fetched from the open connection, the surveys of the main
// window, a date range, the verification status and three naming options. "&Apply
// Filters" leaves its values as the record filter set the run reads and puts the filters
// in force (its FiltersApplied); "&Cancel Filters" takes them out of force. The
// window is made once and hidden between openings, keeping what it shows. It knows
// nothing of its owner: the owner shows it the survey list, and hears through signals
// when the list is to be read again or a selection was chosen.
//
// The site, individual and vice-county lists are list views over string models, filled
// in one step, so that a database of a hundred thousand sites fills the list without
// holding up the window; the reading itself runs off the window's thread (BusyWork).
#include "app/export_settings.h"
#include "app/startup.h"
#include "base/dates.h"
#include "dialogs.h"
#include "sources/record_filter.h"
#include "sources/value_lists.h"

#include <QDialog>
#include <array>

class QAction;
class QCheckBox;
class QGroupBox;
class QLineEdit;
class QListView;
class QListWidget;
class QPushButton;
class QStringListModel;

namespace fenwright {
class Clock;
class EngineSet;
}  // namespace fenwright

namespace fenwright::gui {

// The controls, by the names the window's code gives them: Slist(0..4), Stext(0..2),
// Scheck(0..2), Action(0..10), reached by the names below. Each widget's object name is
// its control name.
namespace slist {
constexpr int kSites = 0;           // the key lists, in FilterList order
constexpr int kIndividuals = 1;
constexpr int kViceCounties = 2;
}  // namespace slist
namespace stext {
constexpr int kFromDate = 0;
constexpr int kToDate = 1;
constexpr int kFileCode = 2;        // beside "Select Sites &Via 'File Code'"
}  // namespace stext
namespace scheck {
constexpr int kSelectSpecies = 0;   // "Select Species"
constexpr int kTidyNames = 1;       // "Tidy &Names for DMAP"
constexpr int kPreferredOrder = 2;  // "Names In 'Preferred' &Order"
}  // namespace scheck
namespace sframe {
constexpr int kSites = 0;
constexpr int kIndividuals = 1;
constexpr int kViceCounties = 2;
constexpr int kSurvey = 3;
constexpr int kDateRange = 4;
}  // namespace sframe
namespace saction {
constexpr int kFetchIndividuals = 0;    // "Fetch &Individuals"
constexpr int kApply = 1;               // "&Apply Filters"
constexpr int kFetchFromRecorder = 2;   // "&Fetch Sites From Recorder", withdrawn
constexpr int kCancel = 3;              // "&Cancel Filters"
constexpr int kFetchSites = 4;          // "&Fetch Sites"
constexpr int kToggleSites = 5;         // "&Toggle Selection" of each key list
constexpr int kToggleIndividuals = 6;
constexpr int kSelectVia = 7;           // "Select Sites &Via 'File Code'"
constexpr int kToggleViceCounties = 8;
constexpr int kFetchViceCounties = 9;   // "Fetch Vice Counties"
constexpr int kRefreshSurveys = 10;     // "Refresh Survey List"
}  // namespace saction

struct FilterWindowControls {
  std::array<QGroupBox*, 5> frame{};          // Sites, Individuals, Vice Counties, Survey, Date Range
  std::array<QListView*, 3> keyList{};        // Slist(0..2): sites, individuals, vice counties
  std::array<QStringListModel*, 3> keyModel{};
  QListWidget* surveyList = nullptr;          // Slist(3)
  QListWidget* statusList = nullptr;          // Slist(4), one choice
  std::array<QLineEdit*, 3> text{};           // Stext(0) From Date, Stext(1) To Date, Stext(2) file code
  std::array<QCheckBox*, 3> check{};          // Scheck(0..2)
  std::array<QPushButton*, 11> action{};
  QAction* quit = nullptr;                    // "&File", "&Quit"
};

class FilterWindow : public QDialog {
  Q_OBJECT
 public:
  // engines: the program's, whose SQL Server engine is Recorder 6's connection.
  FilterWindow(const EngineSet& engines, SiteLogin& login, const Clock& clock, QWidget* parent = nullptr);

  // The values of the last "&Apply Filters", FiltersApplied while they are in force.
  const RecordFilterSet& filters() const { return filters_; }
  // Takes the filters out of force, as when the source changes.
  void WithdrawFilters() { filters_.FiltersApplied = false; }
  const FilterWindowControls& controls() const { return c_; }

  // The owner's survey list, each entry selected as it is there.
  void ShowSurveys(const SurveyList& surveys);

  // The window's operations.
  void FetchList(FilterList list);
  void Toggle(int list);
  void SelectVia();
  void SaveFilters();
  void CancelFilters();

  static QString FirstDate() { return QStringLiteral("01/01/1850"); }

 signals:
  // "Refresh Survey List": the owner reads the survey names from the source again and
  // shows them here (ShowSurveys).
  void surveyNamesWanted();
  // "&Apply Filters" or "&Cancel Filters": the owner's survey list takes this selection
  // (an entry each, true where selected).
  void surveysChosen(const QList<bool>& selected);

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  class Builder;
  void Build();
  void Connect();
  void CheckDate(int box);
  QString Today();
  QString KeysOf(int list) const;

  const EngineSet& engines_;
  SiteLogin& login_;
  const Clock& clock_;
  DateReader dates_;
  DialogPrompts prompts_;
  FilterWindowControls c_;
  RecordFilterSet filters_;
  bool fillingSurveys_ = false;
  bool centred_ = false;
};

}  // namespace fenwright::gui
