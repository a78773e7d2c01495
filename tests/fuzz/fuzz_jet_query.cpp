// Queries as the Access engine reads them before SQLite runs them (the tables to load,
// the columns to index, the count query), and the ODBC engine's count query. A query
// that cannot be read is a syntax error, never a crash.
#include "base/run_error.h"
#include "engines/jet/jet_query.h"
#include "engines/odbc/odbc_engine.h"
#include "fuzz_common.h"

using namespace fenwright;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 16384) return 0;
  const QString sql = fuzz::Text(data, size);
  try {
    const JetQuery query = AnalyseQuery(sql);
    for (const QString& table : query.tables) {
      FUZZ_CHECK(table == table.toUpper());
      ColumnsToIndex(query.compared, table, {QStringLiteral("TAXON_LIST_ITEM_KEY"), QStringLiteral("NAME")});
    }
  } catch (const RunError&) {
  }
  const QString count = OdbcCountQuery(sql);
  if (!count.isEmpty()) FUZZ_CHECK(count.startsWith(QStringLiteral("SELECT COUNT(*) ")));
  return 0;
}
