#pragma once
// Access tables from tab-separated text files, one table per file, named after the
// file (its name without the last extension). The format is kTsvFormat below.
#include "support/mdb_writer.h"

#include <QString>
#include <QStringList>

namespace fenwright::tools {

extern const char* const kTsvFormat;

// Writes one database at databasePath holding a table per file, in the order given.
// Empty when written, else the first fault as "FILE:LINE: column N (NAME): what"; the
// file at databasePath is then incomplete and the caller removes it.
QString WriteTsvTables(const QString& databasePath, const QStringList& tsvPaths, const test::MdbWriter::Options& options);

}  // namespace fenwright::tools
