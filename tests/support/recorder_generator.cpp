/*
 * Builds a large synthetic Recorder database for tests without holding its samples in memory. A
 * Generator fills the small tables in its constructor (surveys with their events, sample types,
 * qualifiers, taxa and extra list items), and Walk then rebuilds every sample from a seed taken
 * from its index, so each walk yields the same samples. WriteGeneratedRecorder hands Walk to
 * RecorderDatabase::Write, which walks once per table that holds sample data. A RecorderShape sets
 * the taxon count, authorities, occurrences per sample and vague date types, and
 * NamedRecorderShape maps three names to shapes.
 */
#include "support/recorder_generator.h"

#include "support/taxon_names.h"

#include <QDateTime>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace fenwright::test {
namespace {

// Walk finds a survey's events at survey * kEventsPerSurvey + offset, which holds only because the
// constructor adds exactly this many events per survey, in survey order.
constexpr int kEventsPerSurvey = 30;
constexpr int kLocations = 8000;
constexpr int kDeterminers = 150;

// Walk draws the survey index from kSurveyShare, so it must keep the same length and order as this
// list (12 each; the shares add up to 1000).
const char* const kSurveys[] = {"Garden Bird Survey",
                                "Bird's Nest Survey",
                                "Moth Trap Records 1995-2010",
                                "Heathland Invertebrates",
                                "Wetland Bird Survey (WeBS)",
                                "County Butterfly Atlas",
                                "Vascular Plant Monitoring",
                                "Dragonfly Recording Scheme",
                                "Bat Roost Visits",
                                "Amphibian & Reptile Survey",
                                "Churchyard Lichens",
                                "Fen Ditch Survey"};
// Share of the samples per survey, in thousandths.
const int kSurveyShare[] = {180, 60, 220, 40, 90, 120, 110, 50, 20, 30, 10, 70};
const char* const kSampleTypes[] = {"Field Observation", "Trap",           "Light Trap", "Sweep Net",
                                    "Pitfall Trap",      "Museum Specimen", "Literature", "Bat Detector"};
// Parallel to kSampleTypes, index by index.
const int kSampleTypeShare[] = {560, 60, 180, 60, 50, 30, 40, 20};
const char* const kQualifiers[] = {"Adult", "Larva", "Egg", "Pupa", "Ad", "Ov", "Co", "Ex", "Male", "Female",
                                   "Count", "Estimate", "Not recorded"};
// Parallel to kQualifiers, index by index.
const int kQualifierShare[] = {250, 60, 30, 20, 110, 30, 20, 20, 60, 50, 200, 100, 50};
const char* const kData[] = {"1",  "2",  "3",  "4",   "5",   "6",   "10",      "12",     "15",      "20",
                             "25", "50", "100", "C",  "Present", "A", "F",       "O",      "R",       "D",
                             "1-5", "6-10", "10-20", "21-50", "c. 50", ">100", "Abundant", "Common", "Several", "2+"};
// Parallel to kData (30 each); these shares add up to 790, which Weighted accepts.
const int kDataShare[] = {150, 90, 70, 30, 45, 20, 35, 25, 10, 20, 10, 10, 8, 20, 90,
                          10, 10, 10, 10, 10, 25, 12, 12, 8, 8, 6, 10, 10, 8, 8};
const char* const kSquares[] = {"SU", "SP", "TQ", "TL", "SK", "SE", "NZ", "NT", "SJ", "SO", "ST", "SX",
                                "SD", "NY", "TF", "TG", "SY", "SZ", "TR", "TM", "SH", "SN", "SM", "NS",
                                "NN", "NO", "NJ", "NH", "NC", "HY", "SS", "SW", "TA", "NU", "NX"};
// Only the letters are drawn: Below(12) here and Below(25) for the tetrads, never the closing NUL.
const char kIrish[] = "HJNOSTCDGMRW";
const char kTetrads[] = "ABCDEFGHIJKLMNPQRSTUVWXYZ";
const char* const kQuadrants[] = {"NW", "NE", "SW", "SE"};

template <typename T, size_t N>
constexpr int Count(const T (&)[N]) {
  return int(N);
}

// Scrambles all 64 bits, so neighbouring seeds such as 0 and 1 give unrelated values.
quint64 Mix(quint64 x) {
  x += 0x9E3779B97F4A7C15ULL;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
  return x ^ (x >> 31);
}

// Numbers drawn from a seed, so that each sample comes out the same on every walk.
struct Draw {
  quint64 state;
  explicit Draw(quint64 seed) : state(Mix(seed * 0x2545F4914F6CDD1DULL + 7)) {}
  quint64 Next() { return state = Mix(state); }
  // n must be positive, or the modulo divides by zero.
  int Below(int n) { return int(Next() % quint64(n)); }
  // The top 53 bits over 2^53 give a double in [0, 1).
  double Unit() { return double(Next() >> 11) / double(1ULL << 53); }
  // An index drawn by the shares (which need not add up to anything).
  template <size_t N>
  int Weighted(const int (&shares)[N]) {
    // Example with {300, 450, 170, 80}: total 1000; at 500 is not below 300, leaves 200, which is
    // below 450, so index 1. A zero share is never chosen.
    int total = 0;
    for (int s : shares) total += s;
    int at = Below(total);
    for (size_t i = 0; i < N; ++i) {
      if (at < shares[i]) return int(i);
      at -= shares[i];
    }
    // Not reached, since at is always below the total.
    return int(N) - 1;
  }
};

// A Recorder key: the site ID and a sequence in base 36.
QString Key(const char* site, qint64 number) {
  static const char digits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  char text[16];
  std::memcpy(text, site, 8);
  for (int i = 15; i >= 8; --i) {
    text[i] = digits[number % 36];
    number /= 36;
  }
  return QString::fromLatin1(text, 16);
}

QString Digits(Draw& d, int count) {
  // Leading zeros are kept, so the text always has count digits.
  QString s(count, QLatin1Char('0'));
  for (int i = 0; i < count; ++i) s[i] = QLatin1Char(char('0' + d.Below(10)));
  return s;
}

// kind picks the form per thousand: 0–59 a 10 km square ("TQ37"), 60–99 plus a tetrad letter,
// 100–119 plus a quadrant, 120–909 easting and northing of 2, 3, 4 or 5 digits each ("TQ 123 456"
// when spaced, 2 in 5), 910–959 an Irish letter, 960–974 lower case, 975–984 six undivided digits,
// 985–994 latitude and longitude text, the rest Null.
QVariant GridReference(Draw& d) {
  const int kind = d.Below(1000);
  const bool spaced = d.Below(5) < 2;
  const QString square = QLatin1String(kSquares[d.Below(Count(kSquares))]);
  auto pair = [&](int half) {
    const QString e = Digits(d, half), n = Digits(d, half);
    return spaced ? square + QLatin1Char(' ') + e + QLatin1Char(' ') + n : square + e + n;
  };
  // (Each draw in a statement of its own, so that the order of the draws is fixed.)
  if (kind < 120) {
    const QString tens = square + Digits(d, 2);
    if (kind < 60) return tens;
    if (kind < 100) return tens + QLatin1Char(kTetrads[d.Below(25)]);
    return tens + QLatin1String(kQuadrants[d.Below(4)]);
  }
  if (kind < 400) return pair(2);
  if (kind < 800) return pair(3);
  if (kind < 900) return pair(4);
  if (kind < 910) return pair(5);
  if (kind < 960) {
    const QString letter{QLatin1Char(kIrish[d.Below(12)])};
    const int half = 1 + d.Below(3);
    const QString e = Digits(d, half), n = Digits(d, half);
    return spaced ? letter + QLatin1Char(' ') + e + QLatin1Char(' ') + n : letter + e + n;
  }
  if (kind < 975) return pair(2 + d.Below(2)).toLower();
  if (kind < 985) {
    const QString digits = Digits(d, 6);
    return square + QLatin1Char(' ') + digits;
  }
  if (kind < 995) {
    return QStringLiteral("%1.%2N, %3.%4W").arg(50 + d.Below(8)).arg(Digits(d, 4)).arg(d.Below(5)).arg(Digits(d, 4));
  }
  return {};
}

// Appended by taxon index modulo 12 when shape_.authorities is set.
const char* const kAuthors[] = {"Linnaeus, 1758", "Fabricius, 1775", "Haworth, 1809", "Hübner, 1796", "Denis & Schiffermüller, 1775",
                                "Stephens, 1829", "(L.) Scop.", "Hedw.", "Ach.", "(Hook.) Brid.", "auct. non Smith", "Meigen, 1830"};

// A vague date as Recorder keeps it: start and end day numbers (Null where it has
// none) and the type.
struct VagueDate {
  QVariant start, end, type;
};

// day counts from 30/12/1899; mostlyDays uses kTrapping, whose zero shares mean only D, DD, O and
// Y occur.
VagueDate DrawVagueDate(Draw& d, qint64 day, bool mostlyDays) {
  const QDate date = QDate(1899, 12, 30).addDays(day);
  const auto number = [](const QDate& of) { return QVariant(qint32(QDate(1899, 12, 30).daysTo(of))); };
  const QDate monthStart(date.year(), date.month(), 1);
  const QDate yearStart(date.year(), 1, 1), yearEnd(date.year(), 12, 31);
  // Shares per thousand: D, DD, O, OO, P, Y, YY, Y-, -Y, U.
  static const int kCasual[] = {520, 50, 110, 20, 30, 120, 40, 20, 40, 50};
  static const int kTrapping[] = {850, 80, 50, 0, 0, 20, 0, 0, 0, 0};
  switch (mostlyDays ? d.Weighted(kTrapping) : d.Weighted(kCasual)) {
    case 0: return {number(date), number(date), QStringLiteral("D")};
    case 1: return {number(date), number(date.addDays(1 + d.Below(14))), QStringLiteral("DD")};
    case 2: return {number(monthStart), number(monthStart.addMonths(1).addDays(-1)), QStringLiteral("O")};
    // The end is the last day of a month 1 to 3 months later: from 1 May, addMonths(2) less a day
    // gives 30 June.
    case 3: return {number(monthStart), number(monthStart.addMonths(2 + d.Below(3)).addDays(-1)), QStringLiteral("OO")};
    case 4: {  // spring from March, summer from June, autumn from September, winter from December
      const int m = date.month();
      // m - m % 3 rounds down to March, June, September or December: May gives March, so 1/3 to
      // 31/5; January and February give the previous December.
      const QDate start = m < 3 ? QDate(date.year() - 1, 12, 1) : QDate(date.year(), m - m % 3, 1);
      return {number(start), number(start.addMonths(3).addDays(-1)), QStringLiteral("P")};
    }
    case 5: return {number(yearStart), number(yearEnd), QStringLiteral("Y")};
    // The end is 31 December one to five years later.
    case 6: return {number(yearStart), number(yearEnd.addYears(1 + d.Below(5))), QStringLiteral("YY")};
    case 7: return {number(yearStart), QVariant(), QStringLiteral("Y-")};
    case 8: return {QVariant(), number(yearEnd), QStringLiteral("-Y")};
    default: return {QVariant(), QVariant(), QStringLiteral("U")};
  }
}

class Generator {
 public:
  // taxa_ is at least 1 so that modulo taxa_ never divides by zero; listItems_count_ uses taxa_,
  // which is declared and so set before it. With 60 taxa it is 80.
  Generator(RecorderVersion version, qint64 occurrences, const RecorderShape& shape)
      : db(version), occurrences_(occurrences), shape_(shape), taxa_(std::max(1, shape.taxa)),
        listItems_count_(taxa_ + taxa_ / 3) {
    for (int i = 0; i < Count(kSurveys); ++i) {
      const QString survey = db.AddSurvey(QString::fromLatin1(kSurveys[i]));
      for (int e = 0; e < kEventsPerSurvey; ++e) events_ << db.AddSurveyEvent(survey);
    }
    for (const char* type : kSampleTypes) sampleTypes_ << db.AddSampleType(QString::fromLatin1(type));
    // For Recorder 2002 Qualifier adds a MEASUREMENT_QUALIFIER row and yields its key, for 2000
    // the text, hence a QVariantList.
    for (const char* q : kQualifiers) qualifiers_ << db.Qualifier(QString::fromLatin1(q));
    for (int i = 0; i < taxa_; ++i) {
      QString name = GeneratedTaxonName(i);
      if (shape_.authorities) name = (name + QLatin1Char(' ') + QString::fromUtf8(kAuthors[i % Count(kAuthors)])).left(100);
      db.AddTaxon(name);
    }
    // Each extra item points at taxon (i * 7) % taxa_: with 60 taxa, item 60 names taxon 0 and
    // item 61 taxon 7.
    for (int i = taxa_; i < listItems_count_; ++i) db.AddListItem(db.taxa[(qint64(i) * 7) % taxa_].key);
    for (const RecorderListItem& item : std::as_const(db.listItems)) listItems_ << item.key;
    for (int i = 0; i < kLocations; ++i) locations_ << Key("LC000001", 40000 + i);
    for (int i = 0; i < kDeterminers; ++i) determiners_ << Key("LC000002", 100 + i);
    for (const char* value : kData) data_ << QString::fromLatin1(value);
  }

  // One RecorderSample is reused, so the visitor's reference holds only during its call. Samples
  // are made until occurrences_ occurrences exist; zero or fewer gives none.
  void Walk(const RecorderDatabase::SampleVisitor& visit) const {
    RecorderSample s;
    qint64 occurrence = 0, dataRow = 0;
    const qint64 firstDay = QDate(1899, 12, 30).daysTo(QDate(1950, 1, 1));
    const int span = int(QDate(1950, 1, 1).daysTo(QDate(2024, 12, 31)));
    const qint64 lastDay = firstDay + span;
    for (qint64 sample = 0; occurrence < occurrences_; ++sample) {
      // Seeding by the sample index alone is what makes every walk identical.
      Draw d{quint64(sample)};
      // Samples come in runs from one site's data entry and, now and then, an import.
      const char* site = (sample / 5000) % 9 == 8 ? "JN000012" : "LC000001";
      s.key = Key(site, sample + 1);
      const int survey = d.Weighted(kSurveyShare);
      s.surveyEventKey = events_[survey * kEventsPerSurvey + d.Below(kEventsPerSurvey)];
      s.spatialRef = GridReference(d);
      s.sampleTypeKey = sampleTypes_[d.Weighted(kSampleTypeShare)];
      s.locationKey = locations_[d.Below(kLocations)];
      // The square root leans dates late: Unit 0.25 gives half the span, near 1987.
      const qint64 day = firstDay + qint64(span * std::sqrt(d.Unit()));
      // Without vagueDateTypes, type and end are never set and stay Null, so the end is the start
      // and the type "D".
      s.vagueDate = qint32(day);
      if (shape_.vagueDateTypes) {
        const VagueDate vague = DrawVagueDate(d, day, shape_.occurrencesPerSample > 20);
        s.vagueDate = vague.start;
        s.vagueDateEnd = vague.end;
        s.vagueDateType = vague.type;
      }
      // The cubed draw keeps most entry lags short, at most 1500 days, never past 31/12/2024.
      const qint64 entered = std::min(lastDay, day + qint64(std::pow(d.Unit(), 3) * 1500));
      const int hour = 8 + d.Below(12);
      const QDateTime entryBase(QDate(1899, 12, 30).addDays(entered), QTime(hour, d.Below(60)), Qt::UTC);
      s.occurrences.clear();
      // Between 1 and occurrencesPerSample, cut so the last sample ends exactly at occurrences_.
      const int count = int(std::min<qint64>(1 + d.Below(std::max(1, shape_.occurrencesPerSample)), occurrences_ - occurrence));
      for (int k = 0; k < count; ++k, ++occurrence) {
        RecorderOccurrence& o = s.occurrences.emplace_back();
        o.key = Key(site, occurrence + 1);
        // Each further occurrence is entered 20 seconds after the one before.
        o.entryDate = entryBase.addSecs(20 * k);
        // Zero to three data rows, at 30%, 45%, 17% and 8%.
        const int rows = d.Weighted({300, 450, 170, 80});
        for (int r = 0; r < rows; ++r)
          o.data << RecorderDataRow{Key(site, ++dataRow), data_[d.Weighted(kDataShare)], qualifiers_[d.Weighted(kQualifierShare)]};
        // Common species far more often than rare ones, spread over the list.
        const int item = int(listItems_count_ * std::pow(d.Unit(), 2.0));
        o.determinations << RecorderDetermination{.key = Key(site, occurrence + 1),
                                                  .taxonListItemKey = listItems_[(qint64(item) * 7919) % listItems_count_],
                                                  .vagueDateStart = s.vagueDate,
                                                  .determiner = determiners_[d.Below(kDeterminers)],
                                                  .vagueDateType = s.vagueDateType,
                                                  .vagueDateEnd = s.vagueDateEnd};
      }
      visit(s);
    }
  }

  RecorderDatabase db;

 private:
  qint64 occurrences_;
  RecorderShape shape_;
  int taxa_;
  int listItems_count_;  // the taxa's own list items, then a third as many on a second list
  QStringList events_, sampleTypes_, listItems_, locations_, determiners_, data_;
  QVariantList qualifiers_;
};

}  // namespace

// In kSurveys order, the order in which the constructor adds the survey rows.
QStringList GeneratedSurveyNames() {
  QStringList names;
  for (const char* s : kSurveys) names << QString::fromLatin1(s);
  return names;
}

// Names match case-sensitively; an unknown name gives nullopt.
std::optional<RecorderShape> NamedRecorderShape(const QString& name) {
  if (name == QLatin1String("county")) return RecorderShape{};
  if (name == QLatin1String("moth-trap"))
    return RecorderShape{.taxa = 60, .occurrencesPerSample = 80, .vagueDateTypes = true};
  if (name == QLatin1String("casual"))
    return RecorderShape{.taxa = 20000, .authorities = true, .occurrencesPerSample = 2, .vagueDateTypes = true};
  return std::nullopt;
}

QStringList RecorderShapeNames() { return {QStringLiteral("county"), QStringLiteral("moth-trap"), QStringLiteral("casual")}; }

QString WriteGeneratedRecorder(RecorderVersion version, qint64 occurrences, const QString& dataPath,
                               const QString& dictionaryPath, const QString& password, const RecorderShape& shape) {
  Generator generator(version, occurrences, shape);
  generator.db.password = password;
  // The lambda holds generator by reference, which stays valid because Write finishes its walks
  // before returning.
  return generator.db.Write(dataPath, dictionaryPath,
                            [&generator](const RecorderDatabase::SampleVisitor& visit) { generator.Walk(visit); });
}

}  // namespace fenwright::test
