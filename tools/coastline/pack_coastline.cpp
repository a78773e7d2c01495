// Builds the coastline resource (spatial/coastline.h) when Fenwright is built:
//   fenwright-pack-coastline GMT CS2CS OUTPUT
// 1. GMT dumps GSHHG's high-resolution shorelines around Britain and Ireland
//    (gmt coast -Dh -W -M). GMT gives them cut at the edges of its storage bins; pieces
//    are joined end to start back into closed rings. Pieces cut by the edge of the dumped
//    area (the coast of the Continent) stay open and are left out.
// 2. Rings are kept when they lie wholly in Britain and Ireland's box or the Channel
//    Islands' box: that leaves out French, Belgian and Faroese islands.
// 3. PROJ's cs2cs projects them from WGS 84 to the British National Grid by the Ordnance
//    Survey's Helmert transformation (EPSG 1314) everywhere, as Fenwright places records.
// 4. Points are rounded to whole metres and thinned so that none is closer than 20 m to
//    the one before it; rings that thin to fewer than three points are left out.
// 5. The rings are written in Coastline's packed form, whole or not at all.
#include "spatial/coastline.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>

using fenwright::Coastline;
using fenwright::CoastRing;

namespace {

// West/east/south/north in degrees.
struct Box {
  double west, east, south, north;
  bool Holds(double lon, double lat) const { return lon >= west && lon <= east && lat >= south && lat <= north; }
};
// The dumped area, a margin around the kept boxes, so that every kept ring is whole.
const QString kRegion = QStringLiteral("-11/3/49/61.5");
// Britain, Ireland, the Isle of Man, Orkney, Shetland, the Hebrides, St Kilda, Scilly.
constexpr Box kBritainAndIreland{-11.0, 2.0, 49.8, 61.0};
// Jersey, Guernsey, Alderney, Sark, Herm, the Casquets, the Écréhous.
constexpr Box kChannelIslands{-2.8, -1.85, 49.15, 49.8};
constexpr int kThinMetres = 20;

struct Piece {
  int level = 0;
  std::vector<std::pair<double, double>> points;  // longitude, latitude
};

[[noreturn]] void Fail(const QString& message) {
  std::fprintf(stderr, "fenwright-pack-coastline: %s\n", qPrintable(message));
  std::exit(1);
}

QByteArray Run(const QString& program, const QStringList& arguments, const QByteArray& input = {}) {
  // GMT leaves its gmt.history in the folder it runs in: a throwaway one.
  const QTemporaryDir folder;
  if (!folder.isValid()) Fail(QStringLiteral("cannot make a temporary folder"));
  QProcess process;
  process.setWorkingDirectory(folder.path());
  process.start(program, arguments);
  if (!process.waitForStarted()) Fail(QStringLiteral("cannot run %1").arg(program));
  process.write(input);
  process.closeWriteChannel();
  process.waitForFinished(-1);
  if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
    Fail(QStringLiteral("%1 %2 failed: %3")
             .arg(program, arguments.join(' '), QString::fromLocal8Bit(process.readAllStandardError()).trimmed()));
  return process.readAllStandardOutput();
}

// "> Shore Bin # 2696, Level 1" starts a piece; each other line is "lon<tab>lat".
std::vector<Piece> ReadPieces(const QByteArray& dump) {
  std::vector<Piece> pieces;
  for (const QByteArray& rawLine : dump.split('\n')) {
    const QByteArray line = rawLine.trimmed();
    if (line.isEmpty()) continue;
    if (line.startsWith('>')) {
      const qsizetype at = line.indexOf("Level");
      bool ok = false;
      const int level = at < 0 ? 0 : line.mid(at + 5).trimmed().toInt(&ok);
      if (!ok || level < 1 || level > 4) Fail(QStringLiteral("unexpected piece header: %1").arg(QString(line)));
      pieces.push_back({level, {}});
      continue;
    }
    const QList<QByteArray> fields = line.simplified().split(' ');
    bool lonOk = false, latOk = false;
    const double lon = fields.value(0).toDouble(&lonOk), lat = fields.value(1).toDouble(&latOk);
    if (pieces.empty() || fields.size() != 2 || !lonOk || !latOk)
      Fail(QStringLiteral("unexpected line in GMT's dump: %1").arg(QString(line)));
    pieces.back().points.emplace_back(lon, lat);
  }
  return pieces;
}

// Joins pieces end to start into closed rings; pieces already closed are rings.
std::vector<Piece> JoinRings(std::vector<Piece> pieces, int& openLeft) {
  std::vector<Piece> rings;
  std::map<std::pair<double, double>, std::vector<size_t>> byStart;
  std::vector<bool> used(pieces.size(), false);
  for (size_t i = 0; i < pieces.size(); ++i) {
    const Piece& piece = pieces[i];
    if (piece.points.size() < 2) {
      used[i] = true;
      continue;
    }
    if (piece.points.front() == piece.points.back()) {
      rings.push_back(piece);
      used[i] = true;
    } else {
      byStart[piece.points.front()].push_back(i);
    }
  }
  openLeft = 0;
  for (size_t i = 0; i < pieces.size(); ++i) {
    if (used[i]) continue;
    used[i] = true;
    Piece ring = pieces[i];
    while (ring.points.back() != ring.points.front()) {
      std::optional<size_t> next;
      for (size_t candidate : byStart[ring.points.back()])
        if (!used[candidate] && pieces[candidate].level == ring.level) next = candidate;
      if (!next) break;
      used[*next] = true;
      ring.points.insert(ring.points.end(), pieces[*next].points.begin() + 1, pieces[*next].points.end());
    }
    if (ring.points.back() == ring.points.front())
      rings.push_back(std::move(ring));
    else
      ++openLeft;
  }
  return rings;
}

bool Kept(const Piece& ring) {
  for (const Box& box : {kBritainAndIreland, kChannelIslands}) {
    bool inside = true;
    for (const auto& [lon, lat] : ring.points)
      if (!box.Holds(lon, lat)) {
        inside = false;
        break;
      }
    if (inside) return true;
  }
  return false;
}

// Every point of every ring to the British National Grid in one cs2cs run.
std::vector<std::vector<QPoint>> Project(const QString& cs2cs, const std::vector<Piece>& rings) {
  QByteArray input;
  for (const Piece& ring : rings)
    for (const auto& [lon, lat] : ring.points)
      input += QByteArray::number(lon, 'f', 10) + ' ' + QByteArray::number(lat, 'f', 10) + '\n';
  // WGS 84 to OSGB 1936 by EPSG 1314 (position vector), then the National Grid's
  // Transverse Mercator on Airy 1830.
  const QStringList arguments =
      QStringLiteral(
          "-f %.3f +proj=longlat +datum=WGS84 +no_defs +to +proj=tmerc +lat_0=49 +lon_0=-2 +k=0.9996012717 "
          "+x_0=400000 +y_0=-100000 +ellps=airy +towgs84=446.448,-125.157,542.06,0.15,0.247,0.842,-20.489 +units=m "
          "+no_defs")
          .split(' ');
  const QList<QByteArray> lines = Run(cs2cs, arguments, input).split('\n');
  std::vector<std::vector<QPoint>> out;
  qsizetype line = 0;
  for (const Piece& ring : rings) {
    std::vector<QPoint> points;
    for (size_t i = 0; i < ring.points.size(); ++i, ++line) {
      const QList<QByteArray> fields = lines.value(line).simplified().split(' ');
      bool eastOk = false, northOk = false;
      const double east = fields.value(0).toDouble(&eastOk), north = fields.value(1).toDouble(&northOk);
      if (!eastOk || !northOk || !std::isfinite(east) || !std::isfinite(north))
        Fail(QStringLiteral("cs2cs gave \"%1\" for line %2").arg(QString(lines.value(line))).arg(line + 1));
      points.emplace_back(int(std::lround(east)), int(std::lround(north)));
    }
    out.push_back(std::move(points));
  }
  return out;
}

double Distance(QPoint a, QPoint b) { return std::hypot(double(a.x()) - b.x(), double(a.y()) - b.y()); }

// Leaves out points closer than the step to the last one kept; the ring stays closed.
std::vector<QPoint> Thin(const std::vector<QPoint>& closedRing) {
  std::vector<QPoint> kept{closedRing.front()};
  for (size_t i = 1; i + 1 < closedRing.size(); ++i)
    if (Distance(closedRing[i], kept.back()) >= kThinMetres) kept.push_back(closedRing[i]);
  while (kept.size() > 1 && Distance(kept.back(), kept.front()) < kThinMetres) kept.pop_back();
  kept.push_back(kept.front());
  return kept;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList arguments = app.arguments();
  if (arguments.size() != 4) Fail(QStringLiteral("usage: fenwright-pack-coastline GMT CS2CS OUTPUT"));
  const QString gmt = arguments[1], cs2cs = arguments[2], output = arguments[3];

  const QByteArray dump = Run(gmt, {"coast", "-R" + kRegion, "-Dh", "-W", "-M"});
  int openLeft = 0;
  std::vector<Piece> rings = JoinRings(ReadPieces(dump), openLeft);
  const size_t joined = rings.size();
  std::erase_if(rings, [](const Piece& ring) { return !Kept(ring); });
  if (rings.empty()) Fail(QStringLiteral("GMT gave no shoreline in %1").arg(kRegion));

  const std::vector<std::vector<QPoint>> projected = Project(cs2cs, rings);
  std::vector<CoastRing> coastRings;
  qsizetype sourcePoints = 0;
  for (size_t i = 0; i < rings.size(); ++i) {
    sourcePoints += qsizetype(projected[i].size());
    std::vector<QPoint> thinned = Thin(projected[i]);
    if (thinned.size() < 4) continue;
    coastRings.push_back({rings[i].level, std::move(thinned)});
  }
  const Coastline coastline(std::move(coastRings));
  const QByteArray packed = coastline.Pack();
  if (Coastline::Unpack(packed).pointCount() != coastline.pointCount())
    Fail(QStringLiteral("the packed form does not read back"));

  QSaveFile file(output);
  if (!file.open(QIODevice::WriteOnly) || file.write(packed) != packed.size() || !file.commit())
    Fail(QStringLiteral("cannot write %1").arg(output));
  QTextStream(stdout) << "Coastline: " << joined << " rings from GSHHG (" << openLeft << " open pieces left out), "
                      << coastline.rings().size() << " kept, " << coastline.pointCount() << " points of "
                      << sourcePoints << ", " << packed.size() << " bytes\n";
  return 0;
}
