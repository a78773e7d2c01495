#include "app/version.h"

namespace fenwright {

// FENWRIGHT_VERSION and FENWRIGHT_APP_ID are defined for this file alone, so that a new
// version rebuilds one file.
QString ProgramVersion() { return QStringLiteral(FENWRIGHT_VERSION); }
QString ProgramDesktopId() { return QStringLiteral(FENWRIGHT_APP_ID); }

}  // namespace fenwright
