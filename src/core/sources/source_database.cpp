/*
 * Picks the database engine and location for the run's source kind and opens it, retrying when the
 * password is refused. SourceEngine and SourceLocation both look up the kind's row.
 * OpenSourceDatabase loops until Open succeeds, a failure other than PasswordRefused is rethrown,
 * or the user declines to give a password.
 */
#include "sources/source_database.h"

#include "app/export_settings.h"
#include "base/paths.h"
#include "sources/extraction.h"
#include "sources/source_kinds.h"

namespace fenwright {

DatabaseEngine& SourceEngine(const EngineSet& engines, const ExportSettings& settings) {
  const SourceKind& kind = KindOf(settings.SourceType);
  if (!kind.engine)
    throw RunError(ErrorKind::NotADatabase, QStringLiteral("%1 sources are text files, not databases").arg(kind.name));
  return engines.Engine(*kind.engine);
}

QString SourceLocation(const ExportSettings& settings) {
  // Only Jet sources, which are files, pass through NativePath; other engines take DataPath
  // unchanged.
  if (KindOf(settings.SourceType).engine == EngineKind::Jet) return NativePath(settings.DataPath);
  return settings.DataPath;
}

std::unique_ptr<Database> OpenSourceDatabase(const EngineSet& engines, const ExportSettings& settings,
                                             QString& password, ExtractionRun& run) {
  DatabaseEngine& engine = SourceEngine(engines, settings);
  const QString location = SourceLocation(settings);
  while (true) {
    try {
      std::unique_ptr<Database> database = engine.Open(location, password);
      database->StopOnRequest(run.feedback());
      return database;
    } catch (const RunError& e) {
      if (e.kind() != ErrorKind::PasswordRefused) throw;
      const auto answer = run.AskPassword(password);
      // No answer, or an empty one, ends the run instead of retrying with the same password.
      if (!answer || answer->isEmpty()) throw JumpToWrapUp{};
      password = *answer;
    }
  }
}

}  // namespace fenwright
