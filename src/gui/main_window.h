#pragma once
// The main window: it shows the export settings in its controls, adapts them to the
// chosen source and symbol source, keeps track of the settings file and of changes,
// starts the export run and DMAP, and opens the other windows. The work itself is the
// core's: settings files, Validate, CreateFiles, RunDmap, the value lists, the survey
// names and the program's engines with Recorder 6's SQL Server connection, which the
// window owns for the program.
#include "about_window.h"
#include "atlas_window.h"
#include "app/settings_file.h"
#include "app/startup.h"
#include "base/dates.h"
#include "dialogs.h"
#include "filter_window.h"
#include "main_window_controls.h"
#include "map_window.h"
#include "sources/program_engines.h"
#include "sources/record_filter.h"
#include "sources/value_lists.h"
#include "taxon_picker.h"
#include "symbol_windows.h"
#include "window_run.h"

#include <QMainWindow>
#include <QPointer>
#include <memory>

namespace fenwright::gui {

class MainWindow : public QMainWindow, private SettingsLoadObserver, private RunDisplay {
  Q_OBJECT
 public:
  // Fills itself with the initial settings, then reads the default settings file
  // "Fenwright.ini" of the program folder over them. engines: the program's engines and
  // Recorder 6's connection, for the life of the program; without them the window makes
  // its own over the settings folder and the Wine prefix, with no secret store.
  explicit MainWindow(const SiteLogin& login, std::unique_ptr<ProgramEngines> engines = nullptr,
                      QWidget* parent = nullptr);
  ~MainWindow() override;

  const MainWindowControls& controls() const { return c_; }
  // The settings as the controls show them.
  ExportSettings CurrentSettings() const;
  const SettingsDocument& document() const { return document_; }
  const SiteLogin& siteLogin() const { return login_; }

  bool runActive() const { return runner_->active(); }
  bool keepRunning() const { return runner_->keepRunning(); }
  const RunResult& lastRun() const { return runner_->lastResult(); }

  SqlServerConnection& sqlServer() const { return engines_->sqlServer(); }
  // The record filter set a run started now receives.
  RecordFilterSet RunFilters() const;

  // UpdateLists: the survey names (Recorder sources), then the abundance, sample-method
  // and stage values, each read from the source as the controls name it.
  void UpdateLists();

  // The windows it opened and that are still open (the filter window, once made, stays).
  AboutWindow* aboutWindow() const { return about_; }
  SymbolListWindow* symbolListWindow() const { return symbolList_; }
  SymbolKeyWindow* symbolKeyWindow() const { return symbolKey_; }
  FilterWindow* filterWindow() const { return filterWindow_; }
  SpeciesPicker* speciesPicker() const { return speciesPicker_; }
  AtlasWindow* atlasWindow() const { return atlasWindow_; }
  MapWindow* mapWindow() const { return mapWindow_; }

  // The drawn maps last chosen in "Atlas Output" (kept for the program's life); a run
  // draws them while "Output To Atlas" is ticked.
  const DrawnMapChoice& atlasChoice() const { return atlasChoice_; }
  // What "Map" reads: the program folder's work file, listed as the last run of this
  // program listed it (before any run, as the window's settings and filters would).
  MapSource MapSourceNow() const;
  // Opens the map window (or brings it to the front) over the last run's work file.
  void ShowMap();

 signals:
  void runFinished();

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The window's operations.
  void SetInstructions();
  void SetControls(SourceCode sourceType);
  void SetFrames(int optionIndex);
  void SetEnables(bool enabled);
  void ShowSymbolList(int textIndex);
  void GetFileName(bool dmap);
  void ShowSettings(const ExportSettings& settings);
  void ShowSymbolTexts(const ExportSettings& settings);
  void ShowCaption();
  void Centre();
  SourceCode ChosenSourceType() const;

  // What the controls do.
  void ConnectControls();
  void MarkChanged();
  // A year box blanked a text that is no year; a symbol box refused a typed character.
  void YearRefused(int index, const QString& typed);
  void SymbolRefused(int index);
  void CreateFilesClicked();
  void RunDmapClicked();
  void BrowseDataPath();
  void ShowDataFilters();
  // A map-output box ticked or cleared (3 Google Earth, 4 Virtual Earth, 5 web map).
  void MapOutputClicked(int box, bool ticked);
  // "Output To Atlas" ticked: the choice of drawn maps, kept when accepted.
  void AtlasClicked(bool ticked);
  void ShowAutoTip();
  void ShowSurveys(const SurveyList& surveys);

  // The source reads behind the lists; each runs off the window's thread. The survey
  // names go into settings.Surveys ("All Surveys" first and selected); a group's values
  // become its six drop-downs' lists, each showing the first, and the rows' values in
  // settings. False when nothing was read.
  void UpdateLists(ExportSettings& settings);
  bool ReadSurveyNamesInto(ExportSettings& settings);
  bool ReadExamplesInto(ExportSettings& settings, ValueGroup group);
  std::optional<QString> ReadSqlServer(bool askUser, bool noTimeout);
  void SaveSettings();
  void SaveSettingsAs();
  void LoadSettings();
  void SaveTo(const QString& path);
  std::optional<QString> GetIniName(const QString& initialName, bool save);
  void ShowSymbolKey();
  void ShowAbout();
  void ShowExtraText();
  void OpenAboutWindow(AboutWindow::Use use);
  void LoadDefaultSettings();

  // A settings file chose the source type.
  void SourceTypeApplied(ExportSettings& settings) override;

  // The run's display.
  void RunStatus(const QString& text) override;
  void RunProgress(qint64 maximum, qint64 value) override;
  void RunProgressVisible(bool visible) override;
  void RunEnables(bool enabled) override;
  Prompts& RunPrompts() override { return prompts_; }
  void RunPasswordGiven(const QString& password) override;
  void RunSelectSpecies(const QStringList& names, std::function<void(const QString&)> done) override;
  void RunEnded();
  // Asks a run to stop (the progress bar's click, Escape, the close box).
  void StopRun();

  // The survey list: chosen in the filter window, read from the source again.
  void SetSurveySelection(const QList<bool>& selected);
  void RefreshSurveyNames();
  void SelectWantedSurveys();

  SiteLogin login_;
  SettingsDocument document_;
  MainWindowControls c_;
  DialogPrompts prompts_;
  std::unique_ptr<ProgramEngines> engines_;
  // The value lists, the survey names and the runs read Access files with the password
  // the user last gave for one ("drumlins" until then), kept in memory only, for the
  // program's life.
  QString listPassword_;
  DateReader dates_;
  QString googleEarthPath_;
  QString virtualEarthPath_;
  QString webMapPath_;
  bool closeAfterRun_ = false;
  QPointer<AboutWindow> about_;
  QPointer<SymbolListWindow> symbolList_;
  QPointer<SymbolKeyWindow> symbolKey_;
  QPointer<FilterWindow> filterWindow_;
  QPointer<SpeciesPicker> speciesPicker_;
  QPointer<AtlasWindow> atlasWindow_;
  QPointer<MapWindow> mapWindow_;
  DrawnMapChoice atlasChoice_;
  // How the last run of this program listed the species, for its maps.
  std::optional<MapSource> lastRunMaps_;
  std::unique_ptr<ExportRunner> runner_;
};

}  // namespace fenwright::gui
