/*
 * Provides a wrapper that forwards queries to a database kept open elsewhere and makes Close do
 * nothing. Also maps an engine kind to the engine registered for it with EngineSet::Set.
 */
#include "engines/database.h"

namespace fenwright {

namespace {

class BorrowedDatabase : public Database {
 public:
  explicit BorrowedDatabase(Database& kept) : kept_(kept) {}
  std::unique_ptr<Recordset> Query(const QString& sql, const QVariantList& values) override {
    return kept_.Query(sql, values);
  }
  std::unique_ptr<Recordset> Stream(const QString& sql, const QVariantList& values) override {
    return kept_.Stream(sql, values);
  }
  void Close() override {}  // the database stays open for its keeper

 private:
  Database& kept_;
};

}  // namespace

std::unique_ptr<Database> BorrowDatabase(Database& kept) { return std::make_unique<BorrowedDatabase>(kept); }

DatabaseEngine& EngineSet::Engine(EngineKind kind) const {
  DatabaseEngine* engine = kind == EngineKind::Jet ? jet_ : odbc_;
  // Thrown when Set never supplied an engine for this kind, or supplied a null one.
  if (!engine)
    throw RunError(ErrorKind::Other,
                        kind == EngineKind::Jet ? QStringLiteral("No engine for Access databases is available")
                                                : QStringLiteral("No engine for SQL Server databases is available"),
                        error_number::kNoEngine);
  return *engine;
}

}  // namespace fenwright
