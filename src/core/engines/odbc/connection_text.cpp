/*
 * Reads a SQL Server or ODBC connection text into items, settles whether it is in the OLE DB or
 * the ODBC form, and, for the OLE DB form, derives the server's host, instance and port and the
 * login's parts. Parse must come first, since every other method works from the items and fields
 * it fills. WithPassword returns a copy whose password items are rewritten and flags it, so that
 * ToOdbc then rebuilds the text from the items instead of returning the text as written. ToOdbc
 * prints the OLE DB form from OdbcAttributes, naming the FreeTDS driver that FreeTdsDriver looks
 * for through the environment, the ODBC driver list and known library paths.
 */
#include "engines/odbc/connection_text.h"

#include "base/run_error.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <sql.h>
#include <sqlext.h>

namespace fenwright {
namespace {

// simplified() also folds runs of inner spaces, so "Initial   Catalog" matches "initial catalog";
// the match ignores letter case.
bool KeyIs(const QString& key, std::initializer_list<const char*> names) {
  QString folded = key.simplified();
  for (const char* name : names)
    if (folded.compare(QLatin1String(name), Qt::CaseInsensitive) == 0) return true;
  return false;
}

// "sspi" counts as yes so that "Integrated Security=SSPI" turns integrated security on.
bool IsYes(const QString& value) {
  const QString v = value.trimmed();
  return v.compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0 ||
         v.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 ||
         v.compare(QLatin1String("sspi"), Qt::CaseInsensitive) == 0 || v == QLatin1String("1");
}

// A value as the OLE DB form writes it: in double quotes when it needs them.
QString OleDbValue(const QString& value) {
  // A value with ";", either quote mark, or spaces at either end goes in double quotes, with inner
  // double quotes doubled: x"y becomes "x""y", and a;b becomes "a;b".
  const bool plain = !value.contains(QLatin1Char(';')) && !value.contains(QLatin1Char('"')) &&
                     !value.contains(QLatin1Char('\'')) && value.trimmed() == value;
  if (plain) return value;
  QString quoted = value;
  quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
  return QLatin1Char('"') + quoted + QLatin1Char('"');
}

}  // namespace

void CheckConnectionTextLength(const QString& text) {
  // A text of exactly kMaxConnectionTextLength characters still passes.
  if (text.size() <= kMaxConnectionTextLength) return;
  throw RunError(ErrorKind::ConnectFailed,
                 QStringLiteral("The connection text is %1 characters long: a connection text may hold at most "
                                "%2 characters.")
                     .arg(text.size())
                     .arg(kMaxConnectionTextLength));
}

QString OdbcValue(const QString& value) {
  // A lone "{" also forces braces. For example, p}w becomes {p}}w} and " a" becomes { a}.
  const bool plain = !value.contains(QLatin1Char(';')) && !value.contains(QLatin1Char('{')) &&
                     !value.contains(QLatin1Char('}')) && !value.contains(QLatin1Char('=')) &&
                     value.trimmed() == value;
  if (plain) return value;
  QString braced = value;
  braced.replace(QLatin1Char('}'), QStringLiteral("}}"));
  return QLatin1Char('{') + braced + QLatin1Char('}');
}

// Walks the text once, item by item, and keeps each item's raw text beside its key and unquoted
// value. In the ODBC form only {…} quotes, with "}}" standing for "}". In the OLE DB form "…" or
// '…' quote, closed by the same mark. A quote left open runs to the end of the text. For example,
// ODBC "PWD={a;}}b};X=1" gives PWD = a;}b, then X = 1.
QList<ConnectionText::Item> ConnectionText::SplitItems(const QString& text, Form form) {
  QList<Item> items;
  const qsizetype n = text.size();
  qsizetype i = 0;
  while (i < n) {
    const qsizetype start = i;
    Item item;
    // The key runs to "=" (or to ";" for an item without a value).
    while (i < n && text[i] != QLatin1Char('=') && text[i] != QLatin1Char(';')) ++i;
    item.key = text.mid(start, i - start).trimmed();
    if (i < n && text[i] == QLatin1Char('=')) {
      ++i;
      while (i < n && text[i] == QLatin1Char(' ')) ++i;
      // At the end of the text this is a null QChar, which matches no opening mark, so the empty
      // value takes the unquoted path.
      const QChar open = i < n ? text[i] : QChar();
      const QChar close = form == Form::Odbc ? QChar(QLatin1Char('}')) : open;
      const bool quoted = form == Form::Odbc ? open == QLatin1Char('{')
                                             : (open == QLatin1Char('"') || open == QLatin1Char('\''));
      if (quoted) {
        ++i;
        QString value;
        while (i < n) {
          if (text[i] == close) {
            if (i + 1 < n && text[i + 1] == close) {  // a doubled closing mark stands for itself
              value += close;
              i += 2;
              continue;
            }
            ++i;
            break;
          }
          value += text[i++];
        }
        item.value = value;
        while (i < n && text[i] != QLatin1Char(';')) ++i;  // anything after the closing mark
      } else {
        const qsizetype valueStart = i;
        while (i < n && text[i] != QLatin1Char(';')) ++i;
        item.value = text.mid(valueStart, i - valueStart).trimmed();
      }
    }
    // raw keeps the key's spacing and the value's quoting as written, so WithoutPassword and
    // ToOdbc can print the item unchanged.
    item.raw = text.mid(start, i - start);
    if (i < n) ++i;  // the ";"
    // Empty items, as between ";;" or after a trailing ";", are dropped.
    if (!item.key.isEmpty() || !item.raw.trimmed().isEmpty()) items << item;
  }
  return items;
}

bool ConnectionText::IsPasswordKey(const QString& key) { return KeyIs(key, {"pwd", "password"}); }

// Splits the text both ways, and the OLE DB form wins only when both splits find a top-level
// Provider. For example, "PWD={a;Provider=x}" yields a Provider item when split as OLE DB but only
// a PWD item when split as ODBC, so it stays ODBC.
ConnectionText ConnectionText::Parse(const QString& text) {
  ConnectionText c;
  // The form decides how values are quoted, and a "Provider" key decides the form.
  // A "Provider" item must stand at the top level however values are quoted, so that a
  // quoted ODBC value holding "Provider=" does not count.
  const auto hasProvider = [](const QList<Item>& items) {
    for (const Item& item : items)
      if (KeyIs(item.key, {"provider"})) return true;
    return false;
  };
  const QList<Item> asOleDb = SplitItems(text, Form::OleDb);
  const QList<Item> asOdbc = SplitItems(text, Form::Odbc);
  const bool oleDb = hasProvider(asOleDb) && hasProvider(asOdbc);
  c.form_ = oleDb ? Form::OleDb : Form::Odbc;
  c.items_ = oleDb ? asOleDb : asOdbc;
  c.original_ = text;

  // The password is read in either form, and a later password item overrides an earlier one. The
  // named fields below are filled only for the OLE DB form.
  for (const Item& item : c.items_) {
    if (IsPasswordKey(item.key)) {
      c.password_ = item.value;
      c.hasPassword_ = true;
    }
    if (c.form_ == Form::Odbc) continue;
    if (KeyIs(item.key, {"provider"})) c.provider_ = item.value;
    else if (KeyIs(item.key, {"data source", "server", "address", "addr", "network address"})) c.server_ = item.value;
    else if (KeyIs(item.key, {"initial catalog", "database"})) c.database_ = item.value;
    else if (KeyIs(item.key, {"user id", "uid", "user"})) c.user_ = item.value;
    else if (KeyIs(item.key, {"integrated security", "trusted_connection"})) c.integratedSecurity_ = IsYes(item.value);
  }

  // Example: "tcp:db01\SQL2,1433" loses its protocol prefix, then ",1433" sets port 1433, then
  // "\SQL2" sets instance SQL2, leaving host db01.
  if (c.form_ == Form::OleDb) {
    QString server = c.server_.trimmed();
    for (const char* prefix : {"tcp:", "np:", "lpc:"})
      if (server.startsWith(QLatin1String(prefix), Qt::CaseInsensitive)) server = server.mid(int(qstrlen(prefix)));
    const qsizetype comma = server.indexOf(QLatin1Char(','));
    if (comma >= 0) {
      bool ok = false;
      const int port = server.mid(comma + 1).trimmed().toInt(&ok);
      // A port outside 1–65535 or not a number leaves port unset, but the ",…" part is still cut
      // from the host.
      if (ok && port > 0 && port < 65536) c.port_ = port;
      server = server.left(comma).trimmed();
    }
    const qsizetype slash = server.indexOf(QLatin1Char('\\'));
    if (slash >= 0) {
      c.instance_ = server.mid(slash + 1).trimmed();
      server = server.left(slash).trimmed();
    }
    // The local machine, as SQL Server's clients name it.
    if (server.isEmpty() || server == QLatin1String(".") ||
        server.compare(QLatin1String("(local)"), Qt::CaseInsensitive) == 0)
      server = QStringLiteral("localhost");
    c.host_ = server;
  }
  return c;
}

// Prefix match, so versioned names such as "SQLOLEDB.1" qualify.
bool ConnectionText::IsSqlServerProvider() const {
  for (const char* name : {"sqloledb", "sqlncli", "msoledbsql"})
    if (provider_.trimmed().startsWith(QLatin1String(name), Qt::CaseInsensitive)) return true;
  return false;
}

// Every password item keeps its key as parsed but gets the new value, quoted by the form's rule.
// When the text has none, a PWD (ODBC) or Password (OLE DB) item is appended. passwordReplaced_
// makes ToOdbc rebuild the text from the items.
ConnectionText ConnectionText::WithPassword(const QString& password) const {
  ConnectionText c = *this;
  const QString raw = c.form_ == Form::Odbc ? QStringLiteral("PWD=") + OdbcValue(password)
                                            : QStringLiteral("Password=") + OleDbValue(password);
  bool replaced = false;
  for (Item& item : c.items_) {
    if (!IsPasswordKey(item.key)) continue;
    item.value = password;
    item.raw = item.key + QLatin1Char('=') + (c.form_ == Form::Odbc ? OdbcValue(password) : OleDbValue(password));
    replaced = true;
  }
  if (!replaced) c.items_ << Item{c.form_ == Form::Odbc ? QStringLiteral("PWD") : QStringLiteral("Password"), password, raw};
  c.password_ = password;
  c.hasPassword_ = true;
  c.passwordReplaced_ = true;
  return c;
}

// Joins the other items' raw texts with ";". Items that Parse dropped, and a trailing ";", do not
// come back.
QString ConnectionText::WithoutPassword() const {
  QStringList kept;
  for (const Item& item : items_)
    if (!IsPasswordKey(item.key)) kept << item.raw;
  return kept.join(QLatin1Char(';'));
}

// The ODBC form passes its items on as key and unquoted value. The OLE DB form is rebuilt as
// FreeTDS attributes, with the server as "host\instance". UID and PWD are left out under
// integrated security.
QList<std::pair<QString, QString>> ConnectionText::OdbcAttributes(const QString& driver) const {
  QList<std::pair<QString, QString>> out;
  if (form_ == Form::Odbc) {
    for (const Item& item : items_) out.append({item.key, item.value});
    return out;
  }
  out.append({QStringLiteral("Driver"), driver});
  out.append({QStringLiteral("Server"), instance_.isEmpty() ? host_ : host_ + QLatin1Char('\\') + instance_});
  if (port_) out.append({QStringLiteral("Port"), QString::number(*port_)});
  if (!database_.isEmpty()) out.append({QStringLiteral("Database"), database_});
  if (integratedSecurity_) {
    out.append({QStringLiteral("Trusted_Connection"), QStringLiteral("Yes")});
  } else {
    if (!user_.isEmpty()) out.append({QStringLiteral("UID"), user_});
    if (hasPassword_) out.append({QStringLiteral("PWD"), password_});
  }
  return out;
}

QString ConnectionText::ToOdbc(const QString& driver) const {
  QStringList parts;
  if (form_ == Form::Odbc) {
    // Without a replaced password the text goes out exactly as written, spacing and quoting
    // included.
    if (!passwordReplaced_) return original_;
    for (const Item& item : items_) parts << item.raw;
    return parts.join(QLatin1Char(';'));
  }
  for (const auto& [key, value] : OdbcAttributes(driver)) {
    // A driver given by name is already in braces.
    const bool asWritten = key == QLatin1String("Driver") && value.startsWith(QLatin1Char('{'));
    parts << key + QLatin1Char('=') + (asWritten ? value : OdbcValue(value));
  }
  return parts.join(QLatin1Char(';'));
}

// The first source that yields a driver wins: the environment variable, then the ODBC driver list,
// then the first library path that exists, then "{FreeTDS}".
QString ConnectionText::FreeTdsDriver() {
  const QString configured = qEnvironmentVariable("FENWRIGHT_FREETDS_DRIVER");
  if (!configured.isEmpty()) return configured;

  // A driver registered in odbcinst.ini whose library is FreeTDS's.
  SQLHENV env = SQL_NULL_HENV;
  QString registered;
  if (SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env))) {
    // ODBC requires the environment's version attribute to be set before the handle is used for
    // SQLDrivers.
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLCHAR name[256];
    SQLCHAR attributes[2048];
    SQLSMALLINT nameLength = 0, attributesLength = 0;
    SQLUSMALLINT direction = SQL_FETCH_FIRST;
    while (registered.isEmpty() &&
           SQL_SUCCEEDED(SQLDrivers(env, direction, name, sizeof name, &nameLength, attributes, sizeof attributes,
                                    &attributesLength))) {
      // Only the first call starts the list; each later call takes the next driver. The loop ends
      // at the first FreeTDS match or when the list runs out.
      direction = SQL_FETCH_NEXT;
      // The attributes are "key=value" texts, each ended by a zero.
      for (const char* a = reinterpret_cast<const char*>(attributes); *a; a += qstrlen(a) + 1) {
        const QString attribute = QString::fromLocal8Bit(a);
        if (attribute.startsWith(QLatin1String("Driver="), Qt::CaseInsensitive) &&
            attribute.contains(QLatin1String("libtdsodbc"), Qt::CaseInsensitive)) {
          registered = QString::fromLocal8Bit(reinterpret_cast<const char*>(name));
          break;
        }
      }
    }
    // Freed once it has been allocated, whether or not a driver matched.
    SQLFreeHandle(SQL_HANDLE_ENV, env);
  }
  if (!registered.isEmpty()) return QLatin1Char('{') + registered + QLatin1Char('}');

  // The library where the packages put it.
  QStringList candidates;
  const QDir lib(QStringLiteral("/usr/lib"));
  // Each subdirectory of /usr/lib, such as a multiarch directory, is tried for odbc/libtdsodbc.so
  // before the fixed paths.
  for (const QString& multiarch : lib.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
    candidates << lib.filePath(multiarch + QStringLiteral("/odbc/libtdsodbc.so"));
  candidates << QStringLiteral("/usr/lib/odbc/libtdsodbc.so") << QStringLiteral("/usr/lib64/libtdsodbc.so")
             << QStringLiteral("/usr/lib/libtdsodbc.so") << QStringLiteral("/usr/local/lib/libtdsodbc.so")
             << QStringLiteral("/opt/homebrew/lib/libtdsodbc.so");
  for (const QString& path : candidates)
    if (QFileInfo::exists(path)) return path;
  return QStringLiteral("{FreeTDS}");
}

}  // namespace fenwright
