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

struct RunDmapResult {
  bool started = false;
  QString message;  // "Cannot Find DMAP", or why it could not be started
  QString title;    // "Help"
};

using StartDetached = std::function<bool(const LaunchPlan&, QString* error)>;
// Starts DMAP and returns at once. The starter defaults to QProcess::startDetached.
RunDmapResult RunDmap(const QString& dmapPath, const StartDetached& start = {});

}  // namespace fenwright
