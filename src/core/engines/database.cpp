#include "engines/database.h"

namespace fenwright {

int DefaultErrorNumber(DbErrorKind kind) {
  switch (kind) {
    case DbErrorKind::PasswordRefused: return 3031;
    case DbErrorKind::PathNotValid: return 3044;
    case DbErrorKind::NotADatabase: return 3343;
    case DbErrorKind::TableMissing: return 3078;
    case DbErrorKind::FieldMissing: return 3265;
    case DbErrorKind::ConnectionClosed: return 3709;
    case DbErrorKind::ObjectOpen: return 3705;
    case DbErrorKind::Locked: return 3260;
    case DbErrorKind::EndOfInput: return 62;
    case DbErrorKind::ConnectFailed: return -2147467259;  // 0x80004005
    case DbErrorKind::ReaderFailed: return kJetIoError;
    case DbErrorKind::Other: return 0;
  }
  return 0;
}

DatabaseError::DatabaseError(DbErrorKind kind, QString description, int number)
    : std::runtime_error(description.toStdString()),
      kind_(kind),
      description_(std::move(description)),
      number_(number != 0 ? number : DefaultErrorNumber(kind)) {}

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
  if (!engine)
    throw DatabaseError(DbErrorKind::Other,
                        kind == EngineKind::Jet ? QStringLiteral("No engine for Access databases is available")
                                                : QStringLiteral("No engine for SQL Server databases is available"),
                        3251);
  return *engine;
}

}  // namespace fenwright
