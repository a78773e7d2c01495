#pragma once
// The inside of the ODBC engine: a session (the connections of one open database), its
// connections with their prepared statements, and the recordset that reads a statement's
// rows in blocks.
#include "engines/column_names.h"
#include "engines/database.h"
#include "engines/odbc/connection_text.h"

#include <QString>
#include <QVariant>
#include <list>
#include <memory>
#include <sql.h>
#include <sqlext.h>
#include <vector>

namespace fenwright::odbc {

// How a column's values are fetched and turned into QVariants.
enum class Kind : unsigned char { Text, Int32, Int64, Real, Bit, Timestamp, Date, Time, Binary };

struct Column {
  QString name;  // as the driver gives it
  Kind kind = Kind::Text;
  SQLSMALLINT cType = SQL_C_WCHAR;
  size_t width = 0;  // bytes per row in the block buffer
  // Read with SQLGetData, not bound: a long value or one of no declared size, where the
  // driver cannot read a bound column again (a long text is otherwise bound with room
  // for the usual short values, and a longer one read again whole).
  bool whole = false;
  std::vector<char> data;  // the block buffer: `width` bytes per row
  std::vector<SQLLEN> lengths;
};

struct Parameter {
  SQLSMALLINT cType = SQL_C_WCHAR;
  SQLSMALLINT sqlType = SQL_VARCHAR;
  SQLULEN size = 1;
  SQLSMALLINT digits = 0;
  std::vector<char> data;
  SQLLEN length = 0;
};

// A prepared statement of one connection, with the buffers its rows are fetched into;
// kept by its connection between runs of the same SQL text.
struct Statement {
  explicit Statement(SQLHSTMT h, QString text) : handle(h), sql(std::move(text)) {}
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  SQLHSTMT handle;
  QString sql;
  bool described = false;
  std::vector<Column> columns;
  std::shared_ptr<const ColumnNames> names;
  int boundCount = 0;          // the leading columns are bound, the rest read whole
  SQLULEN blockRows = 0;       // rows the bound buffers hold
  SQLULEN fetched = 0;         // rows in the current block
  std::vector<Parameter> parameters;
};

class Session;

struct Connection {
  Connection() = default;
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // A prepared statement for the text: the one kept from an earlier run, or a new one.
  std::unique_ptr<Statement> Take(const QString& sql, Session& session);
  // Hands a statement whose cursor is closed back for later runs.
  void Give(std::unique_ptr<Statement> statement);

  SQLHDBC handle = SQL_NULL_HDBC;
  bool connected = false;
  bool psql = false;       // the psqlODBC driver
  bool streaming = false;  // psqlODBC reads through a server cursor (declare/fetch)
  bool busy = false;       // a cursor is open on it
  // The driver can read a bound column again with SQLGetData after SQLSetPos
  // (SQL_GD_BLOCK and SQL_GD_BOUND): a text longer than its column's declared size.
  bool canReadBoundAgain = false;
  std::list<std::unique_ptr<Statement>> kept;  // most recently used first
};

// The connections of one open database. Recordsets share it with the database, so that
// it lives as long as any of them.
class Session {
 public:
  Session(QString odbcText, ConnectionText text, int loginTimeoutSeconds);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // Opens the first connection; failures are ConnectFailed.
  void OpenFirst();
  // A connection without an open cursor, opened when every one has a cursor open.
  Connection& Free();
  // Throws ConnectionClosed once the database is closed or its connection was lost.
  void CheckOpen() const;
  void Close();
  // The error a failed call left on a handle, as a RunError; a lost connection
  // closes the session.
  [[noreturn]] void Fail(SQLSMALLINT handleType, SQLHANDLE handle, const QString& what);
  // The text with the password replaced, for messages.
  QString Scrubbed(QString message) const;

  int openCursors = 0;  // over all connections

 private:
  std::unique_ptr<Connection> Connect(bool first);

  // SQLDriverConnect under the login timeout, kept by the session itself: a driver
  // that overruns it (FreeTDS after some failed logins waits for ever) is left to
  // finish on a thread of its own, and the login fails. The connection handle is then
  // the thread's to free.
  SQLRETURN DriverConnect(SQLHDBC handle, bool* abandoned);
  // Where the description of a failed login names the server.
  QString Where() const;

  QString odbcText_;
  ConnectionText text_;
  int loginTimeoutSeconds_;
  SQLHENV env_ = SQL_NULL_HENV;
  // Owns env_: shared with a login left running past its timeout.
  std::shared_ptr<void> envKeeper_;
  std::vector<std::unique_ptr<Connection>> connections_;
  bool closed_ = false;
  bool lost_ = false;
};

}  // namespace fenwright::odbc
