#include "export/work_file.h"

#include "app/run_error.h"
#include "app/text_codec.h"
#include "sources/values.h"

#include <cstring>

namespace fenwright {
namespace {

constexpr qsizetype kBufferBytes = WorkRecordLayout::kLength * 4096;

void PutField(char* out, int width, const QString& text) {
  const QByteArray bytes = ToWindows1252(text);
  const int n = static_cast<int>(std::min<qsizetype>(width, bytes.size()));
  std::memcpy(out, bytes.constData(), n);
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
  QByteArray out(WorkRecordLayout::kLength, ' ');
  EncodeWorkRecordInto(out.data(), symbol, speciesName, gridRef, recordDate);
  return out;
}

WorkFileWriter::~WorkFileWriter() {
  try {
    Close();
  } catch (const RunError&) {
  }
}

void WorkFileWriter::Open(const QString& path) {
  file_.setFileName(path);
  if (!file_.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
    throw RunError(RunError::kPathFileAccess, QStringLiteral("Path/File access error (%1: %2)").arg(path, file_.errorString()));
  buffer_.resize(kBufferBytes);
  used_ = 0;
}

void WorkFileWriter::Append(const QString& symbol, const QString& speciesName, const QString& gridRef,
                            const QString& recordDate) {
  if (used_ + WorkRecordLayout::kLength > buffer_.size()) Flush();
  EncodeWorkRecordInto(buffer_.data() + used_, symbol, speciesName, gridRef, recordDate);
  used_ += WorkRecordLayout::kLength;
}

void WorkFileWriter::Flush() {
  if (used_ == 0 || !file_.isOpen()) return;
  const qint64 written = file_.write(buffer_.constData(), used_);
  if (written != used_) {
    const qint64 whole = written > 0 ? written - written % WorkRecordLayout::kLength : 0;
    if (whole > 0) std::memmove(buffer_.data(), buffer_.constData() + whole, used_ - whole);
    if (written > 0 && written != whole) file_.resize(file_.size() - (written - whole));  // no part records
    used_ -= whole;
    throw RunError(RunError::kDiskFull, QStringLiteral("Disk full (%1)").arg(file_.errorString()));
  }
  used_ = 0;
}

void WorkFileWriter::Close() {
  if (!file_.isOpen()) return;
  try {
    Flush();
  } catch (...) {
    used_ = 0;
    file_.close();
    throw;
  }
  file_.close();
}

QString RecordStatusText(qint64 recordCount, bool recorder6) {
  QString text = QStringLiteral("Record ") + QString::number(recordCount);
  if (recorder6) text += QString(26, QLatin1Char(' ')) + QStringLiteral("Click Progress Bar To Cancel");
  return text;
}

bool RecordBuilder::AddWorkRecord(Occurrence& o) {
  SymbolOutcome outcome = symbols_.Assign(o);
  if (outcome.symbol == QLatin1String("-")) outcome.plot = false;
  if (o.GridRef.isEmpty()) o.GridRef = MissingGridRef();
  if (!outcome.plot) return false;

  QString name = TrimSpaces(CleanControlChars(o.SpeciesName));
  if (name.isEmpty()) name = QStringLiteral("Unknown Species ") + o.TaxonListItemKey;
  file_.Append(outcome.symbol, name, o.GridRef, o.RecordDate);
  ++recordCount_;
  if (written_) written_(recordCount_);
  return true;
}

}  // namespace fenwright
