#pragma once
// Sorting files of fixed-length records by a key at a fixed position, under a fixed
// memory budget: records are gathered in chunks, each chunk is sorted and written as a
// run beside the target file, the runs are merged, and the sorted file replaces the
// target atomically. A failed sort leaves the original file as it was. Failures are
// thrown as RunError.
#include <QString>
#include <functional>
#include <memory>

namespace fenwright {

struct SortOptions {
  qint64 memoryBudget = 64LL * 1024 * 1024;
  // Called before every write of the sort with the bytes it has written so far; false
  // makes that write fail (tests inject disk failures with it).
  std::function<bool(qint64 bytesWritten)> beforeWrite;
};

// Text order (sortType 1): the key is the keyLength bytes from the 1-based keyStart,
// leading and trailing spaces removed, filled with spaces to keyLength, compared as
// bytes. Other sort types read the key as a number, zero-filled to keyLength digits.
// Records with equal keys are ordered by their other bytes, so the sorted file does not
// depend on the order the records came in. True when the file was sorted; false when it
// held fewer than 2 records and was left untouched. A failure (RunError) leaves the file
// as it was.
bool SortDataFile(const QString& filePath, int recordLength, int keyStart, int keyLength, int sortType = 1,
                        const SortOptions& options = {});

// Sorts records as they arrive: full chunks are sorted and written as runs on a second
// thread while the caller goes on, and Finish writes the target file in key order.
class RecordSorter {
 public:
  RecordSorter(const QString& targetPath, int recordLength, int keyStart, int keyLength, int sortType,
               const SortOptions& options);
  ~RecordSorter();  // removes runs left by an unfinished sort
  RecordSorter(const RecordSorter&) = delete;
  RecordSorter& operator=(const RecordSorter&) = delete;

  // Room for the next record; it counts once Commit is called.
  char* NextRecord();
  void Commit();
  // Writes the target file (atomically) with every record in key order. onSorted, when
  // given, sees the sorted records as they are written, in blocks of whole records.
  using SortedBlock = std::function<void(const char* records, qint64 bytes)>;
  void Finish(const SortedBlock& onSorted = {});

 private:
  class Engine;
  std::unique_ptr<Engine> engine_;
};

}  // namespace fenwright
