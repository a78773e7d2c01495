/*
 * Turns occurrences into fixed-width Windows-1252 work records and hands them to a RecordSorter,
 * which writes the work file in sorted order. RecordBuilder assigns the symbol, tidies the species
 * name and passes the fields to WorkFileWriter::Append. Append encodes them straight into the
 * sorter's next record slot and commits it. Open must come before Append, and Close finishes the
 * sort; after any failure the writer drops its sorter, and every later Close throws.
 */
#include "export/work_file.h"

#include "base/run_error.h"
#include "base/text_codec.h"
#include "base/values.h"

#include <QFile>

#include <cstring>

namespace fenwright {
namespace {

void PutField(char* out, int width, const QString& text) {
  // Windows-1252 first, then cut at the field's width; most fields are plain ASCII.
  const char16_t* u16 = reinterpret_cast<const char16_t*>(text.constData());
  const int take = static_cast<int>(std::min<qsizetype>(width, text.size()));
  char16_t high = 0;
  // OR-ing the taken code units shows whether all are below 0x80; for "Abc" the result is 0x63, so
  // the bytes are copied one for one.
  for (int i = 0; i < take; ++i) high |= u16[i];
  if (high < 0x80) {
    for (int i = 0; i < take; ++i) out[i] = static_cast<char>(u16[i]);
    // take never exceeds width, so the padding length is never negative.
    std::memset(out + take, ' ', width - take);
    return;
  }
  int n = 0;
  const QChar* c = text.constData();
  const qsizetype size = text.size();
  for (qsizetype i = 0; i < size && n < width; ++i) {
    const char16_t u = c[i].unicode();
    if (u < 0x80) {
      out[n++] = static_cast<char>(u);
      continue;
    }
    // A surrogate pair is converted as one character, so it fills one byte of the field, not two.
    const qsizetype take = (QChar::isHighSurrogate(u) && i + 1 < size && c[i + 1].isLowSurrogate()) ? 2 : 1;
    const QByteArray encoded = ToWindows1252(QStringView(c + i, take));
    // Only the first converted byte is kept; when the conversion gives no bytes, '?' is written
    // instead.
    out[n++] = encoded.isEmpty() ? '?' : encoded[0];
    i += take - 1;
  }
  std::memset(out + n, ' ', width - n);
}

}  // namespace

void EncodeWorkRecordInto(char* out, const QString& symbol, const QString& speciesName, const QString& gridRef,
                          const QString& recordDate) {
  using L = WorkRecordLayout;
  PutField(out + L::kSymbolAt, L::kSymbol, symbol);
  PutField(out + L::kSpeciesNameAt, L::kSpeciesName, speciesName);
  PutField(out + L::kGridRefAt, L::kGridRef, gridRef);
  PutField(out + L::kRecordDateAt, L::kRecordDate, recordDate);
}

QByteArray EncodeWorkRecord(const QString& symbol, const QString& speciesName, const QString& gridRef,
                            const QString& recordDate) {
  // Every field is overwritten with its padded text, so the space fill only sets the buffer's
  // size.
  QByteArray out(WorkRecordLayout::kLength, ' ');
  EncodeWorkRecordInto(out.data(), symbol, speciesName, gridRef, recordDate);
  return out;
}

WorkFileWriter::~WorkFileWriter() {
  try {
    if (!failed_) Close();
  } catch (...) {
    // A destructor cannot throw; a run that writes the file calls Close itself and sees
    // its error there. This one is left unfinished by a run that failed on the way.
  }
}

void WorkFileWriter::Open(const QString& path) {
  // Opened for appending, which neither empties an earlier file nor waits while the
  // system frees its blocks.
  QFile file(path);
  if (!file.open(QIODevice::Append)) throw FileError(file, path);
  file.close();
  path_ = path;
  failed_ = false;
  using L = WorkRecordLayout;
  // The key starts at 1-based byte 9, the species name, and runs through the grid reference (255 +
  // 32 = 287 bytes); sort type 1 compares it as text.
  sorter_ = std::make_unique<RecordSorter>(path, L::kLength, L::kSortKeyStart, L::kSortKeyLength, 1, options_);
}

void WorkFileWriter::Append(const QString& symbol, const QString& speciesName, const QString& gridRef,
                            const QString& recordDate) {
  if (!sorter_) throw RunError(ErrorKind::FileAccess, QStringLiteral("The work file is not open"));
  try {
    EncodeWorkRecordInto(sorter_->NextRecord(), symbol, speciesName, gridRef, recordDate);
    sorter_->Commit();
  } catch (const RunError& e) {
    failed_ = true;
    // Dropping the sorter makes isOpen false, and failed_ makes any later Close throw.
    sorter_.reset();
    throw RunError(ErrorKind::DiskFull, QStringLiteral("The work file could not be written (%1)").arg(e.message()));
  } catch (const std::system_error& e) {
    failed_ = true;
    sorter_.reset();
    throw RunError(ErrorKind::DiskFull, QStringLiteral("The work file could not be written (%1)").arg(QString::fromLocal8Bit(e.what())));
  }
}

void WorkFileWriter::Close(const RecordSorter::SortedBlock& onSorted) {
  if (failed_) throw RunError(ErrorKind::DiskFull, QStringLiteral("The work file could not be written"));
  if (!sorter_) return;
  // The sorter is moved out first, so a second Close finds none and returns at once.
  std::unique_ptr<RecordSorter> sorter = std::move(sorter_);
  try {
    sorter->Finish(onSorted);
  } catch (const RunError& e) {
    failed_ = true;
    // Any other kind of error came from onSorted and is passed on unchanged.
    if (e.kind() != ErrorKind::SortFailed) throw;  // the records' consumer failed, not the sort
    throw RunError(ErrorKind::DiskFull, QStringLiteral("The work file could not be written (%1)").arg(e.message()));
  } catch (...) {
    failed_ = true;  // the records' consumer failed: the sorted file was not completed
    throw;
  }
}

bool RecordBuilder::AddWorkRecord(const Occurrence& o) {
  const SymbolOutcome outcome = symbols_.Assign(o);
  if (!outcome.plot || outcome.symbol == QLatin1String("-")) return false;

  QString name = o.SpeciesName;
  // The quick check skips cleaning for the usual name, which has no edge spaces and no control
  // characters.
  bool clean = !name.isEmpty() && name.front() != QLatin1Char(' ') && name.back() != QLatin1Char(' ');
  for (QChar c : name)
    if (c.unicode() < 32) {
      clean = false;
      break;
    }
  if (!clean) name = TrimSpaces(CleanControlChars(name));
  // A name of only spaces trims to empty and becomes "Unknown Species " followed by the taxon list
  // item key.
  if (name.isEmpty()) name = QStringLiteral("Unknown Species ") + o.TaxonListItemKey;
  file_.Append(outcome.symbol, name, o.GridRef.isEmpty() ? MissingGridRef() : o.GridRef, outcome.storedDate);
  ++recordCount_;
  return true;
}

}  // namespace fenwright
