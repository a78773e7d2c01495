#pragma once
// The SQL Server engine: ODBC through unixODBC, with the FreeTDS driver for Recorder's
// own connection texts and any driver an ODBC connection text names (the tests reach
// PostgreSQL through psqlODBC).
//
// Rows stream: a query's cursor is read forwards in blocks of rows (array fetch), and
// values become QVariants only when a field is read, typed as the server gives them
// (texts, integers, reals, booleans, dates as QDateTime in UTC, Null as an invalid
// QVariant). Values are bound, never pasted into the SQL.
//
// Several recordsets can be open at once on one database: each connection carries one
// open cursor at a time, and a query opened while the others are being read gets a
// connection of its own, opened with the same text on first need and kept, with its
// prepared statements, until the database closes. That works with every driver (FreeTDS
// holds one active statement per connection unless MARS is on), and it lets the
// psqlODBC driver stream the outermost query through a server cursor while the queries
// opened inside its loop, which are lookups, come back whole in one round trip.
//
// A streamed query executes on a thread of its own and is waited for where it is first
// read, so that a caller opening several streams has the server work on all of them at
// once; its execution's errors are thrown there too.
#include "engines/database.h"

#include <QString>

namespace fenwright {

class OdbcEngine : public DatabaseEngine {
 public:
  // loginTimeoutSeconds: how long opening a connection may take (0 = no limit).
  // Queries have no time limit.
  explicit OdbcEngine(int loginTimeoutSeconds = 100);

  // Opens a connection text: the OLE DB form ("Provider=SQLOLEDB.1;Data Source=…")
  // through the FreeTDS driver, any other text as an ODBC connection text. A password
  // that is not empty takes the place of the text's own. A failure is ConnectFailed,
  // with a description that names the server and the driver's reason, never the
  // password.
  std::unique_ptr<Database> Open(const QString& connection, const QString& password) override;

 private:
  int loginTimeoutSeconds_;
};

// The situation an ODBC SQLSTATE stands for (SQL Server's and PostgreSQL's states alike);
// any failure while connecting is ConnectFailed.
ErrorKind OdbcErrorKind(const QString& sqlState, bool connecting);

// Whether a failure to connect was the server refusing the login, for a wrong or a
// missing password: SQL Server's "Login failed for user" (SQLSTATE 28000, through
// FreeTDS), PostgreSQL's "password authentication failed" and "no password supplied"
// (which psqlODBC reports under 08001).
bool IsLoginRefused(const RunError& error);

// The query that counts the rows of a query, with the same "?" marks in the same order:
// a plain SELECT keeps its FROM and WHERE under "SELECT COUNT(*)" (SQL Server refuses a
// derived table whose columns repeat a name, as "*" over a join does); DISTINCT, TOP,
// GROUP BY, UNION and aggregates are counted as a derived table. Empty when neither form
// keeps the marks (the rows are then counted by reading them).
QString OdbcCountQuery(const QString& sql);

}  // namespace fenwright
