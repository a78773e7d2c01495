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

namespace fenwright::test {

// The survey names of generated databases, in the order of the SURVEY table.
QStringList GeneratedSurveyNames();

// Writes the data file (and for Recorder 2002 the dictionary) with `occurrences`
// occurrence records. Empty when written, else what failed.
QString WriteGeneratedRecorder(RecorderVersion version, qint64 occurrences, const QString& dataPath,
                               const QString& dictionaryPath, const QString& password = {});

}  // namespace fenwright::test
