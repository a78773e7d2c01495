#pragma once
// The program's own temporary files (sort runs, files written beside their final
// names): named with the process id, so that a later run can tell those left behind by
// a run that is gone from those of one still going, and registered while they exist,
// so that a program stopped by Ctrl-C or SIGTERM can remove them before it ends.
#include <QString>
#include <QStringList>

namespace fenwright {

// "NAME.KIND-PID-XXXXXX": a template for QTemporaryFile beside `target`.
QString TemporaryTemplate(const QString& target, const QString& kind);

void RegisterTemporaryFile(const QString& path);
void ForgetTemporaryFile(const QString& path);
// Removes every registered file; for a program that is about to end.
void RemoveRegisteredTemporaryFiles();

// Removes the temporary files of the given kinds beside `target` whose process is gone.
// Returns the files removed.
QStringList RemoveLeftoverTemporaryFiles(const QString& target, const QStringList& kinds);

// Whether a process of this id still runs.
bool ProcessIsRunning(qint64 pid);

}  // namespace fenwright
