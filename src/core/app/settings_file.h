#pragma once
// Settings files: "Fenwright.ini" in the program folder and named project files.
// One line per setting: a 9-character key, ":=:", the value; Windows-1252, CR LF.
#include "app/export_settings.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace fenwright {

// The file's bytes for the settings, in the fixed key order.
QByteArray SettingsFileBytes(const ExportSettings& settings);

// Told when a "Data Sour" line switched the source type, as a user's choice does: the
// window switches its controls, connects to Recorder 6 and refreshes its lists.
class SettingsLoadObserver {
 public:
  virtual ~SettingsLoadObserver() = default;
  virtual void SourceTypeApplied(ExportSettings& settings) = 0;
};

// Applies the lines of a settings file over the settings; lines with unknown keys
// and values that cannot be applied are skipped. Lines end with CR LF, LF or a lone CR.
// Returns warnings about skipped values the user would want to know of (an unknown
// data source), each naming its line.
QStringList ApplySettingsText(ExportSettings& settings, const QString& text, SettingsLoadObserver* observer = nullptr);

// The window caption for a loaded file.
QString SettingsCaption(const QString& path, const QString& defaultSettingsFile);
QString DefaultSettingsCaption();

struct SaveResult {
  bool ok = false;
  QString error;  // why the file could not be written
};

// The settings the main window owns, with the state that tracks the file they came
// from and whether they changed since.
class SettingsDocument {
 public:
  ExportSettings settings;
  bool SettingsChanged = false;
  QString CurrentSettingsFile;
  QString DefaultSettingsFile;
  QString caption = DefaultSettingsCaption();
  QStringList loadWarnings;  // of the last load

  // Reads the file over the settings. A file that does not exist changes nothing.
  // useDefault marks the start-up load of the default file.
  bool LoadMySettings(const QString& path, bool useDefault, SettingsLoadObserver* observer = nullptr);
  // Writes the settings atomically; on failure the settings stay marked changed.
  SaveResult SaveMySettings(const QString& path);

  // What "&Save Settings" writes to: the default file when the current file is the
  // default one (no dialog), otherwise the file the dialog is to ask for.
  bool SaveGoesToDefaultFile() const { return CurrentSettingsFile == DefaultSettingsFile; }

  enum class CloseAnswer { Yes, No, Cancel };
  enum class CloseDecision { EndProgram, KeepRunning };
  class CloseQuestions {
   public:
    virtual ~CloseQuestions() = default;
    // "Settings Have Changed, Do You Want To Save Them" (Yes/No/Cancel, title "Help").
    virtual CloseAnswer AskSave() = 0;
    // The save dialog for a non-default file; empty when cancelled.
    virtual QString AskSavePath(const QString& initialName) = 0;
    virtual void ShowError(const QString& text) = 0;
  };
  // The decision when the user leaves: save, discard or stay.
  CloseDecision QueryAppClose(CloseQuestions& questions);
};

QString SaveFailureMessage(const QString& path, const QString& reason);

}  // namespace fenwright
