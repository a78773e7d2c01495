#pragma once
// Small pieces shared by the code that keeps Access tables in SQLite.
#include <QString>

struct sqlite3;

namespace fenwright {

// An identifier for SQL: in double quotes, inner quotes doubled.
QString Quoted(const QString& identifier);

// The declared SQLite type of an Access column type as the reader reports it; text
// columns compare without regard to letter case, as Access compares them.
QString DeclaredType(unsigned char accessType);

// Registers NOCASE on a connection: the letters A-Z fold to lower case, as in Access.
void UseAccessNoCase(sqlite3* db);

}  // namespace fenwright
