#pragma once
// The species picker's core: the distinct species names of the sorted work file, and the
// selection text the run writes by ("[name][name]...", empty for every species).
#include <QList>
#include <QString>
#include <QStringList>

namespace fenwright {

// The species names of a work file in the order they first appear (the sort order),
// each name once (names are compared exactly, letter case included); with stripPrefix
// the part after the first "}" of a name with a taxon-order prefix. Throws RunError
// when the file cannot be read. A part record at the end is not read.
QStringList SpeciesInWorkFile(const QString& workFilePath, bool stripPrefix);

// "[name]" for each selected name in list order; the empty text (every species) when
// all or none are selected.
QString SpeciesSelection(const QStringList& names, const QList<bool>& selected);

}  // namespace fenwright
