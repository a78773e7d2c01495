/*
 * Builds the engine set from two members: the Jet engine for Jet, and the SQL Server connection
 * for ODBC.
 */
#include "sources/program_engines.h"

namespace fenwright {

ProgramEngines::ProgramEngines(const QString& settingsFolder, const QString& winePrefix, SecretStore* secrets)
    : sqlServer_(settingsFolder, winePrefix, secrets) {
  set_.Set(EngineKind::Jet, &jet_).Set(EngineKind::Odbc, &sqlServer_);
}

}  // namespace fenwright
