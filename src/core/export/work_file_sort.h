#pragma once
// Sorts a file of fixed-length records in place on disk by a key at a fixed position,
// with a fixed memory budget: sorted runs are written beside the file, merged, and the
// sorted file replaces the original atomically. A failed sort leaves the original file
// as it was.
#include <QString>
#include <functional>

namespace fenwright {

struct SortOptions {
  qint64 memoryBudget = 64LL * 1024 * 1024;
  // Called before every write of the sort with the bytes it has written so far; false
  // makes that write fail (tests inject disk failures with it).
  std::function<bool(qint64 bytesWritten)> beforeWrite;
};

struct SortResult {
  bool ok = true;
  bool sorted = false;  // false when the file held fewer than 2 records
  QString error;
};

// Text order (sortType 1): the key is the keyLength bytes from the 1-based keyStart,
// leading and trailing spaces removed, filled with spaces to keyLength, compared as
// bytes. Other sort types read the key as a number, zero-filled to keyLength digits.
// Records with equal keys may end up in either order.
SortResult SortDataFile(const QString& filePath, int recordLength, int keyStart, int keyLength, int sortType = 1,
                        const SortOptions& options = {});

}  // namespace fenwright
