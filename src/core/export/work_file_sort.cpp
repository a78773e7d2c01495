#include "export/work_file_sort.h"

#include "sources/values.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>
#include <algorithm>
#include <cstring>
#include <memory>
#include <queue>
#include <vector>

namespace fenwright {
namespace {

struct SortFailure {
  QString message;
};

// The normalised key of a record, kept as a view into the record: the key bytes after
// their leading spaces, to be read as if filled with spaces to the full key length.
struct KeyView {
  const unsigned char* bytes;
  int length;
};

class KeyRule {
 public:
  KeyRule(int keyStart, int keyLength, int sortType) : offset_(keyStart - 1), length_(keyLength), numeric_(sortType != 1) {}

  // Numeric keys are formatted into scratch space owned by the caller.
  KeyView View(const unsigned char* record, unsigned char* scratch) const {
    const unsigned char* key = record + offset_;
    if (numeric_) {
      const QString text = QString::fromLatin1(reinterpret_cast<const char*>(key), length_);
      const qint64 value = RoundHalfEven(LeadingNumber(text));
      QByteArray digits = QByteArray::number(std::llabs(value)).rightJustified(length_, '0');
      if (value < 0) digits.prepend('-');
      std::memcpy(scratch, digits.constData(), length_);
      return {scratch, length_};
    }
    int lead = 0;
    while (lead < length_ && key[lead] == ' ') ++lead;
    return {key + lead, length_ - lead};
  }

  static int Compare(const KeyView& a, const KeyView& b) {
    const int common = std::min(a.length, b.length);
    if (int c = std::memcmp(a.bytes, b.bytes, common)) return c;
    // The shorter key continues with spaces.
    const KeyView& longer = a.length > b.length ? a : b;
    for (int i = common; i < longer.length; ++i) {
      if (longer.bytes[i] != ' ') {
        const int c = longer.bytes[i] < ' ' ? -1 : 1;
        return &longer == &a ? c : -c;
      }
    }
    return 0;
  }

  bool numeric() const { return numeric_; }
  int length() const { return length_; }

 private:
  int offset_;
  int length_;
  bool numeric_;
};

// File writes that count their bytes and honour the failure hook.
class CountedWriter {
 public:
  CountedWriter(const SortOptions& options, qint64& counter) : options_(options), counter_(counter) {}
  void Write(QFileDevice& file, const char* data, qint64 size) {
    if (options_.beforeWrite && !options_.beforeWrite(counter_))
      throw SortFailure{QStringLiteral("Disk full")};
    if (file.write(data, size) != size) throw SortFailure{file.errorString()};
    counter_ += size;
  }

 private:
  const SortOptions& options_;
  qint64& counter_;
};

// Reads fixed-length records from a file through a buffer of a given size.
class RunReader {
 public:
  RunReader(const QString& path, int recordLength, qint64 bufferBytes)
      : file_(path), recordLength_(recordLength), buffer_(std::max<qint64>(recordLength, bufferBytes - bufferBytes % recordLength)) {
    if (!file_.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) throw SortFailure{file_.errorString()};
  }
  bool Next() {
    pos_ += recordLength_;
    if (pos_ < filled_) return true;
    const qint64 got = file_.read(reinterpret_cast<char*>(buffer_.data()), static_cast<qint64>(buffer_.size()));
    if (got < 0) throw SortFailure{file_.errorString()};
    filled_ = got - got % recordLength_;
    pos_ = 0;
    return filled_ > 0;
  }
  const unsigned char* Record() const { return buffer_.data() + pos_; }

 private:
  QFile file_;
  int recordLength_;
  std::vector<unsigned char> buffer_;
  qint64 filled_ = 0;
  qint64 pos_ = -1;
};

class ExternalSort {
 public:
  ExternalSort(const QString& path, int recordLength, const KeyRule& rule, const SortOptions& options)
      : path_(path), recordLength_(recordLength), rule_(rule), options_(options), writer_(options_, bytesWritten_) {}

  void Run(qint64 recordCount) {
    QFile input(path_);
    if (!input.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) throw SortFailure{input.errorString()};
    const qint64 perRecord = recordLength_ + static_cast<qint64>(sizeof(Entry));
    const qint64 chunkRecords = std::max<qint64>(2, options_.memoryBudget / perRecord);

    if (recordCount <= chunkRecords) {
      // Everything fits: sort in memory and write the result straight away.
      QSaveFile output(path_);
      if (!output.open(QIODevice::WriteOnly)) throw SortFailure{output.errorString()};
      SortChunk(input, recordCount, output);
      Commit(output);
      return;
    }
    for (qint64 done = 0; done < recordCount; done += chunkRecords) {
      auto run = NewTemporary();
      SortChunk(input, std::min(chunkRecords, recordCount - done), *run);
      if (!run->flush()) throw SortFailure{run->errorString()};
      run->close();
      runs_.push_back(std::move(run));
    }
    input.close();
    records_.clear();
    records_.shrink_to_fit();
    entries_.clear();
    entries_.shrink_to_fit();
    MergeAll();
  }

 private:
  struct Entry {
    quint64 prefix;  // the first 8 key bytes, big-endian, spaces past the key's end
    quint32 index;
  };

  std::unique_ptr<QTemporaryFile> NewTemporary() {
    auto file = std::make_unique<QTemporaryFile>(path_ + QStringLiteral(".run-XXXXXX"));
    if (!file->open()) throw SortFailure{file->errorString()};
    return file;
  }

  static quint64 Prefix(const KeyView& key) {
    quint64 p = 0;
    for (int i = 0; i < 8; ++i) p = (p << 8) | (i < key.length ? key.bytes[i] : ' ');
    return p;
  }

  const unsigned char* RecordAt(quint32 index) const { return records_.data() + static_cast<qint64>(index) * recordLength_; }

  void SortChunk(QFile& input, qint64 count, QFileDevice& output) {
    records_.resize(static_cast<size_t>(count * recordLength_));
    const qint64 want = count * recordLength_;
    qint64 got = 0;
    while (got < want) {
      const qint64 n = input.read(reinterpret_cast<char*>(records_.data()) + got, want - got);
      if (n < 0) throw SortFailure{input.errorString()};
      if (n == 0) break;
      got += n;
    }
    // A short last record (the file is not a whole number of records) is read short
    // and filled with spaces.
    std::memset(records_.data() + got, ' ', static_cast<size_t>(want - got));

    const bool numeric = rule_.numeric();
    scratch_.resize(numeric ? static_cast<size_t>(2 * rule_.length()) : 0);
    entries_.resize(static_cast<size_t>(count));
    for (qint64 i = 0; i < count; ++i)
      entries_[i] = {numeric ? 0 : Prefix(rule_.View(RecordAt(static_cast<quint32>(i)), nullptr)), static_cast<quint32>(i)};
    std::sort(entries_.begin(), entries_.end(), [&](const Entry& a, const Entry& b) {
      if (!numeric && a.prefix != b.prefix) return a.prefix < b.prefix;
      unsigned char* sa = numeric ? scratch_.data() : nullptr;
      unsigned char* sb = numeric ? scratch_.data() + rule_.length() : nullptr;
      return KeyRule::Compare(rule_.View(RecordAt(a.index), sa), rule_.View(RecordAt(b.index), sb)) < 0;
    });

    std::vector<char> out;
    out.reserve(1 << 20);
    for (const Entry& e : entries_) {
      const char* r = reinterpret_cast<const char*>(RecordAt(e.index));
      out.insert(out.end(), r, r + recordLength_);
      if (out.size() >= (1 << 20)) {
        writer_.Write(output, out.data(), static_cast<qint64>(out.size()));
        out.clear();
      }
    }
    if (!out.empty()) writer_.Write(output, out.data(), static_cast<qint64>(out.size()));
  }

  void MergeAll() {
    const qint64 fanIn = std::clamp<qint64>(options_.memoryBudget / (recordLength_ * 8LL) - 1, 2, 256);
    while (true) {
      const bool last = static_cast<qint64>(runs_.size()) <= fanIn;
      std::vector<std::unique_ptr<QTemporaryFile>> group;
      const size_t take = static_cast<size_t>(std::min<qint64>(fanIn, static_cast<qint64>(runs_.size())));
      for (size_t i = 0; i < take; ++i) group.push_back(std::move(runs_[i]));
      runs_.erase(runs_.begin(), runs_.begin() + static_cast<std::ptrdiff_t>(take));
      const qint64 bufferBytes = options_.memoryBudget / static_cast<qint64>(group.size() + 1);
      if (last) {
        QSaveFile output(path_);
        if (!output.open(QIODevice::WriteOnly)) throw SortFailure{output.errorString()};
        Merge(group, output, bufferBytes);
        Commit(output);
        return;
      }
      auto merged = NewTemporary();
      Merge(group, *merged, bufferBytes);
      if (!merged->flush()) throw SortFailure{merged->errorString()};
      merged->close();
      runs_.push_back(std::move(merged));
    }
  }

  void Merge(std::vector<std::unique_ptr<QTemporaryFile>>& group, QFileDevice& output, qint64 bufferBytes) {
    std::vector<std::unique_ptr<RunReader>> readers;
    for (auto& run : group) readers.push_back(std::make_unique<RunReader>(run->fileName(), recordLength_, bufferBytes));
    const bool numeric = rule_.numeric();
    std::vector<unsigned char> scratch(numeric ? readers.size() * static_cast<size_t>(rule_.length()) : 0);
    std::vector<KeyView> keys(readers.size());
    auto keyOf = [&](size_t i) {
      keys[i] = rule_.View(readers[i]->Record(), numeric ? scratch.data() + i * rule_.length() : nullptr);
    };
    auto greater = [&](size_t a, size_t b) { return KeyRule::Compare(keys[a], keys[b]) > 0; };
    std::priority_queue<size_t, std::vector<size_t>, decltype(greater)> heap(greater);
    for (size_t i = 0; i < readers.size(); ++i)
      if (readers[i]->Next()) {
        keyOf(i);
        heap.push(i);
      }
    std::vector<char> out;
    const size_t outBytes = static_cast<size_t>(std::max<qint64>(recordLength_, bufferBytes - bufferBytes % recordLength_));
    out.reserve(outBytes);
    while (!heap.empty()) {
      const size_t i = heap.top();
      heap.pop();
      const char* r = reinterpret_cast<const char*>(readers[i]->Record());
      out.insert(out.end(), r, r + recordLength_);
      if (out.size() + recordLength_ > outBytes) {
        writer_.Write(output, out.data(), static_cast<qint64>(out.size()));
        out.clear();
      }
      if (readers[i]->Next()) {
        keyOf(i);
        heap.push(i);
      }
    }
    if (!out.empty()) writer_.Write(output, out.data(), static_cast<qint64>(out.size()));
    readers.clear();
    group.clear();  // the merged runs are removed
  }

  void Commit(QSaveFile& output) {
    if (!output.commit()) throw SortFailure{output.errorString()};
  }

  QString path_;
  int recordLength_;
  KeyRule rule_;
  const SortOptions& options_;
  qint64 bytesWritten_ = 0;
  CountedWriter writer_;
  std::vector<unsigned char> records_;
  std::vector<Entry> entries_;
  std::vector<unsigned char> scratch_;
  std::vector<std::unique_ptr<QTemporaryFile>> runs_;
};

}  // namespace

SortResult SortDataFile(const QString& filePath, int recordLength, int keyStart, int keyLength, int sortType,
                        const SortOptions& options) {
  SortResult result;
  if (recordLength <= 0 || keyStart < 1 || keyLength < 1 || keyStart - 1 + keyLength > recordLength) {
    result.ok = false;
    result.error = QStringLiteral("The sort key does not lie inside the record");
    return result;
  }
  const QFileInfo info(filePath);
  if (!info.exists()) {
    result.ok = false;
    result.error = QStringLiteral("File not found: ") + filePath;
    return result;
  }
  const qint64 recordCount = RoundHalfEven(static_cast<double>(info.size()) / recordLength);
  if (recordCount < 2) return result;
  try {
    ExternalSort sort(filePath, recordLength, KeyRule(keyStart, keyLength, sortType), options);
    sort.Run(recordCount);
    result.sorted = true;
  } catch (const SortFailure& failure) {
    result.ok = false;
    result.error = QStringLiteral("The work file could not be sorted (%1); it is left as it was").arg(failure.message);
  } catch (const std::bad_alloc&) {
    result.ok = false;
    result.error = QStringLiteral("The work file could not be sorted (out of memory); it is left as it was");
  }
  return result;
}

}  // namespace fenwright
