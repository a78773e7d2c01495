// Settings files ("Fenwright.ini" and project files), read over the default settings
// as a load does. What the settings then write reads back to the same settings.
#include "app/export_settings.h"
#include "app/settings_file.h"
#include "fuzz_common.h"

using namespace fenwright;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 16) return 0;
  ExportSettings settings;
  ApplySettingsText(settings, fuzz::Text(data, size));
  const QByteArray written = SettingsFileBytes(settings);
  // Read over the settings it came from, what was written changes nothing. (Over the
  // defaults it may: a file can leave no survey selected, which it cannot write, and
  // the defaults select "All Surveys"; corpus: no-survey-selected.)
  ExportSettings reread = settings;
  ApplySettingsText(reread, DecodeInputText(written));
  FUZZ_CHECK(SettingsFileBytes(reread) == written);
  return 0;
}
