#pragma once
// What the Access engine needs to know of a query before it runs it in SQLite: the
// tables it reads (each is loaded from the database file once), the columns it compares
// with "=" or IN (indexed, so that repeated lookups and joins do not scan whole tables),
// and a query that counts its rows without sorting them.
#include <QList>
#include <QString>
#include <QStringList>

namespace fenwright {

struct ComparedColumn {
  QString table;   // the qualifying table or alias, upper case; empty when unqualified
  QString column;  // upper case
  bool operator==(const ComparedColumn&) const = default;
};

struct JetQuery {
  QStringList tables;             // upper case, in the order the query names them
  QList<ComparedColumn> compared;
  QString countSql;               // "SELECT COUNT(*) FROM (query without its ORDER BY) AS counted"
};

// Reads a query. Throws RunError (a syntax error, 3075) for text that cannot be a
// query: an unclosed quote or bracket, unbalanced parentheses, nothing at all.
JetQuery AnalyseQuery(const QString& sql);

// The columns of `compared` that a table has (its column names in upper case).
QStringList ColumnsToIndex(const QList<ComparedColumn>& compared, const QString& table, const QStringList& columns);

}  // namespace fenwright
