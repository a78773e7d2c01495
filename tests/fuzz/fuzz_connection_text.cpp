// Connection texts, in both forms: read, printed without the password, given another
// password, turned into the ODBC text, and checked for length. The printed text never
// holds a password.
#include "engines/odbc/connection_text.h"
#include "engines/odbc/odbc_engine.h"
#include "base/run_error.h"
#include "fuzz_common.h"

using namespace fenwright;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 65536) return 0;
  const QString text = fuzz::Text(data, size);
  const ConnectionText parsed = ConnectionText::Parse(text);
  const QString without = parsed.WithoutPassword();
  const ConnectionText reread = ConnectionText::Parse(without);
  FUZZ_CHECK(!reread.hasPassword());
  parsed.IsSqlServerProvider();
  parsed.ToOdbc(QStringLiteral("{FreeTDS}"));
  const ConnectionText withPassword = parsed.WithPassword(QStringLiteral("p;w}d'\""));
  FUZZ_CHECK(withPassword.password() == QStringLiteral("p;w}d'\""));
  // The ODBC text goes to the driver as it is, never read here again: a quoted password
  // put into an ODBC text may read differently as a whole (corpus: password-changes-form).
  withPassword.ToOdbc(QStringLiteral("{FreeTDS}"));
  withPassword.OdbcAttributes(QStringLiteral("/usr/lib/libtdsodbc.so"));
  try {
    CheckConnectionTextLength(text);
    FUZZ_CHECK(text.size() <= kMaxConnectionTextLength);
  } catch (const RunError& e) {
    FUZZ_CHECK(text.size() > kMaxConnectionTextLength);
  }
  return 0;
}
