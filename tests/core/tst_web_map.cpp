// The web map page, written by WebMapOutput and opened in headless Chromium with the
// network cut: it runs without a script error, fetches nothing but map tiles, shows one
// marker per placed record with the record's texts in its popup, is fitted to the
// records and carries a legend; hostile names stay text.
#include "export/map_outputs.h"
#include "export/web_map_output.h"
#include "spatial/grid_ref.h"
#include "spatial/lat_long.h"
#include "support/headless_chromium.h"
#include "support/test_files.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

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

QString WritePage(const QString& path, const QList<Record>& records) {
  WebMapOutput page(path);
  page.Begin();
  for (const Record& r : records) page.WriteRecord(r.name, r.gridRef, r.symbol);
  page.Finish();
  return page.path();
}

// "#e6194b" as the browser reports a computed colour: "rgb(230, 25, 75)".
QString CssRgb(const QString& hex) {
  return QStringLiteral("rgb(%1, %2, %3)")
      .arg(hex.mid(1, 2).toInt(nullptr, 16))
      .arg(hex.mid(3, 2).toInt(nullptr, 16))
      .arg(hex.mid(5, 2).toInt(nullptr, 16));
}

// The markers (Leaflet draws circle markers as SVG paths), in the order they were added.
const char* const kMarkers = "Array.from(document.querySelectorAll('.leaflet-overlay-pane path.leaflet-interactive'))";

}  // namespace

class TestWebMap : public QObject {
  Q_OBJECT

  test::HeadlessChromium browser_;
  bool started_ = false;
  QString startError_;
  QTemporaryDir dir_;

  // Opens a page; empty when it opened, else why not.
  QString Open(const QString& path) {
    if (!started_) return startError_;
    QString error;
    if (!browser_.Open(QUrl::fromLocalFile(path), &error)) return error.isEmpty() ? QStringLiteral("not opened") : error;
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

  QStringList LegendRows() {
    QStringList rows;
    for (const QJsonValue& row : Evaluate("Array.from(document.querySelectorAll('.fenwright-legend-row')).map(r => "
                                          "[r.querySelector('.fenwright-legend-label')?.textContent ?? r.textContent, "
                                          "r.querySelector('.fenwright-legend-count')?.textContent ?? '', "
                                          "r.querySelector('.fenwright-swatch') ? getComputedStyle(r.querySelector('.fenwright-swatch')).backgroundColor : ''])")
                                     .toArray()) {
      QStringList parts;
      for (const QJsonValue& part : row.toArray()) parts << part.toString();
      rows << parts.join(" / ");
    }
    return rows;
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
    // Four script elements: Leaflet, the records, the symbols, the page's own script.
    QCOMPARE(page.count(QRegularExpression("<script[\\s>]", QRegularExpression::CaseInsensitiveOption)), 4);
    QCOMPARE(page.count(QRegularExpression("</script", QRegularExpression::CaseInsensitiveOption)), 4);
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
    QVERIFY2(!browser_.requestedUrls().filter("https://tile.openstreetmap.org/").isEmpty(), "no map tile was asked for");

    // Nothing in a name became markup or script.
    QCOMPARE(Evaluate("typeof window.injected").toString(), QStringLiteral("undefined"));
    QCOMPARE(Evaluate("document.scripts.length").toInt(), 4);
    QCOMPARE(Evaluate("document.querySelectorAll('img:not(.leaflet-tile)').length").toInt(), 0);

    // One marker per placed record, inside the fitted map.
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

    // The legend: one row per symbol in DMAP's order, with its colour and record count.
    const QStringList palette = WebMapOutput::Palette();
    QCOMPARE(LegendRows(), (QStringList{"A = Black Circle Max / 2 / " + CssRgb(palette[0]),
                                        "D = Grey Circle Max / 2 / " + CssRgb(palette[1]),
                                        "G = White Circle Max / 2 / " + CssRgb(palette[2]),
                                        "# = # Symbol / 1 / " + CssRgb(palette[3]),
                                        "/ = / Symbol / 1 / " + CssRgb(palette[4])}));
    const QMap<QString, QString> colourOf{{"A", palette[0]}, {"D", palette[1]}, {"G", palette[2]}, {"#", palette[3]}, {"/", palette[4]}};

    // Each marker in its symbol's colour, its popup holding the record's texts (the
    // newest popup is the last: the one before fades out for a moment).
    const QJsonArray popups =
        Evaluate(QStringLiteral("%1.map(p => { p.dispatchEvent(new MouseEvent('click', {bubbles: true, cancelable: true, view: window}));"
                                "const c = Array.from(document.querySelectorAll('.leaflet-popup-content')).pop();"
                                "return [p.getAttribute('fill'), c?.querySelector('.fenwright-title')?.textContent ?? null,"
                                "c?.querySelector('.fenwright-description')?.textContent ?? null, c?.textContent ?? null]; })")
                     .arg(kMarkers))
            .toArray();
    QCOMPARE(popups.size(), placed.size());
    for (int i = 0; i < popups.size(); ++i) {
      const QJsonArray popup = popups[i].toArray();
      QCOMPARE(popup[0].toString(), colourOf.value(placed[i].symbol));
      QCOMPARE(popup[1].toString(), expectedTitles[i]);
      QCOMPARE(popup[2].toString(), expectedDescriptions[i]);
      QCOMPARE(popup[3].toString(), expectedTitles[i] + expectedDescriptions[i]);  // nothing else in it
    }
    QCOMPARE(PageTrouble(), QString());
  }

  void pageWithoutRecords() {
    const QString path = WritePage(dir_.filePath("empty.htm"), {{"Rana temporaria", "ZZ1234", "A"}});
    QCOMPARE(Open(path), QString());
    QCOMPARE(PageTrouble(), QString());
    QCOMPARE(Evaluate(QStringLiteral("%1.length").arg(kMarkers)).toInt(), 0);
    QCOMPARE(LegendRows(), QStringList{"No records placed /  / "});
  }

  // The demo data exported by fenwright-cli: every record of the DMAP distribution file
  // that can be placed has its marker.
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

    int placeable = 0;
    GridRefChecker checker;
    LatLongConverter converter;
    for (const QByteArray& line : test::ReadBytes(out.filePath("FenDemo.DIS")).split('\n')) {
      const QList<QByteArray> fields = line.simplified().split(' ');
      if (fields.size() != 2) continue;  // a species number
      const QString accepted = checker.CheckGridRef(QString::fromLatin1(fields[0]));
      if (!accepted.isEmpty() && GridRefToWgs84(converter, accepted)) ++placeable;
    }
    QVERIFY(placeable > 300);

    QCOMPARE(Open(out.filePath("demo.htm")), QString());
    QCOMPARE(PageTrouble(), QString());
    QCOMPARE(Evaluate(QStringLiteral("%1.length").arg(kMarkers)).toInt(), placeable);
    QCOMPARE(FitTrouble(), QString());
    int inLegend = 0;
    for (const QString& row : LegendRows()) inLegend += row.section(" / ", 1, 1).toInt();
    QCOMPARE(inLegend, placeable);
  }
};

QTEST_GUILESS_MAIN(TestWebMap)
#include "tst_web_map.moc"
