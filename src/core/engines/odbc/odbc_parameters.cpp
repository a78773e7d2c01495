/*
 * Turns a list of QVariants into the statement's parameter buffers and binds each one to its "?"
 * as an input. s.parameters is sized once before binding, so the data and length addresses handed
 * to ODBC stay put while later parameters are filled. Those buffers must live until the statement
 * executes. A failed bind returns false at once, leaving the earlier parameters bound.
 */
#include "engines/odbc/odbc_values.h"

#include <QDateTime>
#include <algorithm>
#include <cstring>

namespace fenwright::odbc {
namespace {

// Copies the value's bytes and sets the length to their count.
template <typename T>
void Store(Parameter& p, const T& value) {
  p.data.resize(sizeof value);
  std::memcpy(p.data.data(), &value, sizeof value);
  p.length = sizeof value;
}

}  // namespace

bool BindParameters(Statement& s, const QVariantList& values) {
  s.parameters.resize(size_t(values.size()));
  for (qsizetype i = 0; i < values.size(); ++i) {
    const QVariant& v = values[i];
    Parameter& p = s.parameters[size_t(i)];
    p.digits = 0;
    const int type = v.isValid() ? v.typeId() : QMetaType::UnknownType;
    switch (type) {
      // Null binds as a one-character varchar whose indicator says SQL_NULL_DATA, over a zeroed
      // one-unit buffer.
      case QMetaType::UnknownType: case QMetaType::Nullptr:
        p.cType = SQL_C_WCHAR;
        p.sqlType = SQL_VARCHAR;
        p.size = 1;
        p.data.assign(sizeof(SQLWCHAR), 0);
        p.length = SQL_NULL_DATA;
        break;
      case QMetaType::Bool:
        p.cType = SQL_C_BIT;
        p.sqlType = SQL_BIT;
        p.size = 1;
        Store(p, static_cast<unsigned char>(v.toBool()));
        break;
      case QMetaType::Int: case QMetaType::UInt: case QMetaType::Short: case QMetaType::UShort:
      case QMetaType::Char: case QMetaType::SChar: case QMetaType::UChar:
        p.cType = SQL_C_SLONG;
        p.sqlType = SQL_INTEGER;
        p.size = 10;
        // Narrow integer types are widened to 32 bits.
        Store(p, static_cast<SQLINTEGER>(v.toLongLong()));
        break;
      case QMetaType::LongLong: case QMetaType::ULongLong: case QMetaType::Long: case QMetaType::ULong:
        p.cType = SQL_C_SBIGINT;
        p.sqlType = SQL_BIGINT;
        p.size = 19;
        Store(p, static_cast<SQLBIGINT>(v.toLongLong()));
        break;
      case QMetaType::Double: case QMetaType::Float:
        p.cType = SQL_C_DOUBLE;
        p.sqlType = SQL_DOUBLE;
        p.size = 15;
        Store(p, v.toDouble());
        break;
      case QMetaType::QDate: {
        const QDate d = v.toDate();
        SQL_DATE_STRUCT value{SQLSMALLINT(d.year()), SQLUSMALLINT(d.month()), SQLUSMALLINT(d.day())};
        p.cType = SQL_C_TYPE_DATE;
        p.sqlType = SQL_TYPE_DATE;
        // Size 10 is the length of "yyyy-mm-dd".
        p.size = 10;
        Store(p, value);
        break;
      }
      case QMetaType::QDateTime: {
        const QDateTime t = v.toDateTime();
        // The parts are taken as the QDateTime holds them, without any time-zone conversion.
        // Milliseconds become nanoseconds, so 250 ms becomes 250000000.
        SQL_TIMESTAMP_STRUCT value{SQLSMALLINT(t.date().year()), SQLUSMALLINT(t.date().month()),
                                   SQLUSMALLINT(t.date().day()), SQLUSMALLINT(t.time().hour()),
                                   SQLUSMALLINT(t.time().minute()), SQLUSMALLINT(t.time().second()),
                                   SQLUINTEGER(t.time().msec()) * 1000000u};
        p.cType = SQL_C_TYPE_TIMESTAMP;
        p.sqlType = SQL_TYPE_TIMESTAMP;
        // 23 characters, "yyyy-mm-dd hh:mm:ss.fff", with 3 fractional digits.
        p.size = 23;
        p.digits = 3;
        Store(p, value);
        break;
      }
      case QMetaType::QByteArray: {
        const QByteArray bytes = v.toByteArray();
        p.cType = SQL_C_BINARY;
        p.sqlType = SQL_VARBINARY;
        // An empty array still binds size 1 over a one-byte buffer, with length 0.
        p.size = std::max<SQLULEN>(1, SQLULEN(bytes.size()));
        p.data.assign(bytes.begin(), bytes.end());
        if (p.data.empty()) p.data.push_back(0);
        p.length = SQLLEN(bytes.size());
        break;
      }
      // Any other type is sent as its text.
      default: {
        const QString text = v.toString();
        // Plain ASCII goes as varchar, so that SQL Server compares it with char and
        // varchar key columns as they are (an nvarchar value would convert the column
        // and lose its index); other text as nvarchar.
        const bool ascii = std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
        const bool isLong = text.size() > qsizetype(kLongText);
        p.cType = SQL_C_WCHAR;
        p.sqlType = ascii ? (isLong ? SQL_LONGVARCHAR : SQL_VARCHAR) : (isLong ? SQL_WLONGVARCHAR : SQL_WVARCHAR);
        // Size counts characters, at least 1. The copy includes the terminator from utf16(), and
        // length counts only the characters, so "abc" fills 8 bytes with length 6.
        p.size = std::max<SQLULEN>(1, SQLULEN(text.size()));
        const size_t bytes = size_t(text.size()) * sizeof(SQLWCHAR);
        p.data.resize(bytes + sizeof(SQLWCHAR));
        std::memcpy(p.data.data(), text.utf16(), bytes + sizeof(SQLWCHAR));
        p.length = SQLLEN(bytes);
        break;
      }
    }
    const SQLRETURN rc = SQLBindParameter(s.handle, SQLUSMALLINT(i + 1), SQL_PARAM_INPUT, p.cType, p.sqlType, p.size,
                                          p.digits, p.data.data(), SQLLEN(p.data.size()), &p.length);
    if (!SQL_SUCCEEDED(rc)) return false;
  }
  return true;
}

}  // namespace fenwright::odbc
