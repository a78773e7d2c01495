// Levana and MapMate export texts, read by the extraction loop itself from a file of
// the input's bytes (the first byte chooses the export and the symbol rule). Every
// record it hands over has a date.
#include "app/attempt.h"
#include "app/export_settings.h"
#include "base/dates.h"
#include "base/input_files.h"
#include "engines/database.h"
#include "fuzz_common.h"
#include "sources/record_filter.h"
#include "sources/source_kinds.h"
#include "support/collecting_run.h"
#include "support/fixed_clock.h"
#include "support/scripted_host.h"

#include <QBuffer>

using namespace fenwright;

namespace {

// The export "file": the input's bytes, whatever path is asked for.
class BytesFile : public InputFiles {
 public:
  explicit BytesFile(QByteArray bytes) : bytes_(std::move(bytes)) {}
  std::unique_ptr<QIODevice> OpenRead(const QString&) const override {
    auto buffer = std::make_unique<QBuffer>();
    buffer->setData(bytes_);
    buffer->open(QIODevice::ReadOnly);
    return buffer;
  }

 private:
  QByteArray bytes_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 1 << 18) return 0;
  const unsigned choice = data[0];
  ExportSettings settings;
  settings.SourceType = (choice & 1) ? SourceCode::MapMateExport : SourceCode::Levana;
  static const SymbolRule kRules[] = {SymbolRule::YearRange, SymbolRule::NumericAbundance, SymbolRule::SampleMethod,
                                      SymbolRule::Stage};
  settings.SymbolSource = kRules[(choice >> 1) & 3];
  settings.DataPath = QStringLiteral("/export.txt");
  const BytesFile file(fuzz::Bytes(data + 1, size - 1));
  RecordFilterSet filters;
  EngineSet engines;
  const test::FixedClock clock;
  DateReader dates(&clock);
  test::ScriptedHost prompts;
  const ExtractionSetup setup{settings, filters, engines, dates, prompts, clock, file};
  test::CollectingRun run(settings);
  auto extraction = KindOf(settings.SourceType).makeExtraction(setup);
  try {
    extraction->Run(run);
  } catch (const JumpToWrapUp&) {
  }
  for (const Occurrence& occurrence : run.occurrences) FUZZ_CHECK(!occurrence.RecordDate.isEmpty());
  FUZZ_CHECK(run.failures.isEmpty());
  return 0;
}
