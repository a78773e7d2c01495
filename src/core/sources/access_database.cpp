/*
 * Keeps trying to open the database, replacing the password with each answer, until it opens,
 * another error is thrown or the user gives up.
 */
#include "sources/access_database.h"

#include "sources/extraction.h"

namespace fenwright {

std::unique_ptr<Database> OpenAccessDatabase(DatabaseEngine& engine, const QString& path, QString& password,
                                             ExtractionRun& run) {
  while (true) {
    try {
      return engine.Open(path, password);
    } catch (const DatabaseError& e) {
      // Only a refused password brings the prompt; any other DatabaseError is rethrown unchanged.
      if (e.kind() != DbErrorKind::PasswordRefused) throw;
      const auto answer = run.AskPassword(password);
      if (!answer || answer->isEmpty()) throw JumpToWrapUp{};
      password = *answer;
    }
  }
}

}  // namespace fenwright
