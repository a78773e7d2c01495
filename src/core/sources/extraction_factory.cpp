#include "sources/extraction_factory.h"

#include "sources/text_export.h"

namespace fenwright {

std::unique_ptr<Extraction> MakeExtraction(int sourceType, const RunEnvironment&) {
  switch (sourceType) {
    case kLevana:
    case kMapMateExport:
      return std::make_unique<TextExportExtraction>();
    default:
      return nullptr;
  }
}

}  // namespace fenwright
