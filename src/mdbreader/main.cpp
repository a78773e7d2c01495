// fenwright-mdb-reader FILE TABLE...
// Writes the named tables of an Access database to standard output in the row stream
// that the Jet engine of fenwright_core reads (sources/jet_stream.h). Runs apart from
// the program because libmdb can crash or loop on damaged files; it limits its own
// memory and the rows it will read to what the file can hold.
#include "engines/jet/jet_stream.h"
#include "engines/jet/jet_text.h"

#include <glib.h>  // first: mdbtools.h includes it inside extern "C"
#include <mdbtools.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef __linux__
#include <csignal>
#include <sys/prctl.h>
#endif

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define FENWRIGHT_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define FENWRIGHT_ASAN 1
#endif
#endif
#ifndef FENWRIGHT_ASAN
#define FENWRIGHT_ASAN 0
#endif

#if FENWRIGHT_ASAN
// The sanitizer's limit in place of the address-space limit: past 2 GB of memory in use
// the reader ends, as it would when an allocation failed.
extern "C" const char* __asan_default_options() { return "hard_rss_limit_mb=2048"; }
#endif

namespace {

using namespace fenwright::jetstream;

std::string out;

void Flush() {
  if (!out.empty()) {
    std::fwrite(out.data(), 1, out.size(), stdout);
    out.clear();
  }
}
void Byte(unsigned char b) { out.push_back(static_cast<char>(b)); }
void U16(unsigned v) { out.append({char(v & 0xFF), char((v >> 8) & 0xFF)}); }
void U32(unsigned long v) {
  for (int i = 0; i < 4; ++i) out.push_back(char((v >> (8 * i)) & 0xFF));
}
void U64(unsigned long long v) {
  for (int i = 0; i < 8; ++i) out.push_back(char((v >> (8 * i)) & 0xFF));
}
void Bytes(const void* data, size_t n) { out.append(static_cast<const char*>(data), n); }
void Str(const std::string& s) {
  U32(static_cast<unsigned long>(s.size()));
  out.append(s);
}

[[noreturn]] void Fail(ErrorCode code, const std::string& message) {
  Byte(kError);
  U32(static_cast<unsigned long>(code));
  Str(message);
  Flush();
  std::fflush(stdout);
  std::exit(3);
}

std::string DecodeText(MdbHandle* mdb, const unsigned char* s, size_t n) {
  return fenwright::jettext::Decode(IS_JET4(mdb), s, n);
}

unsigned long Get32(const unsigned char* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<unsigned long>(p[3]) << 24); }

// A memo value: inline, on one long-value page, or on a chain of them.
bool ReadMemo(MdbHandle* mdb, const unsigned char* field, size_t size, std::vector<unsigned char>& data) {
  if (size < MDB_MEMO_OVERHEAD) return false;
  const unsigned long header = Get32(field);
  const unsigned long length = header & 0x00FFFFFF;
  unsigned long pgRow = Get32(field + 4);
  data.clear();
  if (header & 0x80000000UL) {
    data.assign(field + MDB_MEMO_OVERHEAD, field + size);
    return true;
  }
  const size_t pageSize = static_cast<size_t>(mdb->fmt->pg_size);
  int links = 0;
  const bool single = header & 0x40000000UL;
  if (!single && (header & 0xFF000000UL)) return false;
  while (pgRow) {
    if (++links > 100000) return false;  // a chain that loops
    void* buf;
    int start;
    size_t len;
    if (mdb_find_pg_row(mdb, static_cast<int>(pgRow), &buf, &start, &len) || start < 0 ||
        static_cast<size_t>(start) + len > pageSize)
      return false;
    const unsigned char* row = static_cast<const unsigned char*>(buf) + start;
    if (single) {
      data.assign(row, row + len);
      return true;
    }
    if (len < 4) return false;
    data.insert(data.end(), row + 4, row + len);
    if (data.size() > length) return false;
    pgRow = Get32(row);
  }
  return data.size() == length;
}

// Checks the row's own bookkeeping before libmdb cracks it.
bool RowLooksSound(MdbTableDef* table, MdbHandle* mdb, int start, size_t size) {
  const int pageSize = mdb->fmt->pg_size;
  if (start < 0 || size < 3 || static_cast<size_t>(start) + size > static_cast<size_t>(pageSize)) return false;
  const unsigned char* row = mdb->pg_buf + start;
  const unsigned cols = IS_JET4(mdb) ? (row[0] | (row[1] << 8)) : row[0];
  if (cols == 0 || cols > table->num_cols + 256) return false;
  const size_t maskBytes = (cols + 7) / 8;
  if (maskBytes + (IS_JET4(mdb) ? 4 : 2) > size) return false;
  if (table->num_var_cols > 0) {
    const size_t end = size - 1;
    const unsigned varCols = IS_JET4(mdb) ? (row[end - maskBytes - 1] | (row[end - maskBytes] << 8)) : row[end - maskBytes];
    if (varCols > cols) return false;
    if (IS_JET4(mdb) && maskBytes + 4 + 2 * (varCols + 1) > size) return false;
  }
  return true;
}

void WriteTable(MdbHandle* mdb, const char* name, unsigned long maxRows) {
  MdbCatalogEntry* entry = nullptr;
  for (unsigned i = 0; i < mdb->num_catalog; ++i) {
    auto* e = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, i));
    if (e->object_type == MDB_TABLE && !g_ascii_strcasecmp(e->object_name, name)) entry = e;
  }
  if (!entry) Fail(kTableMissing, std::string("The table '") + name + "' does not exist");
  MdbTableDef* table = mdb_read_table(entry);
  if (!table || !mdb_read_columns(table)) Fail(kNotADatabase, std::string("The definition of '") + name + "' cannot be read");

  Byte(kTable);
  Str(entry->object_name);
  U16(table->num_cols);
  for (unsigned i = 0; i < table->num_cols; ++i) {
    auto* col = static_cast<MdbColumn*>(g_ptr_array_index(table->columns, i));
    Str(col->name);
    Byte(col->col_type);
  }

  std::vector<MdbField> fields(table->num_cols ? table->num_cols : 1);
  std::vector<unsigned char> memo;
  unsigned long long rows = 0;
  const int pageSize = mdb->fmt->pg_size;
  mdb_rewind_table(table);
  while (mdb_read_next_dpg(table)) {
    const int count = mdb_get_int16(mdb->pg_buf, mdb->fmt->row_count_offset);
    for (int r = 0; r < count && r < 1000; ++r) {
      int start;
      size_t size;
      if (mdb_find_row(mdb, r, &start, &size) == -1 || size == 0) continue;
      if (start & 0x4000) continue;  // deleted
      start &= 0x1FFF;
      if (!RowLooksSound(table, mdb, start, size)) Fail(kNotADatabase, std::string("A row of '") + name + "' is damaged");
      if (mdb_crack_row(table, start, size, fields.data()) < 0) continue;
      if (++rows > maxRows) Fail(kNotADatabase, std::string("The table '") + name + "' reads without end");
      Byte(kRow);
      for (unsigned i = 0; i < table->num_cols; ++i) {
        auto* col = static_cast<MdbColumn*>(g_ptr_array_index(table->columns, i));
        const MdbField& f = fields[i];
        if (col->col_type == MDB_BOOL) {
          Byte(kBool);
          Byte(f.is_null ? 0 : 1);
          continue;
        }
        if (f.is_null) {
          Byte(kNull);
          continue;
        }
        if (f.start < 0 || f.siz < 0 || f.start + f.siz > pageSize) Fail(kNotADatabase, std::string("A value in '") + name + "' is damaged");
        const unsigned char* p = mdb->pg_buf + f.start;
        auto need = [&](int n) {
          if (f.siz < n) Fail(kNotADatabase, std::string("A value in '") + name + "' is too short");
        };
        switch (col->col_type) {
          case MDB_BYTE: need(1); Byte(kInteger); U64(static_cast<unsigned long long>(p[0])); break;
          case MDB_INT: { need(2); Byte(kInteger); const short v = static_cast<short>(p[0] | (p[1] << 8)); U64(static_cast<unsigned long long>(static_cast<long long>(v))); break; }
          case MDB_LONGINT: { need(4); Byte(kInteger); const int v = static_cast<int>(Get32(p)); U64(static_cast<unsigned long long>(static_cast<long long>(v))); break; }
          case MDB_MONEY: { need(8); long long v; std::memcpy(&v, p, 8); const double d = v / 10000.0; Byte(kReal); Bytes(&d, 8); break; }
          case MDB_FLOAT: { need(4); float v; std::memcpy(&v, p, 4); const double d = v; Byte(kReal); Bytes(&d, 8); break; }
          case MDB_DOUBLE: { need(8); Byte(kReal); Bytes(p, 8); break; }
          case MDB_DATETIME: { need(8); Byte(kDate); Bytes(p, 8); break; }
          case MDB_TEXT: { Byte(kText); Str(DecodeText(mdb, p, static_cast<size_t>(f.siz))); break; }
          case MDB_MEMO: {
            std::vector<unsigned char> header(p, p + f.siz);  // reading long values replaces the page
            if (!ReadMemo(mdb, header.data(), header.size(), memo)) Fail(kNotADatabase, std::string("A memo in '") + name + "' is damaged");
            Byte(kText);
            Str(DecodeText(mdb, memo.data(), memo.size()));
            break;
          }
          default: Byte(kNull); break;  // OLE objects and the like are not read
        }
      }
      if (out.size() > (1 << 20)) Flush();
    }
  }
  Byte(kEnd);
  U64(rows);
  Flush();
  mdb_free_tabledef(table);
}

}  // namespace

int main(int argc, char** argv) {
#ifdef __linux__
  // The reader ends with the program that started it: a program stopped by a signal
  // leaves no reader running on (and writing into its removed temporary folder).
  const pid_t parent = getppid();
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (parent == 1 || getppid() != parent) return 1;  // the program was gone already
#endif
  if (argc < 3) {
    std::fprintf(stderr, "usage: fenwright-mdb-reader FILE TABLE...\n");
    return 2;
  }
  // A damaged file must not take the machine's memory. AddressSanitizer reserves far more
  // address space than that for its own bookkeeping: under it the limit is on the
  // memory used instead (__asan_default_options).
#if !FENWRIGHT_ASAN
  rlimit memory{static_cast<rlim_t>(2) << 30, static_cast<rlim_t>(2) << 30};
  setrlimit(RLIMIT_AS, &memory);
#endif

  struct stat st{};
  if (stat(argv[1], &st) != 0) Fail(kPathNotValid, std::string("'") + argv[1] + "' is not a valid path");
  Bytes(kMagic, std::strlen(kMagic));
  MdbHandle* mdb = mdb_open(argv[1], MDB_NOFLAGS);
  if (!mdb) Fail(kNotADatabase, std::string("Unrecognized database format '") + argv[1] + "'");
  // Every database lists at least its own catalogue table; an empty catalogue means
  // the file is damaged.
  if (!mdb_read_catalog(mdb, MDB_TABLE) || mdb->num_catalog == 0)
    Fail(kNotADatabase, "The database's catalogue cannot be read");
  // No page holds more than 256 rows: more rows than that means the reading loops.
  const unsigned long maxRows = static_cast<unsigned long>(st.st_size / mdb->fmt->pg_size + 1) * 256UL;
  for (int i = 2; i < argc; ++i) WriteTable(mdb, argv[i], maxRows);
  Flush();
  mdb_close(mdb);
  return 0;
}
