/*
 * Writes a Jet 4 file page by page as tables and rows arrive. AddTable reserves a page for the
 * table's definition. AddRow encodes each row and places it on an open data page, which is written
 * to the next free page number once it fills. Memo and OLE values too long to stay inline go
 * straight to long-value pages. Finish then adds the MSysObjects catalogue on page 2, places usage
 * maps from page 1, writes each definition, and writes header page 0 last. Impl::Fail keeps the
 * first failure and throws, and the public methods catch this and report the message through Error
 * or Finish.
 */
#include "support/mdb_writer.h"

#include "engines/jet/jet_header.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <vector>

namespace fenwright::test {
namespace {

// Every page, including the header and each table definition, is exactly this size, so page n
// starts at byte n*kPage.
constexpr int kPage = 4096;
constexpr int kRowCountAt = 0x0c;       // data pages: number of rows, then the row offsets
constexpr int kMaxRowsPerPage = 255;    // a row pointer keeps the row number in one byte
constexpr int kInlineMemoLimit = 1024;  // longer memo values go to long-value pages
// Each bitmap page starts with a 4-byte header, so one page covers (4096-4)*8 = 32736 page
// numbers.
constexpr int kMapBitsPerPage = (kPage - 4) * 8;

// Little-endian, overwriting bytes that must already exist. The Append forms grow the array
// instead.
void Put16(QByteArray& b, int at, quint32 v) {
  b[at] = char(v & 0xFF);
  b[at + 1] = char((v >> 8) & 0xFF);
}
void Put32(QByteArray& b, int at, quint32 v) {
  for (int i = 0; i < 4; ++i) b[at + i] = char((v >> (8 * i)) & 0xFF);
}
void Append16(QByteArray& b, quint32 v) {
  b.append(char(v & 0xFF));
  b.append(char((v >> 8) & 0xFF));
}
void Append32(QByteArray& b, quint32 v) {
  for (int i = 0; i < 4; ++i) b.append(char((v >> (8 * i)) & 0xFF));
}

// Jet 4 text: the compressed form (0xFF 0xFE, one byte a character) when every
// character fits a byte, else UCS-2.
QByteArray EncodeText(const QString& text) {
  // A NUL character also forces UCS-2. Empty text takes that branch and encodes to zero bytes. For
  // example, "Ab" gives FF FE 41 62, while any character above 0xFF doubles the size of the whole
  // value.
  bool narrow = true;
  for (QChar c : text)
    if (c.unicode() == 0 || c.unicode() > 0xFF) narrow = false;
  if (narrow && !text.isEmpty()) {
    QByteArray out(text.size() + 2, Qt::Uninitialized);
    out[0] = '\xFF';
    out[1] = '\xFE';
    char* to = out.data() + 2;
    for (QChar c : text) *to++ = char(c.unicode());
    return out;
  }
  QByteArray out(text.size() * 2, Qt::Uninitialized);
  for (qsizetype i = 0; i < text.size(); ++i) Put16(out, int(2 * i), text[i].unicode());
  return out;
}

// A whole number from an integral value (or a double without a fraction); nothing for
// any other kind of value, texts included.
std::optional<qint64> WholeNumber(const QVariant& v) {
  // Bool gives 0 or 1. Doubles above 9.0e15 are refused, keeping to the range where a double holds
  // every whole number exactly. For example, 3.0 gives 3 and 3.5 gives nothing.
  switch (v.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
      return v.toLongLong();
    case QMetaType::ULong:
    case QMetaType::ULongLong:
      if (v.toULongLong() > quint64(INT64_MAX)) return std::nullopt;
      return v.toLongLong();
    case QMetaType::Float:
    case QMetaType::Double: {
      const double d = v.toDouble();
      if (!std::isfinite(d) || d != std::trunc(d) || std::fabs(d) > 9.0e15) return std::nullopt;
      return qint64(d);
    }
    default:
      return std::nullopt;
  }
}

// Floating values keep their fraction. Integral ones are converted, and texts are refused.
std::optional<double> Number(const QVariant& v) {
  if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float) return v.toDouble();
  if (const std::optional<qint64> whole = WholeNumber(v)) return double(*whole);
  return std::nullopt;
}

bool IsFixed(MdbType t) { return t != MdbType::Text && t != MdbType::Memo && t != MdbType::Ole; }

int FixedSize(MdbType t) {
  switch (t) {
    case MdbType::YesNo: return 0;  // the value is the row's null bit
    case MdbType::Integer: return 2;
    case MdbType::LongInteger: return 4;
    case MdbType::Double:
    case MdbType::DateTime: return 8;
    default: return 0;
  }
}

// A page of rows stored from its end towards its header.
struct RowPage {
  // Rows are stacked down from the page end, and their 2-byte offsets grow up from the header. The
  // page is full when the two meet.
  QByteArray bytes;
  int rows = 0;
  int low = kPage;  // start of the last row placed

  // Byte 0 marks a data page. Bytes 4 to 7 hold the owning table's definition page, or "LVAL" on
  // long-value pages.
  RowPage(quint32 owner, bool longValues) : bytes(kPage, '\0') {
    bytes[0] = 0x01;
    bytes[1] = 0x01;
    if (longValues) std::memcpy(bytes.data() + 4, "LVAL", 4);
    else Put32(bytes, 4, owner);
  }
  // An empty page has 4096 - (12 + 2) = 4082 free bytes.
  int Free() const { return low - (kRowCountAt + 2 + 2 * rows); }
  // The extra 2 bytes are the new row's offset entry.
  bool Fits(int size) const { return rows < kMaxRowsPerPage && Free() >= size + 2; }
  // Also updates the row count and the free-space field at byte 2. It returns the row's index on
  // the page, which callers combine with the page number.
  int Place(const QByteArray& row) {
    low -= row.size();
    std::memcpy(bytes.data() + low, row.constData(), row.size());
    Put16(bytes, kRowCountAt + 2 + 2 * rows, low);
    ++rows;
    Put16(bytes, kRowCountAt, rows);
    Put16(bytes, 2, Free());
    return rows - 1;
  }
};

}  // namespace

// For example, 1900-01-01 12:00 gives 2 + 0.5 = 2.5. Before the base date the time moves away from
// zero: 1899-12-29 06:00 gives -1 - 0.25 = -1.25.
double AccessDate(const QDateTime& when) {
  const qint64 days = QDate(1899, 12, 30).daysTo(when.date());
  const double fraction = when.time().msecsSinceStartOfDay() / 86400000.0;
  return days >= 0 ? days + fraction : days - fraction;
}

struct MdbWriter::Impl {
  // fixedOffset is a position inside the row's fixed area. varIndex is the column's order among
  // the variable-length columns.
  struct Layout {
    bool fixed;
    int fixedOffset = 0;
    int varIndex = 0;
  };
  struct Table {
    QString name;
    QList<MdbColumn> columns;
    QList<Layout> layout;
    int fixedBytes = 0;
    int varColumns = 0;
    bool system = false;
    quint32 tdefPage = 0;
    QList<quint32> dataPages;
    quint32 rows = 0;
  };

  QFile file;
  Options options;
  // Page numbers are handed out as pages are needed, so data, long-value and bitmap pages
  // interleave in the file.
  quint32 nextPage = 3;  // 0 header, 1 usage maps, 2 the catalogue's definition
  QList<Table> tables;
  // At most one page is open, and it always belongs to tables.last().
  std::unique_ptr<RowPage> open;  // the data page being filled
  QString error;

  // The throw stops the current step. Every public method catches it, so a failure surfaces only
  // through error.
  void Fail(const QString& message) {
    if (error.isEmpty()) error = message;
    throw std::runtime_error(message.toStdString());
  }

  // The page must be exactly kPage bytes, or the length check fails.
  void WritePage(quint32 number, const QByteArray& page) {
    if (!file.seek(qint64(number) * kPage) || file.write(page) != kPage) Fail(file.errorString());
  }

  // Fixed columns get consecutive offsets in declaration order, and variable columns are numbered
  // in order. For example, Long Integer, Text, Date/Time gives offsets 0 and 4, one variable
  // column, and fixedBytes 12.
  static Table MakeTable(const QString& name, const QList<MdbColumn>& columns, bool system) {
    Table t;
    t.name = name;
    t.columns = columns;
    t.system = system;
    for (const MdbColumn& c : columns) {
      Layout l;
      l.fixed = IsFixed(c.type);
      if (l.fixed) {
        l.fixedOffset = t.fixedBytes;
        t.fixedBytes += FixedSize(c.type);
      } else {
        l.varIndex = t.varColumns++;
      }
      t.layout << l;
    }
    return t;
  }

  // The page number is taken only at flush time. The page is credited to the last table, so it
  // must be flushed before another table is appended.
  void FlushOpen() {
    if (!open) return;
    Table& t = tables.last();
    const quint32 number = nextPage++;
    WritePage(number, open->bytes);
    t.dataPages << number;
    open.reset();
  }

  // Long memo values go to a chain of long-value pages, one row each.
  quint32 WriteLongValue(const QByteArray& data) {
    // A page holds 4096 - 12 - 2 - 2 - 4 = 4076 data bytes, leaving room for the count, one
    // offset, slack and the 4-byte next pointer. For example, 5000 bytes use two pages, with 4076
    // and 924 bytes.
    const int chunk = kPage - kRowCountAt - 2 - 2 - 4;
    const int pieces = int((data.size() + chunk - 1) / chunk);
    QList<quint32> numbers;
    // All numbers are reserved first, so each page can point to its successor.
    for (int i = 0; i < pieces; ++i) numbers << nextPage++;
    for (int i = 0; i < pieces; ++i) {
      RowPage page(0, true);
      QByteArray row;
      // The pointer is the next page shifted left 8, addressing its row 0. The last page gets 0.
      Append32(row, i + 1 < pieces ? (numbers[i + 1] << 8) : 0);
      row += data.mid(qsizetype(i) * chunk, chunk);
      page.Place(row);
      WritePage(numbers[i], page.bytes);
    }
    // Points the column at the first page's row 0.
    return numbers.first() << 8;
  }

  // The value as the column stores it, or a failure naming the row and column: a value
  // of the wrong kind is never stored as something else.
  QByteArray EncodeRow(const Table& t, const QVariantList& values) {
    const int n = int(t.columns.size());
    if (values.size() != n)
      Fail(QStringLiteral("row %1 of %2 has %3 values for %4 columns").arg(t.rows + 1).arg(t.name).arg(values.size()).arg(n));
    QByteArray fixed(t.fixedBytes, '\0');
    // One bit per column, rounded up: 10 columns take 2 bytes.
    QByteArray nullMask((n + 7) / 8, '\0');
    QList<QByteArray> var(t.varColumns);
    for (int i = 0; i < n; ++i) {
      const MdbColumn& c = t.columns[i];
      const Layout& l = t.layout[i];
      const QVariant& v = values[i];
      if (!v.isValid()) continue;  // Null: the bit stays clear
      auto refuse = [&](const char* kind) {
        Fail(QStringLiteral("row %1 of %2: %3 cannot be stored in the %4 column %5")
                 .arg(t.rows + 1).arg(t.name, v.toString().left(60), QLatin1String(kind), c.name));
      };
      // For Yes/No this carries the value into the mask bit. For the other types it stays true,
      // marking the value present.
      bool yes = true;
      switch (c.type) {
        case MdbType::YesNo: {
          const std::optional<qint64> whole = WholeNumber(v);
          // -1 is accepted as Access's true. refuse throws, so the dereference below is reached
          // only with a value.
          if (!whole || (*whole != 0 && *whole != 1 && *whole != -1)) refuse("Yes/No");
          yes = *whole != 0;
          break;
        }
        case MdbType::Integer: {
          const std::optional<qint64> whole = WholeNumber(v);
          if (!whole || *whole < -32768 || *whole > 32767) refuse("Integer");
          Put16(fixed, l.fixedOffset, quint16(qint16(*whole)));
          break;
        }
        case MdbType::LongInteger: {
          const std::optional<qint64> whole = WholeNumber(v);
          if (!whole || *whole < INT32_MIN || *whole > INT32_MAX) refuse("Long Integer");
          Put32(fixed, l.fixedOffset, quint32(qint32(*whole)));
          break;
        }
        case MdbType::Double: {
          const std::optional<double> number = Number(v);
          if (!number) refuse("Double");
          std::memcpy(fixed.data() + l.fixedOffset, &*number, 8);
          break;
        }
        case MdbType::DateTime: {
          QDateTime when;
          if (v.typeId() == QMetaType::QDate) when = QDateTime(v.toDate(), QTime(0, 0), Qt::UTC);
          else if (v.typeId() == QMetaType::QDateTime) when = v.toDateTime();
          if (!when.isValid()) refuse("Date/Time");
          const double d = AccessDate(when);
          std::memcpy(fixed.data() + l.fixedOffset, &d, 8);
          break;
        }
        case MdbType::Text: {
          const QString text = v.toString();
          // Counts UTF-16 units, matching the column length as characters.
          if (text.size() > c.textLength)
            Fail(QStringLiteral("row %1 of %2: %3 characters do not fit the Text (%4) column %5")
                     .arg(t.rows + 1).arg(t.name).arg(text.size()).arg(c.textLength).arg(c.name));
          var[l.varIndex] = EncodeText(text);
          break;
        }
        case MdbType::Memo:
        case MdbType::Ole: {
          const QByteArray data = c.type == MdbType::Memo ? EncodeText(v.toString()) : v.toByteArray();
          QByteArray field;
          // Inline values have the high bit set on their length, then two zero words, then the
          // bytes. Larger values store the length, a long-value pointer and a zero word.
          if (data.size() <= kInlineMemoLimit) {
            Append32(field, quint32(data.size()) | 0x80000000u);
            Append32(field, 0);
            Append32(field, 0);
            field += data;
          } else {
            Append32(field, quint32(data.size()));  // several long-value pages
            Append32(field, WriteLongValue(data));
            Append32(field, 0);
          }
          var[l.varIndex] = field;
          break;
        }
      }
      if (yes) nullMask[i / 8] = char(nullMask[i / 8] | (1 << (i % 8)));
    }
    QByteArray row;
    Append16(row, n);
    row += fixed;
    QList<int> offsets;
    for (const QByteArray& v : var) {
      offsets << int(row.size());
      row += v;
    }
    // Offsets are relative to the row start. The end offset lets a reader find the size of the
    // last variable value.
    Append16(row, row.size());  // the end of the variable data
    for (int i = int(offsets.size()) - 1; i >= 0; --i) Append16(row, offsets[i]);
    Append16(row, t.varColumns);
    row += nullMask;
    // The row must fit an empty page after its 12-byte header, count and offset.
    if (row.size() > kPage - kRowCountAt - 4) Fail(QStringLiteral("a row of %1 is too long for a page").arg(t.name));
    return row;
  }

  void AddRowTo(const QVariantList& values) {
    Table& t = tables.last();
    // Encoding comes first, so a refused row leaves the open page and t.rows unchanged.
    const QByteArray row = EncodeRow(t, values);
    if (open && !open->Fits(int(row.size()))) FlushOpen();
    if (!open) open = std::make_unique<RowPage>(t.tdefPage, false);
    open->Place(row);
    ++t.rows;
  }

  // A usage map row: type 0 (a bitmap from a start page) when it fits a row, else type 1
  // (pointers to bitmap pages).
  QByteArray UsageMap(const QList<quint32>& pages) {
    QByteArray map;
    if (pages.isEmpty()) {
      map.append('\0');
      Append32(map, 0);
      return map;
    }
    const quint32 first = pages.first(), last = pages.last();
    const quint32 span = last - first + 1;
    if (span <= 3000 * 8) {
      map.append('\0');
      Append32(map, first);
      map += QByteArray(int((span + 7) / 8), '\0');
      for (quint32 p : pages) map[5 + (p - first) / 8] = char(map[5 + (p - first) / 8] | (1 << ((p - first) % 8)));
      return map;
    }
    // One pointer per 32736-page slot up to the last page. Slots with no pages get 0 and no bitmap
    // page.
    const quint32 mapPages = last / kMapBitsPerPage + 1;
    map.append('\1');
    QList<QByteArray> bitmaps(mapPages);
    for (quint32 p : pages) {
      QByteArray& b = bitmaps[p / kMapBitsPerPage];
      if (b.isEmpty()) {
        b = QByteArray(kPage, '\0');
        b[0] = 0x05;
        b[1] = 0x01;
      }
      const quint32 bit = p % kMapBitsPerPage;
      b[4 + bit / 8] = char(b[4 + bit / 8] | (1 << (bit % 8)));
    }
    for (const QByteArray& b : bitmaps) {
      if (b.isEmpty()) {
        Append32(map, 0);
        continue;
      }
      const quint32 number = nextPage++;
      WritePage(number, b);
      Append32(map, number);
    }
    return map;
  }

  // The 63-byte header is followed by 25 bytes per column, then each name as a byte length plus
  // UCS-2, ending in 0xFFFF. The total length and free space are written only after the size
  // check.
  QByteArray TableDefinition(const Table& t, quint32 usedMap, quint32 freeMap) {
    QByteArray d(63, '\0');
    d[0] = 0x02;
    d[1] = 0x01;
    Put32(d, 16, t.rows);
    d[40] = t.system ? 0x53 : 0x4E;
    Put16(d, 41, t.columns.size());
    Put16(d, 43, t.varColumns);
    Put16(d, 45, t.columns.size());
    Put32(d, 55, usedMap);
    Put32(d, 59, freeMap);
    for (int i = 0; i < t.columns.size(); ++i) {
      const MdbColumn& c = t.columns[i];
      const Layout& l = t.layout[i];
      QByteArray e(25, '\0');
      e[0] = char(c.type);
      Put16(e, 5, i);
      Put16(e, 7, l.fixed ? 0 : l.varIndex);
      Put16(e, 9, i);
      if (c.type == MdbType::Text || c.type == MdbType::Memo) Put16(e, 11, 0x0409);  // General sort order
      // 0x01 marks a fixed-length column. 0x02 is set on every column.
      e[15] = char((l.fixed ? 0x01 : 0x00) | 0x02);
      if (c.type == MdbType::Text || c.type == MdbType::Memo) e[16] = 0x01;  // compressed text allowed
      Put16(e, 21, l.fixed ? l.fixedOffset : 0);
      // Text reserves two bytes per character. Yes/No reports 1 even though it takes no fixed
      // bytes.
      const int length = c.type == MdbType::Text ? c.textLength * 2 : c.type == MdbType::YesNo ? 1 : FixedSize(c.type);
      Put16(e, 23, length);
      d += e;
    }
    for (const MdbColumn& c : t.columns) {
      Append16(d, c.name.size() * 2);
      for (QChar ch : c.name) Append16(d, ch.unicode());
    }
    Append16(d, 0xFFFF);
    if (d.size() > kPage) Fail(QStringLiteral("the definition of %1 does not fit a page").arg(t.name));
    Put32(d, 8, d.size());
    Put16(d, 2, kPage - d.size());
    return d.leftJustified(kPage, '\0');
  }

  // The password field is derived from the creation date, which is stored unencrypted beforehand.
  // The RC4 pass then covers the fixed header range.
  QByteArray HeaderPage() {
    QByteArray h(kPage, '\0');
    h[1] = 0x01;
    std::memcpy(h.data() + 4, "Standard Jet DB", 15);
    Put32(h, 0x14, 1);  // Jet 4
    Put16(h, 0x3C, 1252);
    Put32(h, 0x3E, 0);  // no page encryption
    const double created = AccessDate(options.created);
    const QByteArray password = EncodeJet4Password(options.password, created);
    std::memcpy(h.data() + kJetPasswordOffset, password.constData(), 40);
    Put32(h, 0x6E, 0x0409);
    std::memcpy(h.data() + kJetCreationDateOffset, &created, 8);
    Rc4(JetHeaderKey(), reinterpret_cast<unsigned char*>(h.data()) + kJetHeaderCryptStart, kJetHeaderCryptLength);
    return h;
  }

  // The catalogue is appended last so AddRowTo fills it. It takes the definition page 2 reserved
  // by nextPage starting at 3. Each user table is listed with its definition page as Id.
  void Finish() {
    FlushOpen();
    // The catalogue: one row per table, MSysObjects itself included.
    Table catalog = MakeTable(QStringLiteral("MSysObjects"),
                              {{"Id", MdbType::LongInteger}, {"ParentId", MdbType::LongInteger},
                               {"Name", MdbType::Text, 128}, {"Type", MdbType::Integer},
                               {"Flags", MdbType::LongInteger}, {"LvProp", MdbType::Ole}},
                              true);
    catalog.tdefPage = 2;
    QList<QVariantList> catalogRows{{2, 0, QStringLiteral("MSysObjects"), 1, qint32(0x80000002u), QVariant()}};
    for (const Table& t : std::as_const(tables))
      catalogRows << QVariantList{t.tdefPage, 0, t.name, 1, 0, QVariant()};
    tables << catalog;
    for (const QVariantList& r : catalogRows) AddRowTo(r);
    FlushOpen();

    // Usage maps on page 1 (and further pages when they do not fit).
    std::vector<std::unique_ptr<RowPage>> mapPages;
    QList<quint32> mapPageNumbers;
    auto placeMap = [&](const QByteArray& map) -> quint32 {
      if (mapPages.empty() || !mapPages.back()->Fits(int(map.size()))) {
        mapPages.push_back(std::make_unique<RowPage>(0, false));
        mapPageNumbers << (mapPages.size() == 1 ? 1u : nextPage++);
      }
      const int row = mapPages.back()->Place(map);
      return (mapPageNumbers.last() << 8) | quint32(row);
    };
    for (const Table& t : std::as_const(tables)) {
      const quint32 used = placeMap(UsageMap(t.dataPages));
      // Every table gets an empty free-space map.
      const quint32 free = placeMap(UsageMap({}));
      WritePage(t.tdefPage, TableDefinition(t, used, free));
    }
    // Map pages are written only once every map is placed, since placing fills them in memory.
    for (size_t i = 0; i < mapPages.size(); ++i) WritePage(mapPageNumbers[qsizetype(i)], mapPages[i]->bytes);
    WritePage(0, HeaderPage());
    // Sets the length to exactly the pages handed out.
    if (!file.resize(qint64(nextPage) * kPage)) Fail(file.errorString());
  }
};

// If the file cannot be opened, the reason is kept in error, and every later call does nothing.
MdbWriter::MdbWriter(const QString& path, Options options) : d(std::make_unique<Impl>()) {
  d->options = std::move(options);
  d->file.setFileName(path);
  if (!d->file.open(QIODevice::ReadWrite | QIODevice::Truncate)) d->error = d->file.errorString();
}

MdbWriter::~MdbWriter() = default;

// Flushing first credits the previous table's last data page before the new table becomes
// tables.last().
void MdbWriter::AddTable(const QString& name, const QList<MdbColumn>& columns) {
  if (!d->error.isEmpty()) return;
  try {
    d->FlushOpen();
    Impl::Table t = Impl::MakeTable(name, columns, false);
    t.tdefPage = d->nextPage++;
    d->tables << t;
  } catch (const std::runtime_error&) {
  }
}

bool MdbWriter::AddRow(const QVariantList& values) {
  // The "a row before any table" case becomes a normal failure, so later calls stop.
  if (d->error.isEmpty() && d->tables.isEmpty()) d->error = QStringLiteral("a row before any table");
  if (!d->error.isEmpty()) return false;
  try {
    d->AddRowTo(values);
  } catch (const std::runtime_error&) {
  }
  return d->error.isEmpty();
}

QString MdbWriter::Error() const { return d->error; }

// The file is closed even after a failure. The catalogue and header are written only if no earlier
// call failed.
bool MdbWriter::Finish(QString* error) {
  if (d->error.isEmpty()) {
    try {
      d->Finish();
    } catch (const std::runtime_error&) {
    }
  }
  d->file.close();
  if (error) *error = d->error;
  return d->error.isEmpty();
}

}  // namespace fenwright::test
