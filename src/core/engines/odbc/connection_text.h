#pragma once
// The SQL Server connection text as Recorder keeps it, read into its parts. A text with a
// "Provider=" item (the OLE DB form, "Provider=SQLOLEDB.1;Data Source =S;Initial
// Catalog=D;User ID=U;pwd=P") is mapped onto the FreeTDS ODBC driver; any other text
// ("DSN=…", "Driver={…};…") is an ODBC connection text and goes to ODBC as it stands.
// Either form prints without its password, for messages and for saving.
#include <QList>
#include <QString>
#include <optional>

namespace fenwright {

class ConnectionText {
 public:
  enum class Form { OleDb, Odbc };

  // Reads a connection text. Keys are matched without regard to letter case and to
  // spaces around "="; values may be quoted ("…" or '…' in the OLE DB form, {…} in the
  // ODBC form) to hold a ";".
  static ConnectionText Parse(const QString& text);

  Form form() const { return form_; }
  // The OLE DB provider ("SQLOLEDB.1"); empty for an ODBC text.
  const QString& provider() const { return provider_; }
  // True for the SQL Server providers (SQLOLEDB, SQLNCLI…, MSOLEDBSQL…).
  bool IsSqlServerProvider() const;

  // The parts of the OLE DB form. The server keeps the "HOST\INSTANCE" form in
  // `host` and `instance`; "HOST,PORT" gives `port`.
  const QString& server() const { return server_; }  // as written
  const QString& host() const { return host_; }
  const QString& instance() const { return instance_; }
  std::optional<int> port() const { return port_; }
  const QString& database() const { return database_; }
  const QString& user() const { return user_; }
  // "Integrated Security=SSPI" or "Trusted_Connection=yes": the login of the person
  // running the program, no user name or password.
  bool integratedSecurity() const { return integratedSecurity_; }

  // The password of either form; empty when the text has none.
  const QString& password() const { return password_; }
  bool hasPassword() const { return hasPassword_; }
  // The same text with another password in place of its own (added when it has none).
  ConnectionText WithPassword(const QString& password) const;

  // The text as written, without its password item: for messages and for saving.
  QString WithoutPassword() const;

  // The ODBC connection text: the ODBC form as it stands; the OLE DB form as FreeTDS
  // attributes (Driver, Server, Port, Database, UID, PWD or Trusted_Connection).
  // `driver` is the driver's registered name or library path.
  QString ToOdbc(const QString& driver) const;
  // The attributes of ToOdbc, in order, as key and value.
  QList<std::pair<QString, QString>> OdbcAttributes(const QString& driver) const;

  // The FreeTDS ODBC driver as ODBC knows it here: $FENWRIGHT_FREETDS_DRIVER when set,
  // else the driver registered in odbcinst.ini whose library is libtdsodbc (by its
  // name in braces), else the library's path where the tdsodbc package puts it, else
  // "{FreeTDS}".
  static QString FreeTdsDriver();

 private:
  struct Item {
    QString key;    // trimmed, as written
    QString value;  // unquoted
    QString raw;    // the item's text as written, without the separating ";"
  };
  static QList<Item> SplitItems(const QString& text, Form form);
  static bool IsPasswordKey(const QString& key);

  Form form_ = Form::Odbc;
  QString original_;
  QList<Item> items_;
  bool passwordReplaced_ = false;
  QString provider_;
  QString server_, host_, instance_;
  std::optional<int> port_;
  QString database_, user_, password_;
  bool hasPassword_ = false;
  bool integratedSecurity_ = false;
};

// The longest connection text ODBC can carry: its lengths are 16-bit, and a longer text
// crashes drivers (psqlODBC among them) instead of being refused.
inline constexpr qsizetype kMaxConnectionTextLength = 32767;

// Throws ConnectFailed, with a message that says so, for a text longer than
// kMaxConnectionTextLength; every connection text passes here before it reaches a driver.
void CheckConnectionTextLength(const QString& text);

// A value as an ODBC connection text holds it: in braces when it holds ";", braces,
// "=" or spaces at either end ("}" doubled inside).
QString OdbcValue(const QString& value);

}  // namespace fenwright
