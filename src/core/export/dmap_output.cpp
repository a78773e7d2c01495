/*
 * Writes DMAP's output files from the sorted work file. The names file gives each selected species
 * a number and a name. The distribution file lists the species' grid references and symbols under
 * that number, with "-1" lines between blocks and at the end. WriterPass opens both files on
 * construction, takes fixed-length records in chunks through Consume, decodes species changes with
 * SortedRecordReader, and buffers its output into large writes. Finish, called once, writes the
 * rest and hands both ReplacingFiles to FinishReplacing. The symbol key is built from the export
 * settings and written the same way.
 */
#include "export/dmap_output.h"

#include "base/run_error.h"
#include "base/text_codec.h"
#include "export/replacing_file.h"
#include "export/work_file.h"
#include "base/values.h"

#include <QFile>
#include <cstring>

namespace fenwright {
namespace {

void OpenForWriting(ReplacingFile& file) {
  if (!file.open()) throw FileError(file, file.target());
}

void Put(ReplacingFile& file, const QByteArray& bytes) {
  if (file.write(bytes) != bytes.size()) throw FileError(file, file.target());
}

// Trims spaces from a byte range of a record. Fields are mostly padding, so the end is
// found eight bytes at a time.
QByteArrayView TrimmedField(const char* record, int at, int width) {
  // Example: a 20-byte field holding "AB" and 18 spaces. Two 8-byte steps bring the end to at+4,
  // and single bytes bring it to at+2. The view points into the record, so it is valid only while
  // that buffer lives.
  constexpr quint64 kEightSpaces = 0x2020202020202020ULL;
  int b = at, e = at + width;
  while (b < e && record[b] == ' ') ++b;
  quint64 word;
  while (e - 8 >= b && (std::memcpy(&word, record + e - 8, 8), word == kEightSpaces)) e -= 8;
  while (e > b && record[e - 1] == ' ') --e;
  return QByteArrayView(record + b, e - b);
}

}  // namespace

QString DmapTidy(const QString& name) {
  const qsizetype open = name.indexOf(QLatin1Char('('));
  if (open <= 0) return name;  // none, or at the very first position
  const qsizetype close = name.indexOf(QLatin1Char(')'), open + 1);
  if (close < 0) return name;
  // The part in brackets is dropped together with the one character before it: "Aus bus (L.)"
  // gives open 8, so the result is "Aus bus".
  return name.left(open - 1) + name.mid(close + 1);
}

QString NamesFileName(const QString& name, bool tidyNames) { return tidyNames ? DmapTidy(name) : name; }

SortedRecordReader::SortedRecordReader(bool preferredOrder, QString speciesSelection)
    : preferredOrder_(preferredOrder), selection_(std::move(speciesSelection)) {}

SortedRecord SortedRecordReader::Read(const char* record) {
  using L = WorkRecordLayout;
  QByteArrayView name = TrimmedField(record, L::kSpeciesNameAt, L::kSpeciesName);
  if (preferredOrder_) {
    const qsizetype brace = name.indexOf('}');
    // Everything up to and including the first "}" is removed from the name.
    if (brace >= 0) name = name.sliced(brace + 1);
  }
  SortedRecord out;
  // The sorted file holds each species as one block: a name seen on the previous
  // record is the same species.
  const bool sameName = haveLast_ && name == QByteArrayView(lastName_);
  if (!sameName) {
    lastName_ = name.toByteArray();
    haveLast_ = true;
    name_ = FromWindows1252(name);
    // The selection is a text of bracketed names. "[Aus bus]" in it selects that species, and an
    // empty selection selects every species.
    selected_ = selection_.isEmpty() || selection_.contains(QLatin1Char('[') + name_ + QLatin1Char(']'));
  }
  out.firstOfSpecies = !sameName;
  out.selected = selected_;
  if (selected_) {
    // The views are filled only for selected records, since no other records are written.
    out.gridRef = TrimmedField(record, L::kGridRefAt, L::kGridRef);
    out.symbol = TrimmedField(record, L::kSymbolAt, L::kSymbol);
  }
  return out;
}

struct WriterPass::State {
  explicit State(const WriterPassOptions& options)
      : o(options),
        names(std::make_unique<ReplacingFile>(options.namesFilePath)),
        distribution(std::make_unique<ReplacingFile>(options.distributionFilePath)) {}
  WriterPassOptions o;
  std::unique_ptr<ReplacingFile> names, distribution;
  // Declared after o, so this initialiser reads the copied options.
  SortedRecordReader reader{o.preferredOrder, o.speciesSelection};
  qint64 speciesNumber = 0;
  QByteArray namesOut, distributionOut;
};

WriterPass::WriterPass(const WriterPassOptions& options) : state_(std::make_unique<State>(options)) {
  OpenForWriting(*state_->names);
  OpenForWriting(*state_->distribution);
}

WriterPass::~WriterPass() = default;  // unfinished files are dropped, never renamed into place

void WriterPass::Consume(const char* records, qint64 bytes) {
  using L = WorkRecordLayout;
  State& st = *state_;
  const WriterPassOptions& o = st.o;
  // Only whole records are read, so bytes after the last whole record in a chunk are ignored.
  const qint64 whole = bytes / L::kLength;
  for (qint64 r = 0; r < whole; ++r) {
    const SortedRecord record = st.reader.Read(records + r * L::kLength);
    if (!record.selected) continue;
    if (record.firstOfSpecies) {
      // The "-1" closes the previous species' block, and Finish closes the last one.
      if (st.speciesNumber > 0) st.distributionOut += "  -1\r\n";
      ++st.speciesNumber;
      const QByteArray number = QByteArray::number(st.speciesNumber);
      // Species 3 gives "  3  Name" in the names file and " 3" in the distribution file, each line
      // ending in CRLF.
      st.namesOut += "  " + number + "  ";
      AppendWindows1252(st.namesOut, NamesFileName(st.reader.speciesName(), o.tidyNames));
      st.namesOut += "\r\n";
      st.distributionOut += " " + number + "\r\n";
      if (o.speciesStarted) o.speciesStarted(st.reader.speciesName());
    }
    // The trimmed views never exceed their field widths, so two spaces and CRLF always fit.
    char line[L::kGridRef + L::kSymbol + 4];
    char* p = line;
    std::memcpy(p, record.gridRef.data(), record.gridRef.size());
    p += record.gridRef.size();
    *p++ = ' ';
    *p++ = ' ';
    std::memcpy(p, record.symbol.data(), record.symbol.size());
    p += record.symbol.size();
    *p++ = '\r';
    *p++ = '\n';
    st.distributionOut.append(line, p - line);
    // Sinks get decoded text for every selected record, each with the current species name.
    if (!o.sinks.empty()) {
      const QString reference = FromWindows1252(record.gridRef);
      const QString symbolText = FromWindows1252(record.symbol);
      for (RecordSink* sink : o.sinks) sink->WriteRecord(st.reader.speciesName(), reference, symbolText);
    }
  }
  // The buffers are flushed once per chunk, after passing 1 MiB for distributions and 64 KiB for
  // names. They can therefore grow past those sizes by one chunk's output.
  if (st.distributionOut.size() > (1 << 20)) {
    Put(*st.distribution, st.distributionOut);
    st.distributionOut.clear();
  }
  if (st.namesOut.size() > (1 << 16)) {
    Put(*st.names, st.namesOut);
    st.namesOut.clear();
  }
}

qint64 WriterPass::Finish() {
  State& st = *state_;
  // This runs even when no species was selected, in which case the distribution file holds only "
  // -1".
  st.distributionOut += "  -1\r\n";
  Put(*st.names, st.namesOut);
  Put(*st.distribution, st.distributionOut);
  st.namesOut.clear();
  st.distributionOut.clear();
  FinishReplacing(st.names, st.o.pending);
  FinishReplacing(st.distribution, st.o.pending);
  return st.speciesNumber;
}

qint64 WriteOutputFiles(const WriterPassOptions& o) {
  using L = WorkRecordLayout;
  QFile work(o.workFilePath);
  if (!work.open(QIODevice::ReadOnly)) throw FileError(work, o.workFilePath);
  WriterPass pass(o);
  while (true) {
    // Each read is a whole number of records. An empty read ends the loop, and the error check
    // tells a failure apart from the end of the file.
    const QByteArray chunk = work.read(8192 * L::kLength);  // a part record at the end is not read
    if (chunk.isEmpty()) {
      if (work.error() != QFileDevice::NoError) throw FileError(work, o.workFilePath);
      break;
    }
    pass.Consume(chunk.constData(), chunk.size());
  }
  return pass.Finish();
}

std::vector<SymbolKeyEntry> SymbolKeyEntries(const ExportSettings& s, qint64 year1, qint64 year2,
                                             const ClassBoundsArray& bounds) {
  std::vector<SymbolKeyEntry> entries;
  auto add = [&](const QString& symbol, const QString& text) { entries.push_back({symbol, text}); };
  auto table = [&](const ValueSymbolTable& t) {
    for (const auto& row : t.rows)
      if (!row.value.isEmpty() && !row.symbol.isEmpty() && row.symbol != QLatin1String("-")) add(row.symbol, row.value);
    if (!t.otherSymbol.isEmpty() && t.otherSymbol != QLatin1String("-")) add(t.otherSymbol, QStringLiteral("Unknown"));
  };
  switch (s.SymbolSource) {
    case SymbolRule::YearRange:
      // With year1 1990 and year2 2000 this gives "Before 1990", "1990 to 2000" and "After 2000".
      // With equal years the middle entry reads "1990 and after", and there is no after entry.
      add(s.BeforeSymbol, QStringLiteral("Before ") + QString::number(year1));
      if (year1 == year2) {
        add(s.BetweenSymbol, QString::number(year1) + QStringLiteral(" and after"));
      } else {
        add(s.BetweenSymbol, QString::number(year1) + QStringLiteral(" to ") + QString::number(year2));
        add(s.AfterSymbol, QStringLiteral("After ") + QString::number(year2));
      }
      break;
    case SymbolRule::NumericAbundance: {
      const qint64 classes = WholeNumber(s.ClassCount);
      const qint64 interval = WholeNumber(s.ClassInterval);
      // Classes below the last one run from their bound plus one up to the next bound. With
      // interval 1 only the lower number is shown. The last class is "> bound", for class counts
      // from 1 to 9.
      for (qint64 k = 1; k <= classes - 1 && k <= 8; ++k) {
        QString text = QString::number(bounds[k] + 1);
        if (interval != 1) text += QStringLiteral(" to ") + QString::number(bounds[k + 1]);
        add(QString::number(k), text);
      }
      if (classes >= 1 && classes <= 9) add(QString::number(classes), QStringLiteral("> ") + QString::number(bounds[classes]));
      break;
    }
    case SymbolRule::AbundanceRange: table(s.AbundanceRanges); break;
    case SymbolRule::SampleMethod: table(s.SampleMethods); break;
    case SymbolRule::Stage: table(s.Stages); break;
    default: break;
  }
  return entries;
}

std::vector<SymbolKeyEntry> SymbolKeyEntries(const ExportSettings& settings) {
  // SymbolAssigner works out the years and class bounds the key describes.
  const SymbolAssigner run(settings);
  return SymbolKeyEntries(settings, run.year1(), run.year2(), run.classBounds());
}

QStringList SymbolKeyLines(const ExportSettings& s, qint64 year1, qint64 year2, const ClassBoundsArray& bounds) {
  QStringList lines;
  for (const SymbolKeyEntry& entry : SymbolKeyEntries(s, year1, year2, bounds))
    lines << entry.symbol + QStringLiteral("  ") + entry.text;
  return lines;
}

void WriteTextFileAtomically(const QString& path, const QStringList& lines, PendingReplacements* pending) {
  // Lines are encoded in Windows-1252 and end in CRLF. The target changes only through
  // FinishReplacing.
  QByteArray bytes;
  for (const QString& line : lines) {
    AppendWindows1252(bytes, line);
    bytes += "\r\n";
  }
  auto file = std::make_unique<ReplacingFile>(path);
  OpenForWriting(*file);
  Put(*file, bytes);
  FinishReplacing(file, pending);
}

void WriteSymbolKey(const QString& path, const ExportSettings& settings, qint64 year1, qint64 year2,
                    const ClassBoundsArray& classBounds, PendingReplacements* pending) {
  // The heading line "'Key to Symbols" comes before the entries.
  WriteTextFileAtomically(path, QStringList{QStringLiteral("'Key to Symbols")} +
                                    SymbolKeyLines(settings, year1, year2, classBounds),
                          pending);
}

}  // namespace fenwright
