/*
 * Answers queries from tables registered in advance, keyed by the query text together with its
 * bound values. Query records each key in queriesRun. It then throws a queued failure for that key
 * if one remains, else hands out a recordset over a copy of the registered table, else throws
 * TableMissing. MemoryEngine opens copies of a prepared database and checks the password.
 */
#include "support/memory_database.h"

namespace fenwright::test {
namespace {

class MemoryRecordset : public Recordset {
 public:
  explicit MemoryRecordset(MemoryTable table) : table_(std::move(table)) {}
  bool AtEnd() const override { return row_ >= table_.rows.size(); }
  void MoveFirst() override { row_ = 0; }
  void MoveLast() override { row_ = std::max<qsizetype>(0, table_.rows.size() - 1); }
  void MoveNext() override { ++row_; }
  qint64 RowCount() const override { return table_.rows.size(); }
  QVariant Field(const QString& name) const override {
    qsizetype column = -1;
    // Names match without regard to case, and when two columns match the later one is used.
    for (qsizetype i = 0; i < table_.columns.size(); ++i)
      if (table_.columns[i].compare(name, Qt::CaseInsensitive) == 0) column = i;
    if (column < 0) throw RunError(ErrorKind::FieldMissing, QStringLiteral("Item not found in this collection."));
    if (AtEnd()) throw RunError(ErrorKind::Other, QStringLiteral("No current record."), 3021);
    return table_.rows[row_].value(column);
  }
  void Close() override {}

 private:
  MemoryTable table_;
  qsizetype row_ = 0;
};

}  // namespace

// Each value is added as text after a 0x1F separator, so "SELECT ?" with 5 gives "SELECT ?", the
// separator, then "5"; values of different types with the same text, such as 5 and "5", share one
// key.
QString MemoryDatabase::KeyOf(const QString& sql, const QVariantList& values) {
  QString key = sql;
  for (const QVariant& v : values) key += QLatin1Char('\x1f') + v.toString();
  return key;
}

void MemoryDatabase::Answer(const QString& sql, const QVariantList& values, MemoryTable table) {
  answers_.insert(KeyOf(sql, values), std::move(table));
}

void MemoryDatabase::FailFirst(const QString& sql, const QVariantList& values, const RunError& error, int times) {
  failures_[KeyOf(sql, values)].append({error, times});
}

std::unique_ptr<Recordset> MemoryDatabase::Query(const QString& sql, const QVariantList& values) {
  queriesRun << KeyOf(sql, values);
  if (auto f = failures_.find(KeyOf(sql, values)); f != failures_.end() && !f->isEmpty()) {
    Failure& failure = f->first();
    const RunError error = failure.error;
    // A failure registered with times 2 throws on the first two runs and is then removed, so the
    // third run reaches the next queued failure or the answer.
    if (--failure.times <= 0) f->removeFirst();
    throw error;
  }
  if (auto a = answers_.find(KeyOf(sql, values)); a != answers_.end()) return std::make_unique<MemoryRecordset>(*a);
  throw RunError(ErrorKind::TableMissing, QStringLiteral("No answer registered for: ") + sql);
}

std::unique_ptr<Database> MemoryEngine::Open(const QString& path, const QString& password) {
  // The path is recorded before the password check, so refused opens are listed too.
  opened << path;
  if (!password_.isEmpty() && password != password_)
    throw RunError(ErrorKind::PasswordRefused, QStringLiteral("Not a valid password."));
  // Each open gets its own copy, so queriesRun and closed change on the returned database, not on
  // database_.
  return std::make_unique<MemoryDatabase>(database_);
}

}  // namespace fenwright::test
