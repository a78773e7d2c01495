/*
 * Holds the fixed table of source kinds, built once on first use as a function-local static, and
 * answers lookups by code against it. KindOf scans the six rows in order. ExtractionStopRules and
 * OffersSymbolRule derive run settings from the matched row's flags.
 */
#include "sources/source_kinds.h"

#include "sources/marlpit.h"
#include "sources/recorder/recorder_extraction.h"
#include "sources/text_export.h"

namespace fenwright {

const std::array<SourceKind, 6>& SourceKinds() {
  // SourceOffers uses designated initialisers, so flags left unnamed keep their defaults; only
  // Recorder 2002 sets cannotStart.
  static const std::array<SourceKind, 6> kKinds = {{
      {SourceCode::Recorder6, QStringLiteral("Recorder 6"), EngineKind::Odbc,
       {.surveyList = true, .dataFilters = true}, true, &MakeRecorderExtraction},
      {SourceCode::Recorder2002, QStringLiteral("Recorder 2002"), EngineKind::Jet, {.surveyList = true}, true,
       &MakeRecorderExtraction, &DictionaryFolderMissing},
      {SourceCode::Recorder2000, QStringLiteral("Recorder 2000"), EngineKind::Jet, {.surveyList = true}, true,
       &MakeRecorderExtraction},
      {SourceCode::Marlpit, QStringLiteral("Marlpit"), EngineKind::Jet, {.countTwoAndUserFields = true}, true,
       &MakeMarlpitExtraction},
      {SourceCode::Levana, QStringLiteral("Levana"), std::nullopt, {.sampleMethodAndStage = false}, true,
       &MakeTextExportExtraction},
      {SourceCode::MapMateExport, QStringLiteral("MapMate Export"), std::nullopt, {}, true, &MakeTextExportExtraction},
  }};
  return kKinds;
}

const SourceKind& KindOf(SourceCode code) {
  for (const SourceKind& kind : SourceKinds())
    if (kind.code == code) return kind;
  return SourceKinds().front();  // unreachable: every code has a row
}

QString SourceName(SourceCode code) { return KindOf(code).name; }

StopRules ExtractionStopRules(const ExportSettings& settings) {
  constexpr qint64 kFirstRecords = 500;
  // The limit is 500 only with First500Only set, and 0 otherwise.
  return {.recordLimit = settings.First500Only ? kFirstRecords : 0,
          .stopsOnRequest = KindOf(settings.SourceType).cancellable};
}

bool OffersSymbolRule(SourceCode code, SymbolRule rule) {
  // Rules outside YearRange..Stage are refused for every source. Inside that range only
  // SampleMethod and Stage depend on the kind, and only the Levana row turns them off.
  if (rule < SymbolRule::YearRange || rule > SymbolRule::Stage) return false;
  if (rule == SymbolRule::SampleMethod || rule == SymbolRule::Stage) return KindOf(code).offers.sampleMethodAndStage;
  return true;
}

}  // namespace fenwright
