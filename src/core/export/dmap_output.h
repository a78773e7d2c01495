#pragma once
// DMAP's input files: the names file (.NAM), the distribution file (.DIS) and the
// symbol key (.MPK), in Windows-1252 with CR LF line ends. Each is written beside its
// final name and renamed into place only when complete.
#include "app/export_settings.h"
#include "export/record_sink.h"
#include "export/symbol_assignment.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace fenwright {

class PendingReplacements;

// Removes a subgeneric name in brackets: "Bombus (Pyrobombus) pratorum" -> "Bombus pratorum".
QString DmapTidy(const QString& name);
// A species' name as the names file lists it: tidied when the run tidies names.
QString NamesFileName(const QString& name, bool tidyNames);

// One record of the sorted work file as the writer pass reads it.
struct SortedRecord {
  bool firstOfSpecies = false;  // the first record of its species' block
  bool selected = true;         // its species is among those chosen
  QByteArrayView gridRef;       // trimmed; empty when not selected
  QByteArrayView symbol;        // trimmed; empty when not selected
};

// Reads the sorted work file's records one by one as the DMAP files take them: the
// species name without its preferred-order prefix ("0012}"), each species one block,
// the chosen species only. The DMAP files and the drawn maps read the work file
// through this one reader.
class SortedRecordReader {
 public:
  SortedRecordReader(bool preferredOrder, QString speciesSelection);
  // One whole record (WorkRecordLayout::kLength bytes); the views point into it.
  SortedRecord Read(const char* record);
  // The current species' name, decoded (not tidied).
  const QString& speciesName() const { return name_; }

 private:
  bool preferredOrder_;
  QString selection_;  // "[name][name]..."; empty means every species
  QByteArray lastName_;
  bool haveLast_ = false;
  QString name_;
  bool selected_ = true;
};

struct WriterPassOptions {
  QString workFilePath;
  QString namesFilePath;
  QString distributionFilePath;
  QString speciesSelection;  // "[name][name]..."; empty means every species
  bool preferredOrder = false;
  bool tidyNames = false;
  std::vector<RecordSink*> sinks;
  std::function<void(const QString& speciesName)> speciesStarted;  // status text
  // Where the finished files wait to replace the earlier ones; null: they replace them
  // at once.
  PendingReplacements* pending = nullptr;
};

// The writer pass over the sorted work file. Returns the number of species written;
// throws RunError when a file cannot be read or written (nothing is left under the
// DMAP names then).
qint64 WriteOutputFiles(const WriterPassOptions& options);

// The same pass fed with sorted records as they come (the work file's bytes, whole
// records), for a run that writes the DMAP files while the sorted work file is written.
class WriterPass {
 public:
  explicit WriterPass(const WriterPassOptions& options);  // opens the names and distribution files
  ~WriterPass();
  WriterPass(const WriterPass&) = delete;
  WriterPass& operator=(const WriterPass&) = delete;

  void Consume(const char* records, qint64 bytes);
  // Writes the closing line and renames both files into place (or hands them to the
  // options' pending replacements); returns the species count.
  qint64 Finish();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// One line of the symbol key: a symbol code and what it stands for ("Before 1998").
struct SymbolKeyEntry {
  QString symbol;
  QString text;
};
std::vector<SymbolKeyEntry> SymbolKeyEntries(const ExportSettings& settings, qint64 year1, qint64 year2,
                                             const ClassBoundsArray& classBounds);
// The key of a run with these settings, with the year bands and classes the run takes.
std::vector<SymbolKeyEntry> SymbolKeyEntries(const ExportSettings& settings);

// The lines of the symbol key after "'Key to Symbols".
QStringList SymbolKeyLines(const ExportSettings& settings, qint64 year1, qint64 year2,
                           const ClassBoundsArray& classBounds);
void WriteSymbolKey(const QString& path, const ExportSettings& settings, qint64 year1, qint64 year2,
                    const ClassBoundsArray& classBounds, PendingReplacements* pending = nullptr);

// Writes lines in Windows-1252 with CR LF, atomically (or into `pending`); throws RunError.
void WriteTextFileAtomically(const QString& path, const QStringList& lines, PendingReplacements* pending = nullptr);

}  // namespace fenwright
