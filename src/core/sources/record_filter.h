#pragma once
// The record filter set the filter window leaves for the run (Recorder 6), and the
// survey list as the sample query names it.
#include "app/export_settings.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

namespace fenwright {

// The record status that lets every record through, whatever its VERIFIED value.
inline constexpr int kAnyRecordStatus = -2;

struct RecordFilterSet {
  bool FiltersApplied = false;
  QString FromDate;  // comparison form
  QString ToDate;
  QString SiteKeys;        // "[key][key]..."; empty: no restriction
  QString IndividualKeys;
  QString ViceCountyKeys;
  bool SelectSpecies = false;
  bool TidyNames = false;
  bool PreferredOrder = false;
  int RecordStatus = kAnyRecordStatus;  // else the VERIFIED value to match
};

// The keys a record is tested with: its sample's location, the sample's recorder and the
// location's administrative area (empty when there is none).
struct RecordKeys {
  QString location;
  QString recorder;
  QString adminArea;
};

// Whether a key list "[key][key]..." holds the key. Keys are compared whole, with
// trailing spaces left out on both sides (Recorder 6's char(16) keys come padded, and a
// shorter key is not part of a longer one); an empty key is in every list.
bool KeyListHas(const QString& list, const QString& key);

// A key list read once, for testing many keys against it: Has(key) answers as
// KeyListHas(list, key) does, without going through the list's text again.
class KeyList {
 public:
  explicit KeyList(const QString& list);
  bool Has(const QString& key) const;

 private:
  QSet<QString> keys_;
};

// The date, site, recorder and vice-county tests of a record while the filters are
// applied; dateKey is the record's date in comparison form. A record with no readable
// date is dropped; an empty key passes its test.
bool PassesRecordTests(const RecordFilterSet& filters, const QString& dateKey, const RecordKeys& keys);

// The same tests with the filter set's key lists read once, for a run that tests every
// record: Passes answers as PassesRecordTests does.
class RecordTests {
 public:
  explicit RecordTests(const RecordFilterSet& filters);
  bool Passes(const QString& dateKey, const RecordKeys& keys) const;

 private:
  bool applied_;
  QString fromDate_, toDate_;
  std::optional<KeyList> sites_, recorders_, viceCounties_;  // none: no restriction
};

// "('Garden Survey','Moth Trap')": the selected surveys after "All Surveys"; ")" when
// none is. The names are bound as query values where a query uses them, never pasted
// into SQL.
QString SurveyInList(const SurveyList& surveys);

}  // namespace fenwright
