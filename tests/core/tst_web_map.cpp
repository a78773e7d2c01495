// The web map page, written by WebMapOutput and opened in headless Chromium with the
// network cut: it runs without a script error, fetches nothing but the map tiles the
// reader switches on (and says when they cannot be loaded), draws each placed record as
// its DMAP symbol (shape, fill and size read back from the page's SVG) with the record's
// texts in its popup, overlays records at one square in the order they came, is fitted
// to the records and carries a key with the .MPK key's texts; hostile names stay text.
#include "export/dmap_output.h"
#include "export/map_outputs.h"
#include "export/web_map_output.h"
#include "spatial/grid_ref.h"
#include "spatial/lat_long.h"
#include "support/headless_chromium.h"
#include "support/test_files.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>

using namespace fenwright;

namespace {

struct Record {
  QString name, gridRef, symbol;
};

// Names that would break a page that pasted them into markup or script.
const QList<Record> kHostileRun = {
    {"Bufo bufo", "TQ3080", "A"},
    {"</script><script>window.injected = 1;</script>", "SU123456", "D"},
    {"Quote \" and 'single' </SCRIPT >", "NT2573", "G"},
    {"Salt & pepper & moth", "TQ38NE", "A"},
    {"<img src=x onerror=\"window.injected = 2\">", "TQ38Z", "D"},
    {"Rana temporaria", "ZZ1234", "A"},  // cannot be placed: no marker, its pin number is used up
    {QString::fromUtf8("Tab\there, bell\x07 and line\nbreak \\u003c"), "O1534", "G"},
    {"<!-- <script>", "J3374", "#"},
    {QString::fromUtf8("Bryum \"caespiticium\" <Hédw.> \u2028end"), "HU4039", "/"},
};

QString WritePage(const QString& path, const QList<Record>& records, const QStringList& keyLines = {}) {
  WebMapOutput page(path);
  page.Begin();
  for (const Record& r : records) page.WriteRecord(r.name, r.gridRef, r.symbol);
  if (!keyLines.isEmpty()) page.UseSymbolKey(keyLines);
  page.Finish();
  return page.path();
}

// The drawn symbols (SVG paths, texts for the marks and quantities), in the order they
// were added.
const char* const kMarkers = "Array.from(document.querySelectorAll('.leaflet-overlay-pane .fenwright-symbol'))";

// Reads a drawn symbol back from its SVG element: [shape, fill, width, height, centre x,
// centre y]. The shape is told from its geometry: points inside its box tested against
// its fill (a square holds points near its corners, a circle those at 0.6 r diagonally,
// a diamond neither); a text is "character X".
const char* const kReadSymbol =
    "(e => { const b = e.getBBox(), cx = b.x + b.width / 2, cy = b.y + b.height / 2, r = b.width / 2;"
    "if (e.tagName === 'text') return ['character ' + e.textContent, e.getAttribute('fill'), b.width, b.height, cx, cy];"
    "const inside = (dx, dy) => e.isPointInFill(new DOMPoint(cx + dx * r, cy + dy * r));"
    "const shape = !inside(0, 0) ? 'hollow' : inside(0.9, 0.9) ? 'square' : inside(0.6, 0.6) ? 'circle'"
    " : inside(0.9, 0) && inside(0, -0.9) ? 'diamond' : 'unknown';"
    "return [shape, e.getAttribute('fill'), b.width, b.height, cx, cy]; })";

// Whether a place (latitude %1, longitude %2) lies in the land the page draws, as the
// drawn coastline's fill holds it.
const QString kOnLand =
    "(() => { const p = fenwrightMap.latLngToLayerPoint([%1, %2]);"
    "const land = document.querySelector('.leaflet-fenwright-land-pane path.fenwright-land');"
    "return land ? land.isPointInFill(new DOMPoint(p.x, p.y)) : 'no land drawn'; })()";

// A fill attribute as the symbol's fill: the page's colours and its pied gradient.
QString FillName(const QString& fill) {
  static const QMap<QString, QString> kFills{{"#000000", "black"}, {"#808080", "grey"}, {"#ffffff", "white"},
                                             {"url(#fenwright-pied)", "pied"}};
  return kFills.value(fill, "unknown fill " + fill);
}

// Records in 10 km squares 20 km apart, one per symbol.
QList<Record> OnePerSquare(const QStringList& symbols) {
  QList<Record> records;
  for (int i = 0; i < symbols.size(); ++i)
    records << Record{"Species " + QString::number(i), QStringLiteral("TL%1%2").arg(i % 5 * 2).arg(i / 5 * 2), symbols[i]};
  return records;
}

}  // namespace

class TestWebMap : public QObject {
  Q_OBJECT

  test::HeadlessChromium browser_;
  bool started_ = false;
  QString startError_;
  QTemporaryDir dir_;

  // Opens a page; empty when it opened, else why not.
  QString Open(const QString& path, const QString& fragment = {}) {
    if (!started_) return startError_;
    QString error;
    QUrl url = QUrl::fromLocalFile(path);
    if (!fragment.isEmpty()) url.setFragment(fragment);
    if (!browser_.Open(url, &error)) return error.isEmpty() ? QStringLiteral("not opened") : error;
    return {};
  }

  QJsonValue Evaluate(const QString& expression) {
    QString error;
    const QJsonValue value = browser_.Evaluate(expression, &error);
    if (!error.isEmpty()) qWarning("%s", qPrintable(error));
    return value;
  }

  // Only map tiles were asked for, and no script error happened.
  QString PageTrouble() const {
    if (!browser_.scriptErrors().isEmpty()) return "script errors: " + browser_.scriptErrors().join(" | ");
    for (const QString& url : browser_.requestedUrls())
      if (!url.startsWith("file://") && !url.startsWith("https://tile.openstreetmap.org/")) return "the page asked for " + url;
    return {};
  }

  // The key's rows: "label / count / shape fill" (the swatch read back as the map's
  // symbols are).
  QStringList LegendRows() {
    QStringList rows;
    for (const QJsonValue& row : Evaluate(QStringLiteral(
                                              "Array.from(document.querySelectorAll('.fenwright-legend-row')).map(r => {"
                                              "const mark = r.querySelector('.fenwright-swatch > *');"
                                              "const look = mark ? %1(mark) : null;"
                                              "return [r.querySelector('.fenwright-legend-label')?.textContent ?? r.textContent,"
                                              "r.querySelector('.fenwright-legend-count')?.textContent ?? '',"
                                              "look ? look[0] + ' ' + look[1] : '']; })")
                                              .arg(kReadSymbol))
                                     .toArray()) {
      QStringList parts;
      for (const QJsonValue& part : row.toArray()) parts << part.toString();
      if (parts.size() == 3 && !parts[2].isEmpty()) {
        const QString fill = parts[2].section(' ', -1);
        parts[2] = parts[2].section(' ', 0, -2) + ' ' + FillName(fill);
      }
      rows << parts.join(" / ");
    }
    return rows;
  }

  // The drawn symbols: [shape, fill name, width, height, centre x, centre y] each.
  QList<QJsonArray> Symbols() {
    QList<QJsonArray> symbols;
    for (const QJsonValue& v : Evaluate(QStringLiteral("%1.map(%2)").arg(kMarkers, kReadSymbol)).toArray()) {
      QJsonArray look = v.toArray();
      look[1] = FillName(look[1].toString());
      symbols << look;
    }
    return symbols;
  }

  // Whether every marker lies inside the map and the markers' extent fills a good part
  // of it (fitted, not a fixed view).
  QString FitTrouble() {
    const QJsonObject fit =
        Evaluate(QStringLiteral("(() => { const map = document.getElementById('map').getBoundingClientRect();"
                                "const boxes = %1.map(p => p.getBoundingClientRect());"
                                "const left = Math.min(...boxes.map(b => b.left)), right = Math.max(...boxes.map(b => b.right));"
                                "const top = Math.min(...boxes.map(b => b.top)), bottom = Math.max(...boxes.map(b => b.bottom));"
                                "return {inside: boxes.every(b => b.left >= map.left && b.right <= map.right && b.top >= map.top && b.bottom <= map.bottom),"
                                "width: (right - left) / map.width, height: (bottom - top) / map.height}; })()")
                     .arg(kMarkers))
            .toObject();
    if (!fit.value("inside").toBool()) return "a marker lies outside the map";
    if (std::max(fit.value("width").toDouble(), fit.value("height").toDouble()) < 0.4)
      return QStringLiteral("the markers fill only %1 x %2 of the map").arg(fit.value("width").toDouble()).arg(fit.value("height").toDouble());
    return {};
  }

 private slots:
  void initTestCase() {
    QVERIFY(dir_.isValid());
    started_ = browser_.Start(&startError_);
  }

  void jsonStrings_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("json");
    QTest::newRow("plain") << "Bufo bufo" << QByteArray("\"Bufo bufo\"");
    QTest::newRow("end of script") << "</script>" << QByteArray("\"\\u003c/script\\u003e\"");
    QTest::newRow("comment opener") << "<!--" << QByteArray("\"\\u003c!--\"");
    QTest::newRow("quotes and backslash") << "a\"b'c\\d" << QByteArray("\"a\\\"b'c\\\\d\"");
    QTest::newRow("ampersand") << "Salt & pepper" << QByteArray("\"Salt \\u0026 pepper\"");
    QTest::newRow("control characters") << QString::fromUtf8("a\tb\nc\rd\x01" "e\x7f") << QByteArray("\"a\\tb\\nc\\rd\\u0001e\\u007f\"");
    QTest::newRow("line separators") << QString::fromUtf8("\u2028\u2029") << QByteArray("\"\\u2028\\u2029\"");
    QTest::newRow("accents stay UTF-8") << QString::fromUtf8("Hédw.") << QString::fromUtf8("\"Hédw.\"").toUtf8();
  }
  void jsonStrings() {
    QFETCH(QString, text);
    QFETCH(QByteArray, json);
    QCOMPARE(JsonStringForScript(text), json);
  }

  void pageIsSelfContained() {
    const QString path = WritePage(dir_.filePath("plain.htm"), kHostileRun);
    const QString page = QString::fromUtf8(test::ReadBytes(path));
    QVERIFY(page.startsWith("<!DOCTYPE html>\n"));
    QVERIFY(page.contains("<meta charset=\"utf-8\">"));
    // Leaflet is inside, under its licence comment, without a source map to fetch.
    QVERIFY(page.contains(QRegularExpression("<script>\\n/\\* @preserve\\n \\* Leaflet \\d+\\.\\d+\\.\\d+, a JS library for interactive maps")));
    QVERIFY(!page.contains("sourceMappingURL"));
    QVERIFY(!page.contains("<link"));
    QVERIFY(!page.contains(QRegularExpression("<script[^>]*\\ssrc=", QRegularExpression::CaseInsensitiveOption)));
    // Five script elements: Leaflet, the records, the symbols, the base map, the page's
    // own script.
    QCOMPARE(page.count(QRegularExpression("<script[\\s>]", QRegularExpression::CaseInsensitiveOption)), 5);
    QCOMPARE(page.count(QRegularExpression("</script", QRegularExpression::CaseInsensitiveOption)), 5);
    // The coastline and the squares keep the page small.
    const QRegularExpressionMatch base =
        QRegularExpression("<script type=\"application/json\" id=\"fenwright-base\">(.*?)</script>",
                           QRegularExpression::DotMatchesEverythingOption)
            .match(page);
    QVERIFY(base.hasMatch());
    const qsizetype baseBytes = base.captured(1).toUtf8().size();
    QVERIFY2(baseBytes > 50000 && baseBytes < 1000000, qPrintable(QString::number(baseBytes)));
    QVERIFY(page.contains("https://www.openstreetmap.org/copyright"));
  }

  void makesTheWebMap() {
    ExportSettings s;
    s.WebMapOutput = true;
    s.WebMapPath = dir_.filePath("made.htm");
    const auto output = MakeMapOutput(s);
    QVERIFY(dynamic_cast<WebMapOutput*>(output.get()));
    QCOMPARE(output->path(), dir_.filePath("made.htm"));
  }

  void recordsOnTheMap() {
    const QString path = WritePage(dir_.filePath("hostile.htm"), kHostileRun);
    QCOMPARE(Open(path), QString());
    QCOMPARE(PageTrouble(), QString());
    // The page is a map by itself: no tile is asked for until the reader switches the
    // tiles on.
    QCOMPARE(browser_.requestedUrls().filter("https://tile.openstreetmap.org/"), QStringList());

    // Nothing in a name became markup or script.
    QCOMPARE(Evaluate("typeof window.injected").toString(), QStringLiteral("undefined"));
    QCOMPARE(Evaluate("document.scripts.length").toInt(), 5);
    QCOMPARE(Evaluate("document.querySelectorAll('img:not(.leaflet-tile)').length").toInt(), 0);

    // One symbol per placed record, inside the fitted map.
    QList<Record> placed;
    QStringList expectedTitles, expectedDescriptions;
    for (int i = 0; i < kHostileRun.size(); ++i) {
      LatLongConverter converter;
      if (!GridRefToWgs84(converter, kHostileRun[i].gridRef)) continue;
      placed << kHostileRun[i];
      expectedTitles << QString::number(i + 1) + " " + ReplaceFirstAmpersand(kHostileRun[i].name);
      expectedDescriptions << kHostileRun[i].gridRef;
    }
    QCOMPARE(placed.size(), kHostileRun.size() - 1);
    QCOMPARE(Evaluate(QStringLiteral("%1.length").arg(kMarkers)).toInt(), placed.size());
    QCOMPARE(FitTrouble(), QString());

    // Without a symbol key the key names each symbol as DMAP's symbol list does, in its
    // order, beside the symbol drawn as on the map. (The page used to colour circles
    // from a palette; it now draws the symbols themselves.)
    QCOMPARE(LegendRows(), (QStringList{"A = Black Circle Max / 2 / circle black", "D = Grey Circle Max / 2 / circle grey",
                                        "G = White Circle Max / 2 / circle white", "# = # Symbol / 1 / character # black",
                                        "/ = / Symbol / 1 / character / black"}));
    const QMap<QString, QString> lookOf{{"A", "circle black"}, {"D", "circle grey"}, {"G", "circle white"},
                                        {"#", "character # black"}, {"/", "character / black"}};

    // Each record drawn as its symbol, its popup holding the record's texts (the
    // newest popup is the last: the one before fades out for a moment).
    const QList<QJsonArray> symbols = Symbols();
    const QJsonArray popups =
        Evaluate(QStringLiteral("%1.map(p => { p.dispatchEvent(new MouseEvent('click', {bubbles: true, cancelable: true, view: window}));"
                                "const c = Array.from(document.querySelectorAll('.leaflet-popup-content')).pop();"
                                "return [c?.querySelector('.fenwright-title')?.textContent ?? null,"
                                "c?.querySelector('.fenwright-description')?.textContent ?? null, c?.textContent ?? null]; })")
                     .arg(kMarkers))
            .toArray();
    QCOMPARE(symbols.size(), placed.size());
    QCOMPARE(popups.size(), placed.size());
    for (int i = 0; i < popups.size(); ++i) {
      const QJsonArray popup = popups[i].toArray();
      QCOMPARE(symbols[i][0].toString() + ' ' + symbols[i][1].toString(), lookOf.value(placed[i].symbol));
      QCOMPARE(popup[0].toString(), expectedTitles[i]);
      QCOMPARE(popup[1].toString(), expectedDescriptions[i]);
      QCOMPARE(popup[2].toString(), expectedTitles[i] + expectedDescriptions[i]);  // nothing else in it
    }
    QCOMPARE(PageTrouble(), QString());
  }

  // Each family of DMAP's symbols drawn with its shape, its fill and its size relative
  // to the largest; "-" is not drawn but counted in the key.
  void symbolLooks() {
    struct Case {
      QString symbol, shape, fill;
      double size;  // the side as a share of the largest size's
    };
    const QList<Case> cases = {
        {"A", "circle", "black", 1.0},  {"J", "circle", "black", 0.86}, {"L", "circle", "black", 0.3},
        {"D", "circle", "grey", 1.0},   {"O", "circle", "grey", 0.3},   {"G", "circle", "white", 1.0},
        {"R", "circle", "white", 0.3},  {"a", "square", "black", 1.0},  {"l", "square", "black", 0.3},
        {"m", "square", "grey", 0.86},  {"g", "square", "white", 1.0},  {"S", "circle", "pied", 1.0},
        {"s", "square", "pied", 1.0},   {"W", "diamond", "black", 1.0}, {"Y", "diamond", "grey", 1.0},
        {"Z", "diamond", "white", 1.0}, {"+", "character +", "black", 0}, {"X", "character X", "black", 0},
        {"?", "character ?", "black", 0}, {"0", "character 0", "black", 0}, {"9", "character 9", "black", 0},
    };
    QStringList codes;
    for (const Case& c : cases) codes << c.symbol;
    QList<Record> records = OnePerSquare(codes + QStringList{"-"});
    QCOMPARE(Open(WritePage(dir_.filePath("looks.htm"), records)), QString());
    QCOMPARE(PageTrouble(), QString());

    const QList<QJsonArray> symbols = Symbols();
    QCOMPARE(symbols.size(), cases.size());  // "-" is not drawn
    const double largest = symbols[0][2].toDouble();
    QVERIFY2(largest > 20, qPrintable(QString::number(largest)));
    for (int i = 0; i < cases.size(); ++i) {
      const Case& c = cases[i];
      const QString what = c.symbol + ": " + QJsonDocument(symbols[i]).toJson(QJsonDocument::Compact);
      QVERIFY2(symbols[i][0].toString() == c.shape, qPrintable(what));
      QVERIFY2(symbols[i][1].toString() == c.fill, qPrintable(what));
      if (c.size > 0) {
        QVERIFY2(std::abs(symbols[i][2].toDouble() / largest - c.size) < 0.03, qPrintable(what));
        QVERIFY2(std::abs(symbols[i][3].toDouble() - symbols[i][2].toDouble()) < 0.5, qPrintable(what));  // as high as wide
      }
    }
    // The pied fill: black on the left half, white on the right.
    QCOMPARE(Evaluate("Array.from(document.querySelectorAll('#fenwright-pied stop')).map(s => s.getAttribute('offset') + ' ' + "
                      "s.getAttribute('stop-color')).join(', ') + ' x ' + ['x1', 'x2', 'y1', 'y2'].map(a => "
                      "document.getElementById('fenwright-pied').getAttribute(a)).join(' ')")
                 .toString(),
             QStringLiteral("0.5 #000000, 0.5 #ffffff x 0 1 0 0"));
    // The key lists every symbol used, "-" with its count and no drawing.
    const QStringList legend = LegendRows();
    QCOMPARE(legend.size(), cases.size() + 1);
    QCOMPARE(legend.first(), QStringLiteral("A = Black Circle Max / 1 / circle black"));
    QVERIFY2(legend.contains("s = Pied Square Max / 1 / square pied"), qPrintable(legend.join('\n')));
    QVERIFY2(legend.contains("- = No Plot / 1 / "), qPrintable(legend.join('\n')));
  }

  // A symbol covers its square at the record's precision: the symbols of one precision
  // grow with the zoom together, a 1 km square's symbol is a tenth of a 10 km one's.
  void symbolsScaleWithTheirSquares() {
    const QList<Record> records = {{"Ten", "TL00", "A"}, {"Ten min", "TL20", "L"}, {"One", "TL4525", "A"},
                                   {"Tetrad", "TL60Z", "A"}, {"Quadrant", "TL80NE", "A"}};
    QCOMPARE(Open(WritePage(dir_.filePath("sizes.htm"), records)), QString());
    QCOMPARE(PageTrouble(), QString());
    QVERIFY(Evaluate("fenwrightMap.setZoom(11, {animate: false}); fenwrightMap.getZoom()").toDouble() == 11);
    const QList<QJsonArray> at11 = Symbols();
    QCOMPARE(at11.size(), records.size());
    const double ten = at11[0][2].toDouble();
    QVERIFY2(ten > 100, qPrintable(QString::number(ten)));
    QVERIFY(std::abs(at11[1][2].toDouble() / ten - 0.3) < 0.02);
    QVERIFY(std::abs(at11[2][2].toDouble() / ten - 0.1) < 0.01);
    QVERIFY(std::abs(at11[3][2].toDouble() / ten - 0.2) < 0.01);
    QVERIFY(std::abs(at11[4][2].toDouble() / ten - 0.5) < 0.01);

    QVERIFY(Evaluate("fenwrightMap.setZoom(10, {animate: false}); fenwrightMap.getZoom()").toDouble() == 10);
    const QList<QJsonArray> at10 = Symbols();
    for (int i : {0, 1, 4}) QVERIFY(std::abs(at10[i][2].toDouble() * 2 / at11[i][2].toDouble() - 1) < 0.02);
    // Far out, a fine square keeps a size that can be seen.
    QVERIFY(Evaluate("fenwrightMap.setZoom(6, {animate: false}); fenwrightMap.getZoom()").toDouble() == 6);
    QVERIFY(Symbols()[2][2].toDouble() >= 10);
  }

  // Records at one square overlay in the order they came (the distribution file's): the
  // last one is on top.
  void laterRecordsOverlayEarlier() {
    for (const QStringList& order : {QStringList{"A", "G"}, QStringList{"G", "A"}}) {
      const QList<Record> records = {{"First", "TQ38", order[0]}, {"Second", "TQ38", order[1]}, {"Elsewhere", "TL00", "D"}};
      QCOMPARE(Open(WritePage(dir_.filePath("overlay.htm"), records)), QString());
      QCOMPARE(PageTrouble(), QString());
      const QJsonArray top = Evaluate(QStringLiteral("(() => { const s = %1; const b = s[0].getBoundingClientRect();"
                                                     "const e = document.elementFromPoint(b.left + b.width / 2, b.top + b.height / 2);"
                                                     "return [s.indexOf(e), e.getAttribute('fill')]; })()")
                                          .arg(kMarkers))
                                 .toArray();
      QCOMPARE(top[0].toInt(), 1);
      QCOMPARE(FillName(top[1].toString()), order[1] == "A" ? QStringLiteral("black") : QStringLiteral("white"));
    }
  }

  // The key speaks the .MPK key's texts, in the key's order, with the count of each.
  void keyTexts_data() {
    QTest::addColumn<QStringList>("keyLines");
    QTest::addColumn<QList<Record>>("records");
    QTest::addColumn<QStringList>("legend");
    ExportSettings years;
    years.SymbolSource = SymbolRule::YearRange;
    years.BeforeSymbol = "G";
    years.BetweenSymbol = "D";
    years.AfterSymbol = "A";
    const QStringList yearKey = SymbolKeyLines(years, 1998, 2005, ClassBounds(5));
    QCOMPARE(yearKey, (QStringList{"G  Before 1998", "D  1998 to 2005", "A  After 2005"}));
    QTest::newRow("year range") << yearKey
                                << QList<Record>{{"a", "TL00", "A"}, {"b", "TL20", "G"}, {"c", "TL40", "A"}, {"d", "TL60", "D"}}
                                << QStringList{"Before 1998 / 1 / circle white", "1998 to 2005 / 1 / circle grey",
                                               "After 2005 / 2 / circle black"};
    ExportSettings methods;
    methods.SymbolSource = SymbolRule::SampleMethod;
    methods.SampleMethods = {{{{"Trap", "a"}, {"Net", "W"}, {"Field Observation", "S"}, {"Light <b>trap</b>", "a"}, {"", "-"}, {"", "-"}}}, "+"};
    const QStringList methodKey = SymbolKeyLines(methods, 2000, 2005, ClassBounds(5));
    QTest::newRow("sample methods") << methodKey
                                    << QList<Record>{{"a", "TL00", "+"}, {"b", "TL20", "S"}, {"c", "TL40", "a"}, {"d", "TL60", "a"}}
                                    << QStringList{"Trap; Light <b>trap</b> / 2 / square black",
                                                   "Field Observation / 1 / circle pied", "Unknown / 1 / character + black"};
    QTest::newRow("a symbol the key does not name") << yearKey << QList<Record>{{"a", "TL00", "A"}, {"b", "TL20", "s"}}
                                                    << QStringList{"After 2005 / 1 / circle black",
                                                                   "s = Pied Square Max / 1 / square pied"};
  }
  void keyTexts() {
    QFETCH(QStringList, keyLines);
    QFETCH(QList<Record>, records);
    QFETCH(QStringList, legend);
    QCOMPARE(Open(WritePage(dir_.filePath("key.htm"), records, keyLines)), QString());
    QCOMPARE(PageTrouble(), QString());
    QCOMPARE(LegendRows(), legend);
    QCOMPARE(Evaluate("document.querySelectorAll('.fenwright-legend b').length").toInt(), 0);  // text, not markup
  }

  // Without a network the page is a map: the coastline of Britain and Ireland is drawn
  // from the page's own data, land filled, the sea and the lakes left open.
  void coastlineDrawn() {
    QCOMPARE(Open(WritePage(dir_.filePath("coast.htm"), {})), QString());  // no records: all of both islands
    QCOMPARE(PageTrouble(), QString());
    QCOMPARE(browser_.requestedUrls().filter("https://tile.openstreetmap.org/"), QStringList());
    struct Place {
      const char* name;
      double latitude, longitude;
      bool land;
    };
    const Place places[] = {
        {"London", 51.5074, -0.1278, true},        {"the Cairngorms", 57.08, -3.67, true},
        {"the middle of Ireland", 53.2, -7.9, true}, {"the Isle of Man", 54.23, -4.53, true},
        {"Lewis", 58.2, -6.6, true},               {"Mainland, Shetland", 60.3, -1.3, true},
        {"the North Sea", 55.5, 1.5, false},       {"the Irish Sea", 53.8, -5.3, false},
        {"the Bristol Channel", 51.35, -3.8, false}, {"Lough Neagh, a lake", 54.62, -6.42, false},
        {"the Atlantic", 54.0, -12.0, false},
    };
    for (const Place& place : places)
      QVERIFY2(Evaluate(kOnLand.arg(place.latitude).arg(place.longitude)).toVariant() == QVariant(place.land), place.name);
    // The shore is drawn in detail: many points, not a sketch.
    QVERIFY(Evaluate("document.querySelector('path.fenwright-land').getAttribute('d').split(/[ML]/).length").toInt() > 1000);
    QCOMPARE(Evaluate("document.querySelector('.leaflet-control-attribution').textContent.includes('Coastline: GSHHG')").toBool(), true);
  }

  // The 100 km squares and their letters, on request, where the National Grid puts them.
  void gridSquares() {
    QCOMPARE(Open(WritePage(dir_.filePath("squares.htm"), {})), QString());
    const char* const kLetters = "Array.from(document.querySelectorAll('.fenwright-square-letters')).map(l => { "
                                 "const b = l.firstChild.getBoundingClientRect(), m = document.getElementById('map').getBoundingClientRect();"
                                 "return [l.textContent, b.left + b.width / 2 - m.left, b.top + b.height / 2 - m.top]; })";
    QCOMPARE(Evaluate(QStringLiteral("%1.length").arg(kLetters)).toInt(), 0);  // off at first
    Evaluate("Array.from(document.querySelectorAll('.leaflet-control-layers label')).find(l => "
             "l.textContent.trim() === '100 km squares').querySelector('input').click()");
    QMap<QString, QPointF> letters;
    for (const QJsonValue& v : Evaluate(kLetters).toArray())
      letters.insert(v[0].toString(), QPointF(v[1].toDouble(), v[2].toDouble()));
    QCOMPARE(Evaluate("document.querySelectorAll('path.fenwright-square').length").toInt(), letters.size());
    // Squares with land in them, shore or not (SK has no shore), and none of open sea.
    for (const char* code : {"TQ", "SK", "NT", "HP", "SV", "NW", "SH"}) QVERIFY2(letters.contains(code), code);
    for (const char* code : {"OW", "JM", "HL", "XA", "TB"}) QVERIFY2(!letters.contains(code), code);
    // Each square's letters at its centre, as the National Grid and its shift to WGS 84
    // place it.
    const QMap<QString, QPointF> centres{{"TQ", {550000, 150000}}, {"NT", {350000, 650000}}, {"HP", {450000, 1250000}}};
    for (auto c = centres.begin(); c != centres.end(); ++c) {
      const LatLong at = Osgb36ToWgs84(GridToLatLong(NationalGridProjection(), c->x(), c->y()));
      const QJsonArray expected =
          Evaluate(QStringLiteral("(p => [p.x, p.y])(fenwrightMap.latLngToContainerPoint([%1, %2]))").arg(at.latitude, 0, 'f', 6).arg(at.longitude, 0, 'f', 6))
              .toArray();
      const QPointF shown = letters.value(c.key());
      QVERIFY2(std::abs(shown.x() - expected[0].toDouble()) < 2 && std::abs(shown.y() - expected[1].toDouble()) < 2,
               qPrintable(c.key()));
    }
    QCOMPARE(PageTrouble(), QString());
  }

  // The tiles are a layer the reader can switch on; without a network the page says
  // that they cannot be loaded.
  void tilesWithoutANetwork() {
    QCOMPARE(Open(WritePage(dir_.filePath("tiles.htm"), kHostileRun.mid(0, 3))), QString());
    const char* const kNote = "(() => { const n = document.querySelector('.fenwright-note');"
                              "return n && n.offsetParent !== null ? n.textContent : ''; })()";
    QCOMPARE(Evaluate(kNote).toString(), QString());
    const QJsonArray layers = Evaluate("Array.from(document.querySelectorAll('.leaflet-control-layers label'))"
                                       ".map(l => [l.textContent.trim(), l.querySelector('input').checked])")
                                  .toArray();
    QCOMPARE(QJsonDocument(layers).toJson(QJsonDocument::Compact),
             QByteArray("[[\"OpenStreetMap\",false],[\"100 km squares\",false]]"));
    Evaluate("Array.from(document.querySelectorAll('.leaflet-control-layers label')).find(l => "
             "l.textContent.trim() === 'OpenStreetMap').querySelector('input').click()");
    const QString kWaitForNote = QStringLiteral("new Promise(done => { const t0 = Date.now(); (function wait() {"
                                                "const text = %1; if (text || Date.now() - t0 > 20000) done(text);"
                                                "else setTimeout(wait, 50); })(); })")
                                     .arg(kNote);
    const QString note = Evaluate(kWaitForNote).toString();
    QVERIFY2(note.contains("OpenStreetMap tiles cannot be loaded"), qPrintable(note));
    QVERIFY2(note.contains("coastline"), qPrintable(note));
    QVERIFY(Evaluate(kOnLand.arg(51.5074).arg(-0.1278)).toBool());  // the coastline still shows
    QVERIFY(!browser_.requestedUrls().filter("https://tile.openstreetmap.org/").isEmpty());
    QCOMPARE(PageTrouble(), QString());
    // Switched off again, the note goes.
    Evaluate("Array.from(document.querySelectorAll('.leaflet-control-layers input'))[0].click()");
    QCOMPARE(Evaluate(kNote).toString(), QString());

    // A link can open the page with the tiles (and the squares) switched on.
    QCOMPARE(Open(dir_.filePath("tiles.htm"), "squares,openstreetmap"), QString());
    QCOMPARE(QJsonDocument(Evaluate("Array.from(document.querySelectorAll('.leaflet-control-layers label'))"
                                    ".map(l => [l.textContent.trim(), l.querySelector('input').checked])")
                               .toArray())
                 .toJson(QJsonDocument::Compact),
             QByteArray("[[\"OpenStreetMap\",true],[\"100 km squares\",true]]"));
    QVERIFY(Evaluate("document.querySelectorAll('.fenwright-square-letters').length").toInt() > 50);
    QVERIFY2(Evaluate(kWaitForNote).toString().contains("cannot be loaded"), "no note with the tiles on from the start");
  }

  void pageWithoutRecords() {
    const QString path = WritePage(dir_.filePath("empty.htm"), {{"Rana temporaria", "ZZ1234", "A"}});
    QCOMPARE(Open(path), QString());
    QCOMPARE(PageTrouble(), QString());
    QCOMPARE(Evaluate(QStringLiteral("%1.length").arg(kMarkers)).toInt(), 0);
    QCOMPARE(LegendRows(), QStringList{"No records placed /  / "});
  }

  // The demo data exported by fenwright-cli: every record of the DMAP distribution file
  // that can be placed and whose symbol is drawn has its symbol, and the key holds the
  // .MPK key's lines with the count of each.
  void demoExport() {
    QTemporaryDir out;
    const QString source = test::SourceDir();
    QProcess cli;
    cli.start(qEnvironmentVariable("FENWRIGHT_CLI"),
              {"export", "--settings", source + "/examples/demo/Fenwright-demo.ini", "--data",
               source + "/examples/demo/mapmate_export.txt", "--dmap", out.filePath("DMAPW.EXE"), "--program-folder",
               out.path(), "--web-map", out.filePath("demo")});
    QVERIFY2(cli.waitForFinished(60000), "fenwright-cli did not finish (FENWRIGHT_CLI names it)");
    QVERIFY2(cli.exitCode() == 0, cli.readAllStandardError().constData());

    int placeable = 0, drawn = 0;
    QMap<QString, int> perSymbol;
    GridRefChecker checker;
    LatLongConverter converter;
    for (const QByteArray& line : test::ReadBytes(out.filePath("FenDemo.DIS")).split('\n')) {
      const QList<QByteArray> fields = line.simplified().split(' ');
      if (fields.size() != 2) continue;  // a species number
      const QString accepted = checker.CheckGridRef(QString::fromLatin1(fields[0]));
      if (accepted.isEmpty() || !GridRefToWgs84(converter, accepted)) continue;
      ++placeable;
      ++perSymbol[QString::fromLatin1(fields[1])];
      if (fields[1] != "-") ++drawn;
    }
    QVERIFY(placeable > 300);

    // The key's lines as the .MPK holds them, after its heading.
    QStringList keyLines = QString::fromLatin1(test::ReadBytes(out.filePath("FenDemo.MPK"))).split("\r\n", Qt::SkipEmptyParts);
    QCOMPARE(keyLines.takeFirst(), QStringLiteral("'Key to Symbols"));
    QVERIFY(keyLines.size() >= 2);

    QCOMPARE(Open(out.filePath("demo.htm")), QString());
    QCOMPARE(PageTrouble(), QString());
    QCOMPARE(Evaluate(QStringLiteral("%1.length").arg(kMarkers)).toInt(), drawn);
    QCOMPARE(FitTrouble(), QString());
    QStringList expectedLegend;
    for (const QString& line : keyLines) {
      const QString symbol = line.section("  ", 0, 0), text = line.section("  ", 1);
      if (perSymbol.contains(symbol)) expectedLegend << text + " / " + QString::number(perSymbol.take(symbol));
    }
    QVERIFY2(perSymbol.isEmpty(), "the demo run used symbols its key does not name");
    QStringList legend;
    for (const QString& row : LegendRows()) legend << row.section(" / ", 0, 1);
    QCOMPARE(legend, expectedLegend);
  }
};

QTEST_GUILESS_MAIN(TestWebMap)
#include "tst_web_map.moc"
