/*
 * Keeps the ODBC side of one session: an environment handle, a growing list of connections and,
 * per connection, a small cache of prepared statements. Free hands out the first connection not
 * marked busy and opens another when all are busy; Take then gives a cached statement with the
 * same SQL, or prepares a new one, and Give puts it back. Logins may run on a detached thread, so
 * a login past its time limit is abandoned rather than waited for. Driver diagnostics become
 * RunErrors through Fail, and any lost connection sets lost_, after which CheckOpen makes every
 * later Free throw.
 */
#include "engines/odbc/odbc_session.h"

#include "engines/odbc/odbc_engine.h"

#include <QStringList>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace fenwright::odbc {
namespace {

// W and FromW reinterpret SQLWCHAR buffers as UTF-16, which holds only when SQLWCHAR is two bytes;
// the build stops otherwise.
static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "unixODBC with two-byte SQLWCHAR (UTF-16)");

// psqlODBC's own connection attributes (its pgapifunc.h).
constexpr SQLINTEGER kPgUseDeclareFetch = 65539;
constexpr SQLINTEGER kPgFetch = 65541;
constexpr SQLINTEGER kPgBoolsAsChar = 65545;
// Given to kPgFetch in Connect, so each round trip on a server cursor returns up to this many
// rows.
constexpr intptr_t kPgCursorRows = 2000;  // rows per FETCH from a server cursor

// Give keeps at most this many per connection and drops the one returned longest ago.
constexpr size_t kKeptStatements = 24;  // prepared statements kept per connection

// Points into the QString's own buffer, so it stays valid only while that string lives unchanged.
const SQLWCHAR* W(const QString& s) { return reinterpret_cast<const SQLWCHAR*>(s.utf16()); }

QString FromW(const SQLWCHAR* text, qsizetype length) {
  return QString::fromUtf16(reinterpret_cast<const char16_t*>(text), length);
}

struct Diagnostic {
  QString state;
  int native = 0;
  QString message;
};

QList<Diagnostic> Diagnostics(SQLSMALLINT type, SQLHANDLE handle) {
  QList<Diagnostic> out;
  // Reads up to 16 records and stops at the first call that does not succeed, such as the one past
  // the last record.
  for (SQLSMALLINT i = 1; i <= 16; ++i) {
    SQLWCHAR state[6] = {};
    SQLINTEGER native = 0;
    SQLWCHAR message[2048];
    SQLSMALLINT length = 0;
    const SQLRETURN rc =
        SQLGetDiagRecW(type, handle, i, state, &native, message, SQLSMALLINT(std::size(message)), &length);
    if (!SQL_SUCCEEDED(rc)) break;
    // length is the message's full length even when it was cut to fit, so it is clamped: a
    // 3000-unit message gives 2047 units, the most the buffer holds before its terminator.
    const qsizetype n = std::clamp<qsizetype>(length, 0, qsizetype(std::size(message)) - 1);
    // An SQLSTATE is five characters, read without its terminator.
    out << Diagnostic{FromW(state, 5), int(native), FromW(message, n).simplified()};
  }
  return out;
}

// The first diagnostic that is not a warning (class 01), else the first.
Diagnostic Principal(const QList<Diagnostic>& all) {
  for (const Diagnostic& d : all)
    if (!d.state.startsWith(QLatin1String("01"))) return d;
  // With no diagnostics this gives an empty Diagnostic, so callers see an empty state and message.
  return all.value(0);
}

QString JoinedMessages(const QList<Diagnostic>& all) {
  QStringList messages;
  for (const Diagnostic& d : all)
    if (!d.message.isEmpty() && !messages.contains(d.message)) messages << d.message;
  return messages.join(QLatin1Char(' '));
}

}  // namespace

Statement::~Statement() {
  if (handle != SQL_NULL_HSTMT) SQLFreeHandle(SQL_HANDLE_STMT, handle);
}

Connection::~Connection() {
  // Statement handles are freed before the connection is disconnected and its handle freed.
  kept.clear();  // statements first
  if (connected) SQLDisconnect(handle);
  if (handle != SQL_NULL_HDBC) SQLFreeHandle(SQL_HANDLE_DBC, handle);
}

std::unique_ptr<Statement> Connection::Take(const QString& sql, Session& session) {
  for (auto it = kept.begin(); it != kept.end(); ++it) {
    // A statement found here leaves the cache, so no two recordsets hold the same handle.
    if ((*it)->sql != sql) continue;
    std::unique_ptr<Statement> s = std::move(*it);
    kept.erase(it);
    return s;
  }
  SQLHSTMT h = SQL_NULL_HSTMT;
  // Fail always throws, so a failed allocation never reaches make_unique.
  if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, handle, &h))) session.Fail(SQL_HANDLE_DBC, handle, sql);
  auto s = std::make_unique<Statement>(h, sql);
  // No time limit on queries (cursors are forward-only and read-only by default).
  SQLSetStmtAttrW(h, SQL_ATTR_QUERY_TIMEOUT, reinterpret_cast<SQLPOINTER>(0), 0);
  // If preparing fails, Fail throws and s's destructor frees h.
  if (!SQL_SUCCEEDED(SQLPrepareW(h, const_cast<SQLWCHAR*>(W(sql)), SQL_NTS))) session.Fail(SQL_HANDLE_STMT, h, sql);
  return s;
}

void Connection::Give(std::unique_ptr<Statement> statement) {
  // The front holds the most recently returned; with 24 kept, a 25th pushes the back one out and
  // its destructor frees its handle.
  kept.push_front(std::move(statement));
  if (kept.size() > kKeptStatements) kept.pop_back();
}

Session::Session(QString odbcText, ConnectionText text, int loginTimeoutSeconds)
    : odbcText_(std::move(odbcText)), text_(std::move(text)), loginTimeoutSeconds_(loginTimeoutSeconds) {
  if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env_)))
    throw RunError(ErrorKind::ConnectFailed, QStringLiteral("The ODBC driver manager (unixODBC) cannot be used."));
  // The deleter frees the environment; login threads hold copies, so an abandoned login keeps it
  // alive until its thread ends.
  envKeeper_ = std::shared_ptr<void>(env_, [](void* env) { SQLFreeHandle(SQL_HANDLE_ENV, env); });
  SQLSetEnvAttr(env_, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
}

Session::~Session() {
  connections_.clear();  // before the environment, which envKeeper_ frees
}

QString Session::Where() const {
  QString server = text_.host();
  if (!text_.instance().isEmpty()) server += QLatin1Char('\\') + text_.instance();
  // For example host db, instance x and port 1433 give db\x,1433.
  if (text_.port()) server += QLatin1Char(',') + QString::number(*text_.port());
  return text_.form() == ConnectionText::Form::OleDb
             ? QStringLiteral("the SQL Server database \"%1\" on \"%2\"").arg(text_.database(), server)
             : QStringLiteral("the database \"%1\"").arg(text_.WithoutPassword());
}

SQLRETURN Session::DriverConnect(SQLHDBC handle, bool* abandoned) {
  *abandoned = false;
  const auto connect = [](SQLHDBC h, const std::u16string& text) {
    return SQLDriverConnectW(h, nullptr, reinterpret_cast<SQLWCHAR*>(const_cast<char16_t*>(text.c_str())), SQL_NTS,
                             nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
  };
  const std::u16string text = odbcText_.toStdU16String();
  // With no positive timeout the login runs on the calling thread and is waited for however long
  // it takes.
  if (loginTimeoutSeconds_ <= 0) return connect(handle, text);

  // The driver has its timeout; this one is the driver's, twice over (a name may stand
  // for several addresses, each tried in turn) and a little more.
  struct Login {
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    bool abandoned = false;
    SQLRETURN rc = SQL_ERROR;
  };
  auto login = std::make_shared<Login>();
  // The thread owns its copies of the text and the environment keeper, and shares Login with the
  // waiter through the shared_ptr.
  std::thread([login, handle, text, env = envKeeper_, connect] {
    const SQLRETURN rc = connect(handle, text);
    std::unique_lock lock(login->mutex);
    login->rc = rc;
    login->done = true;
    // Read under the mutex: either the waiter takes rc, or, once abandoned, this thread undoes the
    // login alone.
    if (login->abandoned) {
      // Nobody waits for this login any more: it is undone here, with its handle.
      lock.unlock();
      if (SQL_SUCCEEDED(rc)) SQLDisconnect(handle);
      SQLFreeHandle(SQL_HANDLE_DBC, handle);
      return;  // env, the last owner perhaps, goes with the thread
    }
    login->finished.notify_all();
  }).detach();
  std::unique_lock lock(login->mutex);
  // For example a 15-second timeout waits 35 seconds.
  const auto limit = std::chrono::seconds(2 * loginTimeoutSeconds_ + 5);
  // The predicate covers a login that finished before the wait began and spurious wakeups.
  if (login->finished.wait_for(lock, limit, [&] { return login->done; })) return login->rc;
  // Set while the lock is held, so the thread, which checks it under the same lock, takes over the
  // handle.
  login->abandoned = true;
  *abandoned = true;
  return SQL_ERROR;
}

QString Session::Scrubbed(QString message) const {
  if (!text_.password().isEmpty()) message.replace(text_.password(), QStringLiteral("****"));
  return message;
}

std::unique_ptr<Connection> Session::Connect(bool first) {
  auto c = std::make_unique<Connection>();
  if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, env_, &c->handle)))
    throw RunError(ErrorKind::ConnectFailed, QStringLiteral("The ODBC driver manager (unixODBC) cannot be used."));
  // Before connecting: how long the login may take (0: no limit).
  SQLSetConnectAttrW(c->handle, SQL_ATTR_LOGIN_TIMEOUT,
                     reinterpret_cast<SQLPOINTER>(static_cast<intptr_t>(std::max(0, loginTimeoutSeconds_))), 0);
  bool abandoned = false;
  const SQLRETURN rc = DriverConnect(c->handle, &abandoned);
  if (abandoned) {
    // Nulled so the Connection's destructor neither disconnects nor frees the handle the login
    // thread frees.
    c->handle = SQL_NULL_HDBC;  // the login's thread frees it
    // Failing to open the first connection is a ConnectFailed; failing to open a later one marks
    // the whole session lost.
    if (!first) lost_ = true;
    throw RunError(first ? ErrorKind::ConnectFailed : ErrorKind::ConnectionClosed,
                   Scrubbed(QStringLiteral("Cannot connect to %1: the server did not answer the login within %2 "
                                           "seconds (login timeout expired)")
                                .arg(Where())
                                .arg(loginTimeoutSeconds_)));
  }
  if (!SQL_SUCCEEDED(rc)) {
    const QList<Diagnostic> all = Diagnostics(SQL_HANDLE_DBC, c->handle);
    const Diagnostic principal = Principal(all);
    QString reason = JoinedMessages(all);
    if (reason.isEmpty()) reason = QStringLiteral("the driver gave no reason");
    QString message = QStringLiteral("Cannot connect to %1: %2").arg(Where(), reason);
    if (!principal.state.isEmpty()) message += QStringLiteral(" (SQLSTATE %1)").arg(principal.state);
    if (!first) lost_ = true;
    throw RunError(first ? ErrorKind::ConnectFailed : ErrorKind::ConnectionClosed, Scrubbed(message));
  }
  c->connected = true;

  SQLWCHAR name[128] = {};
  SQLSMALLINT length = 0;
  // sizeof name and the returned length are both in bytes, so length is divided to get UTF-16
  // units.
  if (SQL_SUCCEEDED(SQLGetInfoW(c->handle, SQL_DRIVER_NAME, name, sizeof name, &length)))
    c->psql = FromW(name, length / SQLSMALLINT(sizeof(SQLWCHAR))).startsWith(QLatin1String("psqlodbc"), Qt::CaseInsensitive);
  SQLUINTEGER getData = 0;
  if (SQL_SUCCEEDED(SQLGetInfoW(c->handle, SQL_GETDATA_EXTENSIONS, &getData, sizeof getData, nullptr)))
    c->canReadBoundAgain = (getData & (SQL_GD_BLOCK | SQL_GD_BOUND)) == (SQL_GD_BLOCK | SQL_GD_BOUND);
  if (c->psql) {
    // Booleans as booleans (not the texts "1" and "0"); a server cursor, when used, is
    // read in large steps.
    SQLSetConnectAttrW(c->handle, kPgBoolsAsChar, reinterpret_cast<SQLPOINTER>(0), 0);
    SQLSetConnectAttrW(c->handle, kPgFetch, reinterpret_cast<SQLPOINTER>(kPgCursorRows), 0);
    // Declare/fetch starts off here; the recordset's Reserve switches it per query and records the
    // setting in streaming.
    SQLSetConnectAttrW(c->handle, kPgUseDeclareFetch, reinterpret_cast<SQLPOINTER>(0), 0);
    // A streamed query is read to its end: the server plans its cursor for all the rows
    // (its default plans for the first tenth, with slow nested loops over a large join).
    SQLHSTMT statement = SQL_NULL_HSTMT;
    if (SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, c->handle, &statement))) {
      static const std::u16string kSet = u"SET cursor_tuple_fraction = 1";
      // The result is not checked; if the SET fails the server keeps its default fraction.
      SQLExecDirectW(statement, reinterpret_cast<SQLWCHAR*>(const_cast<char16_t*>(kSet.c_str())), SQL_NTS);
      SQLFreeHandle(SQL_HANDLE_STMT, statement);
    }
  }
  return c;
}

void Session::OpenFirst() {
  // Opens the first connection only if none is open yet.
  if (connections_.empty()) connections_.push_back(Connect(true));
}

Connection& Session::Free() {
  CheckOpen();
  for (auto& c : connections_)
    if (!c->busy) return *c;
  // A new connection is a first one, reported as ConnectFailed on failure, only when the list is
  // empty.
  connections_.push_back(Connect(connections_.empty()));
  return *connections_.back();
}

void Session::CheckOpen() const {
  if (closed_)
    throw RunError(ErrorKind::ConnectionClosed, QStringLiteral("Operation is not allowed when the object is closed."),
                        error_number::kObjectClosed);
  if (lost_)
    throw RunError(ErrorKind::ConnectionClosed,
                        QStringLiteral("The connection to the database was lost; it cannot be used for any further "
                                       "operation."),
                        error_number::kConnectionUnusable);
}

void Session::Close() {
  closed_ = true;
  // Connections whose cursor is still open are ended with the session itself, when
  // the last recordset on it goes.
  std::erase_if(connections_, [](const std::unique_ptr<Connection>& c) { return !c->busy; });
}

void Session::Fail(SQLSMALLINT handleType, SQLHANDLE handle, const QString& what) {
  const QList<Diagnostic> all = Diagnostics(handleType, handle);
  const Diagnostic principal = Principal(all);
  const ErrorKind kind = OdbcErrorKind(principal.state, false);
  // Set before throwing, so any later Free or CheckOpen refuses the session.
  if (kind == ErrorKind::ConnectionClosed) lost_ = true;
  QString message = principal.message;
  if (message.isEmpty()) message = QStringLiteral("The database refused \"%1\".").arg(what);
  if (kind == ErrorKind::ConnectionClosed)
    throw RunError(kind, Scrubbed(QStringLiteral("The connection to the database was lost: %1").arg(message)), error_number::kConnectionUnusable);
  // The driver's native error number goes with the error only when its kind is Other; any other
  // kind carries zero.
  throw RunError(kind, Scrubbed(message), kind == ErrorKind::Other ? principal.native : 0);
}

}  // namespace fenwright::odbc
