#pragma once
// One occurrence as a source hands it to the run: every value already resolved by the
// source (its sample method and stage looked up, the count chosen, the dates read), so
// that the symbol rules and the work file treat every source alike.
#include "base/dates.h"

#include <QString>
#include <QVariant>

namespace fenwright {

struct Occurrence {
  QString SpeciesName;       // may be empty
  QString TaxonListItemKey;  // names a record that has no species name
  QString GridRef;           // through CheckGridRef; empty when there is none
  DisplayDate RecordDate;    // empty when the record has no date
  // The date the year bands fall back on when the record has none (Recorder: the
  // occurrence's entry date, or the determination date when that was read).
  DisplayDate ItemDate;
  // The abundance the numeric and range rules read: text, or a number where the
  // source holds numbers; Null (invalid) when the source has none.
  QVariant CountOne;
  QString SampleMethod;  // the sample method's name as the source gives it
  QString Stage;         // the stage's name as the source gives it
};

}  // namespace fenwright
