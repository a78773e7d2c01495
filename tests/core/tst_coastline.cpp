// The built-in coastline of Britain and Ireland: its resource against GSHHG as GMT dumps
// it and PROJ's cs2cs projects it, known places on and off the shore, the packed form's
// reading of damaged data, and the simplification for small pages.
#include "spatial/coastline.h"
#include "support/proj_oracle.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>
#include <thread>

using namespace fenwright;

namespace {

// Latitude/longitude (WGS 84) to National Grid metres through PROJ, by the transformation
// Fenwright uses (EPSG 1314) everywhere.
QList<QPointF> ToNationalGrid(const QList<LatLong>& places) {
  QList<EastNorth> input;
  for (const LatLong& place : places) input.append({place.latitude, place.longitude});
  QList<QPointF> out;
  for (const LatLong& p : test::ProjTransform("EPSG:4326", "EPSG:27700", input, test::GreatBritainArea()))
    out.append(QPointF(p.latitude, p.longitude));
  return out;
}

// Even–odd test of a point against one closed ring.
bool InsideRing(const CoastRing& ring, QPointF p) {
  bool inside = false;
  const std::vector<QPoint>& v = ring.points;
  for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i++) {
    const double xi = v[i].x(), yi = v[i].y(), xj = v[j].x(), yj = v[j].y();
    if ((yi > p.y()) != (yj > p.y()) && p.x() < (xj - xi) * (p.y() - yi) / (yj - yi) + xi) inside = !inside;
  }
  return inside;
}

int InsideLevel(const Coastline& coastline, QPointF p, int level) {
  int count = 0;
  for (const CoastRing& ring : coastline.rings())
    if (ring.level == level && InsideRing(ring, p)) ++count;
  return count;
}

double NearestPoint(const Coastline& coastline, QPointF p) {
  double nearest = INFINITY;
  for (const CoastRing& ring : coastline.rings())
    for (const QPoint& q : ring.points) nearest = std::min(nearest, std::hypot(q.x() - p.x(), q.y() - p.y()));
  return nearest;
}

double SegmentDistance(QPointF p, QPointF a, QPointF b) {
  const QPointF d = b - a, w = p - a;
  const double length2 = QPointF::dotProduct(d, d);
  const double t = length2 > 0 ? std::clamp(QPointF::dotProduct(w, d) / length2, 0.0, 1.0) : 0.0;
  const QPointF foot = a + t * d;
  return std::hypot(p.x() - foot.x(), p.y() - foot.y());
}

double DistanceToRing(QPointF p, const CoastRing& ring) {
  double nearest = INFINITY;
  for (size_t i = 0; i + 1 < ring.points.size(); ++i)
    nearest = std::min(nearest, SegmentDistance(p, ring.points[i], ring.points[i + 1]));
  return nearest;
}

int Extent(const CoastRing& ring) {
  Coastline one({ring});
  return std::max(one.bounds().width() - 1, one.bounds().height() - 1);
}

void VerifyRingsClosed(const Coastline& coastline) {
  for (size_t i = 0; i < coastline.rings().size(); ++i) {
    const CoastRing& ring = coastline.rings()[i];
    QVERIFY2(ring.points.size() >= 4, qPrintable(QString("ring %1 has %2 points").arg(i).arg(ring.points.size())));
    QVERIFY2(ring.points.front() == ring.points.back(), qPrintable(QString("ring %1 is open").arg(i)));
    QVERIFY2(ring.level >= 1 && ring.level <= 4, qPrintable(QString("ring %1 level %2").arg(i).arg(ring.level)));
  }
}

// A ring from (x, y) corner pairs, closed.
CoastRing Ring(int level, std::initializer_list<QPoint> corners) {
  CoastRing ring{level, corners};
  ring.points.push_back(ring.points.front());
  return ring;
}

// GSHHG's shoreline points (longitude, latitude) in the area, as GMT dumps them.
QList<QPointF> GshhgPoints(const QString& region) {
  // GMT leaves its gmt.history in the folder it runs in: a throwaway one.
  const QTemporaryDir folder;
  QProcess gmt;
  gmt.setWorkingDirectory(folder.path());
  gmt.start("gmt", {"coast", "-R" + region, "-Dh", "-W", "-M"});
  if (!gmt.waitForFinished(60000) || gmt.exitCode() != 0) return {};
  QList<QPointF> points;
  for (const QByteArray& line : gmt.readAllStandardOutput().split('\n')) {
    if (line.startsWith('>')) continue;
    const QList<QByteArray> fields = line.simplified().split(' ');
    if (fields.size() == 2) points.append(QPointF(fields[0].toDouble(), fields[1].toDouble()));
  }
  return points;
}

}  // namespace

class TestCoastline : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() {
    if (QStandardPaths::findExecutable("cs2cs").isEmpty())
      QFAIL("cs2cs (proj-bin) is not installed; scripts/setup installs it");
  }

  // The first use, from several threads at once: one load, which every thread sees whole.
  void loadsOnceForThreadsAtOnce() {
    std::vector<const Coastline*> seen(8, nullptr);
    std::vector<qsizetype> points(8, 0);
    {
      std::vector<std::jthread> threads;
      for (size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&, i] {
          seen[i] = &BritainAndIrelandCoastline();
          points[i] = seen[i]->pointCount();
        });
    }
    for (size_t i = 0; i < seen.size(); ++i) {
      QCOMPARE(seen[i], &BritainAndIrelandCoastline());
      QCOMPARE(points[i], BritainAndIrelandCoastline().pointCount());
    }
    QVERIFY(!BritainAndIrelandCoastline().isEmpty());
  }

  void resourceHoldsClosedRingsOfEveryLevel() {
    const Coastline& coastline = BritainAndIrelandCoastline();
    // GSHHG's high resolution holds some 2,400 rings and 30,000 points here.
    QVERIFY2(coastline.rings().size() > 1500 && coastline.rings().size() < 10000,
             qPrintable(QString::number(coastline.rings().size())));
    QVERIFY2(coastline.pointCount() > 20000 && coastline.pointCount() < 300000,
             qPrintable(QString::number(coastline.pointCount())));
    qsizetype counted = 0;
    int lakes = 0;
    for (const CoastRing& ring : coastline.rings()) {
      counted += qsizetype(ring.points.size());
      if (ring.level == 2) ++lakes;
    }
    QCOMPARE(coastline.pointCount(), counted);
    QVERIFY2(lakes >= 20, qPrintable(QString::number(lakes)));
    VerifyRingsClosed(coastline);
    // No two neighbouring points closer than the thinning step.
    for (const CoastRing& ring : coastline.rings())
      for (size_t i = 0; i + 1 < ring.points.size(); ++i) {
        const QPoint step = ring.points[i + 1] - ring.points[i];
        QVERIFY2(std::hypot(step.x(), step.y()) >= 20,
                 qPrintable(QString("%1,%2").arg(ring.points[i].x()).arg(ring.points[i].y())));
      }
  }

  void boundsHoldBritainIrelandAndTheChannelIslands() {
    const QRect bounds = BritainAndIrelandCoastline().bounds();
    // West of Ireland's Blasket Islands, east of Lowestoft, south of Jersey, north of
    // Unst, Shetland's northernmost isle; and not the Continent or the Faroes.
    const QList<QPointF> extremes = ToNationalGrid({{52.09, -10.66}, {52.48, 1.77}, {49.17, -2.13}, {60.83, -0.88}});
    QCOMPARE(extremes.size(), 4);
    QVERIFY2(bounds.left() < extremes[0].x(), qPrintable(QString::number(bounds.left())));
    QVERIFY2(bounds.right() > extremes[1].x(), qPrintable(QString::number(bounds.right())));
    QVERIFY2(bounds.top() < extremes[2].y(), qPrintable(QString::number(bounds.top())));
    QVERIFY2(bounds.bottom() > extremes[3].y(), qPrintable(QString::number(bounds.bottom())));
    QVERIFY(bounds.left() > extremes[0].x() - 30000);
    QVERIFY(bounds.right() < extremes[1].x() + 10000);
    QVERIFY(bounds.top() > extremes[2].y() - 10000);
    QVERIFY(bounds.bottom() < extremes[3].y() + 10000);
  }

  void coastalPlacesLieOnTheShore_data() {
    QTest::addColumn<double>("latitude");
    QTest::addColumn<double>("longitude");
    QTest::newRow("Land's End") << 50.0661 << -5.7147;
    QTest::newRow("Dunnet Head") << 58.6717 << -3.3756;
    QTest::newRow("Malin Head") << 55.3815 << -7.3737;
    QTest::newRow("Lowestoft Ness") << 52.4816 << 1.7625;
    QTest::newRow("Point of Ayre, Isle of Man") << 54.4156 << -4.3685;
    QTest::newRow("La Corbière, Jersey") << 49.1793 << -2.2422;
    QTest::newRow("Butt of Lewis") << 58.5155 << -6.2608;
    QTest::newRow("Mizen Head") << 51.4506 << -9.8191;
  }
  void coastalPlacesLieOnTheShore() {
    QFETCH(double, latitude);
    QFETCH(double, longitude);
    const QList<QPointF> place = ToNationalGrid({{latitude, longitude}});
    QCOMPARE(place.size(), 1);
    const double distance = NearestPoint(BritainAndIrelandCoastline(), place[0]);
    QVERIFY2(distance < 1000, qPrintable(QString("%1 m from the shore").arg(distance)));
  }

  void placesInlandAtSeaAndInLakes_data() {
    QTest::addColumn<double>("latitude");
    QTest::addColumn<double>("longitude");
    QTest::addColumn<int>("land");  // level-1 rings holding the place
    QTest::addColumn<int>("lake");  // level-2 rings holding it
    QTest::newRow("Birmingham") << 52.4862 << -1.8904 << 1 << 0;
    QTest::newRow("Athlone") << 53.4239 << -7.9407 << 1 << 0;
    QTest::newRow("Inverness") << 57.4778 << -4.2247 << 1 << 0;
    QTest::newRow("St John's, Isle of Man") << 54.2000 << -4.6333 << 1 << 0;
    QTest::newRow("St Peter, Jersey") << 49.2150 << -2.1860 << 1 << 0;
    QTest::newRow("Kirkwall, Orkney") << 58.9809 << -2.9600 << 1 << 0;
    QTest::newRow("Lough Neagh") << 54.6200 << -6.4200 << 1 << 1;
    QTest::newRow("Loch Lomond") << 56.0800 << -4.5900 << 1 << 1;
    QTest::newRow("Irish Sea") << 53.8000 << -5.2000 << 0 << 0;
    QTest::newRow("North Sea") << 55.0000 << 1.0000 << 0 << 0;
    QTest::newRow("Bristol Channel") << 51.3500 << -3.8000 << 0 << 0;
    QTest::newRow("English Channel off Normandy") << 49.6000 << -0.5000 << 0 << 0;
  }
  void placesInlandAtSeaAndInLakes() {
    QFETCH(double, latitude);
    QFETCH(double, longitude);
    QFETCH(int, land);
    QFETCH(int, lake);
    const QList<QPointF> place = ToNationalGrid({{latitude, longitude}});
    QCOMPARE(place.size(), 1);
    QCOMPARE(InsideLevel(BritainAndIrelandCoastline(), place[0], 1), land);
    QCOMPARE(InsideLevel(BritainAndIrelandCoastline(), place[0], 2), lake);
  }

  // Every point the resource holds is one of GSHHG's, projected by PROJ: taken back to
  // WGS 84 by cs2cs, a sample of them lies within rounding of a GSHHG point. And no part
  // of the shore is missing: a sample of GSHHG's points in Britain, Ireland and the
  // Channel Islands lies within the thinning step of a point the resource holds.
  void matchesGshhgProjectedByProj() {
    const QList<QPointF> gshhg = GshhgPoints("-11/3/49/61.5");
    QVERIFY2(gshhg.size() > 20000, "gmt coast -Dh (gmt, gmt-gshhg-high) gave no shoreline");
    // GSHHG's points by 0.01° cell, for the nearest one to a point.
    QHash<QPair<int, int>, QList<QPointF>> cells;
    const auto cellOf = [](double lon, double lat) {
      return qMakePair(int(std::floor(lon * 100)), int(std::floor(lat * 100)));
    };
    for (const QPointF& g : gshhg) cells[cellOf(g.x(), g.y())].append(g);
    const Coastline& coastline = BritainAndIrelandCoastline();

    QList<EastNorth> sample;
    for (const CoastRing& ring : coastline.rings())
      for (size_t i = 0; i < ring.points.size(); i += 37)
        sample.append({double(ring.points[i].x()), double(ring.points[i].y())});
    QVERIFY(sample.size() > 2000);
    const QList<LatLong> back = test::ProjTransform("EPSG:27700", "EPSG:4326", sample, test::GreatBritainArea());
    QCOMPARE(back.size(), sample.size());
    for (const LatLong& p : back) {
      // Degrees to metres near the point.
      const double perLat = 111200, perLon = 111200 * std::cos(p.latitude * M_PI / 180);
      double nearest = INFINITY;
      const auto [cellLon, cellLat] = cellOf(p.longitude, p.latitude);
      for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy)
          for (const QPointF& g : cells.value(qMakePair(cellLon + dx, cellLat + dy)))
            nearest = std::min(nearest, std::hypot((g.x() - p.longitude) * perLon, (g.y() - p.latitude) * perLat));
      QVERIFY2(nearest < 2,
               qPrintable(QString("%1, %2: %3 m from GSHHG").arg(p.latitude).arg(p.longitude).arg(nearest)));
    }

    QList<LatLong> gshhgSample;
    int channelIslands = 0;
    for (qsizetype i = 0; i < gshhg.size(); i += 23) {
      const double lon = gshhg[i].x(), lat = gshhg[i].y();
      // Britain and Ireland, clear of the Continent (Normandy, Picardy, Calais);
      // the Channel Islands, clear of the Cotentin.
      const bool britainAndIreland = lon > -10.9 && lon < 1.9 && lat > 49.85 && lat < 60.95 &&
                                     !(lon > 0.3 && lat < 50.5) && !(lon > 1.5 && lat < 51.2);
      const bool channelIsland = lon > -2.8 && lon < -2.0 && lat > 49.15 && lat < 49.8;
      if (channelIsland) ++channelIslands;
      if (britainAndIreland || channelIsland) gshhgSample.append({lat, lon});
    }
    QVERIFY(gshhgSample.size() > 1000);
    QVERIFY(channelIslands > 5);
    const QList<QPointF> projected = ToNationalGrid(gshhgSample);
    QCOMPARE(projected.size(), gshhgSample.size());
    for (qsizetype i = 0; i < projected.size(); ++i) {
      const double distance = NearestPoint(coastline, projected[i]);
      QVERIFY2(distance < 21, qPrintable(QString("GSHHG's %1, %2 is %3 m from the nearest point")
                                             .arg(gshhgSample[i].latitude)
                                             .arg(gshhgSample[i].longitude)
                                             .arg(distance)));
    }
  }

  void packedFormReadsBackAndRefusesDamage() {
    const Coastline coastline({Ring(1, {{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}}),
                               Ring(2, {{-700000, 1200000}, {-699000, 1200000}, {-699500, 1201000}})});
    const QByteArray packed = coastline.Pack();
    const Coastline back = Coastline::Unpack(packed);
    QCOMPARE(back.rings().size(), size_t(2));
    for (size_t i = 0; i < 2; ++i) {
      QCOMPARE(back.rings()[i].level, coastline.rings()[i].level);
      QCOMPARE(back.rings()[i].points, coastline.rings()[i].points);
    }
    QCOMPARE(back.bounds(), QRect(QPoint(-700000, 0), QPoint(1000, 1201000)));
    QCOMPARE(back.pointCount(), 9);

    // Open rings, rings of two points and unknown levels are not packed.
    const Coastline odd({CoastRing{1, {{0, 0}, {10, 0}, {10, 10}, {0, 10}}}, Ring(1, {{0, 0}, {10, 0}}),
                         Ring(5, {{0, 0}, {10, 0}, {10, 10}}), Ring(3, {{0, 0}, {10, 0}, {10, 10}})});
    const Coastline oddBack = Coastline::Unpack(odd.Pack());
    QCOMPARE(oddBack.rings().size(), size_t(1));
    QCOMPARE(oddBack.rings()[0].level, 3);

    // Damaged data reads as nothing, whatever the damage.
    const QByteArray raw = qUncompress(packed);
    QVERIFY(Coastline::Unpack({}).isEmpty());
    QVERIFY(Coastline::Unpack("not a coastline").isEmpty());
    QVERIFY(Coastline::Unpack(packed.left(packed.size() - 3)).isEmpty());
    for (qsizetype cut = 0; cut < raw.size(); ++cut)
      QVERIFY2(Coastline::Unpack(qCompress(raw.left(cut))).isEmpty(), qPrintable(QString::number(cut)));
    QVERIFY(Coastline::Unpack(qCompress(raw + '\0')).isEmpty());
    QByteArray wrongMagic = raw;
    wrongMagic[7] = '2';
    QVERIFY(Coastline::Unpack(qCompress(wrongMagic)).isEmpty());
    // A ring count far beyond the data.
    QByteArray hugeCount = raw.left(8) + QByteArray("\xff\xff\xff\xff\x0f", 5) + raw.mid(9);
    QVERIFY(Coastline::Unpack(qCompress(hugeCount)).isEmpty());
    // A first point just beyond any grid (easting −100,000,001 m), and a step of the
    // largest size a varint can hold; the byte replaced is the first point's easting.
    for (const QByteArray& step :
         {QByteArray("\x81\x84\xaf\x5f", 4), QByteArray("\xff\xff\xff\xff\xff\xff\xff\xff\xff\x01", 10)}) {
      QByteArray far = raw.left(11) + step + raw.mid(12);
      QVERIFY(Coastline::Unpack(qCompress(far)).isEmpty());
    }
    // Just inside the guard (−100,000,000 m), the same place reads.
    QCOMPARE(
        Coastline::Unpack(qCompress(raw.left(11) + QByteArray("\xff\x83\xaf\x5f", 4) + raw.mid(12))).rings().size(),
        size_t(2));
  }

  void simplifiedKeepsRingsClosedAndWithinTolerance() {
    const Coastline& coastline = BritainAndIrelandCoastline();
    for (double tolerance : {500.0, 2000.0}) {
      const Coastline simple = SimplifiedCoastline(coastline, tolerance);
      VerifyRingsClosed(simple);
      QVERIFY2(simple.pointCount() < coastline.pointCount() / 2,
               qPrintable(QString("%1 of %2").arg(simple.pointCount()).arg(coastline.pointCount())));
      // The rings kept are those at least as wide as the tolerance, in their order; each
      // one's points are the original's, and every original point lies within the
      // tolerance of the simplified ring.
      size_t at = 0;
      for (const CoastRing& ring : coastline.rings()) {
        if (Extent(ring) < tolerance) continue;
        QVERIFY(at < simple.rings().size());
        const CoastRing& kept = simple.rings()[at++];
        QCOMPARE(kept.level, ring.level);
        QVERIFY(kept.points.size() <= ring.points.size());
        size_t from = 0;
        for (const QPoint& p : kept.points) {
          while (from < ring.points.size() && ring.points[from] != p) ++from;
          QVERIFY2(from < ring.points.size(), "a point that the ring does not hold, or out of order");
        }
        for (const QPoint& p : ring.points)
          QVERIFY2(DistanceToRing(p, kept) <= tolerance + 1e-6,
                   qPrintable(QString("%1,%2 at tolerance %3").arg(p.x()).arg(p.y()).arg(tolerance)));
      }
      QCOMPARE(at, simple.rings().size());
    }
  }

  void simplifiedSmallCases() {
    // A square with a bump smaller than the tolerance loses the bump; an island smaller
    // than the tolerance goes; a sliver wider than it but thinner stays a ring.
    const Coastline coastline({Ring(1, {{0, 0}, {500, 10}, {1000, 0}, {1000, 1000}, {0, 1000}}),
                               Ring(1, {{5000, 5000}, {5040, 5000}, {5040, 5040}}),
                               Ring(2, {{0, 3000}, {400, 3005}, {1000, 3000}, {500, 2996}})});
    const Coastline simple = SimplifiedCoastline(coastline, 50);
    QCOMPARE(simple.rings().size(), size_t(2));
    QCOMPARE(simple.rings()[0].points, (std::vector<QPoint>{{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}, {0, 0}}));
    QCOMPARE(simple.rings()[1].level, 2);
    QCOMPARE(simple.rings()[1].points, coastline.rings()[2].points);
    VerifyRingsClosed(simple);
    QVERIFY(SimplifiedCoastline(Coastline(), 100).isEmpty());
  }
};

QTEST_GUILESS_MAIN(TestCoastline)
#include "tst_coastline.moc"
