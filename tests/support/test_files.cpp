/*
 * Gives tests whole-file reads and writes, paths under the source folder, a golden-file comparison
 * built on them, and a sorted listing of a folder tree.
 */
#include "support/test_files.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace fenwright::test {

QByteArray ReadBytes(const QString& path) {
  QFile f(path);
  // A missing or unreadable file reads as empty bytes, the same as an empty file.
  if (!f.open(QIODevice::ReadOnly)) return {};
  return f.readAll();
}

void WriteBytes(const QString& path, const QByteArray& bytes) {
  // Creates missing parent folders first. If the open fails, nothing is written and nothing is
  // reported.
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(bytes);
}

// Without the variable, paths are relative to the working folder.
QString SourceDir() { return qEnvironmentVariable("FENWRIGHT_SOURCE_DIR", QStringLiteral(".")); }

QString GoldenPath(const QString& relative) { return SourceDir() + QStringLiteral("/tests/golden/") + relative; }

QString CompareWithGolden(const QByteArray& actual, const QString& relative) {
  const QString path = GoldenPath(relative);
  // In update mode the actual bytes become the golden file and the comparison reports equal.
  if (qEnvironmentVariable("FENWRIGHT_UPDATE_GOLDEN") == QLatin1String("1")) {
    WriteBytes(path, actual);
    return {};
  }
  if (!QFileInfo::exists(path)) return QStringLiteral("golden file missing: ") + path;
  const QByteArray expected = ReadBytes(path);
  if (expected == actual) return {};
  // i stops at the first differing byte, or at the shorter length when one is a prefix of the
  // other. The message shows up to 60 bytes starting 20 before it, so a difference at byte 5 is
  // shown from byte 0.
  qsizetype i = 0;
  while (i < expected.size() && i < actual.size() && expected[i] == actual[i]) ++i;
  return QStringLiteral("%1 differs at byte %2: expected \"%3\", got \"%4\"")
      .arg(relative)
      .arg(i)
      .arg(QString::fromLatin1(expected.mid(std::max<qsizetype>(0, i - 20), 60)),
           QString::fromLatin1(actual.mid(std::max<qsizetype>(0, i - 20), 60)));
}

QStringList FilesBelow(const QString& folder) {
  QStringList out;
  QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) out << QDir(folder).relativeFilePath(it.next());
  out.sort();
  return out;
}

}  // namespace fenwright::test
