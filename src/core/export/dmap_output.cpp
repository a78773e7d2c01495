#include "export/dmap_output.h"

#include "app/run_error.h"
#include "app/text_codec.h"
#include "export/work_file.h"
#include "sources/values.h"

#include <QFile>
#include <QSaveFile>

namespace fenwright {
namespace {

RunError FileFailure(const QFileDevice& file, const QString& path) {
  return RunError(RunError::kPathFileAccess,
                  QStringLiteral("Path/File access error (%1: %2)").arg(path, file.errorString()));
}

void OpenForWriting(QSaveFile& file) {
  if (!file.open(QIODevice::WriteOnly)) throw FileFailure(file, file.fileName());
}

void Put(QSaveFile& file, const QByteArray& bytes) {
  if (file.write(bytes) != bytes.size()) throw FileFailure(file, file.fileName());
}

// Trims spaces from a byte range of a record.
QByteArrayView TrimmedField(const char* record, int at, int width) {
  int b = at, e = at + width;
  while (b < e && record[b] == ' ') ++b;
  while (e > b && record[e - 1] == ' ') --e;
  return QByteArrayView(record + b, e - b);
}

}  // namespace

QString DmapTidy(const QString& name) {
  const qsizetype open = name.indexOf(QLatin1Char('('));
  if (open <= 0) return name;  // none, or at the very first position
  const qsizetype close = name.indexOf(QLatin1Char(')'), open + 1);
  if (close < 0) return name;
  return name.left(open - 1) + name.mid(close + 1);
}

qint64 WriteOutputFiles(const WriterPassOptions& o) {
  using L = WorkRecordLayout;
  QFile work(o.workFilePath);
  if (!work.open(QIODevice::ReadOnly)) throw FileFailure(work, o.workFilePath);
  QSaveFile names(o.namesFilePath), distribution(o.distributionFilePath);
  OpenForWriting(names);
  OpenForWriting(distribution);

  qint64 speciesNumber = 0;
  QByteArray lastName;
  bool haveLast = false;
  QString currentName;  // decoded, for the selection, the status and the map outputs
  bool currentSelected = true;
  QByteArray namesOut, distributionOut;

  const qint64 chunkRecords = 8192;
  QByteArray chunk;
  while (true) {
    chunk = work.read(chunkRecords * L::kLength);
    if (chunk.isEmpty()) {
      if (work.error() != QFileDevice::NoError) throw FileFailure(work, o.workFilePath);
      break;
    }
    const qsizetype whole = chunk.size() / L::kLength;  // a part record at the end is not read
    for (qsizetype r = 0; r < whole; ++r) {
      const char* record = chunk.constData() + r * L::kLength;
      QByteArrayView name = TrimmedField(record, L::kSpeciesNameAt, L::kSpeciesName);
      if (o.preferredOrder) {
        const qsizetype brace = name.indexOf('}');
        if (brace >= 0) name = name.sliced(brace + 1);
      }
      // The sorted file holds each species as one block: a name seen on the previous
      // record is the same species.
      const bool sameName = haveLast && name == QByteArrayView(lastName);
      if (!sameName) {
        lastName = name.toByteArray();
        haveLast = true;
        currentName = FromWindows1252(name);
        currentSelected = o.speciesSelection.isEmpty() ||
                          o.speciesSelection.contains(QLatin1Char('[') + currentName + QLatin1Char(']'));
      }
      if (!currentSelected) continue;
      if (!sameName) {
        if (speciesNumber > 0) distributionOut += "  -1\r\n";
        ++speciesNumber;
        const QByteArray number = QByteArray::number(speciesNumber);
        namesOut += "  " + number + "  ";
        AppendWindows1252(namesOut, o.tidyNames ? DmapTidy(currentName) : currentName);
        namesOut += "\r\n";
        distributionOut += " " + number + "\r\n";
        if (o.speciesStarted) o.speciesStarted(currentName);
      }
      const QByteArrayView gridRef = TrimmedField(record, L::kGridRefAt, L::kGridRef);
      const QByteArrayView symbol = TrimmedField(record, L::kSymbolAt, L::kSymbol);
      distributionOut.append(gridRef.data(), gridRef.size());
      distributionOut += "  ";
      distributionOut.append(symbol.data(), symbol.size());
      distributionOut += "\r\n";
      if (!o.sinks.empty()) {
        const QString reference = FromWindows1252(gridRef);
        for (RecordSink* sink : o.sinks) sink->WriteRecord(currentName, reference);
      }
    }
    if (distributionOut.size() > (1 << 20)) {
      Put(distribution, distributionOut);
      distributionOut.clear();
    }
    if (namesOut.size() > (1 << 16)) {
      Put(names, namesOut);
      namesOut.clear();
    }
  }
  distributionOut += "  -1\r\n";
  Put(names, namesOut);
  Put(distribution, distributionOut);
  work.close();
  if (!names.commit()) throw FileFailure(names, o.namesFilePath);
  if (!distribution.commit()) throw FileFailure(distribution, o.distributionFilePath);
  return speciesNumber;
}

QStringList SymbolKeyLines(const ExportSettings& s, qint64 year1, qint64 year2, const ClassBoundsArray& bounds) {
  QStringList lines;
  auto table = [&](const ValueSymbolTable& t) {
    for (const auto& row : t.rows)
      if (!row.value.isEmpty() && !row.symbol.isEmpty() && row.symbol != QLatin1String("-"))
        lines << row.symbol + QStringLiteral("  ") + row.value;
    if (!t.otherSymbol.isEmpty() && t.otherSymbol != QLatin1String("-"))
      lines << t.otherSymbol + QStringLiteral("  Unknown");
  };
  switch (s.SymbolSource) {
    case kYearRange:
      lines << s.BeforeSymbol + QStringLiteral("  Before ") + QString::number(year1);
      if (year1 == year2) {
        lines << s.BetweenSymbol + QStringLiteral("  ") + QString::number(year1) + QStringLiteral(" and after");
      } else {
        lines << s.BetweenSymbol + QStringLiteral("  ") + QString::number(year1) + QStringLiteral(" to ") + QString::number(year2);
        lines << s.AfterSymbol + QStringLiteral("  After ") + QString::number(year2);
      }
      break;
    case kNumericAbundance: {
      const qint64 classes = WholeNumber(s.ClassCount);
      const qint64 interval = WholeNumber(s.ClassInterval);
      for (qint64 k = 1; k <= classes - 1 && k <= 8; ++k) {
        QString line = QString::number(k) + QStringLiteral("  ") + QString::number(bounds[k] + 1);
        if (interval != 1) line += QStringLiteral(" to ") + QString::number(bounds[k + 1]);
        lines << line;
      }
      if (classes >= 1 && classes <= 9)
        lines << QString::number(classes) + QStringLiteral("  > ") + QString::number(bounds[classes]);
      break;
    }
    case kAbundanceRange: table(s.AbundanceRanges); break;
    case kSampleMethod: table(s.SampleMethods); break;
    case kStage: table(s.Stages); break;
    default: break;
  }
  return lines;
}

void WriteTextFileAtomically(const QString& path, const QStringList& lines) {
  QByteArray bytes;
  for (const QString& line : lines) {
    AppendWindows1252(bytes, line);
    bytes += "\r\n";
  }
  QSaveFile file(path);
  OpenForWriting(file);
  Put(file, bytes);
  if (!file.commit()) throw FileFailure(file, path);
}

void WriteSymbolKey(const QString& path, const ExportSettings& settings, qint64 year1, qint64 year2,
                    const ClassBoundsArray& classBounds) {
  WriteTextFileAtomically(path, QStringList{QStringLiteral("'Key to Symbols")} +
                                    SymbolKeyLines(settings, year1, year2, classBounds));
}

}  // namespace fenwright
