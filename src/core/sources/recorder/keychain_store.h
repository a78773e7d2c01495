#pragma once
// The desktop's secret store (the Secret Service of GNOME Keyring, KeePassXC and their
// kin, or KWallet) through QtKeychain, as the SQL Server connection's SecretStore. It is
// built as a library of its own (fenwright_keychain), so that the core and the command
// line do not carry D-Bus; the desktop program links it.
//
// Where there is no secret store (no session bus, no service, a store that stays
// locked) it fails quietly: reading finds nothing and storing keeps nothing, so the
// password is asked for. Nothing is ever written in the clear (QtKeychain's fallback to
// a settings file stays off).
#include "sources/recorder/sql_server.h"

#include <QString>

namespace fenwright {

class KeychainStore : public SecretStore {
 public:
  // service: the name the passwords are kept under; waitMilliseconds: how long a call
  // waits for the store (which may be asking the user to unlock it) before it gives up.
  explicit KeychainStore(QString service = QStringLiteral("Fenwright SQL Server"), int waitMilliseconds = 120000);

  std::optional<QString> Password(const QString& account) override;
  void StorePassword(const QString& account, const QString& password) override;

  // Why the last call found or kept nothing ("" when it succeeded), for a status line.
  // It names the store's trouble, never a password.
  const QString& lastError() const { return lastError_; }

 private:
  QString service_;
  int waitMilliseconds_;
  QString lastError_;
};

}  // namespace fenwright
