/*
 * Lists the distinct species of a sorted work file of fixed-length records, for the species
 * picker. It also turns the picker's ticks into the selection text the run filters by.
 */
#include "export/taxon_selection.h"

#include "base/run_error.h"
#include "base/text_codec.h"
#include "export/work_file.h"

#include <QFile>
#include <QSet>

namespace fenwright {

QStringList SpeciesInWorkFile(const QString& path, bool stripPrefix) {
  using L = WorkRecordLayout;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) throw FileError(file, path);
  QStringList names;
  QSet<QByteArray> seen;
  while (true) {
    // Each read is a whole number of records, so a record never straddles two chunks.
    const QByteArray chunk = file.read(4096 * L::kLength);
    // An empty read is the end of the file or a failure, and only a failure throws.
    if (chunk.isEmpty()) {
      if (file.error() != QFileDevice::NoError) throw FileError(file, path);
      break;
    }
    // The bound drops a trailing part record.
    for (qsizetype at = 0; at + L::kLength <= chunk.size(); at += L::kLength) {
      const QByteArray name = chunk.mid(at + L::kSpeciesNameAt, L::kSpeciesName).trimmed();
      // Names are compared as raw trimmed bytes before decoding and prefix stripping. Two names
      // that differ only in prefix are both kept.
      if (seen.contains(name)) continue;
      seen.insert(name);
      QString text = FromWindows1252(name);
      if (stripPrefix) {
        const qsizetype brace = text.indexOf(QLatin1Char('}'));
        if (brace >= 0) text = text.mid(brace + 1);
      }
      names << text;
    }
  }
  return names;
}

QString SpeciesSelection(const QStringList& names, const QList<bool>& selected) {
  const qsizetype count = std::count(selected.begin(), selected.end(), true);
  // None or all ticked gives the empty text, which means every species.
  if (count == 0 || count == names.size()) return QString();
  QString text;
  for (qsizetype i = 0; i < names.size(); ++i)
    if (selected.value(i)) text += QLatin1Char('[') + names[i] + QLatin1Char(']');
  return text;
}

}  // namespace fenwright
