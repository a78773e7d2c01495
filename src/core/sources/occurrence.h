#pragma once
// The values an extraction loop sets for one occurrence before handing it to the
// record builder.
#include <QString>
#include <QVariant>
#include <array>

namespace fenwright {

// Per-occurrence values of the site database and the count fields.
struct SiteItem {
  QVariant ItemDate;
  QVariant CountOne;
  QVariant CountTwo;
  std::array<QVariant, 8> User;  // User1 .. User8
};

struct Occurrence {
  QString SpeciesName;
  QString TaxonListItemKey;
  QString GridRef;     // already through CheckGridRef; may be empty
  QString RecordDate;  // display form or empty
  QString SampleTypeKey;
  QString StageQualifier;
  SiteItem Item;
  // Text exports: the columns of the current line that the run uses, slot 0 unused.
  std::array<QString, 20> ExportColumns;
};

}  // namespace fenwright
