#pragma once
// The first page of an Access database: its format version and its database password.
// Part of the page is obscured with RC4 under a fixed key; the Jet 4 password is further
// masked with the database's creation date.
#include <QByteArray>
#include <QString>
#include <optional>

namespace fenwright {

enum class JetVersion { Jet3, Jet4 };

struct JetHeader {
  JetVersion version;
  int pageSize;      // 2048 (Jet 3) or 4096 (Jet 4 and later)
  QString password;  // empty when the database has none
};

constexpr int kJetHeaderCryptStart = 0x18;
constexpr int kJetHeaderCryptLength = 128;  // Jet 3: 126
constexpr int kJetPasswordOffset = 0x42;
constexpr int kJetCreationDateOffset = 0x72;

// RC4 over data, in place (the same call hides and reveals).
void Rc4(QByteArrayView key, unsigned char* data, qsizetype length);
// The key of the header's obscured part.
QByteArray JetHeaderKey();

// Reads the header from the file's first bytes; nothing when they are not the first
// page of an Access database.
std::optional<JetHeader> ReadJetHeader(QByteArrayView firstPage);

// The password field as stored (before the header's RC4), for a database created at
// the given Access date value.
QByteArray EncodeJet4Password(const QString& password, double creationDate);

}  // namespace fenwright
