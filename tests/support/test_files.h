#pragma once
// Small helpers for tests that read and write real files.
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace fenwright::test {

QByteArray ReadBytes(const QString& path);
void WriteBytes(const QString& path, const QByteArray& bytes);
// The project's source folder (set by the test runner), for golden files and fixtures.
QString SourceDir();
QString GoldenPath(const QString& relative);
// Compares bytes with a golden file; with FENWRIGHT_UPDATE_GOLDEN=1 the golden file is
// rewritten instead. Returns an empty text when equal, else a description of the first
// difference.
QString CompareWithGolden(const QByteArray& actual, const QString& relative);
// Every file and folder below a folder (relative paths, sorted), to see that nothing
// was created or left behind.
QStringList FilesBelow(const QString& folder);

}  // namespace fenwright::test
