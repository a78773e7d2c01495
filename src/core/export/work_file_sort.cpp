#include "export/work_file_sort.h"

#include "base/run_error.h"
#include "base/values.h"
#include "export/replacing_file.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QtEndian>

#include "base/temporary_files.h"
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <future>
#include <vector>

#ifdef Q_OS_LINUX
#include <sys/mman.h>
#endif

namespace fenwright {
namespace {

// A sort's own failure: a file of its runs or its target that cannot be written or read.
RunError SortFailure(const QString& why) { return RunError(ErrorKind::SortFailed, why); }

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
  int offset() const { return offset_; }

 private:
  int offset_;
  int length_;
  bool numeric_;
};

// A growing byte buffer whose new room is not zero-filled: records are copied and
// packed into it by the million.
class ByteBuffer {
 public:
  char* data() { return bytes_.get(); }
  const char* data() const { return bytes_.get(); }
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  void clear() { size_ = 0; }
  void reserve(size_t capacity) {
    if (capacity <= capacity_) return;
    std::unique_ptr<char[]> grown(new char[capacity]);
    if (size_ > 0) std::memcpy(grown.get(), bytes_.get(), size_);
    bytes_ = std::move(grown);
    capacity_ = capacity;
  }
  // Room for n more bytes at the end, counted in the size.
  char* Extend(size_t n) {
    if (size_ + n > capacity_) reserve(std::max(2 * capacity_, size_ + n));
    char* at = bytes_.get() + size_;
    size_ += n;
    return at;
  }
  void Shrink(size_t size) { size_ = std::min(size, size_); }
  void swap(ByteBuffer& other) noexcept {
    std::swap(bytes_, other.bytes_);
    std::swap(size_, other.size_);
    std::swap(capacity_, other.capacity_);
  }

 private:
  std::unique_ptr<char[]> bytes_;
  size_t size_ = 0;
  size_t capacity_ = 0;
};

// Runs hold their records packed: fixed-length records are mostly space padding, so a
// record is stored as alternating counts of literal bytes and of spaces (each at most
// 255). The record is scanned eight bytes at a time; only a run of spaces that fills a
// whole word ends a literal, so the few spaces inside names stay literal bytes.
void PackRecord(const unsigned char* record, int length, ByteBuffer& out) {
  const size_t start = out.size();
  char* p = out.Extend(2 * static_cast<size_t>(length) + 2);  // room for the worst case
  const char* const first = p - start;
  const unsigned char* r = record;
  const unsigned char* const end = record + length;
  constexpr quint64 kEightSpaces = 0x2020202020202020ULL;
  const auto eightSpaces = [](const unsigned char* at) {
    quint64 word;
    std::memcpy(&word, at, 8);
    return word == kEightSpaces;
  };
  while (r < end) {
    // The literal: up to a word of spaces (or the end), less the spaces before it.
    const unsigned char* const literal = r;
    const unsigned char* const literalLimit = std::min(end, literal + 255);
    const unsigned char* stop = literal;
    while (stop + 8 <= literalLimit && !eightSpaces(stop)) stop += 8;
    if (stop + 8 > literalLimit) {
      stop = literalLimit;
      if (literalLimit == end) {
        // The record's last bytes: trailing spaces are counted, not copied.
        while (stop > literal && stop[-1] == ' ') --stop;
      }
    } else {
      while (stop > literal && stop[-1] == ' ') --stop;
    }
    *p++ = static_cast<char>(stop - literal);
    std::memcpy(p, literal, static_cast<size_t>(stop - literal));
    p += stop - literal;
    r = stop;
    if (r >= end) break;
    // The spaces that follow it.
    const unsigned char* const spaces = r;
    const unsigned char* const spaceLimit = std::min(end, spaces + 255);
    while (r + 8 <= spaceLimit && eightSpaces(r)) r += 8;
    while (r < spaceLimit && *r == ' ') ++r;
    *p++ = static_cast<char>(r - spaces);
  }
  out.Shrink(static_cast<size_t>(p - first));
}

// Reads the packed records of a run through a buffer of a given size.
class RunReader {
 public:
  RunReader(const QString& path, int recordLength, qint64 bufferBytes)
      : file_(path),
        recordLength_(recordLength),
        worst_(2 * static_cast<qint64>(recordLength) + 2),
        capacity_(std::max<qint64>(4 * recordLength, bufferBytes)),
        buffer_(static_cast<size_t>(capacity_ + kSlack)),
        record_(static_cast<size_t>(recordLength + kSlack)) {
    if (!file_.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) throw SortFailure(file_.errorString());
  }
  bool Next() {
    // The next record's worst case is had in the buffer, or at the run's end what is left.
    if (end_ - pos_ < worst_ && !Available(worst_) && pos_ == end_) return false;
    Unpack(std::min(worst_, end_ - pos_));
    return true;
  }
  const unsigned char* Record() const { return record_.data(); }

 private:
  // Room past the buffer's and the record's end for the last word of a piece.
  static constexpr qint64 kSlack = 8;

  // Unpacks the record at the buffer's position from the `held` bytes there, without a
  // check of the buffer per piece. Each piece is written in whole words, up to seven bytes
  // past its end, which the next piece (or the slack) takes: the pieces are written in
  // order. A piece is read in whole words too, into the slack past the bytes held.
  void Unpack(qint64 held) {
    const unsigned char* in = buffer_.data() + pos_;
    const unsigned char* const limit = in + held;  // a sound record never reads further
    unsigned char* const out = record_.data();
    constexpr quint64 kEightSpaces = 0x2020202020202020ULL;
    const auto damaged = [] { return SortFailure(QStringLiteral("a sort run is damaged")); };
    // Past the bytes held: the run ended inside the record, or, with a worst case held,
    // it is damaged.
    const auto cut = [&] {
      return held < worst_ ? SortFailure(QStringLiteral("a sort run ended inside a record")) : damaged();
    };
    int filled = 0;
    while (true) {
      if (in >= limit) throw cut();
      const int literal = *in++;
      if (literal > recordLength_ - filled) throw damaged();
      if (in + literal > limit) throw cut();
      for (int i = 0; i < literal; i += 8) std::memcpy(out + filled + i, in + i, 8);
      in += literal;
      filled += literal;
      if (filled == recordLength_) break;
      if (in >= limit) throw cut();
      const int spaces = *in++;
      if (spaces > recordLength_ - filled) throw damaged();
      for (int i = 0; i < spaces; i += 8) std::memcpy(out + filled + i, &kEightSpaces, 8);
      filled += spaces;
      if (filled == recordLength_) break;
    }
    pos_ = in - buffer_.data();
  }

  // Whether n more bytes can be had, reading on when the buffer runs low.
  bool Available(qint64 n) {
    if (end_ - pos_ >= n) return true;
    std::memmove(buffer_.data(), buffer_.data() + pos_, static_cast<size_t>(end_ - pos_));
    end_ -= pos_;
    pos_ = 0;
    while (end_ < n) {
      const qint64 got = file_.read(reinterpret_cast<char*>(buffer_.data()) + end_, capacity_ - end_);
      if (got < 0) throw SortFailure(file_.errorString());
      if (got == 0) return false;
      end_ += got;
    }
    return true;
  }

  QFile file_;
  int recordLength_;
  qint64 worst_;     // the most bytes a packed record takes
  qint64 capacity_;  // the buffer's bytes that reads fill
  std::vector<unsigned char> buffer_;
  std::vector<unsigned char> record_;
  qint64 pos_ = 0;
  qint64 end_ = 0;
};

// A chunk's memory, in whole huge pages where the system offers them: the chunk is
// written through once per run, and tens of thousands of small page faults cost more
// than the records' copying.
unsigned char* AllocateRecords(size_t bytes) {
  void* p = nullptr;
#ifdef Q_OS_LINUX
  constexpr size_t kHugePage = 2 << 20;
  if (bytes >= 4 * kHugePage) {  // a small budget is kept to, not rounded up
    const size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
    p = std::aligned_alloc(kHugePage, rounded);
    if (p) madvise(p, rounded, MADV_HUGEPAGE);  // only advice: without it the pages are small
  }
#endif
  if (!p) p = std::malloc(bytes);
  if (!p) throw std::bad_alloc();
  return static_cast<unsigned char*>(p);
}

// Asks the processor to start loading a record that will be read soon.
inline void Prefetch(const unsigned char* record, int length) {
#if defined(__GNUC__) || defined(__clang__)
  for (int line = 0; line < length; line += 64) __builtin_prefetch(record + line);
#else
  (void)record;
  (void)length;
#endif
}

// One chunk of records in memory with its sort index.
struct Chunk {
  struct Entry {
    quint64 prefix;  // the first 8 key bytes, big-endian, spaces past the key's end
    quint32 index;
    quint32 lead;    // leading spaces of the key
  };
  struct Free {
    void operator()(unsigned char* p) const { std::free(p); }
  };
  std::unique_ptr<unsigned char[], Free> records;  // not zero-filled: every byte is set before use
  qint64 capacity = 0;
  qint64 count = 0;
  std::vector<Entry> entries;
};

// Writes buffers to a file on a second thread, so that the merge goes on while the
// system copies the last buffer. At most one buffer is in flight.
class BackgroundWriter {
 public:
  using WriteFn = std::function<void(QFileDevice&, const char*, qint64)>;
  BackgroundWriter(QFileDevice& file, WriteFn write) : file_(file), write_(std::move(write)) {}
  ~BackgroundWriter() {
    if (pending_.valid()) {
      try {
        pending_.get();
      } catch (...) {
        // Only waited for here, on the way out of a sort that already failed: its own
        // error is the one reported.
      }
    }
  }
  // Hands the buffer over and gives back an empty one to fill next.
  void Submit(ByteBuffer& buffer) {
    Drain();
    inFlight_.swap(buffer);
    buffer.clear();
    pending_ = std::async(std::launch::async, [this] { write_(file_, inFlight_.data(), static_cast<qint64>(inFlight_.size())); });
  }
  void Drain() {
    if (pending_.valid()) pending_.get();  // rethrows the write's failure
  }

 private:
  QFileDevice& file_;
  WriteFn write_;
  ByteBuffer inFlight_;
  std::future<void> pending_;
};

}  // namespace

class RecordSorter::Engine {
 public:
  Engine(const QString& targetPath, int recordLength, int keyStart, int keyLength, int sortType,
         const SortOptions& options)
      : target_(targetPath), recordLength_(recordLength), rule_(keyStart, keyLength, sortType), options_(options) {
    // Two chunks share the budget: one fills while the other is sorted and written.
    const qint64 perRecord = recordLength_ + static_cast<qint64>(sizeof(Chunk::Entry));
    chunkRecords_ = std::max<qint64>(2, options_.memoryBudget / 2 / perRecord);
    for (Chunk& c : chunks_) c.capacity = chunkRecords_;
  }

  ~Engine() {
    if (pending_.valid()) {
      try {
        pending_.get();
      } catch (...) {
        // As in the writer: the sort is being abandoned and its own error reported.
      }
    }
  }

  char* NextRecord() {
    Chunk& c = Filling();
    if (c.count == c.capacity) {
      Spill();
      return NextRecord();
    }
    if (!c.records) c.records.reset(AllocateRecords(static_cast<size_t>(c.capacity * recordLength_)));
    return reinterpret_cast<char*>(c.records.get() + c.count * recordLength_);
  }
  void Commit() { ++Filling().count; }

  void Finish(const SortedBlock& onSorted) {
    Wait();
    onSorted_ = onSorted;
    Chunk& last = Filling();
    if (runs_.empty()) {
      // Everything fits in memory: one sorted write of the target.
      ReplacingFile output(target_);
      output.setExchanged(true);
      if (!output.open()) throw SortFailure(output.errorString());
      SortAndWrite(last, output, false, true);
      if (!output.commit()) throw SortFailure(output.errorString());
      last.count = 0;
      return;
    }
    if (last.count > 0) {
      SpillNow(last);
      last.count = 0;
    }
    for (Chunk& c : chunks_) {  // the merge takes the whole budget
      c.records.reset();
      c.entries = {};
    }
    MergeAll();
  }

 private:
  Chunk& Filling() { return chunks_[filling_]; }

  void Wait() {
    if (pending_.valid()) pending_.get();  // rethrows a failure of the background write
  }

  // The full chunk is sorted and written on the second thread; the other one fills.
  void Spill() {
    Wait();
    Chunk& full = Filling();
    filling_ = 1 - filling_;
    Filling().count = 0;
    auto run = NewTemporary();
    QTemporaryFile* file = run.get();
    runs_.push_back(std::move(run));
    pending_ = std::async(std::launch::async, [this, &full, file] {
      SortAndWrite(full, *file, true);
      if (!file->flush()) throw SortFailure(file->errorString());
      file->close();
      full.count = 0;
    });
  }

  void SpillNow(Chunk& chunk) {
    auto run = NewTemporary();
    SortAndWrite(chunk, *run, true);
    if (!run->flush()) throw SortFailure(run->errorString());
    run->close();
    runs_.push_back(std::move(run));
  }

  std::unique_ptr<QTemporaryFile> NewTemporary() {
    auto file = std::make_unique<RegisteredTemporaryFile>(TemporaryTemplate(target_, QStringLiteral("run")));
    if (!file->open()) throw SortFailure(file->errorString());
    return file;
  }

  void Write(QFileDevice& file, const char* data, qint64 size) {
    if (options_.beforeWrite && !options_.beforeWrite(bytesWritten_)) throw SortFailure(QStringLiteral("Disk full"));
    if (file.write(data, size) != size) throw SortFailure(file.errorString());
    bytesWritten_ += size;
  }

  // Records with equal keys are ordered by the bytes before and after the key, so that
  // the sorted file depends only on the records, not on the order they came in.
  int RestCompare(const unsigned char* a, const unsigned char* b) const {
    const int offset = rule_.offset(), end = offset + rule_.length();
    if (const int c = std::memcmp(a, b, static_cast<size_t>(offset))) return c;
    return std::memcmp(a + end, b + end, static_cast<size_t>(recordLength_ - end));
  }

  static quint64 Prefix(const KeyView& key) {
    quint64 p = 0;
    for (int i = 0; i < 8; ++i) p = (p << 8) | (i < key.length ? key.bytes[i] : ' ');
    return p;
  }

  const unsigned char* RecordOf(const Chunk& c, const Chunk::Entry& e) const {
    return c.records.get() + static_cast<qint64>(e.index) * recordLength_;
  }

  // Eight key bytes from position depth of an entry's normalised key, big-endian, with
  // spaces past the key's end.
  quint64 KeyWordAt(const Chunk& c, const Chunk::Entry& e, int depth) const {
    const unsigned char* key = RecordOf(c, e) + rule_.offset() + e.lead;
    const int length = rule_.length() - static_cast<int>(e.lead);
    if (depth + 8 <= length) {
      quint64 word;
      std::memcpy(&word, key + depth, 8);
      return qFromBigEndian(word);
    }
    quint64 p = 0;
    for (int i = depth; i < depth + 8; ++i) p = (p << 8) | (i < length ? key[i] : ' ');
    return p;
  }

  // Sorts entries whose normalised keys agree before depth and whose prefix holds the
  // eight key bytes from depth: by those bytes first, then each group that ties on them
  // by the bytes that follow, from the first position where the group's keys differ.
  // Equal keys are ordered by the rest of the record. Records that share a long species
  // name are so compared a word at a time, not a whole key per comparison.
  void SortByKeyFrom(Chunk& c, Chunk::Entry* begin, Chunk::Entry* end, int depth) {
    std::sort(begin, end, [](const Chunk::Entry& a, const Chunk::Entry& b) { return a.prefix < b.prefix; });
    const int length = rule_.length();
    for (Chunk::Entry* group = begin; group < end;) {
      Chunk::Entry* groupEnd = group + 1;
      while (groupEnd < end && groupEnd->prefix == group->prefix) ++groupEnd;
      if (groupEnd - group > 1) {
        // Skip the words every key of the group shares: the first word where any key
        // differs from the group's first one.
        int next = length;
        for (Chunk::Entry* e = group + 1; e < groupEnd && next > depth + 8; ++e) {
          if (e + 8 < groupEnd) Prefetch(RecordOf(c, e[8]) + rule_.offset() + depth, std::min(length - depth, 4 * 64));
          int at = depth + 8;
          while (at < next && KeyWordAt(c, *e, at) == KeyWordAt(c, *group, at)) at += 8;
          next = std::min(next, at);
        }
        if (next < length) {
          for (Chunk::Entry* e = group; e < groupEnd; ++e) e->prefix = KeyWordAt(c, *e, next);
          SortByKeyFrom(c, group, groupEnd, next);
        } else {
          std::sort(group, groupEnd, [&](const Chunk::Entry& a, const Chunk::Entry& b) {
            return RestCompare(RecordOf(c, a), RecordOf(c, b)) < 0;
          });
        }
      }
      group = groupEnd;
    }
  }

  void SortAndWrite(Chunk& c, QFileDevice& output, bool packed, bool final = false) {
    const auto at = [&](quint32 index) { return c.records.get() + static_cast<qint64>(index) * recordLength_; };
    c.entries.resize(static_cast<size_t>(c.count));
    const bool numeric = rule_.numeric();
    for (qint64 i = 0; i < c.count; ++i) {
      const auto index = static_cast<quint32>(i);
      if (numeric) {
        c.entries[i] = {0, index, 0};
      } else {
        const KeyView key = rule_.View(at(index), nullptr);
        c.entries[i] = {Prefix(key), index, static_cast<quint32>(rule_.length() - key.length)};
      }
    }
    if (numeric) {
      std::vector<unsigned char> scratch(2 * static_cast<size_t>(rule_.length()));
      std::sort(c.entries.begin(), c.entries.end(), [&](const Chunk::Entry& a, const Chunk::Entry& b) {
        if (const int k = KeyRule::Compare(rule_.View(at(a.index), scratch.data()),
                                           rule_.View(at(b.index), scratch.data() + rule_.length())))
          return k < 0;
        return RestCompare(at(a.index), at(b.index)) < 0;
      });
    } else {
      SortByKeyFrom(c, c.entries.data(), c.entries.data() + c.entries.size(), 0);
    }
    // One spill at a time uses this buffer, so its pages are reused from run to run.
    ByteBuffer& out = sortOut_;
    out.clear();
    out.reserve(1 << 20);
    const size_t count = c.entries.size();
    for (size_t i = 0; i < count; ++i) {
      // The records are visited in key order, all over the chunk: ask for the ones a
      // few places ahead before they are needed.
      if (i + 8 < count) Prefetch(at(c.entries[i + 8].index), recordLength_);
      const unsigned char* r = at(c.entries[i].index);
      if (packed) PackRecord(r, recordLength_, out);
      else std::memcpy(out.Extend(static_cast<size_t>(recordLength_)), r, static_cast<size_t>(recordLength_));
      if (out.size() >= (1 << 20)) {
        if (final && onSorted_) onSorted_(out.data(), static_cast<qint64>(out.size()));
        Write(output, out.data(), static_cast<qint64>(out.size()));
        out.clear();
      }
    }
    if (!out.empty()) {
      if (final && onSorted_) onSorted_(out.data(), static_cast<qint64>(out.size()));
      Write(output, out.data(), static_cast<qint64>(out.size()));
    }
  }

  void MergeAll() {
    const qint64 fanIn = std::clamp<qint64>(options_.memoryBudget / (recordLength_ * 8LL) - 1, 2, 256);
    while (true) {
      const bool last = static_cast<qint64>(runs_.size()) <= fanIn;
      std::vector<std::unique_ptr<QTemporaryFile>> group;
      const size_t take = static_cast<size_t>(std::min<qint64>(fanIn, static_cast<qint64>(runs_.size())));
      for (size_t i = 0; i < take; ++i) group.push_back(std::move(runs_[i]));
      runs_.erase(runs_.begin(), runs_.begin() + static_cast<std::ptrdiff_t>(take));
      // The merge holds less than the chunks did: the output's two buffers, a sixteenth
      // left for what the sorted records are handed to (the DMAP files' writer), and the
      // rest shared by the readers, at most 1 MiB each (packed runs are small).
      const qint64 bufferBytes = std::min<qint64>(
          1 << 20, (options_.memoryBudget - 2 * OutputBytes() - options_.memoryBudget / 16) /
                       static_cast<qint64>(group.size()));
      if (last) {
        ReplacingFile output(target_);
        output.setExchanged(true);
        if (!output.open()) throw SortFailure(output.errorString());
        Merge(group, output, bufferBytes, false);
        if (!output.commit()) throw SortFailure(output.errorString());
        return;
      }
      auto merged = NewTemporary();
      Merge(group, *merged, bufferBytes, true);
      if (!merged->flush()) throw SortFailure(merged->errorString());
      merged->close();
      runs_.push_back(std::move(merged));
    }
  }

  // Each of the merge's two output buffers.
  qint64 OutputBytes() const {
    return std::max<qint64>(4 * recordLength_, std::min<qint64>(4 << 20, options_.memoryBudget / 8));
  }

  void Merge(std::vector<std::unique_ptr<QTemporaryFile>>& group, QFileDevice& output, qint64 bufferBytes, bool packed) {
    std::vector<std::unique_ptr<RunReader>> readers;
    for (auto& run : group) readers.push_back(std::make_unique<RunReader>(run->fileName(), recordLength_, bufferBytes));
    const bool numeric = rule_.numeric();
    std::vector<unsigned char> scratch(numeric ? readers.size() * static_cast<size_t>(rule_.length()) : 0);
    std::vector<KeyView> keys(readers.size());
    std::vector<quint64> prefixes(readers.size());
    auto keyOf = [&](size_t i) {
      keys[i] = rule_.View(readers[i]->Record(), numeric ? scratch.data() + i * rule_.length() : nullptr);
      prefixes[i] = Prefix(keys[i]);
    };
    auto less = [&](size_t a, size_t b) {
      if (prefixes[a] != prefixes[b]) return prefixes[a] < prefixes[b];
      if (const int k = KeyRule::Compare(keys[a], keys[b])) return k < 0;
      return RestCompare(readers[a]->Record(), readers[b]->Record()) < 0;
    };
    // A binary heap of the readers by their current record; the smallest is taken and
    // its reader's next record sifted down from the top in one pass.
    std::vector<size_t> heap;
    for (size_t i = 0; i < readers.size(); ++i)
      if (readers[i]->Next()) {
        keyOf(i);
        heap.push_back(i);
      }
    const auto siftDown = [&](size_t at) {
      const size_t n = heap.size(), moving = heap[at];
      while (true) {
        size_t child = 2 * at + 1;
        if (child >= n) break;
        if (child + 1 < n && less(heap[child + 1], heap[child])) ++child;
        if (!less(heap[child], moving)) break;
        heap[at] = heap[child];
        at = child;
      }
      heap[at] = moving;
    };
    for (size_t at = heap.size() / 2; at-- > 0;) siftDown(at);
    // Two output buffers: one fills while the other is written.
    ByteBuffer out;
    const size_t outBytes = static_cast<size_t>(OutputBytes());
    out.reserve(outBytes);
    BackgroundWriter writer(output, [this](QFileDevice& f, const char* d, qint64 n) { Write(f, d, n); });
    while (!heap.empty()) {
      const size_t i = heap.front();
      const unsigned char* r = readers[i]->Record();
      if (packed) {
        PackRecord(r, recordLength_, out);
      } else {
        std::memcpy(out.Extend(static_cast<size_t>(recordLength_)), r, static_cast<size_t>(recordLength_));
      }
      if (out.size() + 2 * recordLength_ > outBytes) {
        if (!packed && onSorted_) onSorted_(out.data(), static_cast<qint64>(out.size()));
        writer.Submit(out);
        out.reserve(outBytes);
      }
      if (readers[i]->Next()) {
        keyOf(i);
      } else {
        heap.front() = heap.back();
        heap.pop_back();
      }
      if (!heap.empty()) siftDown(0);
    }
    if (!out.empty()) {
      if (!packed && onSorted_) onSorted_(out.data(), static_cast<qint64>(out.size()));
      writer.Submit(out);
    }
    writer.Drain();
    readers.clear();
    group.clear();  // the merged runs are removed
  }

  QString target_;
  int recordLength_;
  KeyRule rule_;
  SortOptions options_;
  qint64 chunkRecords_ = 0;
  Chunk chunks_[2];
  int filling_ = 0;
  qint64 bytesWritten_ = 0;
  std::future<void> pending_;
  std::vector<std::unique_ptr<QTemporaryFile>> runs_;
  SortedBlock onSorted_;
  ByteBuffer sortOut_;
};

RecordSorter::RecordSorter(const QString& targetPath, int recordLength, int keyStart, int keyLength, int sortType,
                           const SortOptions& options)
    : engine_(std::make_unique<Engine>(targetPath, recordLength, keyStart, keyLength, sortType, options)) {}
RecordSorter::~RecordSorter() = default;
char* RecordSorter::NextRecord() { return engine_->NextRecord(); }
void RecordSorter::Commit() { engine_->Commit(); }
void RecordSorter::Finish(const SortedBlock& onSorted) { engine_->Finish(onSorted); }

bool SortDataFile(const QString& filePath, int recordLength, int keyStart, int keyLength, int sortType,
                  const SortOptions& options) {
  if (recordLength <= 0 || keyStart < 1 || keyLength < 1 || keyStart - 1 + keyLength > recordLength)
    throw RunError(ErrorKind::Other, QStringLiteral("The sort key does not lie inside the record"),
                   error_number::kInternalError);
  const QFileInfo info(filePath);
  if (!info.exists()) throw RunError(ErrorKind::FileNotFound, QStringLiteral("File not found: ") + filePath);
  // The count rounds halves to even: a last part record of more than half a record
  // counts (and is read short, filled with spaces); a smaller one does not.
  const qint64 recordCount = RoundHalfEven(static_cast<double>(info.size()) / recordLength);
  if (recordCount < 2) return false;
  const auto failed = [](const QString& why) {
    return RunError(ErrorKind::FileAccess,
                    QStringLiteral("The work file could not be sorted (%1); it is left as it was").arg(why));
  };
  try {
    QFile input(filePath);
    if (!input.open(QIODevice::ReadOnly)) throw SortFailure(input.errorString());
    RecordSorter sorter(filePath, recordLength, keyStart, keyLength, sortType, options);
    for (qint64 i = 0; i < recordCount; ++i) {
      char* record = sorter.NextRecord();
      const qint64 got = input.read(record, recordLength);
      if (got < 0) throw SortFailure(input.errorString());
      std::memset(record + got, ' ', static_cast<size_t>(recordLength - got));
      sorter.Commit();
    }
    input.close();
    sorter.Finish();
  } catch (const RunError& failure) {
    throw failed(failure.message());
  } catch (const std::bad_alloc&) {
    throw failed(QStringLiteral("out of memory"));
  } catch (const std::system_error& e) {
    throw failed(QString::fromLocal8Bit(e.what()));
  }
  return true;
}

}  // namespace fenwright
