#pragma once
// Large, realistic Recorder 2002 / 2000 databases for benchmarks, made row by row so
// that a million occurrences need little memory.
//
// About one sample per five occurrences (1 to 9 each); every occurrence has one
// determination and 0 to 3 data rows (abundances such as "3", "12", "C", "Present",
// "1-5", with stage and sex qualifiers). 3000 taxa with 4000 list items, common species
// far more often than rare ones; sample grid references at every precision from 10 km
// to 1 m, tetrads and quadrants, Irish references, with and without inner blanks, a
// few in lower case, a few lat/long texts and Nulls. Twelve surveys of uneven size (one
// with an apostrophe), eight sample types, vague dates from 1950 to 2024 (more of them
// recent) stored as day numbers, entry dates a little after them. The same count
// always gives the same databases.
#include "support/recorder_fixture.h"

#include <QStringList>
#include <optional>

namespace fenwright::test {

// What sets one generated database apart from another. The defaults are the county
// database described above.
struct RecorderShape {
  int taxa = 3000;               // TAXON rows; a third as many again are further list items
  bool authorities = false;      // names with their authors, "Bufo bufo (Linnaeus, 1758)": up to 100 characters
  int occurrencesPerSample = 9;  // each sample has 1 to this many
  // Vague dates of Recorder's every type, as it stores them: day numbers from the
  // first to the last day of a day (D), days (DD), month (O), months (OO), season
  // (P), year (Y) or years (YY); only a start (Y-), only an end (-Y) or neither (U).
  // Without, every date is one day.
  bool vagueDateTypes = false;
};

// The shapes by name: "county" (the defaults); "moth-trap" (a scheme's 60 species,
// trap nights of up to 80 occurrences, some over several nights or given by month);
// "casual" (20,000 taxa with their authors, one or two records a visit, dates of
// every type, a tenth of them without a start).
std::optional<RecorderShape> NamedRecorderShape(const QString& name);
QStringList RecorderShapeNames();

// The survey names of generated databases, in the order of the SURVEY table.
QStringList GeneratedSurveyNames();

// Writes the data file (and for Recorder 2002 the dictionary) with `occurrences`
// occurrence records. Empty when written, else what failed.
QString WriteGeneratedRecorder(RecorderVersion version, qint64 occurrences, const QString& dataPath,
                               const QString& dictionaryPath, const QString& password = {},
                               const RecorderShape& shape = {});

}  // namespace fenwright::test
