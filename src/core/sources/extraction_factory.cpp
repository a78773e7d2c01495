#include "sources/extraction_factory.h"

#include "engines/jet/jet_engine.h"
#include "sources/marlpit.h"
#include "sources/text_export.h"

namespace fenwright {

namespace {

// An Access extraction with the engine of the run, or one of its own.
template <class T>
class WithEngine : public T {
 public:
  explicit WithEngine(DatabaseEngine* engine) : T(engine ? *engine : own_) {}

 private:
  JetEngine own_;
};

}  // namespace

std::unique_ptr<Extraction> MakeExtraction(int sourceType, const RunEnvironment& environment) {
  switch (sourceType) {
    case kLevana:
    case kMapMateExport:
      return std::make_unique<TextExportExtraction>();
    case kMarlpit:
      return std::make_unique<WithEngine<MarlpitExtraction>>(environment.jetEngine);
    default:
      return nullptr;
  }
}

}  // namespace fenwright
