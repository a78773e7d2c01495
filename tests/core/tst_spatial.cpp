// Grid references, their conversion to latitude and longitude, and the WGS 84 shift,
// with PROJ's cs2cs as an independent oracle.
#include "spatial/grid_ref.h"
#include "spatial/lat_long.h"
#include "support/proj_oracle.h"

#include <QStandardPaths>
#include <QtTest>
#include <cmath>

using namespace fenwright;

namespace {

}  // namespace

class TestSpatial : public QObject {
  Q_OBJECT
 private slots:
  void checkGridRef_data() {
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("stored");
    QTest::newRow("trimmed and upper-cased") << " tq3480 " << "TQ3480";
    QTest::newRow("irish 10 km") << "N12" << "N12";
    QTest::newRow("irish 1 km") << "N1234" << "N1234";
    QTest::newRow("irish 100 m") << "N123456" << "N123456";
    QTest::newRow("irish 10 m") << "N12345678" << "N12345678";
    QTest::newRow("irish 1 m") << "N1234567890" << "N1234567890";
    QTest::newRow("I is not irish") << "I12" << "";
    QTest::newRow("british 10 km") << "TQ38" << "TQ38";
    QTest::newRow("tetrad") << "TQ38Z" << "TQ38Z";
    QTest::newRow("tetrad O refused") << "TQ38O" << "";
    QTest::newRow("quadrant") << "TQ38NE" << "TQ38NE";
    QTest::newRow("five ending in a digit, not irish") << "TQ380" << "";
    QTest::newRow("british 100 m") << "SU123456" << "SU123456";
    QTest::newRow("british 10 m") << "SU12345678" << "SU12345678";
    QTest::newRow("british 1 m") << "SU1234567890" << "SU1234567890";
    QTest::newRow("letters not in the table pass") << "ZZ9999999999" << "ZZ9999999999";
    QTest::newRow("two characters") << "TQ" << "";
    QTest::newRow("thirteen characters") << "TQ12345678901" << "";
    QTest::newRow("inner blank") << "TQ34 80" << "";
    QTest::newRow("sign in the digits") << "TQ+1234" << "";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("digit first") << "12TQ" << "";
  }
  void checkGridRef() {
    QFETCH(QString, input);
    QFETCH(QString, stored);
    GridRefChecker checker;
    QCOMPARE(checker.CheckGridRef(input), stored);
  }

  void checkerRemembersItsLastAnswer() {
    GridRefChecker checker;
    QCOMPARE(checker.CheckGridRef(" tq3480 "), QStringLiteral("TQ3480"));
    QCOMPARE(checker.CheckGridRef(" tq3480 "), QStringLiteral("TQ3480"));
    QCOMPARE(checker.CheckGridRef("N12"), QStringLiteral("N12"));
    QCOMPARE(checker.CheckGridRef("bad"), QString());
    QCOMPARE(checker.CheckGridRef("bad"), QString());
  }

  void eastNorth_data() {
    QTest::addColumn<QString>("reference");
    QTest::addColumn<bool>("read");
    QTest::addColumn<double>("easting");
    QTest::addColumn<double>("northing");
    QTest::newRow("TQ38") << "TQ38" << true << 530000.0 << 180000.0;
    QTest::newRow("TQ3480") << "TQ3480" << true << 534000.0 << 180000.0;
    QTest::newRow("TQ34 80") << "TQ34 80" << true << 534000.0 << 180000.0;
    QTest::newRow("SV0000") << "SV0000" << true << 0.0 << 0.0;
    QTest::newRow("HP4010") << "HP4010" << true << 440000.0 << 1210000.0;
    QTest::newRow("XD5070 south of the origin") << "XD5070" << true << 350000.0 << -30000.0;
    QTest::newRow("TQ123456") << "TQ123456" << true << 512300.0 << 145600.0;
    QTest::newRow("JM 1 m") << "JM9999999999" << true << 699999.0 << 1299999.0;
    QTest::newRow("tetrad") << "TQ38Z" << false << 0.0 << 0.0;
    QTest::newRow("irish") << "N1234" << false << 0.0 << 0.0;
    QTest::newRow("no such square") << "ZZ1234" << false << 0.0 << 0.0;
    QTest::newRow("part of 6") << "TQ123456 7" << false << 0.0 << 0.0;
    QTest::newRow("nothing after the letters") << "TQ" << false << 0.0 << 0.0;
  }
  void eastNorth() {
    QFETCH(QString, reference);
    QFETCH(bool, read);
    QFETCH(double, easting);
    QFETCH(double, northing);
    const auto en = GridRefToEastNorth(reference);
    QCOMPARE(en.has_value(), read);
    if (read) {
      QCOMPARE(en->easting, easting);
      QCOMPARE(en->northing, northing);
    }
  }

  void squareTableFollowsTheLetteringRule() {
    // Letters A..Z without I, 5 x 5 from the north-west; S at the false origin.
    const QString letters = "ABCDEFGHJKLMNOPQRSTUVWXYZ";
    for (int row = 0; row < 14; ++row) {
      for (int column = 1; column <= 7; ++column) {
        const int e = column - 1, n = row - 1;  // 100 km squares from the false origin
        const int e5 = (e + 10) / 5 - 2, n5 = (n + 10) / 5 - 2;  // 500 km squares from S
        const int first = (3 - n5) * 5 + (2 + e5);                // S: fourth row, third column
        const int second = (4 - ((n + 10) % 5)) * 5 + ((e + 10) % 5);
        QCOMPARE(SquareCode(row, column), QString(letters[first]) + letters[second]);
      }
    }
  }

  void conversion_data() {
    QTest::addColumn<double>("easting");
    QTest::addColumn<double>("northing");
    QTest::addColumn<double>("latitude");
    QTest::addColumn<double>("longitude");
    QTest::addColumn<QString>("text");
    QTest::newRow("worked example") << 651409.903 << 313177.270 << 52.6575703 << 1.7179216 << "52°39.45' N 01°43.08' E";
    QTest::newRow("TQ3080") << 530000.0 << 180000.0 << 51.5034800 << -0.1267477 << "51°30.21' N 00°07.60' W";
    QTest::newRow("south of the false origin") << 350000.0 << -30000.0 << 49.6276419 << -2.6924068 << "49°37.66' N 02°41.54' W";
  }
  void conversion() {
    QFETCH(double, easting);
    QFETCH(double, northing);
    QFETCH(double, latitude);
    QFETCH(double, longitude);
    QFETCH(QString, text);
    LatLongConverter converter;
    QCOMPARE(converter.EastNorthToLatLong(easting, northing), text);
    QVERIFY(std::fabs(converter.lastLatitude() - latitude) < 5e-8);
    QVERIFY(std::fabs(converter.lastLongitude() - longitude) < 5e-8);
  }

  void trueOriginIsExact() {
    LatLongConverter converter;
    const auto r = converter.GridRefToLatLong("XE0000");
    QCOMPARE(r.text, QStringLiteral("49°00.00' N 02°00.00' W"));
    QCOMPARE(r.latitude, 49.0);
    QCOMPARE(r.longitude, -2.0);
    QVERIFY(r.position.has_value());
  }

  void unreadableReferenceIsExplicit() {
    LatLongConverter converter;
    converter.GridRefToLatLong("TQ3080");
    for (const char* reference : {"TQ38Z", "N1234", "ZZ9999999999", "TQ38NE"}) {
      const auto r = converter.GridRefToLatLong(reference);
      QVERIFY2(!r.position.has_value() || QString(reference) == "TQ38NE", reference);
      if (!r.position) {
        QCOMPARE(r.text, QString());
        QVERIFY(std::fabs(r.latitude - 51.50348) < 1e-5);  // the last conversion's numbers
        QVERIFY(!GridRefToWgs84(converter, reference).has_value());
      }
    }
  }

  void angleTexts() {
    QCOMPARE(LatToText(52, 39, 27.25f, "N"), QStringLiteral("52°39.45' N"));
    QCOMPARE(LongToText(123, 5, 0, "W"), QStringLiteral("123°05.00' W"));
    QCOMPARE(LatToText(5.5f, 0, 0, "S"), QStringLiteral("05°30.00' S"));
  }

  void agreesWithProj() {
    if (QStandardPaths::findExecutable("cs2cs").isEmpty()) QFAIL("cs2cs (proj-bin) is not installed; scripts/setup installs it");
    // Great Britain from Land's End and the Inner Hebrides to the east coast, Scilly to
    // Shetland. Beyond about 280 km from the central meridian (St Kilda, Rockall) the
    // published series' own truncation error passes 1e-8 degrees.
    QList<EastNorth> points;
    for (double e = 120000; e <= 680000; e += 17000)
      for (double n = 5000; n <= 1220000; n += 37000) points.append({e + 0.37, n + 0.61});
    const QList<LatLong> osgb = test::ProjConvert("EPSG:4277", points);
    const QList<LatLong> wgs = test::ProjConvert("EPSG:4326", points);
    QCOMPARE(osgb.size(), points.size());
    QCOMPARE(wgs.size(), points.size());
    LatLongConverter converter;
    double worstOsgb = 0, worstWgs = 0;
    int compared = 0;
    for (int i = 0; i < points.size(); ++i) {
      converter.EastNorthToLatLong(points[i].easting, points[i].northing);
      const LatLong ours{converter.lastLatitude(), converter.lastLongitude()};
      worstOsgb = std::max({worstOsgb, std::fabs(ours.latitude - osgb[i].latitude), std::fabs(ours.longitude - osgb[i].longitude)});
      // PROJ applies the Helmert shift where EPSG 1314 is defined: 49°45'N to 61°N, 9°W to 2°E.
      if (ours.latitude < 49.8 || ours.latitude > 60.95 || ours.longitude < -8.95 || ours.longitude > 1.95) continue;
      const LatLong shifted = Osgb36ToWgs84(ours);
      worstWgs = std::max({worstWgs, std::fabs(shifted.latitude - wgs[i].latitude), std::fabs(shifted.longitude - wgs[i].longitude)});
      ++compared;
    }
    qInfo("worst difference from PROJ: OSGB 1936 %.3g degrees, WGS 84 %.3g degrees over %d points", worstOsgb, worstWgs, compared);
    QVERIFY2(worstOsgb < 1e-8, qPrintable(QString::number(worstOsgb)));
    QVERIFY2(worstWgs < 1e-6, qPrintable(QString::number(worstWgs)));
    QVERIFY(compared > 300);
  }
};

QTEST_GUILESS_MAIN(TestSpatial)
#include "tst_spatial.moc"
