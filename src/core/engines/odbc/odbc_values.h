#pragma once
// How ODBC's values become ours and ours become ODBC's: the kind and buffer of each
// result column, the values read from a block or whole, and the "?" values bound.

#include "engines/odbc/odbc_session.h"

#include <QString>
#include <QVariant>
#include <sql.h>
#include <sqlext.h>

namespace fenwright::odbc {

inline constexpr SQLULEN kLongText = 4000;        // texts declared longer are read whole
inline constexpr SQLULEN kLongBinary = 8000;
// Room for a long text in the block, where the driver can read a bound column again: most
// long texts (comments) are short or Null, and a longer one is read again whole.
inline constexpr SQLULEN kLongTextInBlock = 255;

// A text the driver wrote as UTF-16 code units, taken as it stands (QString::fromUtf16
// would look for a byte order mark in every value, at several times the cost of the copy).
inline QString TextOf(const char* data, qsizetype units) { return QString(reinterpret_cast<const QChar*>(data), units); }

// What a column of an SQL type becomes: its kind, the C type it is read as and its room
// in a block.
void Classify(Column& c, SQLSMALLINT type, SQLULEN size, SQLSMALLINT digits);
// A fixed-width value as the driver wrote it into a block.
QVariant FixedValue(Kind kind, const char* p);
// A column's value of the current row by SQLGetData, in as many parts as it takes
// (false when the driver fails).
bool ReadWholeValue(SQLHSTMT handle, int column, const Column& c, QVariant* out);
// Whether a bound text or binary value was longer than the room its column has in the
// block (psqlODBC gives 255 for a varchar without a length).
bool LongerThanRoom(const Column& c, SQLLEN length);
QString LongerThanDeclared(const Column& c);

// The query's "?" values bound to the statement (false when the driver refuses one).
bool BindParameters(Statement& statement, const QVariantList& values);

}  // namespace fenwright::odbc
