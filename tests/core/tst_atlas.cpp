// The drawn maps: where records land, how each symbol is drawn, the species maps read
// from the sorted work file.
#include "base/run_error.h"
#include "export/dmap_output.h"
#include "export/work_file.h"
#include "maps/map_page.h"
#include "maps/map_painter.h"
#include "maps/map_square.h"
#include "maps/map_records.h"
#include "maps/symbol_painter.h"
#include "maps/work_file_maps.h"
#include "support/proj_oracle.h"
#include "support/test_files.h"

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>

using namespace fenwright;

namespace {

SpeciesMap OneRecordMap(const QString& reference, char symbol, MapResolution resolution = MapResolution::Record) {
  SpeciesMapCollector collector(resolution);
  collector.Add(QStringLiteral("Test species"), reference, QString(QLatin1Char(symbol)));
  std::vector<SpeciesMap> maps = collector.Take();
  return maps.empty() ? SpeciesMap{} : maps.front();
}

// A symbol's pixels are greys (black, grey, white and their edges); the background is red.
bool IsSymbol(QRgb pixel) { return std::abs(qRed(pixel) - qGreen(pixel)) < 60; }
bool IsInk(QRgb pixel) { return IsSymbol(pixel) && qGray(pixel) < 100; }

QImage RedImage(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(QColor(255, 0, 0));
  return image;
}

// The width of the symbol along a row: from its first pixel to its last.
int SymbolWidthAlongRow(const QImage& image, int y) {
  int first = -1, last = -1;
  for (int x = 0; x < image.width(); ++x)
    if (IsSymbol(image.pixel(x, y))) {
      if (first < 0) first = x;
      last = x;
    }
  return first < 0 ? 0 : last - first + 1;
}

}  // namespace

class AtlasTest : public QObject {
  Q_OBJECT

 private slots:
  // Each shape of reference names its square at its own precision; a chosen
  // resolution puts finer records in the square of that size that holds them.
  void squaresOfReferences_data() {
    QTest::addColumn<QString>("reference");
    QTest::addColumn<QString>("resolution");
    QTest::addColumn<double>("east");   // metres, south-west corner
    QTest::addColumn<double>("north");
    QTest::addColumn<double>("side");
    QTest::newRow("10 km") << "TQ38" << "record" << 530000.0 << 180000.0 << 10000.0;
    QTest::newRow("quadrant") << "TQ38NE" << "record" << 535000.0 << 185000.0 << 5000.0;
    QTest::newRow("tetrad") << "TQ38Z" << "record" << 538000.0 << 188000.0 << 2000.0;
    QTest::newRow("1 km") << "TQ3480" << "record" << 534000.0 << 180000.0 << 1000.0;
    QTest::newRow("100 m") << "TQ345802" << "record" << 534500.0 << 180200.0 << 100.0;
    QTest::newRow("10 m at its 100 m square") << "TQ34568025" << "record" << 534500.0 << 180200.0 << 100.0;
    QTest::newRow("lower case, spaces") << " tq3480 " << "record" << 534000.0 << 180000.0 << 1000.0;
    QTest::newRow("Scilly row") << "SV9010" << "record" << 90000.0 << 10000.0 << 1000.0;
    QTest::newRow("Shetland") << "HP6116" << "record" << 461000.0 << 1216000.0 << 1000.0;
    QTest::newRow("1 km at 10 km") << "TQ3480" << "10km" << 530000.0 << 180000.0 << 10000.0;
    QTest::newRow("1 km at 2 km") << "TQ3581" << "2km" << 534000.0 << 180000.0 << 2000.0;
    QTest::newRow("100 m at 1 km") << "TQ345802" << "1km" << 534000.0 << 180000.0 << 1000.0;
    QTest::newRow("quadrant at 10 km") << "TQ38NE" << "10km" << 530000.0 << 180000.0 << 10000.0;
    QTest::newRow("quadrant keeps its square at 2 km") << "TQ38NE" << "2km" << 535000.0 << 185000.0 << 5000.0;
    QTest::newRow("10 km keeps its square at 1 km") << "TQ38" << "1km" << 530000.0 << 180000.0 << 10000.0;
  }
  void squaresOfReferences() {
    QFETCH(QString, reference);
    QFETCH(QString, resolution);
    QFETCH(double, east);
    QFETCH(double, north);
    QFETCH(double, side);
    SquarePlacer placer(*MapResolutionFromName(resolution));
    const auto square = placer.Place(reference);
    QVERIFY(square);
    QCOMPARE(square->EastMetres(), east);
    QCOMPARE(square->NorthMetres(), north);
    QCOMPARE(square->SideMetres(), side);
  }

  void unplaceableReferencesAreCountedNotDrawn() {
    SpeciesMapCollector collector;
    for (const char* reference : {"TQ3480", "ZZ9999999999", "TQ38QQ", "", "not a reference", "TQ3480"})
      collector.Add("Bufo bufo", reference, "A");
    const std::vector<SpeciesMap> maps = collector.Take();
    QCOMPARE(maps.size(), size_t(1));
    QCOMPARE(maps[0].recordCount, 6);
    QCOMPARE(maps[0].unplaced, 4);
    QCOMPARE(maps[0].records.size(), size_t(1));  // the repeated square once
    QCOMPARE(maps[0].squareCount, 1);
    QCOMPARE(collector.unplacedCount(), 4);
    QCOMPARE(collector.recordCount(), 6);
  }

  // A record's square lands where PROJ puts it: a map of a 20 km box around PROJ's
  // position of the square's centre shows the symbol there and nothing a square away.
  void squaresLandWherePROJPutsThem_data() {
    QTest::addColumn<QString>("reference");
    QTest::addColumn<double>("easting");  // PROJ's position of the square's centre (BNG)
    QTest::addColumn<double>("northing");
    // British squares: their centres on the grid.
    QTest::newRow("London 1 km") << "TQ3480" << 534500.0 << 180500.0;
    QTest::newRow("Shetland 1 km") << "HU4539" << 445500.0 << 1139500.0;
    // Irish Grid squares: PROJ's Irish Grid to WGS 84, then WGS 84 to the British grid.
    const QList<std::pair<const char*, EastNorth>> irish = {
        {"J3474", {334500, 374500}},  // Belfast
        {"O1534", {315500, 234500}},  // Dublin
        {"W6771", {167500, 71500}},   // Cork
    };
    QList<EastNorth> centres;
    for (const auto& [reference, centre] : irish) centres << centre;
    const QList<LatLong> wgs84 = test::ProjTransform("EPSG:29902", "EPSG:4326", centres);
    if (wgs84.size() != centres.size()) QSKIP("cs2cs (PROJ) is not available");
    QList<EastNorth> latLongs;
    for (const LatLong& l : wgs84) latLongs << EastNorth{l.latitude, l.longitude};
    const QList<LatLong> british =
        test::ProjTransform("EPSG:4326", "EPSG:27700", latLongs, test::GreatBritainArea());
    QCOMPARE(british.size(), centres.size());
    for (int i = 0; i < irish.size(); ++i)
      QTest::newRow(qPrintable(QStringLiteral("Irish %1").arg(irish[i].first)))
          << irish[i].first << british[i].latitude << british[i].longitude;
  }
  void squaresLandWherePROJPutsThem() {
    QFETCH(QString, reference);
    QFETCH(double, easting);
    QFETCH(double, northing);
    const SpeciesMap map = OneRecordMap(reference, 'a');  // a black square, the largest
    QCOMPARE(map.records.size(), size_t(1));
    const MapExtent extent{easting - 10000, northing - 10000, easting + 10000, northing + 10000};
    QImage image = RedImage(400, 400);  // 50 m a pixel: the 1 km square is 20 pixels
    {
      QPainter p(&image);
      MapPainter(extent, QRectF(0, 0, 400, 400)).DrawRecords(p, map);
    }
    // PROJ's centre is inked; a square's side away in each direction is not.
    QVERIFY2(IsInk(image.pixel(200, 200)), qPrintable(reference));
    for (const QPoint& away : {QPoint(220, 200), QPoint(180, 200), QPoint(200, 220), QPoint(200, 180)})
      QVERIFY2(!IsSymbol(image.pixel(away)), qPrintable(reference));
    // The ink is centred on PROJ's position to within 100 m (two pixels).
    int left = 200, right = 200;
    while (left > 0 && IsInk(image.pixel(left - 1, 200))) --left;
    while (right < 399 && IsInk(image.pixel(right + 1, 200))) ++right;
    QVERIFY2(std::abs((left + right) / 2.0 - 200) <= 2, qPrintable(QStringLiteral("%1: %2..%3").arg(reference).arg(left).arg(right)));
    int top = 200, bottom = 200;
    while (top > 0 && IsInk(image.pixel(200, top - 1))) --top;
    while (bottom < 399 && IsInk(image.pixel(200, bottom + 1))) ++bottom;
    QVERIFY2(std::abs((top + bottom) / 2.0 - 200) <= 2, qPrintable(QStringLiteral("%1: %2..%3").arg(reference).arg(top).arg(bottom)));
  }

  // Each family of symbols in its fill and size: drawn in a 100-pixel cell, the
  // largest is 80 pixels across (squares 72), the smallest three tenths of that.
  void symbolsInTheirFillAndSize_data() {
    QTest::addColumn<char>("code");
    QTest::addColumn<int>("centreGrey");  // -1: not a grey of the symbol (the background)
    QTest::addColumn<int>("width");       // across the centre row
    QTest::newRow("black circle Max") << 'A' << 0x1b << 80;
    QTest::newRow("black circle Min") << 'L' << 0x1b << 24;
    QTest::newRow("grey circle Max") << 'D' << 0x8c << 80;
    QTest::newRow("white circle Max") << 'G' << 0xff << 80;
    QTest::newRow("white circle step 3") << 'Q' << 0xff << 46;
    QTest::newRow("black square Max") << 'a' << 0x1b << 72;
    QTest::newRow("black square Min") << 'l' << 0x1b << 22;
    QTest::newRow("grey square Max") << 'd' << 0x8c << 72;
    QTest::newRow("white square Min") << 'r' << 0xff << 22;
    QTest::newRow("black diamond") << 'W' << 0x1b << 80;
    QTest::newRow("grey diamond") << 'Y' << 0x8c << 80;
    QTest::newRow("white diamond") << 'Z' << 0xff << 80;
    QTest::newRow("no plot") << '-' << -1 << 0;
    QTest::newRow("outside the list") << 'V' << -1 << 0;
  }
  void symbolsInTheirFillAndSize() {
    QFETCH(char, code);
    QFETCH(int, centreGrey);
    QFETCH(int, width);
    QImage image = RedImage(140, 140);
    {
      QPainter p(&image);
      DrawDmapSymbol(p, code, QRectF(20, 20, 100, 100));
    }
    const QRgb centre = image.pixel(70, 70);
    if (centreGrey < 0) {
      QVERIFY(!IsSymbol(centre));
    } else {
      QVERIFY(IsSymbol(centre));
      QVERIFY2(std::abs(qGray(centre) - centreGrey) <= 2, qPrintable(QString::number(qGray(centre), 16)));
    }
    QVERIFY2(std::abs(SymbolWidthAlongRow(image, 70) - width) <= 3, qPrintable(QString::number(SymbolWidthAlongRow(image, 70))));
  }

  // Pied symbols: the left half black, the right half white. Diamonds narrow towards
  // their points; marks and quantities are their characters.
  void piedDiamondAndCharacterShapes() {
    for (char code : {'S', 's'}) {
      QImage image = RedImage(140, 140);
      {
        QPainter p(&image);
        DrawDmapSymbol(p, code, QRectF(20, 20, 100, 100));
      }
      QVERIFY(qGray(image.pixel(50, 70)) < 0x40);
      QVERIFY(qGray(image.pixel(90, 70)) > 0xf0 && IsSymbol(image.pixel(90, 70)));
    }
    QImage diamond = RedImage(140, 140);
    {
      QPainter p(&diamond);
      DrawDmapSymbol(p, 'W', QRectF(20, 20, 100, 100));
    }
    QVERIFY(std::abs(SymbolWidthAlongRow(diamond, 70 - 30) - 20) <= 3);
    for (char code : {'+', 'X', '5'}) {
      QImage image = RedImage(140, 140);
      {
        QPainter p(&image);
        DrawDmapSymbol(p, code, QRectF(20, 20, 100, 100));
      }
      int inked = 0;
      for (int y = 20; y < 120; ++y)
        for (int x = 20; x < 120; ++x) inked += IsInk(image.pixel(x, y));
      QVERIFY2(inked > 200 && inked < 5000, qPrintable(QString::number(inked)));
      QCOMPARE(SymbolWidthAlongRow(image, 5), 0);  // nothing outside the cell
    }
  }

  // Later records are drawn over earlier ones, as DMAP draws them: the one drawn last
  // in a square is what shows.
  void laterRecordsOverEarlierOnes() {
    SpeciesMapCollector collector;
    collector.Add("Bufo bufo", "TQ38", "A");  // black circle
    collector.Add("Bufo bufo", "TQ38", "G");  // white circle over it
    collector.Add("Bufo bufo", "TQ39", "G");
    collector.Add("Bufo bufo", "TQ39", "A");  // black over white
    const SpeciesMap map = collector.Take().front();
    const MapExtent extent{520000, 170000, 550000, 200000};
    QImage image = RedImage(300, 300);
    {
      QPainter p(&image);
      MapPainter(extent, QRectF(0, 0, 300, 300)).DrawRecords(p, map);
    }
    // TQ38's centre (535000, 185000) at (150, 150); TQ39's (535000, 195000) at (150, 50).
    QVERIFY(qGray(image.pixel(150, 150)) > 0xf0);
    QVERIFY(qGray(image.pixel(150, 50)) < 0x40);
  }

  // Drawn kind by kind (SVG, images) or stamped (PDF), a map looks as it does with each
  // record drawn over the ones before it: overlapping records of different symbols in
  // order, later over earlier.
  void batchedDrawingKeepsTheRecordsOrder_data() {
    QTest::addColumn<bool>("stamped");
    QTest::addColumn<int>("allowed");  // pixels that may differ; the records reversed differ in 3,600
    QTest::newRow("kind by kind") << false << 100;
    QTest::newRow("stamped") << true << 2400;
  }
  void batchedDrawingKeepsTheRecordsOrder() {
    QFETCH(bool, stamped);
    QFETCH(int, allowed);
    SpeciesMapCollector collector;
    // Neighbouring and overlapping squares of every family, in an order that puts each
    // symbol both under and over others.
    const QStringList symbols{"A", "G", "D", "a", "g", "S", "s", "W", "Z", "+", "5", "L", "Q"};
    int n = 0;
    for (int round = 0; round < 3; ++round)
      for (int east = 0; east < 6; ++east)
        for (int north = 0; north < 6; ++north, ++n)
          collector.Add("Bufo bufo", QStringLiteral("TQ%1%2").arg(30 + east + round % 2).arg(80 + north),
                        symbols[(n * 7 + round) % symbols.size()]);
    const SpeciesMap map = collector.Take().front();
    const MapExtent extent{525000, 175000, 545000, 195000};
    const QRectF target(0, 0, 400, 400);
    QImage byRecord(400, 400, QImage::Format_RGB32), drawn(400, 400, QImage::Format_RGB32);
    byRecord.fill(QColor(255, 0, 0));
    drawn.fill(QColor(255, 0, 0));
    const MapPainter painter(extent, target);
    {
      QPainter p(&byRecord);
      p.setRenderHint(QPainter::Antialiasing);
      for (const MapRecord& r : map.records) DrawDmapSymbol(p, r.symbol, painter.SymbolCell(r.square()));
    }
    SymbolStamps stamps(4);
    {
      QPainter p(&drawn);
      painter.DrawRecords(p, map, stamped ? &stamps : nullptr);
    }
    int differing = 0;
    for (int y = 0; y < 400; ++y)
      for (int x = 0; x < 400; ++x) {
        const QRgb a = byRecord.pixel(x, y), b = drawn.pixel(x, y);
        differing += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) > 120;
      }
    // Only edges may differ (antialiasing, a stamp's pixels).
    QVERIFY2(differing <= allowed, qPrintable(QString::number(differing)));
  }

  // The base map: the 100 km squares' letters and lines where the grid has them.
  void baseMapShowsTheGrid() {
    const MapExtent extent = MapExtent::BritainAndIreland();
    const QImage image = MapPainter::RenderBase(extent, QSize(880, 1430));
    QCOMPARE(image.size(), QSize(880, 1430));
    const MapPainter painter(extent, QRectF(0, 0, 880, 1430));
    // The vertical line at easting 400 km between northings 300 and 400 km.
    const QPoint onLine = painter.ToDevice(400000, 350000).toPoint();
    auto darkest = [&](QPoint at) {
      int gray = 255;
      for (int dx = -1; dx <= 1; ++dx) gray = std::min(gray, qGray(image.pixel(at + QPoint(dx, 0))));
      return gray;
    };
    QVERIFY2(darkest(onLine) < darkest(onLine + QPoint(12, 0)) - 20,
             qPrintable(QStringLiteral("%1 %2").arg(darkest(onLine)).arg(darkest(onLine + QPoint(12, 0)))));
  }

  // The species' maps read back from a sorted work file: the names file's species in
  // its order and names (order prefix removed, names tidied as asked), each record's
  // symbol.
  void mapsOfTheWorkFile() {
    QTemporaryDir folder;
    const QString work = folder.filePath("dataout.wrk");
    QByteArray bytes;
    const QList<QStringList> records = {
        {"A", "0001}Bombus (Pyrobombus) pratorum", "TQ38"},
        {"J", "0001}Bombus (Pyrobombus) pratorum", "TQ3480"},
        {"A", "0002}Anthus pratensis", "ZZ9999999999"},
        {"a", "0002}Anthus pratensis", "J3474"},
        {"-", "0003}Apis mellifera", "SU12"},
    };
    for (const QStringList& r : records) bytes += EncodeWorkRecord(r[0], r[1], r[2], "2001");
    test::WriteBytes(work, bytes);
    WorkFileMapOptions options;
    options.preferredOrder = true;
    options.tidyNames = true;
    const WorkFileMaps maps = ReadWorkFileMaps(work, options);
    QCOMPARE(maps.species.size(), size_t(3));
    QCOMPARE(maps.species[0].name, "Bombus pratorum");
    QCOMPARE(maps.species[1].name, "Anthus pratensis");
    QCOMPARE(maps.species[2].name, "Apis mellifera");
    QCOMPARE(maps.species[0].UsedSymbols(), "AJ");
    QCOMPARE(maps.species[1].recordCount, 2);
    QCOMPARE(maps.species[1].unplaced, 1);
    QCOMPARE(maps.species[2].records.size(), size_t(0));  // "-": counted, not drawn
    QCOMPARE(maps.recordCount, 5);

    // The same names as the names file lists.
    const QString nam = folder.filePath("T.NAM"), dis = folder.filePath("T.DIS");
    WriterPassOptions pass;
    pass.workFilePath = work;
    pass.namesFilePath = nam;
    pass.distributionFilePath = dis;
    pass.preferredOrder = true;
    pass.tidyNames = true;
    QCOMPARE(WriteOutputFiles(pass), 3);
    const QString names = QString::fromLatin1(test::ReadBytes(nam));
    QVERIFY(names.contains("  1  Bombus pratorum\r\n"));
    QVERIFY(names.contains("  2  Anthus pratensis\r\n"));

    options.speciesSelection = "[Apis mellifera]";
    QCOMPARE(ReadWorkFileMaps(work, options).species.size(), size_t(1));
    QVERIFY_THROWS_EXCEPTION(RunError, ReadWorkFileMaps(folder.filePath("missing.wrk"), options));
  }

  // A page's key lists the run's key lines for the symbols the species uses, with the
  // key file's own texts.
  void pageKeyUsesTheKeyFileTexts() {
    ExportSettings settings;
    settings.SymbolSource = SymbolRule::YearRange;
    settings.BeforeSymbol = "G";
    settings.BetweenSymbol = "D";
    settings.AfterSymbol = "A";
    settings.Year1 = "1998";
    settings.Year2 = "2005";
    const std::vector<SymbolKeyEntry> key = SymbolKeyEntries(settings);
    QStringList lines;
    for (const auto& e : key) lines << e.symbol + "  " + e.text;
    QCOMPARE(lines, SymbolKeyLines(settings, 1998, 2005, ClassBounds(1)));
    SpeciesMapCollector collector;
    collector.Add("Bufo bufo", "TQ38", "A");
    collector.Add("Bufo bufo", "TQ39", "G");
    const std::vector<SymbolKeyEntry> used = KeyForSpecies(collector.Take().front(), key);
    QCOMPARE(used.size(), size_t(2));
    QCOMPARE(used[0].text, "Before 1998");
    QCOMPARE(used[1].text, "After 2005");
  }
};

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  AtlasTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "tst_atlas.moc"
