#pragma once
// How DMAP draws each plotting symbol: its shape, its fill and its size. The symbol
// chart, the atlas and the web map page all draw from this one description, so that a
// symbol looks the same wherever Fenwright shows it.
#include <QString>

namespace fenwright {

enum class SymbolShape {
  Nothing,    // "-": the record is not plotted
  Circle,
  Square,
  Diamond,
  Character,  // the marks + X * # = / ? and the quantities 0-9, drawn as their character
};

enum class SymbolFill { Black, Grey, White, Pied };  // Pied: the left half black, the right white

struct SymbolLook {
  SymbolShape shape = SymbolShape::Nothing;
  SymbolFill fill = SymbolFill::Black;
  // DMAP's six sizes, 0 for "Max" down to 5 for "Min". Pied symbols and diamonds come
  // in the largest size only.
  int sizeStep = 0;
  char character = 0;  // the character a Character symbol shows

  // The symbol's size as a share of the largest: 1.0 for Max, 0.3 for Min.
  double Scale() const { return 1.0 - sizeStep * 0.14; }
  bool operator==(const SymbolLook&) const = default;
};

// The look of a DMAP code. Codes outside the symbol list draw nothing.
SymbolLook LookOf(char code);

// Lower-case English names for pages and files: "circle", "square", "diamond",
// "character", "nothing"; "black", "grey", "white", "pied".
QString ShapeName(SymbolShape shape);
QString FillName(SymbolFill fill);

}  // namespace fenwright
