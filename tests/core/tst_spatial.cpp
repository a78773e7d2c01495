// Grid references, their conversion to latitude and longitude, and the WGS 84 shift,
// with PROJ's cs2cs as an independent oracle.
#include "spatial/grid_ref.h"
#include "spatial/lat_long.h"
#include "spatial/lat_long_ref.h"
#include "support/proj_oracle.h"

#include <QStandardPaths>
#include <QtTest>
#include <cmath>

using namespace fenwright;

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
    // A quadrant names the 5 km square in the corner of its 10 km square.
    QTest::newRow("quadrant NE") << "TQ38NE" << true << 535000.0 << 185000.0;
    QTest::newRow("quadrant NW") << "TQ38NW" << true << 530000.0 << 185000.0;
    QTest::newRow("quadrant SE") << "TQ38SE" << true << 535000.0 << 180000.0;
    QTest::newRow("quadrant SW") << "TQ38SW" << true << 530000.0 << 180000.0;
    QTest::newRow("quadrant in lower case") << "tq38ne" << true << 535000.0 << 185000.0;
    QTest::newRow("quadrant letters not a corner") << "TQ38AB" << false << 0.0 << 0.0;
    QTest::newRow("quadrant letters the wrong way round") << "TQ38EN" << false << 0.0 << 0.0;
    // A tetrad's letter names a 2 km square: A..Z without O, up columns of five.
    QTest::newRow("tetrad A") << "TQ38A" << true << 530000.0 << 180000.0;
    QTest::newRow("tetrad B") << "TQ38B" << true << 530000.0 << 182000.0;
    QTest::newRow("tetrad E") << "TQ38E" << true << 530000.0 << 188000.0;
    QTest::newRow("tetrad F") << "TQ38F" << true << 532000.0 << 180000.0;
    QTest::newRow("tetrad I") << "TQ38I" << true << 532000.0 << 186000.0;
    QTest::newRow("tetrad N") << "TQ38N" << true << 534000.0 << 186000.0;
    QTest::newRow("tetrad P after N") << "TQ38P" << true << 534000.0 << 188000.0;
    QTest::newRow("tetrad Z") << "TQ38Z" << true << 538000.0 << 188000.0;
    QTest::newRow("tetrad O") << "TQ38O" << false << 0.0 << 0.0;
    QTest::newRow("tetrad in no square") << "ZZ38Z" << false << 0.0 << 0.0;
    QTest::newRow("irish") << "N1234" << false << 0.0 << 0.0;
    QTest::newRow("no such square") << "ZZ1234" << false << 0.0 << 0.0;
    QTest::newRow("part of 6") << "TQ123456 7" << false << 0.0 << 0.0;
    QTest::newRow("nothing after the letters") << "TQ" << false << 0.0 << 0.0;
    // A part is read as the leading number of its text, where "D" starts an exponent as
    // "E" does: one that reads past any number of metres places nothing.
    QTest::newRow("part read past any number") << "TQ3D8 12" << false << 0.0 << 0.0;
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

  void irishEastNorth_data() {
    QTest::addColumn<QString>("reference");
    QTest::addColumn<bool>("read");
    QTest::addColumn<double>("easting");
    QTest::addColumn<double>("northing");
    QTest::newRow("10 km") << "N12" << true << 210000.0 << 220000.0;
    QTest::newRow("1 km") << "N1234" << true << 212000.0 << 234000.0;
    QTest::newRow("100 m") << "N123456" << true << 212300.0 << 245600.0;
    QTest::newRow("10 m") << "N12345678" << true << 212340.0 << 256780.0;
    QTest::newRow("1 m") << "N1234567890" << true << 212345.0 << 267890.0;
    QTest::newRow("V at the false origin") << "V0000" << true << 0.0 << 0.0;
    QTest::newRow("A north-west") << "A0000" << true << 0.0 << 400000.0;
    QTest::newRow("E north-east") << "E0000" << true << 400000.0 << 400000.0;
    QTest::newRow("Z south-east") << "Z0000" << true << 400000.0 << 0.0;
    QTest::newRow("H before J") << "H0000" << true << 200000.0 << 300000.0;
    QTest::newRow("J after H") << "J0000" << true << 300000.0 << 300000.0;
    QTest::newRow("O Dublin") << "O1534" << true << 315000.0 << 234000.0;
    QTest::newRow("lower case") << "o1534" << true << 315000.0 << 234000.0;
    QTest::newRow("I is no square") << "I1234" << false << 0.0 << 0.0;
    QTest::newRow("odd digit count") << "N123" << false << 0.0 << 0.0;
    QTest::newRow("british") << "TQ3480" << false << 0.0 << 0.0;
    QTest::newRow("too many digits") << "N123456789012" << false << 0.0 << 0.0;
    QTest::newRow("sign in the digits") << "N+123" << false << 0.0 << 0.0;
  }
  void irishEastNorth() {
    QFETCH(QString, reference);
    QFETCH(bool, read);
    QFETCH(double, easting);
    QFETCH(double, northing);
    const auto en = IrishGridRefToEastNorth(reference);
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

  void textPath_data() {
    QTest::addColumn<QString>("reference");
    QTest::addColumn<bool>("converted");
    QTest::newRow("1 km") << "SU1234" << true;
    QTest::newRow("quadrant") << "TQ38NE" << true;
    QTest::newRow("tetrad") << "TQ38Z" << true;
    QTest::newRow("irish: not on the National Grid") << "N1234" << false;
    QTest::newRow("no such square") << "ZZ9999999999" << false;
    QTest::newRow("quadrant letters not a corner") << "TQ38AB" << false;
  }
  void textPath() {
    QFETCH(QString, reference);
    QFETCH(bool, converted);
    LatLongConverter converter;
    converter.GridRefToLatLong("TQ3080");
    const auto r = converter.GridRefToLatLong(reference);
    QCOMPARE(r.position.has_value(), converted);
    if (converted) {
      const EastNorth en = *GridRefToEastNorth(reference);
      LatLongConverter fresh;
      QCOMPARE(r.text, fresh.EastNorthToLatLong(en.easting, en.northing));
      QCOMPARE(r.latitude, fresh.lastLatitude());
      QCOMPARE(r.longitude, fresh.lastLongitude());
    } else {
      QCOMPARE(r.text, QString());
      QVERIFY(std::fabs(r.latitude - 51.50348) < 1e-5);  // the last conversion's numbers
    }
  }

  void unplaceableReferences_data() {
    QTest::addColumn<QString>("reference");
    QTest::newRow("no such square") << "ZZ9999999999";
    QTest::newRow("quadrant letters not a corner") << "TQ38AB";
    QTest::newRow("quadrant in no square") << "ZZ38NE";
    QTest::newRow("tetrad in no square") << "ZZ38Z";
    QTest::newRow("I is no irish square") << "I1234";
    QTest::newRow("irish odd digit count") << "N123";
  }
  void unplaceableReferences() {
    QFETCH(QString, reference);
    LatLongConverter converter;
    QVERIFY(!GridRefToWgs84(converter, reference).has_value());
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

  // Every shape of reference placed on WGS 84 as PROJ places the corner it names: PROJ's
  // default transformation for the Irish Grid (EPSG:29902 -> EPSG:4326, TM65 to WGS 84
  // (2)), and for the British grid the one PROJ uses in Great Britain, applied also to
  // the grid's corners, which lie outside its area of use.
  void placedAsProjPlacesThem_data() {
    QTest::addColumn<QString>("reference");
    QTest::addColumn<double>("easting");
    QTest::addColumn<double>("northing");
    QTest::addColumn<double>("projLatitude");
    QTest::addColumn<double>("projLongitude");
    struct Row {
      const char* name;
      const char* reference;
      double easting, northing;
    };
    const QList<Row> british = {
        {"quadrant NE", "TQ38NE", 535000, 185000},
        {"quadrant NW", "TQ38NW", 530000, 185000},
        {"quadrant SE", "TQ38SE", 535000, 180000},
        {"quadrant SW", "TQ38SW", 530000, 180000},
        {"quadrant in the Highlands", "NH05SE", 205000, 850000},
        {"quadrant on Scilly", "SV80NW", 80000, 5000},
        {"quadrant on Shetland", "HU45NE", 445000, 1155000},
        {"tetrad A", "TQ38A", 530000, 180000},
        {"tetrad E", "TQ38E", 530000, 188000},
        {"tetrad F", "TQ38F", 532000, 180000},
        {"tetrad N", "TQ38N", 534000, 186000},
        {"tetrad P", "TQ38P", 534000, 188000},
        {"tetrad Z", "TQ38Z", 538000, 188000},
        {"tetrad V in Wiltshire", "SU12V", 418000, 120000},
        {"tetrad U in Edinburgh", "NT27U", 326000, 678000},
        {"british false origin", "SV0000", 0, 0},
        {"british corner south-west", "XA0000000000", 0, -100000},
        {"british corner south-east", "YB9999900000", 699999, -100000},
        {"british corner north-west", "HL0000099999", 0, 1299999},
        {"british corner north-east", "JM9999999999", 699999, 1299999},
    };
    const QList<Row> irish = {
        {"irish 10 km", "N12", 210000, 220000},
        {"irish 1 km", "N1234", 212000, 234000},
        {"irish 100 m", "N123456", 212300, 245600},
        {"irish 10 m", "N12345678", 212340, 256780},
        {"irish 1 m", "N1234567890", 212345, 267890},
        {"irish Dublin", "O1534", 315000, 234000},
        {"irish Belfast", "J3374", 333000, 374000},
        {"irish Dingle", "Q4550", 45000, 150000},
        {"irish Cork", "W6771", 167000, 71000},
        {"irish Donegal", "C0510", 205000, 410000},
        {"irish corner south-west", "V0000000000", 0, 0},
        {"irish corner north-west", "A0000099999", 0, 499999},
        {"irish corner north-east", "E9999999999", 499999, 499999},
        {"irish corner south-east", "Z9999900000", 499999, 0},
    };
    auto add = [](const QList<Row>& rows, const QList<LatLong>& proj) {
      for (int i = 0; i < rows.size(); ++i) {
        const LatLong p = i < proj.size() ? proj[i] : LatLong{qQNaN(), qQNaN()};
        QTest::newRow(rows[i].name) << rows[i].reference << rows[i].easting << rows[i].northing << p.latitude << p.longitude;
      }
    };
    auto points = [](const QList<Row>& rows) {
      QList<EastNorth> out;
      for (const Row& r : rows) out.append({r.easting, r.northing});
      return out;
    };
    add(british, test::ProjTransform("EPSG:27700", "EPSG:4326", points(british), test::GreatBritainArea()));
    add(irish, test::ProjTransform("EPSG:29902", "EPSG:4326", points(irish)));
  }
  void placedAsProjPlacesThem() {
    if (QStandardPaths::findExecutable("cs2cs").isEmpty()) QFAIL("cs2cs (proj-bin) is not installed; scripts/setup installs it");
    QFETCH(QString, reference);
    QFETCH(double, easting);
    QFETCH(double, northing);
    QFETCH(double, projLatitude);
    QFETCH(double, projLongitude);
    GridRefChecker checker;
    QCOMPARE(checker.CheckGridRef(reference), reference);  // a shape that records carry
    const bool irish = reference[1].isDigit();
    const auto en = irish ? IrishGridRefToEastNorth(reference) : GridRefToEastNorth(reference);
    QVERIFY(en.has_value());
    QCOMPARE(en->easting, easting);
    QCOMPARE(en->northing, northing);
    LatLongConverter converter;
    const auto position = GridRefToWgs84(converter, reference);
    QVERIFY(position.has_value());
    const QString message = QStringLiteral("ours %1, %2; PROJ %3, %4")
                                .arg(position->latitude, 0, 'f', 9).arg(position->longitude, 0, 'f', 9)
                                .arg(projLatitude, 0, 'f', 9).arg(projLongitude, 0, 'f', 9);
    QVERIFY2(std::fabs(position->latitude - projLatitude) <= 1e-6, qPrintable(message));
    QVERIFY2(std::fabs(position->longitude - projLongitude) <= 1e-6, qPrintable(message));
  }

  void irishGridAgreesWithProj() {
    if (QStandardPaths::findExecutable("cs2cs").isEmpty()) QFAIL("cs2cs (proj-bin) is not installed; scripts/setup installs it");
    // The whole Irish Grid, 0..500 km both ways.
    QList<EastNorth> points;
    for (double e = 1000; e <= 499000; e += 19000)
      for (double n = 1000; n <= 499000; n += 19000) points.append({e + 0.37, n + 0.61});
    const QList<LatLong> tm65 = test::ProjTransform("EPSG:29902", "EPSG:4299", points);
    const QList<LatLong> wgs = test::ProjTransform("EPSG:29902", "EPSG:4326", points);
    QCOMPARE(tm65.size(), points.size());
    QCOMPARE(wgs.size(), points.size());
    LatLongConverter converter;
    double worstTm65 = 0, worstWgs = 0;
    for (int i = 0; i < points.size(); ++i) {
      const LatLong ours = converter.ProjectIrish(points[i].easting, points[i].northing);
      worstTm65 = std::max({worstTm65, std::fabs(ours.latitude - tm65[i].latitude), std::fabs(ours.longitude - tm65[i].longitude)});
      const LatLong shifted = Tm65ToWgs84(ours);
      worstWgs = std::max({worstWgs, std::fabs(shifted.latitude - wgs[i].latitude), std::fabs(shifted.longitude - wgs[i].longitude)});
    }
    qInfo("worst difference from PROJ: TM65 %.3g degrees, WGS 84 %.3g degrees over %lld points", worstTm65, worstWgs,
          static_cast<long long>(points.size()));
    QVERIFY2(worstTm65 < 2e-8, qPrintable(QString::number(worstTm65)));
    QVERIFY2(worstWgs < 1e-6, qPrintable(QString::number(worstWgs)));
  }

  // The forms of a latitude/longitude reference, and what is not one.
  void readsLatLongReferences_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("read");
    QTest::addColumn<double>("latitude");
    QTest::addColumn<double>("longitude");
    QTest::addColumn<int>("decimals");
    QTest::newRow("as Recorder writes it") << "51.5000N, 0.1000W" << true << 51.5 << -0.1 << 4;
    QTest::newRow("no space") << "51.5000N,0.1000W" << true << 51.5 << -0.1 << 4;
    QTest::newRow("spaces only") << "51.500N 0.100W" << true << 51.5 << -0.1 << 3;
    QTest::newRow("lower case, east") << "52.20531n, 0.12182e" << true << 52.20531 << 0.12182 << 5;
    QTest::newRow("fewer decimals count") << "54.59731N, 5.93W" << true << 54.59731 << -5.93 << 2;
    QTest::newRow("south and whole degrees") << "12S, 130E" << true << -12.0 << 130.0 << 0;
    QTest::newRow("a grid reference") << "TQ 38 80" << false << 0.0 << 0.0 << 0;
    QTest::newRow("no hemisphere") << "51.5, -0.1" << false << 0.0 << 0.0 << 0;
    QTest::newRow("latitude beyond the pole") << "95.0N, 0.1W" << false << 0.0 << 0.0 << 0;
    QTest::newRow("empty") << "" << false << 0.0 << 0.0 << 0;
  }
  void readsLatLongReferences() {
    QFETCH(QString, text);
    QFETCH(bool, read);
    QFETCH(double, latitude);
    QFETCH(double, longitude);
    QFETCH(int, decimals);
    const auto got = ReadLatLongRef(text);
    QCOMPARE(got.has_value(), read);
    if (!read) return;
    QCOMPARE(got->position.latitude, latitude);
    QCOMPARE(got->position.longitude, longitude);
    QCOMPARE(got->decimals, decimals);
  }

  // A latitude/longitude reference falls in the grid square PROJ puts the point in
  // (EPSG:4326 to 27700 in Great Britain, by the transformation PROJ uses there, and to
  // 29902 in Ireland), a square of the size its decimals fit.
  void latLongFallsInProjsSquare_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("grid");     // "27700", "29902" or "" (not placed)
    QTest::addColumn<int>("squareSize");   // metres
    QTest::newRow("London, four decimals") << "51.5000N, 0.1000W" << "27700" << 100;
    QTest::newRow("London, three decimals") << "51.500N, 0.100W" << "27700" << 1000;
    QTest::newRow("London, two decimals") << "51.50N, 0.10W" << "27700" << 10000;
    QTest::newRow("Cambridge, five decimals") << "52.20531N, 0.12182E" << "27700" << 10;
    QTest::newRow("Aberdeen") << "57.1497N, 2.0943W" << "27700" << 100;
    QTest::newRow("Lerwick") << "60.1550N, 1.1450W" << "27700" << 100;
    QTest::newRow("St David's") << "51.8810N, 5.2660W" << "27700" << 100;
    QTest::newRow("Isle of Man") << "54.2000N, 4.5000W" << "27700" << 100;
    QTest::newRow("Mull of Kintyre") << "55.3100N, 5.7500W" << "27700" << 100;
    QTest::newRow("Rhins of Galloway") << "54.9000N, 5.1000W" << "27700" << 100;
    QTest::newRow("Islay") << "55.7500N, 6.2000W" << "27700" << 100;
    QTest::newRow("Dublin") << "53.3498N, 6.2603W" << "29902" << 100;
    QTest::newRow("Belfast") << "54.5973N, 5.9301W" << "29902" << 100;
    QTest::newRow("Ards peninsula") << "54.4500N, 5.4500W" << "29902" << 100;
    QTest::newRow("Ballycastle") << "55.2040N, 6.2400W" << "29902" << 100;
    QTest::newRow("Malin Head") << "55.3800N, 7.3700W" << "29902" << 100;
    QTest::newRow("Cork, three decimals") << "51.897N, 8.470W" << "29902" << 1000;
    QTest::newRow("Galway, five decimals") << "53.27066N, 9.05679W" << "29902" << 10;
    QTest::newRow("one decimal is too coarse") << "51.5N, 0.1W" << "" << 0;
    QTest::newRow("Paris is on neither grid") << "48.8566N, 2.3522E" << "" << 0;
  }
  void latLongFallsInProjsSquare() {
    if (QStandardPaths::findExecutable("cs2cs").isEmpty()) QFAIL("cs2cs (proj-bin) is not installed; scripts/setup installs it");
    QFETCH(QString, text);
    QFETCH(QString, grid);
    QFETCH(int, squareSize);
    const auto reference = ReadLatLongRef(text);
    QVERIFY(reference);
    const QString got = LatLongToGridRef(*reference);
    if (grid.isEmpty()) {
      QCOMPARE(got, QString());
      return;
    }
    QVERIFY2(!CheckGridRefShape(got).isEmpty(), qPrintable(got));
    // EPSG:4326 takes latitude first.
    const QList<LatLong> proj =
        test::ProjTransform("EPSG:4326", "EPSG:" + grid, {{reference->position.latitude, reference->position.longitude}},
                            grid == "27700" ? test::GreatBritainArea() : QString());
    QCOMPARE(proj.size(), 1);
    const double easting = proj[0].latitude, northing = proj[0].longitude;  // the output's first and second numbers
    const auto corner = grid == "27700" ? GridRefToEastNorth(got) : IrishGridRefToEastNorth(got);
    QVERIFY2(corner, qPrintable(got));
    const int digits = int(got.size() - (grid == "27700" ? 2 : 1)) / 2;
    QCOMPARE(int(std::pow(10, 5 - digits)), squareSize);
    QVERIFY2(easting >= corner->easting && easting < corner->easting + squareSize && northing >= corner->northing &&
                 northing < corner->northing + squareSize,
             qPrintable(QStringLiteral("%1 -> %2, PROJ %3 %4").arg(text, got).arg(easting, 0, 'f', 1).arg(northing, 0, 'f', 1)));
  }
};

QTEST_GUILESS_MAIN(TestSpatial)
#include "tst_spatial.moc"
