#pragma once
// The main window: it shows the export settings in its controls, adapts them to the
// chosen source and symbol source, keeps track of the settings file and of changes,
// starts the export run and DMAP, and opens the other windows. The work itself is the
// core's: settings files, Validate, CreateFiles, RunDmap.
#include "about_window.h"
#include "app/settings_file.h"
#include "app/startup.h"
#include "base/dates.h"
#include "dialogs.h"
#include "main_window_controls.h"
#include "sources/record_filter.h"
#include "symbol_windows.h"
#include "window_run.h"

#include <QMainWindow>
#include <QPointer>
#include <memory>

namespace fenwright::gui {

class SqlServerLink;

class MainWindow : public QMainWindow, private SettingsLoadObserver, private RunDisplay {
  Q_OBJECT
 public:
  // Fills itself with the initial settings, then reads the default settings file
  // "Fenwright.ini" of the program folder over them.
  explicit MainWindow(const SiteLogin& login, QWidget* parent = nullptr);
  ~MainWindow() override;

  const MainWindowControls& controls() const { return c_; }
  // The settings as the controls show them.
  ExportSettings CurrentSettings() const;
  const SettingsDocument& document() const { return document_; }
  const SiteLogin& siteLogin() const { return login_; }

  bool runActive() const { return runner_->active(); }
  bool keepRunning() const { return runner_->keepRunning(); }
  const RunResult& lastRun() const { return runner_->lastResult(); }

  // Where Recorder 6's connection text comes from.
  void SetSqlServerLink(std::unique_ptr<SqlServerLink> link);

  // The windows it opened and that are still open.
  AboutWindow* aboutWindow() const { return about_; }
  SymbolListWindow* symbolListWindow() const { return symbolList_; }
  SymbolKeyWindow* symbolKeyWindow() const { return symbolKey_; }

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
  void CreateFilesClicked();
  void RunDmapClicked();
  void BrowseDataPath();
  void QueryTheData();
  void ShowDataFilters();
  void GoogleEarthClicked(bool ticked);
  void VirtualEarthClicked(bool ticked);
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
  void RunEnded();

  SiteLogin login_;
  SettingsDocument document_;
  MainWindowControls c_;
  DialogPrompts prompts_;
  std::unique_ptr<SqlServerLink> sqlServer_;
  DateReader dates_;
  RecordFilterSet filters_;  // what the filter window leaves for the run
  QString googleEarthPath_;
  QString virtualEarthPath_;
  bool closeAfterRun_ = false;
  QPointer<AboutWindow> about_;
  QPointer<SymbolListWindow> symbolList_;
  QPointer<SymbolKeyWindow> symbolKey_;
  std::unique_ptr<ExportRunner> runner_;
};

}  // namespace fenwright::gui
