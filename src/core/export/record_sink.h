#pragma once
// The map outputs hang on the writer pass: every written record is handed on.
#include <QString>
#include <QStringList>

namespace fenwright {

class PendingReplacements;

class RecordSink {
 public:
  virtual ~RecordSink() = default;
  // name: the species name with any order prefix removed (not tidied); gridRef and
  // symbol trimmed.
  virtual void WriteRecord(const QString& name, const QString& gridRef, const QString& symbol) = 0;
};

// A Google Earth file or a web map page: started at set-up, fed by the writer pass and
// finished with the DMAP files. One that is never finished (its run failed) leaves no
// file behind and the earlier one as it was.
class MapOutput : public RecordSink {
 public:
  virtual void Begin() = 0;
  // Completes the file: it replaces the earlier one at once, or waits in the pending
  // replacements given to ReplaceWith.
  virtual void Finish() = 0;
  virtual QString path() const = 0;
  // The lines of the run's symbol key as the .MPK holds them ("A  Before 1998"), given
  // before Finish to an output that shows a key of its own.
  virtual void UseSymbolKey(const QStringList& keyLines) { (void)keyLines; }
  void ReplaceWith(PendingReplacements* pending) { pending_ = pending; }

 protected:
  PendingReplacements* pending_ = nullptr;
};

}  // namespace fenwright
