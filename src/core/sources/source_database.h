#pragma once
// Opening the database of a run's source through the engine its source kind names:
// the Access file of Recorder 2002, 2000 and Marlpit, or Recorder 6's SQL Server
// connection, which the program keeps open.
#include "engines/database.h"

#include <QString>
#include <memory>

namespace fenwright {

class ExtractionRun;
struct ExportSettings;

// Opens the data path read-only with the password, asking for another one as long as
// the database refuses it and the user gives one ("Enter Password", "Database Is
// Password Protected", the current password offered); an empty answer ends the run
// (JumpToWrapUp). `password` keeps the one that worked, for the rest of the run. Other
// failures are thrown as they are.
std::unique_ptr<Database> OpenSourceDatabase(const EngineSet& engines, const ExportSettings& settings,
                                             QString& password, ExtractionRun& run);

// The engine a database source kind is read through (Recorder 6: its SQL Server
// connection) and the data path as that engine takes it (a file path resolved through
// the Wine prefix, a connection text as it stands).
DatabaseEngine& SourceEngine(const EngineSet& engines, const ExportSettings& settings);
QString SourceLocation(const ExportSettings& settings);

}  // namespace fenwright
