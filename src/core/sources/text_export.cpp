#include "sources/text_export.h"

#include "base/dates.h"
#include "base/paths.h"
#include "base/run_error.h"
#include "base/text_codec.h"
#include "base/input_files.h"
#include "sources/source_kinds.h"

#include <cstring>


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
    throw RunError(ErrorKind::FileAccess, QStringLiteral("Input error (%1)").arg(file_.errorString()));
  }
  buffer_.resize(old + got);
  if (got == 0) eof_ = true;
  return got > 0;
}

bool LineReader::Next(QByteArrayView& line) {
  while (true) {
    const char* base = buffer_.constData();
    const qsizetype size = buffer_.size();
    const qsizetype nl = buffer_.indexOf('\n', pos_);
    const qsizetype limit = nl < 0 ? size : nl;
    const void* found = limit > pos_ ? std::memchr(base + pos_, '\r', size_t(limit - pos_)) : nullptr;
    if (found) {
      const qsizetype cr = static_cast<const char*>(found) - base;
      if (cr + 1 < size || eof_) {
        // CR LF, or a lone CR.
        const qsizetype next = cr + 1 < size && base[cr + 1] == '\n' ? cr + 2 : cr + 1;
        line = QByteArrayView(base + pos_, cr - pos_);
        lastLineBytes_ = next - pos_;
        pos_ = next;
        return true;
      }
      // A CR at the end of what was read: read on to see whether LF follows (at the end
      // of the file the CR ends the line).
      Fill();
      continue;
    }
    if (nl >= 0) {
      line = QByteArrayView(base + pos_, nl - pos_);
      lastLineBytes_ = nl + 1 - pos_;
      pos_ = nl + 1;
      return true;
    }
    if (!Fill()) {
      if (pos_ >= buffer_.size()) return false;
      line = QByteArrayView(buffer_.constData() + pos_, buffer_.size() - pos_);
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

// A block is checked up to its last ASCII byte (never inside a character) and the rest
// carried into the next.
bool IsUtf8Text(QIODevice& file) {
  QByteArray block;
  QByteArray carried;
  bool valid = true;
  while (valid) {
    block = carried + file.read(1 << 20);
    const bool end = file.atEnd() || block.size() == carried.size();
    qsizetype cut = block.size();
    if (!end) {
      while (cut > 0 && static_cast<unsigned char>(block[cut - 1]) >= 0x80) --cut;
      if (cut == 0) cut = block.size();  // no ASCII at all: checked whole, and found wanting
    }
    valid = IsValidUtf8(QByteArrayView(block).first(cut));
    carried = block.mid(cut);
    if (end) break;
  }
  file.seek(0);
  return valid;
}

TextExportExtraction::TextExportExtraction(const ExtractionSetup& setup)
    : settings_(setup.settings), dates_(setup.dates), inputs_(setup.inputs) {}

std::unique_ptr<Extraction> MakeTextExportExtraction(const ExtractionSetup& setup) {
  return std::make_unique<TextExportExtraction>(setup);
}

void TextExportExtraction::Run(ExtractionRun& run) {
  const ExportSettings& s = settings_;
  const TextExportColumns columns = ColumnsFor(s.SourceType);
  const QString path = NativePath(s.DataPath);

  std::unique_ptr<QIODevice> input;
  Attempt(run, [&] { input = inputs_.OpenRead(path); });
  if (!input) throw JumpToWrapUp{};  // nothing can be read without the file
  QIODevice& file = *input;

  const bool utf8 = IsUtf8Text(file);
  auto decode = [utf8](QByteArrayView bytes) { return utf8 ? QString::fromUtf8(bytes) : FromWindows1252(bytes); };

  const qint64 size = file.size();
  qint64 progress = 0;
  Feedback& feedback = run.feedback();
  feedback.Progress(size, 0);

  LineReader reader(file);
  QByteArrayView raw;
  QByteArray held;  // the line, when finding the end of the file refills the buffer
  ColumnViews views;
  reader.Next(raw);  // line 1: ignored
  int headerCount = 0;
  if (reader.Next(raw)) headerCount = BuildArray(raw, views);
  qint64 lineNumber = 2;

  // Only the columns the run uses are turned into text.
  const int methodColumn = s.SymbolSource == SymbolRule::SampleMethod ? columns.sampleMethod : 0;
  const int stageColumn = s.SymbolSource == SymbolRule::Stage ? columns.stage : 0;
  Occurrence occurrence;
  auto column = [&](int n) { return n > 0 ? decode(views[n]) : QString(); };
  while (true) {
    if (!reader.Next(raw)) break;
    ++lineNumber;
    progress += reader.lastLineBytes();
    feedback.Progress(size, progress);
    if (reader.NeedsFillAfter()) {
      held = raw.toByteArray();  // AtEnd reads on, which moves the buffer
      raw = held;
    }
    const bool last = reader.AtEnd();
    const int count = BuildArray(raw, views);
    // The closing line of an export is not a record; a final line with every column
    // is, even without a line after it. A short last line that is not blank may be a
    // record cut off: the user is told.
    if (last && (raw.trimmed().isEmpty() || count < headerCount)) {
      if (!raw.trimmed().isEmpty() && count > 1)
        run.Warning(QStringLiteral("the last line (line %1) has %2 of the %3 columns of the header, so it is taken "
                                   "for the export's closing line and not read as a record: %4")
                        .arg(lineNumber)
                        .arg(count)
                        .arg(headerCount)
                        .arg(decode(raw.first(std::min<qsizetype>(raw.size(), 80)))));
      break;
    }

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
    if (last || !feedback.KeepGoing()) break;
  }
}

}  // namespace fenwright
