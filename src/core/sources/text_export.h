#pragma once
// Levana and MapMate export texts: tab-separated lines, line 1 ignored, line 2 the
// column headers, one record per further line.
#include "app/export_settings.h"
#include "sources/extraction.h"
#include "spatial/grid_ref.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <array>
#include <memory>

namespace fenwright {

// The columns of one line as views into its bytes, slots 1..19; slot 0 stays empty.
using ColumnViews = std::array<QByteArrayView, 20>;

// Splits a line at its tabs into slots 1..19 (slot 0 stays empty; columns past the
// 19th are dropped) and returns the number of columns.
int BuildArray(QByteArrayView line, ColumnViews& columns);

// The columns each export uses (numbered from 1; 0 for none).
struct TextExportColumns {
  int gridRef, date, count, name, sampleMethod, stage;
};
TextExportColumns ColumnsFor(SourceCode sourceType);

// Reads lines of any length through a fixed buffer; a line ends with CR LF, LF or a
// lone CR (older Mac exports).
// Whether the whole file is valid UTF-8 (an export is read as UTF-8 when it is, else as
// Windows-1252), read in blocks of 1 MiB; the device is back at its start afterwards.
bool IsUtf8Text(QIODevice& file);

class LineReader {
 public:
  explicit LineReader(QIODevice& file) : file_(file) {}
  // The next line without its line end, valid until the next call; false at the end.
  bool Next(QByteArrayView& line);
  // Whether the file has nothing after the line last returned. It may read on, which
  // ends the life of the line last returned when NeedsFillAfter() said so.
  bool AtEnd();
  bool NeedsFillAfter() const { return pos_ >= buffer_.size() && !eof_; }
  qint64 lastLineBytes() const { return lastLineBytes_; }

 private:
  bool Fill();
  QIODevice& file_;
  QByteArray buffer_;
  qsizetype pos_ = 0;
  bool eof_ = false;
  qint64 lastLineBytes_ = 0;
};

struct ExtractionSetup;
class DateReader;
class InputFiles;

class TextExportExtraction : public Extraction {
 public:
  explicit TextExportExtraction(const ExtractionSetup& setup);
  void Run(ExtractionRun& run) override;

 private:
  const ExportSettings& settings_;
  DateReader& dates_;
  const InputFiles& inputs_;
  GridRefChecker grid_;
};

std::unique_ptr<Extraction> MakeTextExportExtraction(const ExtractionSetup& setup);

}  // namespace fenwright
