/*
 * Maps each result column's ODBC SQL type to a value kind, a C type, a buffer width and a "whole"
 * flag, and turns fetched bytes into QVariants. Classify decides the layout. FixedValue decodes
 * the fixed-size kinds from their C structures. ReadWholeValue fetches a value through SQLGetData,
 * in chunks for text and binary. LongerThanRoom and LongerThanDeclared detect and report a fetched
 * length that exceeds a column's room.
 */
#include "engines/odbc/odbc_values.h"

#include <QDateTime>
#include <algorithm>
#include <cstring>

namespace fenwright::odbc {

// Text gets room for its characters plus a terminator, so a VARCHAR(50) with a 2-byte SQLWCHAR
// needs 102 bytes. A size of 0 or one above kLongText marks the column whole, with width 0.
void Classify(Column& c, SQLSMALLINT type, SQLULEN size, SQLSMALLINT digits) {
  auto fixed = [&](Kind kind, SQLSMALLINT cType, size_t width) {
    c.kind = kind;
    c.cType = cType;
    c.width = width;
    c.whole = false;
  };
  auto text = [&](SQLULEN characters, bool isLong) {
    c.kind = Kind::Text;
    c.cType = SQL_C_WCHAR;
    c.whole = isLong || characters == 0 || characters > kLongText;
    c.width = c.whole ? 0 : (characters + 1) * sizeof(SQLWCHAR);
  };
  switch (type) {
    case SQL_CHAR: case SQL_VARCHAR: case SQL_WCHAR: case SQL_WVARCHAR:
      text(size, false);
      break;
    case SQL_LONGVARCHAR: case SQL_WLONGVARCHAR:
      text(size, true);
      break;
    case SQL_GUID:
      text(36, false);
      break;
    case SQL_BIT:
      fixed(Kind::Bit, SQL_C_BIT, sizeof(unsigned char));
      break;
    case SQL_TINYINT: case SQL_SMALLINT: case SQL_INTEGER:
      fixed(Kind::Int32, SQL_C_SLONG, sizeof(SQLINTEGER));
      break;
    case SQL_BIGINT:
      fixed(Kind::Int64, SQL_C_SBIGINT, sizeof(SQLBIGINT));
      break;
    case SQL_DECIMAL: case SQL_NUMERIC:
      // Scale 0 keeps exact integers: DECIMAL(9,0) becomes Int32 and DECIMAL(12,0) becomes Int64,
      // while DECIMAL(10,2) or DECIMAL(20,0) becomes a double.
      if (digits == 0 && size <= 9) fixed(Kind::Int32, SQL_C_SLONG, sizeof(SQLINTEGER));
      else if (digits == 0 && size <= 18) fixed(Kind::Int64, SQL_C_SBIGINT, sizeof(SQLBIGINT));
      else fixed(Kind::Real, SQL_C_DOUBLE, sizeof(double));
      break;
    case SQL_REAL: case SQL_FLOAT: case SQL_DOUBLE:
      fixed(Kind::Real, SQL_C_DOUBLE, sizeof(double));
      break;
    case SQL_TYPE_DATE: case SQL_DATE:
      fixed(Kind::Date, SQL_C_TYPE_DATE, sizeof(SQL_DATE_STRUCT));
      break;
    case SQL_TYPE_TIME: case SQL_TIME: case -154:  // SQL Server's time
      fixed(Kind::Time, SQL_C_TYPE_TIME, sizeof(SQL_TIME_STRUCT));
      break;
    case SQL_TYPE_TIMESTAMP: case SQL_TIMESTAMP:
      fixed(Kind::Timestamp, SQL_C_TYPE_TIMESTAMP, sizeof(SQL_TIMESTAMP_STRUCT));
      break;
    case SQL_BINARY: case SQL_VARBINARY:
      c.kind = Kind::Binary;
      c.cType = SQL_C_BINARY;
      // Binary widths are in bytes and carry no terminator.
      c.whole = size == 0 || size > kLongBinary;
      c.width = c.whole ? 0 : size;
      break;
    case SQL_LONGVARBINARY:
      c.kind = Kind::Binary;
      c.cType = SQL_C_BINARY;
      c.whole = true;
      c.width = 0;
      break;
    default:  // anything else comes as its text
      text(0, true);
      break;
  }
}

// A value of a fixed-size kind from its C structure.
QVariant FixedValue(Kind kind, const char* p) {
  // memcpy lets p point anywhere in a row buffer without meeting the struct's alignment. Text and
  // Binary are not decoded here and yield an invalid QVariant.
  switch (kind) {
    case Kind::Int32: {
      SQLINTEGER v;
      std::memcpy(&v, p, sizeof v);
      return QVariant(int(v));
    }
    case Kind::Int64: {
      SQLBIGINT v;
      std::memcpy(&v, p, sizeof v);
      return QVariant(qlonglong(v));
    }
    case Kind::Real: {
      double v;
      std::memcpy(&v, p, sizeof v);
      return QVariant(v);
    }
    case Kind::Bit:
      return QVariant(*reinterpret_cast<const unsigned char*>(p) != 0);
    case Kind::Timestamp: {
      SQL_TIMESTAMP_STRUCT t;
      std::memcpy(&t, p, sizeof t);
      // The fraction is in nanoseconds, so 123456789 becomes 123 ms.
      return QDateTime(QDate(t.year, t.month, t.day), QTime(t.hour, t.minute, t.second, int(t.fraction / 1000000)),
                       Qt::UTC);
    }
    case Kind::Date: {
      SQL_DATE_STRUCT d;
      std::memcpy(&d, p, sizeof d);
      return QDateTime(QDate(d.year, d.month, d.day), QTime(0, 0), Qt::UTC);
    }
    case Kind::Time: {
      SQL_TIME_STRUCT t;
      std::memcpy(&t, p, sizeof t);
      // A bare time is placed on 1899-12-30.
      return QDateTime(QDate(1899, 12, 30), QTime(t.hour, t.minute, t.second), Qt::UTC);
    }
    default:
      return {};
  }
}

// A column's value of the current row by SQLGetData; false when the driver fails.
bool ReadWholeValue(SQLHSTMT handle, int column, const Column& c, QVariant* out) {
  // Columns are counted from 0 here and from 1 by ODBC.
  const SQLUSMALLINT number = SQLUSMALLINT(column + 1);
  if (c.kind == Kind::Text || c.kind == Kind::Binary) {
    const bool isText = c.kind == Kind::Text;
    const size_t unit = isText ? sizeof(SQLWCHAR) : 1;
    std::vector<char> buffer(16384);
    // The driver ends each text chunk with a terminator, so a full chunk holds one SQLWCHAR less
    // than the buffer.
    const size_t room = buffer.size() - (isText ? sizeof(SQLWCHAR) : 0);  // without the terminator
    QByteArray bytes;
    for (;;) {
      SQLLEN length = 0;
      const SQLRETURN rc = SQLGetData(handle, number, c.cType, buffer.data(), SQLLEN(buffer.size()), &length);
      if (rc == SQL_NO_DATA) break;
      if (!SQL_SUCCEEDED(rc)) return false;
      if (length == SQL_NULL_DATA) {
        *out = QVariant();
        return true;
      }
      // A full chunk is kept up to room, rounded down to whole units. For example, with 2-byte
      // units and 20000 bytes of text, the first call reports 20000, which exceeds 16382, so 16382
      // bytes are kept, and the second call returns the last 3618.
      if (length == SQL_NO_TOTAL || size_t(length) > room) {  // more follows
        bytes.append(buffer.data(), qsizetype(room / unit * unit));
        continue;
      }
      bytes.append(buffer.data(), qsizetype(length));
      break;
    }
    if (!isText) *out = bytes;
    else *out = TextOf(bytes.constData(), bytes.size() / qsizetype(unit));
    return true;
  }
  // 64 aligned bytes hold any of the fixed C structures.
  alignas(8) char value[64] = {};
  SQLLEN length = 0;
  if (!SQL_SUCCEEDED(SQLGetData(handle, number, c.cType, value, sizeof value, &length))) return false;
  *out = length == SQL_NULL_DATA ? QVariant() : FixedValue(c.kind, value);
  return true;
}

// Uses the same room rule as ReadWholeValue, one terminator less for text. A reported length above
// it, or one the driver cannot tell, means the bound buffer cut the value off.
bool LongerThanRoom(const Column& c, SQLLEN length) {
  if (c.kind != Kind::Text && c.kind != Kind::Binary) return false;
  if (length == SQL_NULL_DATA) return false;
  const size_t room = c.kind == Kind::Text ? c.width - sizeof(SQLWCHAR) : c.width;
  return length == SQL_NO_TOTAL || size_t(length) > room;
}

QString LongerThanDeclared(const Column& c) {
  return QStringLiteral("The value of %1 is longer than its column's declared size.").arg(c.name);
}

}  // namespace fenwright::odbc
