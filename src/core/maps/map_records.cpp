/*
 * Gathers a run's records into species maps. SpeciesMapCollector takes records in order and starts
 * a new map whenever the name changes. It counts every record, places grid references into squares
 * and widens the run's bounds. Closing a species compacts its map to the last record of each
 * square and symbol. Take closes the open species and hands over every map.
 */
#include "maps/map_records.h"

#include "symbols/symbol_looks.h"

#include <algorithm>
#include <unordered_set>

namespace fenwright {
namespace {

quint64 SquareKey(const MapSquare& s) {
  // Packs east into bits 24–39, north into 8–23 and side into the low byte.
  return (quint64(quint16(s.east)) << 24) | (quint64(quint16(s.north)) << 8) | s.side;
}

}  // namespace

// Codes are listed in order of first use.
QString SpeciesMap::UsedSymbols() const {
  QString used;
  for (const MapRecord& r : records)
    if (!used.contains(QLatin1Char(r.symbol))) used += QLatin1Char(r.symbol);
  return used;
}

void SquareBounds::Add(const MapSquare& s) {
  const double w = s.EastMetres(), so = s.NorthMetres(), e = w + s.SideMetres(), n = so + s.SideMetres();
  if (empty) {
    west = w, south = so, east = e, north = n;
    empty = false;
    return;
  }
  west = std::min(west, w);
  south = std::min(south, so);
  east = std::max(east, e);
  north = std::max(north, n);
}

void CompactSpeciesMap(SpeciesMap& map) {
  std::unordered_set<quint64> seen, squares;
  seen.reserve(map.records.size());
  std::vector<MapRecord> kept;
  // From the last record back: the first met of each square and symbol is the one
  // drawn last.
  for (auto r = map.records.rbegin(); r != map.records.rend(); ++r) {
    const quint64 key = SquareKey(r->square());
    squares.insert(key);
    // squareCount counts distinct squares, including dropped repeats: (S,A),(S,B),(S,A) keeps
    // (S,B),(S,A) with one square.
    if (seen.insert((key << 8) | quint8(r->symbol)).second) kept.push_back(*r);
  }
  std::reverse(kept.begin(), kept.end());
  kept.shrink_to_fit();
  map.records = std::move(kept);
  map.squareCount = qint64(squares.size());
}

void SpeciesMapCollector::Add(const QString& name, const QString& gridRef, const QString& symbol) {
  // Records of one species must arrive together; the same name arriving again later starts a
  // second map.
  if (!open_ || lastName_ != name) {
    CloseSpecies();
    maps_.push_back(SpeciesMap{NamesFileName(name, tidyNames_), {}, 0, 0, 0});
    lastName_ = name;
    open_ = true;
  }
  SpeciesMap& map = maps_.back();
  ++map.recordCount;
  ++records_;
  const char code = symbol.isEmpty() ? '-' : char(symbol.at(0).toLatin1());
  // Such a record counts in recordCount, but is neither placed, counted as unplaced nor added to
  // the bounds.
  if (LookOf(code).shape == SymbolShape::Nothing) return;  // counted, never drawn
  const auto square = placer_.Place(gridRef);
  if (!square) {
    ++map.unplaced;
    ++unplaced_;
    return;
  }
  bounds_.Add(*square);
  map.records.push_back(MapRecord::Of(*square, code));
}

void SpeciesMapCollector::CloseSpecies() {
  // Only an open species is compacted, so a second close does nothing.
  if (open_) CompactSpeciesMap(maps_.back());
  open_ = false;
}

std::vector<SpeciesMap> SpeciesMapCollector::Take() {
  CloseSpecies();
  std::vector<SpeciesMap> out = std::move(maps_);
  maps_.clear();
  return out;
}

}  // namespace fenwright
