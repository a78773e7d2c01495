/*
 * Holds the fixed list of one-character symbol codes with their display labels, returned by
 * reference from one table. The order runs circles, squares, diamonds, marks, quantity digits and
 * then the no-plot code. Within each circle and square fill, the codes alternate between two
 * letter runs so that the sizes appear from largest to smallest.
 */
#include "symbols/symbol_codes.h"

namespace fenwright {

const std::array<SymbolCode, 59>& SymbolCodes() {
  // A function-local static built on the first call, so the returned reference and every label
  // pointer stay valid for the rest of the program. The 59 entries are 19 circles, 19 squares, 3
  // diamonds, 7 marks, 10 digits and '-'.
  static const std::array<SymbolCode, 59> kCodes = {{
      {'A', "A = Black Circle Max"}, {'J', "J = Black Circle"}, {'B', "B = Black Circle"},
      {'K', "K = Black Circle"}, {'C', "C = Black Circle"}, {'L', "L = Black Circle Min"},
      {'D', "D = Grey Circle Max"}, {'M', "M = Grey Circle"}, {'E', "E = Grey Circle"},
      {'N', "N = Grey Circle"}, {'F', "F = Grey Circle"}, {'O', "O = Grey Circle Min"},
      {'G', "G = White Circle Max"}, {'P', "P = White Circle"}, {'H', "H = White Circle"},
      {'Q', "Q = White Circle"}, {'I', "I = White Circle"}, {'R', "R = White Circle Min"},
      {'S', "S = Pied Circle Max"},
      {'a', "a = Black Square Max"}, {'j', "j = Black Square"}, {'b', "b = Black Square"},
      {'k', "k = Black Square"}, {'c', "c = Black Square"}, {'l', "l = Black Square Min"},
      {'d', "d = Grey Square Max"}, {'m', "m = Grey Square"}, {'e', "e = Grey Square"},
      {'n', "n = Grey Square"}, {'f', "f = Grey Square"}, {'o', "o = Grey Square Min"},
      {'g', "g = White Square Max"}, {'p', "p = White Square"}, {'h', "h = White Square"},
      {'q', "q = White Square"}, {'i', "i = White Square"}, {'r', "r = White Square Min"},
      {'s', "s = Pied Square Max"},
      {'W', "W = Black Diamond Max"}, {'Y', "Y = Grey Diamond Max"}, {'Z', "Z = White Diamond Max"},
      {'+', "+ = + Symbol"}, {'X', "X = X Symbol"}, {'*', "* = * Symbol"}, {'#', "# = # Symbol"},
      {'=', "= = = Symbol"}, {'/', "/ = / Symbol"}, {'?', "? = ? Symbol"},
      {'0', "0 = 0 Quantity"}, {'1', "1 = 1 Quantity"}, {'2', "2 = 2 Quantity"}, {'3', "3 = 3 Quantity"},
      {'4', "4 = 4 Quantity"}, {'5', "5 = 5 Quantity"}, {'6', "6 = 6 Quantity"}, {'7', "7 = 7 Quantity"},
      {'8', "8 = 8 Quantity"}, {'9', "9 = 9 Quantity"},
      {'-', "- = No Plot"},
  }};
  return kCodes;
}

}  // namespace fenwright
