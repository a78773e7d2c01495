// Settings files ("Fenwright.ini" and project files), read over the default settings
// as a load does. What the settings then write reads back to the same bytes.
#include "app/export_settings.h"
#include "app/settings_file.h"
#include "fuzz_common.h"

using namespace fenwright;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 16) return 0;
  ExportSettings settings;
  ApplySettingsText(settings, fuzz::Text(data, size));
  const QByteArray written = SettingsFileBytes(settings);
  ExportSettings reread;
  ApplySettingsText(reread, DecodeInputText(written));
  FUZZ_CHECK(SettingsFileBytes(reread) == written);
  return 0;
}
