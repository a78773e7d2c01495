/*
 * Turns Recorder keys into names and answers for each record, caching each key's result in a hash
 * so that a key is queried at most once while its cache keeps it. Every database step goes through
 * ReportedStep, and the shared LookupState it updates makes later steps return empty without
 * touching the database once a reported failure ends the lookups. DictionaryNames opens its
 * dictionary on the first name unless Open was called first. Recorder6Names answers from facts the
 * reader already gathered when it has them, and from queries otherwise, steered by a
 * preferred-name switch held by reference.
 */
#include "sources/recorder/recorder_lookups.h"

#include "base/run_error.h"
#include "base/values.h"

namespace fenwright {

// Loops while the reporter agrees to retry, running the step again each time. It returns false
// only when ReportError returns false, and then it also ends the state. Exceptions other than
// RunError pass straight through.
bool ReportedStep(ErrorReporter& reporter, const QString& label, const std::function<void()>& step,
                  LookupState* state) {
  if (state && state->ended) return false;
  while (true) {
    try {
      step();
      return true;
    } catch (const RunError& e) {
      if (!reporter.ReportError(label, e.number(), e.message())) {
        if (state) state->ended = true;
        return false;
      }
    }
  }
}

QString RecorderLookups::ShortName(QHash<QString, QString>& cache, const QString& label, const QString& sql,
                                   const QString& key) {
  // A cached key is answered even after the lookups have ended.
  if (const auto found = cache.constFind(key); found != cache.constEnd()) return *found;
  QString name;
  // The result is ignored: a failed or skipped step leaves the name empty, and that empty name is
  // cached, so the key is not asked again.
  ReportedStep(reporter_, label, [&] {
    auto rows = db_.Query(sql, {key});
    // Only the first row is read; the key is matched by equality, so more rows are not expected.
    if (!rows->AtEnd()) name = ValueText(Dbl(rows->Field(QStringLiteral("SHORT_NAME"))));
  }, &state_);
  cache.insert(key, name);
  return name;
}

QString RecorderLookups::SampleMethod(const QString& key) {
  return ShortName(methods_, QStringLiteral("MainForm:ReadSampleMethod"),
                   QStringLiteral("Select SHORT_NAME From SAMPLE_TYPE Where SAMPLE_TYPE_KEY = ?"), key);
}

QString RecorderLookups::SampleStage(const QString& key) {
  return ShortName(stages_, QStringLiteral("MainForm:ReadSampleStage"),
                   QStringLiteral("Select SHORT_NAME From MEASUREMENT_QUALIFIER Where MEASUREMENT_QUALIFIER_KEY = ?"), key);
}

bool RecorderLookups::GoodSample(const QString& surveyEventKey, const QStringList& surveys) {
  auto found = surveyOfEvent_.constFind(surveyEventKey);
  if (found == surveyOfEvent_.constEnd()) {
    // This comment already covers the empty value.
    QString survey;  // the empty text matches no selected name: a Null key or no row
    ReportedStep(reporter_, QStringLiteral("MainForm:ReadGoodSample"), [&] {
      auto rows = db_.Query(QStringLiteral("Select ITEM_NAME From SURVEY Inner Join SURVEY_EVENT On SURVEY.SURVEY_KEY = "
                                           "SURVEY_EVENT.SURVEY_KEY Where SURVEY_EVENT_KEY = ?"),
                            {surveyEventKey});
      if (!rows->AtEnd()) survey = ValueText(Dbl(rows->Field(QStringLiteral("ITEM_NAME"))));
    }, &state_);
    // insert returns an iterator to the new entry, so the test below works the same for new and
    // cached keys.
    found = surveyOfEvent_.insert(surveyEventKey, survey);
  }
  // The isEmpty check keeps an unknown event from matching even when the list holds an empty name.
  return !found->isEmpty() && surveys.contains(*found);
}

QString DictionaryNames::Query(bool taxonVersions) {
  // A list item names a taxon version, whose taxon has the name; a dictionary without
  // TAXON_VERSION names the taxon itself.
  if (taxonVersions)
    return QStringLiteral(
        "Select taxon.ITEM_NAME from (taxon_list_item inner join taxon_version on taxon_list_item.taxon_version_key = "
        "taxon_version.taxon_version_key) inner join taxon on taxon_version.taxon_key = taxon.taxon_key"
        " where taxon_list_item.taxon_list_item_key = ?");
  return QStringLiteral(
      "Select ITEM_NAME from taxon_list_item inner join taxon on taxon_list_item.taxon_version_key = taxon.taxon_key"
      " where taxon_list_item_key = ?");
}

bool HasTaxonVersions(Database& database) {
  return HasColumn(database, QStringLiteral("TAXON_VERSION"), QStringLiteral("TAXON_KEY"));
}

void DictionaryNames::Open() {
  try {
    // Each part is kept from an earlier successful call, so calling Open again only repeats the
    // probe query.
    if (!dictionary_) dictionary_ = engine_.Open(path_, QString());
    if (!taxonVersions_) taxonVersions_ = HasTaxonVersions(*dictionary_);
    dictionary_->Query(Query(*taxonVersions_), {QString()});  // a damaged file or one without the tables fails here
  } catch (const RunError& e) {
    // Both parts are cleared so that a later Name or Open starts afresh instead of using a
    // half-opened dictionary.
    dictionary_.reset();
    taxonVersions_.reset();
    throw RunError(ErrorKind::Other, QStringLiteral("The species dictionary %1 cannot be read: %2").arg(path_, e.message()),
                   e.number());
  }
}

QString DictionaryNames::Name(const QString& key) {
  if (const auto found = names_.constFind(key); found != names_.constEnd()) return *found;
  // Checked before opening, so a dictionary that failed once is never reopened in the run.
  if (state_.ended) return QString();
  const QString label = QStringLiteral("MainForm:ReadSpeciesName");
  if (!dictionary_ && !ReportedStep(reporter_, label, [&] { dictionary_ = engine_.Open(path_, QString()); }, &state_))
    return QString();  // said once; every name of the run is then empty
  QString name;
  if (!ReportedStep(reporter_, label, [&] {
        if (!taxonVersions_) taxonVersions_ = HasTaxonVersions(*dictionary_);
        auto rows = dictionary_->Query(Query(*taxonVersions_), {key});
        if (!rows->AtEnd()) name = ValueText(Dbl(rows->Field(QStringLiteral("ITEM_NAME"))));
      }, &state_))
    return QString();
  names_.insert(key, name);
  return name;
}

QString OldNames::Name(const QString& key) {
  if (const auto found = names_.constFind(key); found != names_.constEnd()) return *found;
  QString name;
  ReportedStep(reporter_, QStringLiteral("MainForm:ReadOldName"), [&] {
    // Up to three queries: the list item gives a key, which names a taxon version when the file
    // has TAXON_VERSION and a taxon otherwise.
    auto items = db_.Query(QStringLiteral("Select TAXON_VERSION_KEY From TAXON_LIST_ITEM Where TAXON_LIST_ITEM_KEY = ?"), {key});
    if (items->AtEnd()) return;
    QString taxon = KeyText(Dbl(items->Field(QStringLiteral("TAXON_VERSION_KEY"))));
    if (taxon.isEmpty()) return;
    // Tested once per object, on the first key that gets this far.
    if (!taxonVersions_) taxonVersions_ = HasTaxonVersions(db_);
    if (*taxonVersions_) {  // the version's taxon
      auto versions = db_.Query(QStringLiteral("Select TAXON_KEY From TAXON_VERSION Where TAXON_VERSION_KEY = ?"), {taxon});
      if (versions->AtEnd()) return;
      taxon = KeyText(Dbl(versions->Field(QStringLiteral("TAXON_KEY"))));
      if (taxon.isEmpty()) return;
    }
    auto taxa = db_.Query(QStringLiteral("Select ITEM_NAME From TAXON Where TAXON_KEY = ?"), {taxon});
    if (!taxa->AtEnd()) name = ValueText(Dbl(taxa->Field(QStringLiteral("ITEM_NAME"))));
  }, &state_);
  names_.insert(key, name);
  return name;
}

// With facts, nothing is queried. Without them, two INDEX_TAXON_NAME reads are made: the key's own
// row, then its recommended key's row.
QString Recorder6Names::PreferredName(const QString& key, const RecorderNameFacts* facts) {
  if (const auto found = preferred_.constFind(key); found != preferred_.constEnd()) return *found;
  QString name;
  if (facts) {
    if (facts->indexed) {
      name = ValueText(Dbl(facts->preferredName));
      // The recommended row's name replaces the preferred name only when the recommended key is
      // non-empty and that key is indexed. Otherwise PREFERRED_NAME stands.
      if (!KeyText(Dbl(facts->recommendedKey)).isEmpty() && facts->recommendedIndexed) {
        name = ValueText(Dbl(facts->actualName));
        // For example, a sort order of 12 and the name Abc give "{12}Abc".
        if (preferredOrder_) name = QLatin1Char('{') + ValueText(Dbl(facts->sortOrder)) + QLatin1Char('}') + name;
      }
    }
    preferred_.insert(key, name);
    return name;
  }
  ReportedStep(reporter_, QStringLiteral("MainForm:ReadSpeciesName"), [&] {
    auto first = db_.Query(QStringLiteral("Select RECOMMENDED_TAXON_LIST_ITEM_KEY,PREFERRED_NAME From INDEX_TAXON_NAME "
                                          "where taxon_list_item_key = ?"),
                           {key});
    if (first->AtEnd()) return;
    name = ValueText(Dbl(first->Field(QStringLiteral("PREFERRED_NAME"))));
    const QString recommended = KeyText(Dbl(first->Field(QStringLiteral("RECOMMENDED_TAXON_LIST_ITEM_KEY"))));
    if (recommended.isEmpty()) return;
    auto second = db_.Query(
        QStringLiteral("Select ACTUAL_NAME,SORT_ORDER From INDEX_TAXON_NAME where taxon_list_item_key = ?"), {recommended});
    if (second->AtEnd()) return;
    name = ValueText(Dbl(second->Field(QStringLiteral("ACTUAL_NAME"))));
    if (preferredOrder_)
      name = QLatin1Char('{') + ValueText(Dbl(second->Field(QStringLiteral("SORT_ORDER")))) + QLatin1Char('}') + name;
  }, &state_);
  preferred_.insert(key, name);
  return name;
}

QString Recorder6Names::Name(const QString& key, const RecorderNameFacts& facts) {
  if (!facts.read) return Name(key);
  // switch_ refers to the caller's bool, so turning it on here also affects every other user of
  // that bool.
  if (usePreferred_) switch_ = true;
  if (switch_) return PreferredName(key, &facts);
  if (const auto found = listed_.constFind(key); found != listed_.constEnd()) return *found;
  QString name = ValueText(Dbl(facts.listedName));
  if (name.isEmpty() && facts.indexed) {
    // Later calls find the switch on and go to PreferredName, which then looks this key up again
    // and caches it.
    switch_ = true;  // the name found as the switch comes on is not kept
    return ValueText(Dbl(facts.preferredName));
  }
  listed_.insert(key, name);
  return name;
}

QString Recorder6Names::Name(const QString& key) {
  if (usePreferred_) switch_ = true;
  if (switch_) return PreferredName(key, nullptr);
  if (const auto found = listed_.constFind(key); found != listed_.constEnd()) return *found;
  QString name;
  bool switched = false;
  ReportedStep(reporter_, QStringLiteral("MainForm:ReadSpeciesName"), [&] {
    // The dictionary query runs against the data connection itself, choosing the TAXON_VERSION
    // path from the constructor flag.
    auto rows = db_.Query(DictionaryNames::Query(taxonVersions_), {key});
    if (!rows->AtEnd()) name = ValueText(Dbl(rows->Field(QStringLiteral("ITEM_NAME"))));
    if (!name.isEmpty()) return;
    auto preferred = db_.Query(
        QStringLiteral("Select PREFERRED_NAME from INDEX_TAXON_NAME where taxon_list_item_key = ?"), {key});
    if (preferred->AtEnd()) return;
    name = ValueText(Dbl(preferred->Field(QStringLiteral("PREFERRED_NAME"))));
    // Set inside the step so that a key whose listed name came back empty is answered from the
    // index and switches every later lookup.
    switched = switch_ = true;
  }, &state_);
  // A name found through the index is left out of listed_; a name found in the list, or an empty
  // one, is kept.
  if (!switched) listed_.insert(key, name);
  return name;
}

}  // namespace fenwright
