#pragma once
// The shoreline of Britain and Ireland (with the Isle of Man, the Channel Islands and the
// small islands around them) on the British National Grid, for the drawn maps and the
// web map page. It is GSHHG's high-resolution shoreline, projected and packed when
// Fenwright is built (tools/coastline/pack_coastline.cpp) and carried inside the program.
#include <QByteArray>
#include <QPoint>
#include <QRect>
#include <vector>

namespace fenwright {

// One closed ring of the shoreline, on the British National Grid in metres.
struct CoastRing {
  int level = 1;               // GSHHG: 1 land, 2 lake, 3 island in a lake, 4 pond on such an island
  std::vector<QPoint> points;  // closed: the last point repeats the first
};

class Coastline {
 public:
  Coastline() = default;
  explicit Coastline(std::vector<CoastRing> rings);

  const std::vector<CoastRing>& rings() const { return rings_; }
  // Of every point, metres; null when empty. x is the easting and y the northing, so
  // QRect's top() is the least northing (the south edge) and bottom() the greatest.
  QRect bounds() const { return bounds_; }
  qsizetype pointCount() const { return pointCount_; }
  bool isEmpty() const { return rings_.empty(); }

  // The packed form the resource holds (see coastline.cpp), and back. Pack leaves out
  // rings that are not closed, have fewer than three distinct points or an unknown
  // level; Unpack gives an empty coastline for anything that is not a whole, well-formed
  // packed coastline.
  QByteArray Pack() const;
  static Coastline Unpack(const QByteArray& packed);

 private:
  std::vector<CoastRing> rings_;
  QRect bounds_;
  qsizetype pointCount_ = 0;
};

// Loaded once from the built-in resource (thread-safe); empty only if the resource is broken.
const Coastline& BritainAndIrelandCoastline();

// Fewer points for a small page (Douglas–Peucker per ring, rings smaller than the tolerance
// dropped, every ring kept closed).
Coastline SimplifiedCoastline(const Coastline& coastline, double toleranceMetres);

}  // namespace fenwright
