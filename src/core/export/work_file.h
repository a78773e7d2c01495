#pragma once
// The work file "dataout.wrk": fixed-length 307-byte records of symbol (8), species
// name (255), grid reference (32) and date (12), in Windows-1252, no separators.
#include "sources/occurrence.h"
#include "export/symbol_assignment.h"
#include "export/work_file_sort.h"

#include <QByteArray>
#include <QString>
#include <memory>

namespace fenwright {

struct WorkRecordLayout {
  static constexpr int kSymbol = 8;
  static constexpr int kSpeciesName = 255;
  static constexpr int kGridRef = 32;
  static constexpr int kRecordDate = 12;
  static constexpr int kLength = kSymbol + kSpeciesName + kGridRef + kRecordDate;  // 307
  static constexpr int kSymbolAt = 0;
  static constexpr int kSpeciesNameAt = 8;
  static constexpr int kGridRefAt = 263;
  static constexpr int kRecordDateAt = 295;
  static constexpr int kSortKeyStart = 9;  // 1-based, as the sort takes it
  static constexpr int kSortKeyLength = kSpeciesName + kGridRef;
};

inline const QString& MissingGridRef() {
  static const QString kMissing = QStringLiteral("ZZ9999999999");
  return kMissing;
}

// One record's bytes: each field converted to Windows-1252, cut at its width,
// left-aligned and filled with spaces.
QByteArray EncodeWorkRecord(const QString& symbol, const QString& speciesName, const QString& gridRef,
                            const QString& recordDate);
void EncodeWorkRecordInto(char* out, const QString& symbol, const QString& speciesName, const QString& gridRef,
                          const QString& recordDate);

// Writes the work file. Records are gathered and sorted by species name and grid
// reference as they arrive (full chunks on a second thread), and Close writes the work
// file in sorted order, so the run needs no second pass over an unsorted file. Failures
// throw RunError; after one the writer is failed() and takes no more records.
class WorkFileWriter {
 public:
  explicit WorkFileWriter(SortOptions options = {}) : options_(std::move(options)) {}
  ~WorkFileWriter();
  WorkFileWriter(const WorkFileWriter&) = delete;
  WorkFileWriter& operator=(const WorkFileWriter&) = delete;

  // Checks that the file can be written (creating it when missing) and starts its new
  // records. An earlier file stays as it was until Close replaces it whole with them.
  void Open(const QString& path);
  void Append(const QString& symbol, const QString& speciesName, const QString& gridRef, const QString& recordDate);
  // Writes the sorted work file; onSorted sees the sorted records as they are written.
  // A second call does nothing; after a failure it fails again.
  void Close(const RecordSorter::SortedBlock& onSorted = {});
  bool isOpen() const { return sorter_ != nullptr; }
  bool failed() const { return failed_; }

 private:
  SortOptions options_;
  QString path_;
  std::unique_ptr<RecordSorter> sorter_;
  bool failed_ = false;
};

// AddWorkRecord: assigns the symbol and appends the occurrence when it is plotted.
class RecordBuilder {
 public:
  RecordBuilder(const SymbolAssigner& symbols, WorkFileWriter& file) : symbols_(symbols), file_(file) {}

  // True when a record was written.
  bool AddWorkRecord(const Occurrence& occurrence);
  qint64 RecordCount() const { return recordCount_; }
  bool fileFailed() const { return file_.failed(); }

 private:
  const SymbolAssigner& symbols_;
  WorkFileWriter& file_;
  qint64 recordCount_ = 0;
};

}  // namespace fenwright
