/*
 * Builds the status texts that RunHost's default handlers pass to Status.
 */
#include "export/run_host.h"

namespace fenwright {

QString PhaseText(RunPhase phase) {
  switch (phase) {
    case RunPhase::CreatingFiles: return QStringLiteral("Creating Files");
    case RunPhase::ExtractingData: return QStringLiteral("Extracting Data");
    case RunPhase::SortingData: return QStringLiteral("Sorting Data");
    case RunPhase::CreatingOutputFiles: return QStringLiteral("Creating Output Files");
    case RunPhase::CreatingSymbols: return QStringLiteral("Creating Symbols");
    case RunPhase::DrawingMaps: return QStringLiteral("Drawing Maps");
  }
  // A value outside the enumerators gives the empty text.
  return QString();
}

QString RecordStatusText(qint64 recordCount, bool cancellable) {
  QString text = QStringLiteral("Record ") + QString::number(recordCount);
  // Twenty-six spaces separate the count from the hint. RecordStatusText(12, false) gives just
  // "Record 12".
  if (cancellable) text += QString(26, QLatin1Char(' ')) + QStringLiteral("Click Progress Bar To Cancel");
  return text;
}

}  // namespace fenwright
