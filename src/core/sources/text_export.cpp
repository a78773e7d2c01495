#include "sources/text_export.h"

#include "base/dates.h"
#include "base/paths.h"
#include "base/run_error.h"
#include "base/text_codec.h"
#include "sources/source_kinds.h"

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

TextExportColumns ColumnsFor(SourceCode sourceType) {
  if (sourceType == SourceCode::Levana) return {2, 10, 12, 11, 0, 0};
  return {5, 8, 7, 3, 10, 11};  // MapMate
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

TextExportExtraction::TextExportExtraction(const ExtractionSetup& setup)
    : settings_(setup.settings), dates_(setup.dates) {}

std::unique_ptr<Extraction> MakeTextExportExtraction(const ExtractionSetup& setup) {
  return std::make_unique<TextExportExtraction>(setup);
}

void TextExportExtraction::Run(ExtractionRun& run) {
  const ExportSettings& s = settings_;
  const TextExportColumns columns = ColumnsFor(s.SourceType);
  const QString path = NativePath(s.DataPath);

  QFile file(path);
  Attempt(run, [&] {
    if (!QFileInfo(path).isFile()) throw RunError(RunError::kFileNotFound, QStringLiteral("File not found: ") + s.DataPath);
    if (!file.open(QIODevice::ReadOnly))
      throw FileError(file, s.DataPath);
  });
  if (!file.isOpen()) throw JumpToWrapUp{};  // nothing can be read without the file

  const bool utf8 = FileIsUtf8(path);
  auto decode = [utf8](QByteArrayView bytes) { return utf8 ? QString::fromUtf8(bytes) : FromWindows1252(bytes); };

  const qint64 size = file.size();
  qint64 progress = 0;
  run.Progress(size, 0);

  LineReader reader(file);
  QByteArrayView raw;
  QByteArray held;  // the line, when finding the end of the file refills the buffer
  ColumnViews views;
  reader.Next(raw);  // line 1: ignored
  int headerCount = 0;
  if (reader.Next(raw)) headerCount = BuildArray(raw, views);

  // Only the columns the run uses are turned into text.
  const int methodColumn = s.SymbolSource == SymbolRule::SampleMethod ? columns.sampleMethod : 0;
  const int stageColumn = s.SymbolSource == SymbolRule::Stage ? columns.stage : 0;
  Occurrence occurrence;
  auto column = [&](int n) { return n > 0 ? decode(views[n]) : QString(); };
  while (true) {
    if (First500Reached(s, run)) break;
    if (!reader.Next(raw)) break;
    progress += reader.lastLineBytes();
    run.Progress(size, progress);
    if (reader.NeedsFillAfter()) {
      held = raw.toByteArray();  // AtEnd reads on, which moves the buffer
      raw = held;
    }
    const bool last = reader.AtEnd();
    const int count = BuildArray(raw, views);
    // The closing line of an export is not a record; a final line with every column
    // is, even without a line after it.
    if (last && (raw.trimmed().isEmpty() || count < headerCount)) break;

    occurrence.GridRef = grid_.CheckGridRef(column(columns.gridRef));
    const QString dateText = column(columns.date);
    occurrence.RecordDate = dates_.Display(dateText);
    if (occurrence.RecordDate.isEmpty()) {
      occurrence.RecordDate = dates_.Display(QStringLiteral("T"));
      run.DateWarning(dateText);
    }
    occurrence.CountOne = column(columns.count);
    occurrence.SpeciesName = column(columns.name);
    occurrence.SampleMethod = column(methodColumn);
    occurrence.Stage = column(stageColumn);
    run.AddRecord(occurrence);
    if (last) break;
  }
}

}  // namespace fenwright
