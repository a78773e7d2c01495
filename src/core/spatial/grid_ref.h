#pragma once
// Grid references: the validator that every record's reference passes through, and the
// reader that turns a British National Grid reference into metres.
#include <QString>
#include <optional>

namespace fenwright {

// Validates a grid reference and returns it trimmed and upper-cased when its shape is
// accepted (British 10 km, tetrad, 1 km, quadrant, 100 m, 10 m, 1 m; Irish 10 km to
// 1 m), otherwise the empty text. Remembers its last input and result, so a run of
// records with the same reference costs one comparison each.
class GridRefChecker {
 public:
  QString CheckGridRef(const QString& reference);

 private:
  bool hasMemo_ = false;
  QString lastInput_;
  QString lastResult_;
};

// The shape test itself, without the memo.
QString CheckGridRefShape(const QString& reference);

struct EastNorth {
  double easting = 0;
  double northing = 0;
};

// The south-west corner of the square a British reference names, in metres: a digit
// reference at its own precision (TQ38, TQ3480, TQ34 80), a quadrant the corner of its
// 5 km square (TQ38NE -> 535000, 185000), a tetrad the corner of its 2 km square (TQ38Z
// -> 538000, 188000). No value for Irish references, odd digit counts, parts longer
// than 5 characters, quadrant letters other than NE, NW, SE, SW, and letters that name
// no 100 km square.
std::optional<EastNorth> GridRefToEastNorth(const QString& reference);

// The south-west corner of the square an Irish Grid reference names (one letter other
// than I, then 2 to 10 digits: N12, N1234 ... N1234567890), in metres of the Irish Grid.
// No value for any other shape.
std::optional<EastNorth> IrishGridRefToEastNorth(const QString& reference);

// The two-letter code of the 100 km square at (row, column), rows 0..13 from the south,
// columns 1..7 from the west; empty outside the table.
QString SquareCode(int row, int column);

}  // namespace fenwright
