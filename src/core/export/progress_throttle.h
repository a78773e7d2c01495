#pragma once
// The run reports a record written and a species started many thousand times a second;
// its host shows at most a few updates a second. The throttle passes the latest of each
// kind on when one is due and keeps the rest back.
#include "export/run_host.h"

#include <QElapsedTimer>
#include <QString>

namespace fenwright {

class ProgressThrottle {
 public:
  explicit ProgressThrottle(RunHost& host);

  void RecordWritten(qint64 recordCount, bool cancellable);
  void SpeciesStarted(const QString& name);
  void Progress(qint64 maximum, qint64 value);
  // A new phase: what is held back is delivered first, then the phase.
  void PhaseStarted(RunPhase phase);
  // Delivers what is held back.
  void Flush();

 private:
  bool Due();
  qint64 NowNs() const;

  RunHost& host_;
  qint64 intervalNs_;  // 0: every update
  QElapsedTimer timer_;  // where the system has no coarse clock
  qint64 lastNs_ = 0;
  bool haveRecord_ = false, haveSpecies_ = false, haveProgress_ = false;
  qint64 recordCount_ = 0;
  bool cancellable_ = false;
  QString species_;
  qint64 maximum_ = 0, value_ = 0;
};

}  // namespace fenwright
