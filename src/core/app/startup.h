#pragma once
// Start-up values: the program folder, the shared SiteLogin object and the checks made
// before the main window opens.
#include <QDateTime>
#include <QString>

namespace fenwright {

// Values shared between the main window, the filter window and the run.
struct SiteLogin {
  QString ProgramFolder;   // ends in a folder separator; holds Fenwright.ini and dataout.wrk
  QString SettingsFolder;  // the same folder; initial folder of the settings dialogs
  bool InDevelopmentFolder = false;
};

QString DefaultSettingsFileName();  // "Fenwright.ini"

// The program folder: the executable's folder when it holds Fenwright.ini (portable
// use), otherwise the per-user configuration folder. A folder whose path contains
// "AAVBCODE" in any letter case is a development copy: "C:\Fenwright\" is used instead.
// The folder always ends in exactly one separator.
SiteLogin ProgramFolderFor(const QString& executableFolder, bool executableFolderHoldsIni,
                           const QString& userConfigFolder);
// The same for the running program.
SiteLogin ProgramStartFolders();

// Lock-retry limits of the error reporter. No settings file sets them: every run uses
// these values.
struct UserOptions {
  int LockRetryLimit = 100;
  int LockRetrySeconds = 60;
};

// Whether dates can be read on this computer: the present date-time goes thirty times
// to text and back, and "27/06/98" must read as a date. nowText receives the text the
// message shows when the test fails.
class Clock;
bool TestDateFormat(const Clock& clock, QString* nowText);
QString DateFormatFailureMessage(const QString& nowText);

}  // namespace fenwright
