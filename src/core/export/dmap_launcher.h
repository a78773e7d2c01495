#pragma once
// Starting DMAP: a detached process in the DMAP folder; a Windows ".exe" starts through
// wine on other systems.
#include <QString>
#include <QStringList>
#include <functional>

namespace fenwright {

struct LaunchPlan {
  QString program;
  QStringList arguments;
  QString workingDirectory;
};

// How DMAP at dmapPath is started; empty program when the file does not exist.
LaunchPlan PlanDmapLaunch(const QString& dmapPath, const QString& winePrefix);

class Clock;
class Prompts;

// What a user is told when DMAP is a Windows program and Wine is not installed.
QString WineMissingMessage();

using StartDetached = std::function<bool(const LaunchPlan&, QString* error)>;
// Starts DMAP and returns at once; true when it started. A program that is not there
// shows "Cannot Find DMAP"; a Windows program without Wine installed says that Wine is
// needed and how to get it; a start that fails goes to the error report
// ("MainForm:RunDmap"), whose Retry tries again. The starter defaults to
// QProcess::startDetached.
bool RunDmap(const QString& dmapPath, Prompts& prompts, const Clock& clock, const StartDetached& start = {});

}  // namespace fenwright
