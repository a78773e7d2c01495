#include "engines/odbc/odbc_engine.h"

#include "engines/odbc/connection_text.h"
#include "engines/odbc/odbc_recordset.h"

namespace fenwright {

ErrorKind OdbcErrorKind(const QString& sqlState, bool connecting) {
  if (connecting) return ErrorKind::ConnectFailed;
  const QString s = sqlState.toUpper();
  if (s == QLatin1String("42S02") || s == QLatin1String("42P01")) return ErrorKind::TableMissing;
  if (s == QLatin1String("42S22") || s == QLatin1String("42703")) return ErrorKind::FieldMissing;
  // Class 08: the connection failed or was lost (08S01 communication link failure,
  // 08003 connection not open, 08006 PostgreSQL's connection failure).
  if (s.startsWith(QLatin1String("08"))) return ErrorKind::ConnectionClosed;
  // PostgreSQL's administrator shutdown (57P01 and its kin): the server ended the session.
  if (s.startsWith(QLatin1String("57P"))) return ErrorKind::ConnectionClosed;
  return ErrorKind::Other;
}

bool IsLoginRefused(const RunError& error) {
  if (error.kind() != ErrorKind::ConnectFailed) return false;
  const QString& d = error.message();
  // The session's message ends with the principal diagnostic's state.
  return d.contains(QLatin1String("(SQLSTATE 28")) || d.contains(QLatin1String("Login failed for user")) ||
         d.contains(QLatin1String("password authentication failed")) ||
         d.contains(QLatin1String("no password supplied"));
}

namespace {

class OdbcDatabase : public Database {
 public:
  explicit OdbcDatabase(std::shared_ptr<odbc::Session> session) : session_(std::move(session)) {}
  ~OdbcDatabase() override { session_->Close(); }

  std::unique_ptr<Recordset> Query(const QString& sql, const QVariantList& values) override {
    return std::make_unique<odbc::OdbcRecordset>(session_, sql, values, false);
  }
  std::unique_ptr<Recordset> Stream(const QString& sql, const QVariantList& values) override {
    return std::make_unique<odbc::OdbcRecordset>(session_, sql, values, true);
  }
  void Close() override { session_->Close(); }

 private:
  std::shared_ptr<odbc::Session> session_;
};

}  // namespace

OdbcEngine::OdbcEngine(int loginTimeoutSeconds) : loginTimeoutSeconds_(loginTimeoutSeconds) {}

std::unique_ptr<Database> OdbcEngine::Open(const QString& connection, const QString& password) {
  CheckConnectionTextLength(connection);
  ConnectionText text = ConnectionText::Parse(connection);
  if (!password.isEmpty()) text = text.WithPassword(password);
  if (text.form() == ConnectionText::Form::OleDb && !text.IsSqlServerProvider())
    throw RunError(ErrorKind::ConnectFailed,
                        QStringLiteral("The provider \"%1\" is not a SQL Server provider: use SQLOLEDB or an ODBC "
                                       "connection text (\"DSN=…\" or \"Driver={…};…\").")
                            .arg(text.provider()));
  QString odbcText =
      text.ToOdbc(text.form() == ConnectionText::Form::OleDb ? ConnectionText::FreeTdsDriver() : QString());
  // SQL Server speaks TDS 7 (the server answers a 7.4 login with the version it has).
  // Left to choose, FreeTDS tries Sybase's TDS 5.0 after a 7.4 login that timed out, and
  // that second login waits for ever on a server that accepts and never answers: the
  // login timeout holds only with the version given.
  if (text.form() == ConnectionText::Form::OleDb) odbcText += QStringLiteral(";TDS_Version=7.4");
  CheckConnectionTextLength(odbcText);  // with the password and the driver's attributes
  auto session = std::make_shared<odbc::Session>(odbcText, text, loginTimeoutSeconds_);
  session->OpenFirst();  // a refused login shows here, not at the first query
  return std::make_unique<OdbcDatabase>(std::move(session));
}

}  // namespace fenwright
