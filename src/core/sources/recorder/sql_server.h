#pragma once
// The program's SQL Server connection for Recorder 6: typed, kept in SQLDATA.INI or built
// from Recorder 6's registry values ("?"), opened once and shared by every Recorder 6
// query of the program until it ends or a new connection replaces it. It also keeps the
// preferred-name switch of the species names, which lives as long as the program.
//
// A password inside the connection text is never written to SQLDATA.INI, to a settings
// file, to a log or to the screen: the file keeps the text without it, the password goes
// to the desktop's secret store where there is one (SecretStore), and is otherwise asked
// for when a connection needs it.
#include "engines/database.h"

#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

namespace fenwright {

class Clock;
class Prompts;

// Passwords kept between runs of the program, by account (the connection text without
// its password). The desktop's implementation is the Secret Service (QtKeychain).
class SecretStore {
 public:
  virtual ~SecretStore() = default;
  virtual std::optional<QString> Password(const QString& account) = 0;
  virtual void StorePassword(const QString& account, const QString& password) = 0;
};

// As the SQL Server engine of the program's engine set (EngineKind::Odbc) it hands its
// open connection to every Open: a run and the lists use the connection as they find it
// and never open another.
class SqlServerConnection : public DatabaseEngine {
 public:
  // settingsFolder holds SQLDATA.INI; winePrefix the registry files TryAuto reads.
  SqlServerConnection(QString settingsFolder, QString winePrefix, SecretStore* secrets = nullptr);
  ~SqlServerConnection();

  // ReadSqlServer: the connection text from SQLDATA.INI (or the default
  // "Provider=SQLOLEDB.1;Data Source =;Initial Catalog=NBNDATA;User ID=sa"); with
  // askUser, the input box "Enter SQL server details (Enter ? for Automatic)", "Use SQL
  // Server" offers it; "?" is replaced by TryAuto's text. The connection is opened
  // (connection timeout 100 seconds, none with noTimeout; no command timeout), the text
  // saved to SQLDATA.INI without its password, and the text to show as the data path
  // (without its password) returned. No value when the answer was empty or the
  // connection could not be opened: then "The Program Cannot Access The Sql Server
  // Database" (title "UseSQLServer") was shown, or for another failure the error report
  // ("MainForm:ReadSqlServer"); the previous connection and SQLDATA.INI stay as they were.
  std::optional<QString> ReadSqlServer(bool askUser, bool noTimeout, Prompts& prompts, const Clock& clock);

  // Opens a given connection text as ReadSqlServer does after its question (the command
  // line's way in). password, when not empty, stands in for a password the text lacks
  // (or takes the place of its own).
  std::optional<QString> Connect(const QString& text, bool noTimeout, Prompts& prompts, const Clock& clock,
                                 const QString& password = {});

  // The open connection; null before the first successful ReadSqlServer or Connect.
  Database* database() const;
  // A handle on the open connection, whatever text and password are given (closing it
  // leaves the connection open); ConnectionClosed (3709) when none is open.
  std::unique_ptr<Database> Open(const QString& connection, const QString& password) override;
  // The connection text in use, without its password.
  QString connectionText() const;
  // The tip TryAuto last gave (database + " On " + server) for the data-path browse
  // button; empty until "?" was used.
  QString autoTip() const;

  // The engine that opens the connection, made for a login timeout in seconds (100, or
  // 0 for no limit): the ODBC engine unless a test puts another in its place.
  using EngineMaker = std::function<std::unique_ptr<DatabaseEngine>(int loginTimeoutSeconds)>;
  void SetEngineMaker(EngineMaker maker);

  // The preferred-name switch: once on, species names are preferred names until the
  // program ends.
  bool preferredNames = false;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// TryAuto: "Provider=SQLOLEDB.1;Data Source =" + server + ";Initial Catalog=" + database +
// ";User ID=sa" from Recorder 6's registry values "Server Name" (default "No Server") and
// "Database Name" (default "NBNData") under HKEY_LOCAL_MACHINE\SOFTWARE\Dorset
// Software\Recorder 6 (or its Wow6432Node twin) in the Wine prefix's system.reg. tip
// receives database + " On " + server. A value of a type that cannot be read leaves its
// part empty; a registry file that cannot be read at all throws (FileAccess).
QString TryAuto(const QString& winePrefix, QString* tip = nullptr);

// GetRegistryValue: one value of a key in a Wine registry file (system.reg), converted
// by its type: 1 and 2 text, 3 bytes, 4 a signed 32-bit number (0xFFFFFFFF is -1), 7 the
// texts with their zero separators; the default when the key or value is missing.
// Throws RunError 1001 "Unsupported value type" for any other type, and FileAccess for a
// registry file that is not a regular file or is too large (ReadRegistryFile).
QVariant GetRegistryValue(const QString& registryFile, const QString& keyPath, const QString& valueName,
                          const QVariant& defaultValue = {});

// SqlDataFile: SQLDATA.INI in the settings folder, one line, the connection text. Read
// gives the first line (nothing when the file is missing); Write replaces the file
// atomically with the text given, which the caller has stripped of its password.
std::optional<QString> ReadSqlDataFile(const QString& settingsFolder);
bool WriteSqlDataFile(const QString& settingsFolder, const QString& text);

}  // namespace fenwright
