#pragma once
// What the fuzz targets share: the input as bytes and as text (read as the program reads
// its input files), and the check that stops the fuzzer when a property fails.
#include "base/text_codec.h"

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace fenwright::fuzz {

inline QByteArray Bytes(const uint8_t* data, size_t size) {
  return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}
// UTF-8 when valid, else Windows-1252, as outside files are read.
inline QString Text(const uint8_t* data, size_t size) {
  return DecodeInputText(QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)));
}

// A property that must hold for every input: a failure is reported as a crash, so that
// the fuzzer keeps the input.
#define FUZZ_CHECK(condition)                                                                 \
  do {                                                                                         \
    if (!(condition)) {                                                                        \
      std::fprintf(stderr, "%s:%d: property failed: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                            \
    }                                                                                          \
  } while (false)

}  // namespace fenwright::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
