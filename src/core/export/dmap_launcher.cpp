/*
 * Turns a DMAP path into a launch plan and starts it as a detached process. RunDmap checks the
 * plan before starting anything, so that a missing file and a missing Wine each get a message of
 * their own. It then tries the starter in a loop, sending each failure to the error report until a
 * start succeeds or the report declines to retry.
 */
#include "export/dmap_launcher.h"

#include "app/prompts.h"
#include "app/report_error.h"
#include "base/paths.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace fenwright {

LaunchPlan PlanDmapLaunch(const QString& dmapPath, const QString& winePrefix) {
  LaunchPlan plan;
  const QString native = NativePath(dmapPath, winePrefix);
  const QFileInfo info(native);
  // The file is checked at its native path. An empty path or a missing file returns the empty
  // plan, which RunDmap reads as not found.
  if (dmapPath.isEmpty() || !info.isFile()) return plan;
  // An empty working directory leaves the process in the caller's current directory.
  plan.workingDirectory = HasFolder(dmapPath) ? info.absolutePath() : QString();
#ifdef Q_OS_WIN
  plan.program = native;
#else
  if (native.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive)) {
    plan.program = QStringLiteral("wine");
    // Wine receives the absolute path of the ".exe" as its only argument.
    plan.arguments = {info.absoluteFilePath()};
  } else {
    plan.program = info.absoluteFilePath();
  }
#endif
  return plan;
}

QString WineMissingMessage() {
  return QStringLiteral(
      "DMAP Is A Windows Program: Starting It Here Needs Wine, Which Is Not Installed.\n\n"
      "Install Wine (on Debian or Ubuntu: sudo apt install wine; elsewhere see winehq.org), "
      "Then Click Run DMAP Again.");
}

bool RunDmap(const QString& dmapPath, Prompts& prompts, const Clock& clock, const StartDetached& start) {
  const LaunchPlan plan = PlanDmapLaunch(dmapPath, WinePrefix());
  if (plan.program.isEmpty()) {
    prompts.ShowMessage(QStringLiteral("Cannot Find DMAP"), QStringLiteral("Help"));
    return false;
  }
  // A Windows program needs Wine to start here; without it the start could only fail
  // with the system's own words.
  if (plan.program == QLatin1String("wine") && QStandardPaths::findExecutable(plan.program).isEmpty()) {
    prompts.ShowMessage(WineMissingMessage(), QStringLiteral("Help"));
    return false;
  }
  ErrorReporter reporter(prompts, clock);
  while (true) {
    QString error;
    // A given starter replaces QProcess. In either case, error is set to the reason when the start
    // fails.
    const bool ok = start ? start(plan, &error) : [&] {
      QProcess process;
      process.setProgram(plan.program);
      process.setArguments(plan.arguments);
      process.setWorkingDirectory(plan.workingDirectory);
      const bool started = process.startDetached();
      if (!started) error = process.errorString();
      return started;
    }();
    if (ok) return true;
    // Visual Basic's number for a program that exists but cannot be run.
    if (!reporter.ReportError(QStringLiteral("MainForm:RunDmap"), 5,
                              QStringLiteral("DMAP could not be started (%1)").arg(error)))
      return false;
  }
}

}  // namespace fenwright
