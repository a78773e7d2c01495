/*
 * Prints the program name on standard output and always returns status 0.
 */
#include "cli_app.h"

#include <cstdio>

namespace fenwright::cli {
int RunCli(const QStringList&) {
  std::fputs("fenwright-cli\n", stdout);
  return 0;
}
}  // namespace fenwright::cli
