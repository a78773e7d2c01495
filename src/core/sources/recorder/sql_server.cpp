#include "sources/recorder/sql_server.h"

#include "app/prompts.h"
#include "app/report_error.h"
#include "base/run_error.h"
#include "base/text_codec.h"
#include "engines/odbc/connection_text.h"
#include "engines/odbc/odbc_engine.h"
#include "sources/recorder/wine_registry.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace fenwright {
namespace {

const char* const kSqlDataFileName = "SQLDATA.INI";
const char* const kRecorderKey = "SOFTWARE\\Dorset Software\\Recorder 6";

QString DefaultConnectionText() {
  return QStringLiteral("Provider=SQLOLEDB.1;Data Source =;Initial Catalog=NBNDATA;User ID=sa");
}
QString CannotAccessText() { return QStringLiteral("The Program Cannot Access The Sql Server Database"); }

constexpr int kLoginTimeoutSeconds = 100;

}  // namespace

// --- SQLDATA.INI ------------------------------------------------------------------------

std::optional<QString> ReadSqlDataFile(const QString& settingsFolder) {
  QFile file(QDir(settingsFolder).filePath(QLatin1String(kSqlDataFileName)));
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  QByteArray line = file.readLine();
  while (line.endsWith('\n') || line.endsWith('\r')) line.chop(1);
  return DecodeInputText(line);
}

bool WriteSqlDataFile(const QString& settingsFolder, const QString& text) {
  // A program folder used for the first time is made here, with its first file.
  if (!QDir().mkpath(settingsFolder.isEmpty() ? QStringLiteral(".") : settingsFolder)) return false;
  QSaveFile file(QDir(settingsFolder).filePath(QLatin1String(kSqlDataFileName)));
  if (!file.open(QIODevice::WriteOnly)) return false;
  // Windows-1252 as the program has always written it, unless that would lose a
  // character: then UTF-8, which reads back as it was.
  QByteArray bytes = ToWindows1252(text);
  if (FromWindows1252(bytes) != text) bytes = text.toUtf8();
  bytes += "\r\n";
  if (file.write(bytes) != bytes.size()) {
    file.cancelWriting();
    return false;
  }
  return file.commit();
}

// --- The registry -----------------------------------------------------------------------

QVariant GetRegistryValue(const QString& registryFile, const QString& keyPath, const QString& valueName,
                          const QVariant& defaultValue) {
  const std::optional<RegistryValue> value = ReadWineRegistryValue(registryFile, keyPath, valueName);
  if (!value) return defaultValue;
  const QByteArray& data = value->data;
  const auto text = [&data](int zerosDropped) {
    QString s(data.size() / 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < s.size(); ++i)
      s[i] = QChar(char16_t(quint8(data[2 * i]) | (quint8(data[2 * i + 1]) << 8)));
    for (int n = 0; n < zerosDropped && s.endsWith(QChar(0)); ++n) s.chop(1);
    return s;
  };
  switch (value->type) {
    case 1:  // REG_SZ
    case 2:  // REG_EXPAND_SZ: the variables are left as they are written
      return text(1);
    case 3:  // REG_BINARY
      return QByteArray(data);
    case 4: {  // REG_DWORD
      quint32 dword = 0;
      for (int b = 0; b < 4 && b < data.size(); ++b) dword |= quint32(quint8(data[b])) << (8 * b);
      return QVariant(qint32(dword));
    }
    case 7:  // REG_MULTI_SZ: the texts with the zeros between them, the final two zeros dropped
      return text(2);
    default:
      throw RunError(ErrorKind::Other, QStringLiteral("Unsupported value type"), error_number::kUnsupportedValueType);
  }
}

QString TryAuto(const QString& winePrefix, QString* tip) {
  const QString registry = QDir(winePrefix).filePath(QStringLiteral("system.reg"));
  const QString key = QLatin1String(kRecorderKey);
  // A value of a type that cannot be read leaves its part empty and the next goes on.
  // A registry file that cannot be read at all (not a regular file, too large) is an
  // error for the caller.
  QString database, server;
  const auto read = [&](const QString& name, const QString& fallback) {
    try {
      return GetRegistryValue(registry, key, name, fallback).toString();
    } catch (const RunError& e) {
      if (e.number() != error_number::kUnsupportedValueType) throw;
      return QString();
    }
  };
  database = read(QStringLiteral("Database Name"), QStringLiteral("NBNData"));
  server = read(QStringLiteral("Server Name"), QStringLiteral("No Server"));
  if (tip) *tip = database + QStringLiteral(" On ") + server;
  return QStringLiteral("Provider=SQLOLEDB.1;Data Source =") + server + QStringLiteral(";Initial Catalog=") + database +
         QStringLiteral(";User ID=sa");
}

// --- The connection ---------------------------------------------------------------------

struct SqlServerConnection::State {
  QString settingsFolder;
  QString winePrefix;
  SecretStore* secrets = nullptr;
  EngineMaker makeEngine;
  std::unique_ptr<Database> database;
  QString connectionText;  // without its password
  QString autoTip;

  std::optional<QString> Open(QString text, bool noTimeout, Prompts& prompts, const Clock& clock,
                              const QString& givenPassword);
};

SqlServerConnection::SqlServerConnection(QString settingsFolder, QString winePrefix, SecretStore* secrets)
    : state_(std::make_unique<State>()) {
  state_->settingsFolder = std::move(settingsFolder);
  state_->winePrefix = std::move(winePrefix);
  state_->secrets = secrets;
  state_->makeEngine = [](int loginTimeoutSeconds) -> std::unique_ptr<DatabaseEngine> {
    return std::make_unique<OdbcEngine>(loginTimeoutSeconds);
  };
}

SqlServerConnection::~SqlServerConnection() = default;

Database* SqlServerConnection::database() const { return state_->database.get(); }

std::unique_ptr<Database> SqlServerConnection::Open(const QString&, const QString&) {
  if (!state_->database)
    throw RunError(ErrorKind::ConnectionClosed,
                        QStringLiteral("Recorder 6 is not connected: choose its SQL Server with the \"...\" beside "
                                       "Path To Data"),
                        error_number::kConnectionUnusable);
  return BorrowDatabase(*state_->database);
}
QString SqlServerConnection::connectionText() const { return state_->connectionText; }
QString SqlServerConnection::autoTip() const { return state_->autoTip; }
void SqlServerConnection::SetEngineMaker(EngineMaker maker) { state_->makeEngine = std::move(maker); }

std::optional<QString> SqlServerConnection::ReadSqlServer(bool askUser, bool noTimeout, Prompts& prompts,
                                                          const Clock& clock) {
  QString text = ReadSqlDataFile(state_->settingsFolder).value_or(state_->connectionText);
  // A password that an older version kept in the file is used, never shown: the text
  // offered is the one without it, and the file loses it at the next successful open.
  const ConnectionText saved = ConnectionText::Parse(text);
  QString password;
  if (saved.hasPassword()) {
    password = saved.password();
    text = saved.WithoutPassword();
  }
  if (text.isEmpty()) text = DefaultConnectionText();

  if (askUser) {
    const QString answer =
        prompts
            .AskText(QStringLiteral("Enter SQL server details (Enter ? for Automatic)"), QStringLiteral("Use SQL Server"), text)
            .value_or(QString());
    if (answer != text) password.clear();  // the file's password belongs to the file's text
    text = answer;
  }
  return state_->Open(text, noTimeout, prompts, clock, password);
}

std::optional<QString> SqlServerConnection::Connect(const QString& text, bool noTimeout, Prompts& prompts,
                                                    const Clock& clock, const QString& password) {
  return state_->Open(text, noTimeout, prompts, clock, password);
}

std::optional<QString> SqlServerConnection::State::Open(QString text, bool noTimeout, Prompts& prompts,
                                                        const Clock& clock, const QString& givenPassword) {
  if (text.isEmpty()) return std::nullopt;  // nothing opened, nothing saved
  try {
    if (text == QLatin1String("?")) text = TryAuto(winePrefix, &autoTip);
    // A text too long for ODBC is refused here, whichever way it came (typed, the
    // command line, SQLDATA.INI, the registry), before any driver sees it.
    CheckConnectionTextLength(text);
  } catch (const RunError& e) {
    prompts.ShowMessage(CannotAccessText() + QLatin1Char('\n') + e.message(), QStringLiteral("UseSQLServer"));
    return std::nullopt;
  }

  const ConnectionText parsed = ConnectionText::Parse(text);
  // The text as it is saved, shown and named in the secret store: without its password.
  const QString account = parsed.WithoutPassword();
  QString password = givenPassword.isEmpty() ? parsed.password() : givenPassword;
  bool fromStore = false;
  bool storeAsked = false;

  const std::unique_ptr<DatabaseEngine> engine = makeEngine(noTimeout ? 0 : kLoginTimeoutSeconds);
  ErrorReporter reporter(prompts, clock);
  std::unique_ptr<Database> opened;
  while (!opened) {
    try {
      opened = engine->Open(account, password);
    } catch (const RunError& e) {
      if (e.kind() != ErrorKind::ConnectFailed) {
        if (reporter.ReportError(QStringLiteral("MainForm:ReadSqlServer"), e.number(), e.message())) continue;
        return std::nullopt;
      }
      if (IsLoginRefused(e) && !parsed.integratedSecurity()) {
        // A text without a password: the one kept for it, once; then the user's.
        if (!storeAsked && password.isEmpty() && secrets) {
          storeAsked = true;
          const std::optional<QString> kept = secrets->Password(account);
          if (kept && !kept->isEmpty()) {
            password = *kept;
            fromStore = true;
            continue;
          }
        }
        storeAsked = true;
        const std::optional<QString> answer =
            prompts.AskPassword(QStringLiteral("Enter Password"), QStringLiteral("Use SQL Server"), QString());
        if (answer && !answer->isEmpty()) {
          password = *answer;
          fromStore = false;
          continue;
        }
      }
      // The driver's reason goes on the next line: a refused login, a server not found
      // and a timeout want different remedies.
      prompts.ShowMessage(CannotAccessText() + QLatin1Char('\n') + e.message(), QStringLiteral("UseSQLServer"));
      return std::nullopt;
    }
  }

  if (secrets && !password.isEmpty() && !fromStore) secrets->StorePassword(account, password);
  database = std::move(opened);  // the previous connection closes here
  connectionText = account;
  WriteSqlDataFile(settingsFolder, account);  // a folder that cannot be written keeps the old file
  return account;
}

}  // namespace fenwright
