#include "sources/text_export.h"

#include "base/run_error.h"
#include "base/text_codec.h"
#include "base/paths.h"
#include "export/run_context.h"
#include "base/dates.h"

#include <QFileInfo>

namespace fenwright {

int BuildArray(QByteArrayView line, ColumnViews& columns) {
  columns.fill(QByteArrayView());
  int n = 0;
  qsizetype from = 0;
  while (true) {
    const qsizetype tab = line.indexOf('\t', from);
    ++n;
    const QByteArrayView piece = tab < 0 ? line.sliced(from) : line.sliced(from, tab - from);
    if (n < 20) columns[n] = piece;
    if (tab < 0) break;
    from = tab + 1;
  }
  return n;
}

TextExportColumns ColumnsFor(int sourceType) {
  if (sourceType == kLevana) return {2, 10, 12, 11};
  return {5, 8, 7, 3};  // MapMate
}

bool LineReader::Fill() {
  if (eof_) return false;
  if (pos_ > 0) {
    buffer_.remove(0, pos_);
    pos_ = 0;
  }
  const qsizetype old = buffer_.size();
  buffer_.resize(old + (1 << 20));
  const qint64 got = file_.read(buffer_.data() + old, 1 << 20);
  if (got < 0) {
    buffer_.resize(old);
    throw RunError(RunError::kPathFileAccess, QStringLiteral("Input error (%1)").arg(file_.errorString()));
  }
  buffer_.resize(old + got);
  if (got == 0) eof_ = true;
  return got > 0;
}

bool LineReader::Next(QByteArrayView& line) {
  while (true) {
    const qsizetype nl = buffer_.indexOf('\n', pos_);
    if (nl >= 0) {
      qsizetype end = nl;
      if (end > pos_ && buffer_[end - 1] == '\r') --end;
      line = QByteArrayView(buffer_.constData() + pos_, end - pos_);
      lastLineBytes_ = nl + 1 - pos_;
      pos_ = nl + 1;
      return true;
    }
    if (!Fill()) {
      if (pos_ >= buffer_.size()) return false;
      qsizetype end = buffer_.size();
      if (buffer_.endsWith('\r')) --end;
      line = QByteArrayView(buffer_.constData() + pos_, end - pos_);
      lastLineBytes_ = buffer_.size() - pos_;
      pos_ = buffer_.size();
      return true;
    }
  }
}

bool LineReader::AtEnd() {
  if (pos_ < buffer_.size()) return false;
  return !Fill() && pos_ >= buffer_.size();
}

namespace {

// Whether the whole file is valid UTF-8, read in blocks; a block is checked up to its
// last line end and the rest carried into the next.
bool FileIsUtf8(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) return true;
  QByteArray block;
  QByteArray carried;
  while (true) {
    block = carried + file.read(1 << 20);
    const bool end = file.atEnd() || block.size() == carried.size();
    const qsizetype cut = end ? block.size() : block.lastIndexOf('\n') + 1;
    if (!IsValidUtf8(QByteArrayView(block).first(cut))) return false;
    carried = block.mid(cut);
    if (end) return true;
  }
}

}  // namespace

void TextExportExtraction::Run(RunContext& context) {
  const ExportSettings& s = context.settings;
  const TextExportColumns columns = ColumnsFor(s.SourceType);
  const QString path = NativePath(s.DataPath);

  QFile file(path);
  context.Attempt([&] {
    if (!QFileInfo(path).isFile()) throw RunError(RunError::kFileNotFound, QStringLiteral("File not found: ") + s.DataPath);
    if (!file.open(QIODevice::ReadOnly))
      throw RunError(RunError::kPathFileAccess, QStringLiteral("Path/File access error: ") + s.DataPath);
  });
  if (!file.isOpen()) throw JumpToWrapUp{};  // nothing can be read without the file

  const bool utf8 = FileIsUtf8(path);
  auto decode = [utf8](QByteArrayView bytes) { return utf8 ? QString::fromUtf8(bytes) : FromWindows1252(bytes); };

  const qint64 size = file.size();
  qint64 progress = 0;
  context.host.Progress(0, size, 0);
  context.host.ProgressVisible(true);

  // Only the columns the run uses are turned into text.
  QList<int> used = {columns.gridRef, columns.date, columns.count, columns.name};
  if (s.SourceType == kMapMateExport) used << 10 << 11;

  LineReader reader(file);
  QByteArrayView raw;
  QByteArray held;  // the line, when finding the end of the file refills the buffer
  ColumnViews views;
  reader.Next(raw);  // line 1: ignored
  int headerCount = 0;
  if (reader.Next(raw)) headerCount = BuildArray(raw, views);

  Occurrence occurrence;
  while (true) {
    if (s.First500Only && context.RecordCount() > 500) break;
    if (!reader.Next(raw)) break;
    progress += reader.lastLineBytes();
    context.host.Progress(0, size, progress);
    if (reader.NeedsFillAfter()) {
      held = raw.toByteArray();  // AtEnd reads on, which moves the buffer
      raw = held;
    }
    const bool last = reader.AtEnd();
    const int count = BuildArray(raw, views);
    // The closing line of an export is not a record; a final line with every column
    // is, even without a line after it.
    if (last && (raw.trimmed().isEmpty() || count < headerCount)) break;

    for (int column : used) occurrence.ExportColumns[column] = decode(views[column]);
    const auto& text = occurrence.ExportColumns;
    occurrence.GridRef = context.grid.CheckGridRef(text[columns.gridRef]);
    const QString& dateText = text[columns.date];
    occurrence.RecordDate = context.dates.ReadDate(dateText, kDisplayForm);
    if (occurrence.RecordDate.isEmpty()) {
      occurrence.RecordDate = context.dates.ReadDate(QStringLiteral("T"), kDisplayForm);
      if (!context.DateWarnings.contains(dateText)) context.DateWarnings += dateText + QLatin1Char(' ');
    }
    occurrence.Item.CountOne = text[columns.count];
    occurrence.SpeciesName = text[columns.name];
    context.AddWorkRecord(occurrence);
    if (last) break;
  }
}

}  // namespace fenwright
