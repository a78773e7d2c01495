/*
 * Turns a one-character symbol code into a look (shape, fill and size step, or a printed
 * character) and gives lower-case names for shapes and fills. Circle and square codes are found by
 * their position in two 18-letter sequences, where the position encodes both fill and size. Pied,
 * diamond and character codes are handled case by case, and any other code keeps the default look.
 */
#include "symbols/symbol_looks.h"

#include <cstring>

namespace fenwright {

namespace {

// Each family's codes from the largest to the smallest, black, then grey, then white,
// as the symbol list offers them.
constexpr const char* kCircles = "AJBKCLDMENFOGPHQIR";
constexpr const char* kSquares = "ajbkcldmenfogphqir";

// Any index past 1 gives white, so index / 6 of 0, 1 and 2 selects black, grey and white.
SymbolFill FillAt(int colourIndex) {
  return colourIndex == 0 ? SymbolFill::Black : colourIndex == 1 ? SymbolFill::Grey : SymbolFill::White;
}

}  // namespace

SymbolLook LookOf(char code) {
  SymbolLook look;
  // Without this check, strchr would match the sequences' terminating null and code 0 would become
  // a white circle; the later mark test would match it too.
  if (code == 0) return look;
  for (const auto& [sequence, shape] : {std::pair{kCircles, SymbolShape::Circle}, std::pair{kSquares, SymbolShape::Square}}) {
    if (const char* at = std::strchr(sequence, code)) {
      const int index = int(at - sequence);
      look.shape = shape;
      // Example: 'K' sits at index 3, giving black and size step 3; 'D' at 6 gives grey, step 0;
      // 'R' at 17 gives white, step 5.
      look.fill = FillAt(index / 6);
      look.sizeStep = index % 6;
      return look;
    }
  }
  switch (code) {
    case 'S': look.shape = SymbolShape::Circle; look.fill = SymbolFill::Pied; return look;
    case 's': look.shape = SymbolShape::Square; look.fill = SymbolFill::Pied; return look;
    case 'W': look.shape = SymbolShape::Diamond; look.fill = SymbolFill::Black; return look;
    case 'Y': look.shape = SymbolShape::Diamond; look.fill = SymbolFill::Grey; return look;
    case 'Z': look.shape = SymbolShape::Diamond; look.fill = SymbolFill::White; return look;
    default: break;
  }
  // '-' and any unlisted code pass this test and return the default look unchanged.
  if (std::strchr("+X*#=/?0123456789", code)) {
    look.shape = SymbolShape::Character;
    look.character = code;
  }
  return look;
}

QString ShapeName(SymbolShape shape) {
  switch (shape) {
    case SymbolShape::Circle: return QStringLiteral("circle");
    case SymbolShape::Square: return QStringLiteral("square");
    case SymbolShape::Diamond: return QStringLiteral("diamond");
    case SymbolShape::Character: return QStringLiteral("character");
    case SymbolShape::Nothing: break;
  }
  // Nothing, and any value outside the listed cases, falls through to here.
  return QStringLiteral("nothing");
}

QString FillName(SymbolFill fill) {
  switch (fill) {
    case SymbolFill::Grey: return QStringLiteral("grey");
    case SymbolFill::White: return QStringLiteral("white");
    case SymbolFill::Pied: return QStringLiteral("pied");
    case SymbolFill::Black: break;
  }
  // Black, and any value outside the listed cases, falls through to here.
  return QStringLiteral("black");
}

}  // namespace fenwright
