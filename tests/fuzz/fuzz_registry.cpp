// Wine's registry files: Recorder 6's values looked up in a file's text (both views of
// a 64-bit prefix), the escaped texts of names and values, and the values converted by
// their type as the automatic connection reads them.
#include "fuzz_common.h"
#include "sources/recorder/wine_registry.h"

#include <QList>

using namespace fenwright;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 20) return 0;
  const QByteArray bytes = fuzz::Bytes(data, size);
  // Files without Wine's first line are not read at all: most inputs get one.
  const QByteArray withHeader = QByteArrayLiteral("WINE REGISTRY Version 2\n") + bytes;
  const QString key = QStringLiteral("SOFTWARE\\Dorset Software\\Recorder 6");
  for (const QByteArray* text : {&bytes, &withHeader})
    for (const QString& name : {QStringLiteral("Server Name"), QStringLiteral("Database Name"), QString()}) {
      const std::optional<RegistryValue> value = FindWineRegistryValue(*text, key, name);
      if (value && (value->type == 1 || value->type == 2 || value->type == 7)) FUZZ_CHECK(value->data.size() % 2 == 0);
    }
  for (char closing : {'"', ']'}) {
    if (const auto parsed = ParseRegistryText(bytes, closing)) {
      FUZZ_CHECK(parsed->second >= 1 && parsed->second <= bytes.size());
      FUZZ_CHECK(bytes[parsed->second - 1] == closing);
    }
  }
  Wow6432Twin(fuzz::Text(data, std::min<size_t>(size, 4096)));
  return 0;
}
