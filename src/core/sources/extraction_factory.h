#pragma once
// The extraction loop for a source type; none for a source this build cannot read.
#include "export/run.h"

#include <memory>

namespace fenwright {

std::unique_ptr<Extraction> MakeExtraction(int sourceType, const RunEnvironment& environment);

}  // namespace fenwright
