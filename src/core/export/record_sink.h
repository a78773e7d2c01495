#pragma once
// The map outputs hang on the writer pass: every written record is handed on.
#include <QString>

namespace fenwright {

class RecordSink {
 public:
  virtual ~RecordSink() = default;
  // name: the species name with any order prefix removed (not tidied); gridRef and
  // symbol trimmed.
  virtual void WriteRecord(const QString& name, const QString& gridRef, const QString& symbol) = 0;
};

// A Google Earth file or a web map page: started at set-up, fed by the writer pass,
// finished at the wrap-up, also when the run jumped there.
class MapOutput : public RecordSink {
 public:
  virtual void Begin() = 0;
  virtual void Finish() = 0;
  virtual QString path() const = 0;
};

}  // namespace fenwright
