#pragma once
// An in-memory database double for tests of code that runs queries: each query text
// (with its bound values) is answered with the rows registered for it, or with an error.
#include "engines/database.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QStringList>
#include <optional>

namespace fenwright::test {

struct MemoryTable {
  QStringList columns;
  QList<QVariantList> rows;
};

class MemoryDatabase : public Database {
 public:
  void Answer(const QString& sql, const QVariantList& values, MemoryTable table);
  // The query fails with the error the first `times` times it runs.
  void FailFirst(const QString& sql, const QVariantList& values, const RunError& error, int times);

  std::unique_ptr<Recordset> Query(const QString& sql, const QVariantList& values = {}) override;
  void Close() override { closed = true; }

  QStringList queriesRun;
  bool closed = false;

 private:
  static QString KeyOf(const QString& sql, const QVariantList& values);
  QHash<QString, MemoryTable> answers_;
  struct Failure {
    RunError error;
    int times;
  };
  QHash<QString, QList<Failure>> failures_;
};

// Opens a copy of a prepared MemoryDatabase, refusing any password but the one set.
class MemoryEngine : public DatabaseEngine {
 public:
  explicit MemoryEngine(MemoryDatabase database, QString password = {})
      : database_(std::move(database)), password_(std::move(password)) {}
  std::unique_ptr<Database> Open(const QString& path, const QString& password) override;
  QStringList opened;

 private:
  MemoryDatabase database_;
  QString password_;
};

// Hands out one database that the test keeps open, as the program's SQL Server
// connection hands out Recorder 6's.
class KeptEngine : public DatabaseEngine {
 public:
  explicit KeptEngine(Database& kept) : kept_(kept) {}
  std::unique_ptr<Database> Open(const QString&, const QString&) override { return BorrowDatabase(kept_); }

 private:
  Database& kept_;
};

}  // namespace fenwright::test
