// Sorts a work file in place as the export run does: bench_sort_work_file FILE [BUDGET_MIB].
#include "export/work_file.h"
#include "base/run_error.h"
#include "export/work_file_sort.h"

#include <cstdio>
#include <cstdlib>

using namespace fenwright;

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  SortOptions options;
  if (argc > 2) options.memoryBudget = std::atoll(argv[2]) * 1024 * 1024;
  try {
    SortDataFile(QString::fromLocal8Bit(argv[1]), WorkRecordLayout::kLength, WorkRecordLayout::kSortKeyStart,
                 WorkRecordLayout::kSortKeyLength, 1, options);
  } catch (const RunError& e) {
    std::fprintf(stderr, "%s\n", qPrintable(e.message()));
    return 1;
  }
  return 0;
}
