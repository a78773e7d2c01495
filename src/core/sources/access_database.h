#pragma once
// Opening the Access database of a run (Recorder 2002, Recorder 2000, Marlpit).
#include "engines/database.h"

#include <QString>
#include <memory>

namespace fenwright {

class ExtractionRun;

// Opens the database read-only with the password, asking for another one as long as
// the database refuses it and the user gives one ("Enter Password", "Database Is
// Password Protected", the current password offered); an empty answer ends the run
// (JumpToWrapUp). `password` keeps the one that worked, for the rest of the run. Other
// failures are thrown as they are.
std::unique_ptr<Database> OpenAccessDatabase(DatabaseEngine& engine, const QString& path, QString& password,
                                             ExtractionRun& run);

}  // namespace fenwright
