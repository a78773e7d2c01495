// Dates as the sources hold them: every shape ReadDate reads, in both forms. The display
// form names the year it gives, and reads back as itself from the year 100 on.
#include "base/dates.h"
#include "fuzz_common.h"
#include "support/fixed_clock.h"

using namespace fenwright;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  const QString text = fuzz::Text(data, size);
  static const test::FixedClock clock;
  DateReader dates(&clock);
  const QString display = dates.ReadDate(text, DateMode::Display);
  const QString comparison = dates.ReadDate(text, DateMode::Comparison);
  FUZZ_CHECK(display.isEmpty() == comparison.isEmpty());
  const DisplayDate shown = dates.Display(text);
  FUZZ_CHECK(shown.text == display);
  FUZZ_CHECK(shown.year == YearOfDisplayText(display));
  // Typed dates start at the year 100; "T-n" may reach back before it, and such a date's
  // text does not read again (corpus: t-minus-before-year-100).
  if (!display.isEmpty() && shown.year >= 100) {
    DateReader again(&clock);
    FUZZ_CHECK(again.ReadDate(display, DateMode::Display) == display);
  }
  ParseDayFirstDate(text);
  return 0;
}
