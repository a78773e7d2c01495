#include "export/dmap_launcher.h"

#include "base/paths.h"

#include <QFileInfo>
#include <QProcess>

namespace fenwright {

LaunchPlan PlanDmapLaunch(const QString& dmapPath, const QString& winePrefix) {
  LaunchPlan plan;
  const QString native = NativePath(dmapPath, winePrefix);
  const QFileInfo info(native);
  if (dmapPath.isEmpty() || !info.isFile()) return plan;
  plan.workingDirectory = HasFolder(dmapPath) ? info.absolutePath() : QString();
#ifdef Q_OS_WIN
  plan.program = native;
#else
  if (native.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive)) {
    plan.program = QStringLiteral("wine");
    plan.arguments = {info.absoluteFilePath()};
  } else {
    plan.program = info.absoluteFilePath();
  }
#endif
  return plan;
}

RunDmapResult RunDmap(const QString& dmapPath, const StartDetached& start) {
  RunDmapResult result;
  result.title = QStringLiteral("Help");
  const LaunchPlan plan = PlanDmapLaunch(dmapPath, WinePrefix());
  if (plan.program.isEmpty()) {
    result.message = QStringLiteral("Cannot Find DMAP");
    return result;
  }
  QString error;
  const bool ok = start ? start(plan, &error) : [&] {
    QProcess process;
    process.setProgram(plan.program);
    process.setArguments(plan.arguments);
    process.setWorkingDirectory(plan.workingDirectory);
    const bool started = process.startDetached();
    if (!started) error = process.errorString();
    return started;
  }();
  if (!ok) {
    result.message = QStringLiteral("DMAP Could Not Be Started (%1)").arg(error);
    return result;
  }
  result.started = true;
  return result;
}

}  // namespace fenwright
