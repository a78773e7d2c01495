#pragma once
// One species' map as the drawn maps take it: its name as the names file lists it, its
// records in the order of the distribution file (.DIS) as compact squares with their
// symbols, and its counts. SpeciesMapCollector builds the maps of a run from the records
// the writer pass hands on, or from the sorted work file (WorkFileMaps).
#include "export/dmap_output.h"
#include "maps/map_square.h"

#include <QString>
#include <vector>

namespace fenwright {

// A record on a map: its square (the fields of a MapSquare, laid out flat so that the
// record stays six bytes) and its symbol.
struct MapRecord {
  qint16 east = 0;
  qint16 north = 0;
  quint8 side = 0;
  char symbol = 0;  // the DMAP code

  static MapRecord Of(const MapSquare& square, char symbol) { return {square.east, square.north, square.side, symbol}; }
  MapSquare square() const { return {east, north, side}; }
  bool operator==(const MapRecord&) const = default;
};
static_assert(sizeof(MapRecord) == 6, "a record's place on a map stays six bytes");

struct SpeciesMap {
  QString name;                     // as the names file lists it
  // The records to draw, in the order of the distribution file: later ones are drawn
  // over earlier ones. A record drawn again later with the same square and symbol is
  // kept only where it is drawn last (it would be covered exactly), so a species whose
  // records repeat squares costs only its distinct ones.
  std::vector<MapRecord> records;
  qint64 recordCount = 0;           // its records in the distribution file, placed or not
  qint64 squareCount = 0;           // distinct squares among the drawn records
  qint64 unplaced = 0;              // records whose grid reference names no square

  // The symbols drawn, each once, in the order of first use.
  QString UsedSymbols() const;
};

// The bounds of the placed squares of many maps, in metres.
struct SquareBounds {
  double west = 0, south = 0, east = 0, north = 0;
  bool empty = true;
  void Add(const MapSquare& square);
};

// Gathers species maps record by record, in the distribution file's order.
class SpeciesMapCollector {
 public:
  // tidyNames: the names file lists names tidied (DmapTidy).
  explicit SpeciesMapCollector(MapResolution resolution = MapResolution::Record, bool tidyNames = false)
      : placer_(resolution), tidyNames_(tidyNames) {}
  // name: the species name as the writer pass reads it (not tidied); a new name starts
  // the next species. A record whose symbol draws nothing ("-") is counted, not drawn.
  void Add(const QString& name, const QString& gridRef, const QString& symbol);
  // The maps gathered, in the names file's order; the collector is empty afterwards.
  std::vector<SpeciesMap> Take();
  const SquareBounds& bounds() const { return bounds_; }
  qint64 recordCount() const { return records_; }
  qint64 unplacedCount() const { return unplaced_; }

 private:
  void CloseSpecies();
  SquarePlacer placer_;
  bool tidyNames_;
  QString lastName_;
  std::vector<SpeciesMap> maps_;
  bool open_ = false;
  SquareBounds bounds_;
  qint64 records_ = 0, unplaced_ = 0;
};

// Removes earlier records that a later one with the same square and symbol covers and
// counts the distinct squares: what SpeciesMapCollector does at each species' end.
void CompactSpeciesMap(SpeciesMap& map);

}  // namespace fenwright
