#pragma once
// The engines a program reads its sources through, built in one place for the window
// and the command line: Access files through the Jet engine (fenwright-mdb-reader in a
// process of its own), Recorder 6 through the SQL Server connection the program keeps,
// opened through ODBC. Every source kind is opened through the engine its row in the
// source table names; tests build engine sets of their own.
#include "engines/database.h"
#include "engines/jet/jet_engine.h"
#include "sources/recorder/sql_server.h"

#include <QString>

namespace fenwright {

class ProgramEngines {
 public:
  // settingsFolder holds SQLDATA.INI; winePrefix the registry that Recorder 6's "?"
  // reads; secrets keeps SQL Server passwords between runs of the program (none on the
  // command line).
  ProgramEngines(const QString& settingsFolder, const QString& winePrefix, SecretStore* secrets = nullptr);
  ProgramEngines(const ProgramEngines&) = delete;
  ProgramEngines& operator=(const ProgramEngines&) = delete;

  const EngineSet& set() const { return set_; }
  // Recorder 6's connection: opened when the user chooses the server, used by every run
  // and list until another replaces it.
  SqlServerConnection& sqlServer() { return sqlServer_; }

 private:
  JetEngine jet_;
  SqlServerConnection sqlServer_;
  EngineSet set_;
};

}  // namespace fenwright
