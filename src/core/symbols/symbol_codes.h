#pragma once
// DMAP's symbol codes, in the order the symbol list offers them.
#include <QString>
#include <array>

namespace fenwright {

struct SymbolCode {
  char code;         // the one-character DMAP code
  const char* text;  // "A = Black Circle Max"
};

const std::array<SymbolCode, 59>& SymbolCodes();

}  // namespace fenwright
