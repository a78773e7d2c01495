#pragma once
// The row stream between fenwright-mdb-reader and the Jet engine: the magic text, then
// per table a table record, its rows and an end record; an error record ends the
// stream early. Integers are little-endian; texts are a 32-bit length and UTF-8.
namespace fenwright::jetstream {

inline constexpr const char* kMagic = "FWMDB1\n";

enum Record : unsigned char {
  kTable = 'T',  // name, u16 column count, per column: name, u8 Access type
  kRow = 'R',    // one value per column
  kEnd = 'E',    // u64 row count
  kError = 'X',  // u32 ErrorCode, message
};

enum Value : unsigned char {
  kNull = 0,
  kInteger = 1,  // 64-bit
  kReal = 2,     // double
  kText = 3,
  kDate = 4,     // double: days since 30/12/1899
  kBool = 5,     // one byte
};

enum ErrorCode : unsigned {
  kPathNotValid = 1,
  kNotADatabase = 2,
  kTableMissing = 3,
};

}  // namespace fenwright::jetstream
