#pragma once
// The Marlpit site database: every record of MAIN with its user fields from USERDATA,
// in species-name order.
#include "export/run.h"

namespace fenwright {

class DatabaseEngine;

class MarlpitExtraction : public Extraction {
 public:
  explicit MarlpitExtraction(DatabaseEngine& engine) : engine_(engine) {}
  void Run(RunContext& context) override;

  static QString Query() {
    return QStringLiteral(
        "Select * From (MAIN Inner Join USERDATA On MAIN.RECORD = USERDATA.MAINRECORD) Order By ASWASNAME");
  }

 private:
  DatabaseEngine& engine_;
};

}  // namespace fenwright
