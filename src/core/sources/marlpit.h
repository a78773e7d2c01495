#pragma once
// The Marlpit site database: every record of MAIN with its user fields from USERDATA,
// in species-name order.
#include "base/dates.h"
#include "sources/extraction.h"
#include "sources/source_kinds.h"
#include "spatial/grid_ref.h"

#include <QString>
#include <memory>

namespace fenwright {

struct ExportSettings;

class MarlpitExtraction : public Extraction {
 public:
  explicit MarlpitExtraction(const ExtractionSetup& setup);
  void Run(ExtractionRun& run) override;

  static QString Query() {
    return QStringLiteral(
        "Select * From (MAIN Inner Join USERDATA On MAIN.RECORD = USERDATA.MAINRECORD) Order By ASWASNAME");
  }

 private:
  const ExportSettings& settings_;
  const ExtractionSetup setup_;  // a copy: the bundle of references may be a temporary
  DateReader& dates_;
  GridRefChecker grid_;
  QString password_;  // the password tried first; an answer to the prompt replaces it
  // The sample method and stage of the previous record: a user-field number outside
  // 1..8 keeps them.
  QString lastMethod_, lastStage_;
};

std::unique_ptr<Extraction> MakeMarlpitExtraction(const ExtractionSetup& setup);

}  // namespace fenwright
