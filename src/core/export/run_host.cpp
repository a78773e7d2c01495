#include "export/run_host.h"

#include "export/work_file.h"

namespace fenwright {

void RunHost::RecordWritten(qint64 recordCount, bool recorder6) { Status(RecordStatusText(recordCount, recorder6)); }

}  // namespace fenwright
