// The Google Earth file and the web map page.
#include "export/map_outputs.h"
#include "base/values.h"
#include "spatial/lat_long.h"
#include "support/proj_oracle.h"
#include "support/test_files.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>
#include <cmath>

using namespace fenwright;

namespace {

// One row passed to WriteRecord as its name and grid reference.
struct Record {
  QString name, gridRef;
};

// The names carry &, quotes, angle brackets and a non-ASCII letter to exercise escaping. The
// references span six and ten figures, tetrads, quadrants, the Irish Grid and one that cannot be
// placed.
const QList<Record> kSmallRun = {
    {"Bufo bufo", "TQ3080"},
    {"Salt & pepper & moth", "SU123456"},
    {QString::fromUtf8("Bryum \"caespiticium\" <Hédw.>"), "NT2573"},
    {"Rana temporaria", "ZZ9999999999"},  // passes the check, cannot be placed
    {"Rana temporaria", "TQ38Z"},         // a tetrad: the corner of its 2 km square
    {"Rana temporaria", "TL45NE"},        // a quadrant: the corner of its 5 km square
    {"Rana temporaria", "O1534"},         // Irish Grid
};

// Begin, one WriteRecord per record, then Finish must run in this order before the file is
// complete. Only then are its bytes read back.
QByteArray Produce(MapOutput& output, const QList<Record>& records) {
  output.Begin();
  for (const Record& r : records) output.WriteRecord(r.name, r.gridRef, QStringLiteral("A"));
  output.Finish();
  return test::ReadBytes(output.path());
}

// Runs a program on a file; empty when it succeeded, else what it said.
QString Check(const QString& program, const QStringList& arguments) {
  // A missing program returns a message rather than an empty string, so the caller's compare fails
  // and shows why.
  if (QStandardPaths::findExecutable(program).isEmpty()) return program + " is not installed; scripts/setup installs it";
  QProcess p;
  p.start(program, arguments);
  p.waitForFinished(30000);
  // Success needs both a normal exit and code 0. Otherwise stderr and stdout are returned together
  // as the failure text.
  if (p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0) return {};
  return QString::fromLocal8Bit(p.readAllStandardError() + p.readAllStandardOutput());
}

QString PageScript(const QByteArray& page) {
  const QString text = QString::fromUtf8(page);
  // 10 is the length of "<script>\r\n", so the extracted text starts just after the opening tag
  // and its line end.
  const qsizetype start = text.indexOf("<script>\r\n") + 10;
  return text.mid(start, text.indexOf("</script>", start) - start);
}

}  // namespace

class TestMapOutputs : public QObject {
  Q_OBJECT
 private slots:
  void fileNames_data() {
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("kml");
    QTest::addColumn<QString>("page");
    // Expected: .kml is appended unless the name already contains it in any case. .htm is appended
    // unless the name ends in .html.
    QTest::newRow("bare name") << "map" << "map.kml" << "map.htm";
    QTest::newRow("already has it") << "map.KML.txt" << "map.KML.txt" << "map.KML.txt.htm";
    QTest::newRow("html") << "page.html" << "page.html.kml" << "page.html";
  }
  void fileNames() {
    QFETCH(QString, chosen);
    QFETCH(QString, kml);
    QFETCH(QString, page);
    QCOMPARE(GetGoogleName(chosen), kml);
    QCOMPARE(GetLiveName(chosen), page);
  }

  void firstAmpersand_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("result");
    // "&" becomes " and ", so spaces around it double, and only the first occurrence changes.
    QTest::newRow("spaced") << "Salt & pepper moth" << "Salt  and  pepper moth";
    QTest::newRow("unspaced") << "Salt&pepper" << "Salt and pepper";
    QTest::newRow("only the first") << "A & B & C" << "A  and  B & C";
    QTest::newRow("none") << "Bufo bufo" << "Bufo bufo";
  }
  void firstAmpersand() {
    QFETCH(QString, name);
    QFETCH(QString, result);
    QCOMPARE(ReplaceFirstAmpersand(name), result);
  }

  void kmlForASmallRun() {
    QTemporaryDir dir;
    KmlOutput kml(dir.filePath("run.kml"));
    const QByteArray bytes = Produce(kml, kSmallRun);
    // CompareWithGolden returns empty on a byte match, and xmllint then checks that the file
    // parses as XML.
    QCOMPARE(test::CompareWithGolden(bytes, "maps/small_run.kml"), QString());
    QCOMPARE(Check("xmllint", {"--noout", kml.path()}), QString());
    // Names and references survive the escaping, after the "&" rule.
    QXmlStreamReader xml(bytes);
    QStringList names;
    while (!xml.atEnd())
      if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("name")) names << xml.readElementText();
    QVERIFY(!xml.hasError());
    // Seven records give six names, because the unplaceable ZZ9999999999 record writes no
    // placemark.
    QCOMPARE(names, (QStringList{"Bufo bufo", "Salt  and  pepper & moth", QString::fromUtf8("Bryum \"caespiticium\" <Hédw.>"),
                                 "Rana temporaria", "Rana temporaria", "Rana temporaria"}));
  }

  void kmlWithoutRecordsHasFiveLines() {
    QTemporaryDir dir;
    KmlOutput kml(dir.filePath("empty.kml"));
    // With no records only the header and closing tags are written, each line ending in CRLF.
    QCOMPARE(Produce(kml, {}), QByteArray("<?xml version='1.0' encoding='UTF-8'?>\r\n<kml xmlns='http://earth.google.com/kml/2.1'>\r\n"
                                          "<Document>\r\n</Document>\r\n</kml>\r\n"));
    QCOMPARE(Check("xmllint", {"--noout", kml.path()}), QString());
  }

  void pageForASmallRun() {
    QTemporaryDir dir;
    WebPageOutput page(dir.filePath("run.htm"));
    const QByteArray bytes = Produce(page, kSmallRun);
    QCOMPARE(test::CompareWithGolden(bytes, "maps/small_run.htm"), QString());
    // The pin file is expected gone once Finish returns.
    QVERIFY(!QFile::exists(page.pinFilePath()));
    test::WriteBytes(dir.filePath("script.js"), PageScript(bytes).toUtf8());
    // node --check only parses the extracted script, catching escaping that breaks its syntax.
    QCOMPARE(Check("node", {"--check", dir.filePath("script.js")}), QString());
    QVERIFY(bytes.endsWith("</html>\r\n\r\n\r\n"));
  }

  // The temporary pin file is deleted: no trash folder appears in the user's data
  // folder nor in the current folder, whether or not the account has a trash.
  void pinFileIsDeletedNeverTrashed_data() {
    QTest::addColumn<bool>("hasTrash");
    QTest::newRow("fresh account") << false;
    QTest::newRow("account with a trash") << true;
  }
  // The environment and current folder are restored before any check, so a failing check leaves
  // neither changed for later tests.
  void pinFileIsDeletedNeverTrashed() {
    QFETCH(bool, hasTrash);
    QTemporaryDir dir;
    const QString data = dir.filePath("data"), current = dir.filePath("current");
    QVERIFY(QDir().mkpath(data) && QDir().mkpath(current));
    if (hasTrash) QVERIFY(QDir().mkpath(data + "/Trash/files") && QDir().mkpath(data + "/Trash/info"));
    const QByteArray home = qgetenv("XDG_DATA_HOME");
    const QString wasCurrent = QDir::currentPath();
    qputenv("XDG_DATA_HOME", data.toUtf8());
    QDir::setCurrent(current);
    const QStringList dataBefore = test::FilesBelow(data);
    WebPageOutput page(dir.filePath("maps.htm"));
    Produce(page, kSmallRun);
    QDir::setCurrent(wasCurrent);
    qputenv("XDG_DATA_HOME", home);
    QVERIFY(!QFile::exists(page.pinFilePath()));
    QCOMPARE(test::FilesBelow(current), QStringList());
    QCOMPARE(test::FilesBelow(data), dataBefore);
    // entryList also catches empty folders created at the top level, such as a new Trash.
    QCOMPARE(QDir(current).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    QCOMPARE(QDir(data).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             hasTrash ? QStringList{"Trash"} : QStringList());
  }

  void pinNumbersAdvanceForEveryRecord() {
    QTemporaryDir dir;
    WebPageOutput page(dir.filePath("three.htm"));
    // B cannot be placed, yet pins read 1 and 3: the number advances per record, not per placed
    // pin.
    const QString text = QString::fromUtf8(Produce(page, {{"A", "TQ3080"}, {"B", "ZZ1234"}, {"C", "SU1234"}}));
    static const QRegularExpression pin("pinID = (\\d+);");
    QStringList numbers;
    for (auto m = pin.globalMatch(text); m.hasNext();) numbers << m.next().captured(1);
    QCOMPARE(numbers, (QStringList{"1", "3"}));
    // The map opens on the last converted position (SU1234, WGS 84).
    LatLongConverter converter;
    const LatLong last = *GridRefToWgs84(converter, "SU1234");
    QVERIFY(text.contains("map.LoadMap(new VELatLong(" + NumberText(last.latitude) + "," + NumberText(last.longitude) + "), 10 ,'h' , false);"));
  }

  void pageWithoutPinsIsCentredOnZero() {
    QTemporaryDir dir;
    WebPageOutput page(dir.filePath("empty.htm"));
    const QString text = QString::fromUtf8(Produce(page, {{"A", "ZZ1234"}}));
    // With no placed record the map centres on 0,0 and no pin is written.
    QVERIFY(text.contains("map.LoadMap(new VELatLong(0,0), 10 ,'h' , false);\r\n\r\nwindow.setTimeout(switchMapStyle, 5000);"));
    QVERIFY(!text.contains("pinID = "));
  }

  void scriptStringsAreEscaped() {
    // Quote, backslash, the "/" in "</" and newline are each escaped, so the text cannot end the
    // string or the script block.
    QCOMPARE(ScriptStringEscaped(QStringLiteral("a\"b\\c</script>\n")), QStringLiteral("a\\\"b\\\\c<\\/script>\\n"));
  }

  void placemarksAgreeWithProj() {
    QTemporaryDir dir;
    KmlOutput kml(dir.filePath("proj.kml"));
    QList<Record> records;
    QList<EastNorth> points;
    for (const char* ref : {"TQ3080", "SU123456", "NT2573", "SV9010", "HU4039", "TG5000", "SW4025", "NH5050"}) {
      records << Record{"x", ref};
      points << *GridRefToEastNorth(ref);
    }
    const QString text = QString::fromUtf8(Produce(kml, records));
    // KML writes longitude first, so capture 2 is the latitude and capture 1 the longitude.
    static const QRegularExpression coordinates("<coordinates>(-?\\d+\\.\\d+),(-?\\d+\\.\\d+),0</coordinates>");
    QList<LatLong> written;
    for (auto m = coordinates.globalMatch(text); m.hasNext();) {
      const auto match = m.next();
      written.append({match.captured(2).toDouble(), match.captured(1).toDouble()});
    }
    // PROJ converts the same eastings and northings to WGS 84 (EPSG:4326), and each written point
    // must agree within 1e-6 degrees.
    const QList<LatLong> proj = test::ProjConvert("EPSG:4326", points);
    QCOMPARE(written.size(), points.size());
    QCOMPARE(proj.size(), points.size());
    for (int i = 0; i < points.size(); ++i) {
      QVERIFY2(std::fabs(written[i].latitude - proj[i].latitude) < 1e-6, qPrintable(records[i].gridRef));
      QVERIFY2(std::fabs(written[i].longitude - proj[i].longitude) < 1e-6, qPrintable(records[i].gridRef));
    }
  }

  void makesTheChosenOutput() {
    ExportSettings s;
    // No output is chosen, so none is made; once both are chosen, the KML output is the one
    // returned.
    QVERIFY(!MakeMapOutput(s));
    s.VirtualEarthOutput = true;
    s.VirtualEarthPath = "/tmp/x.htm";
    QVERIFY(dynamic_cast<WebPageOutput*>(MakeMapOutput(s).get()));
    s.GoogleEarthOutput = true;
    s.GoogleEarthPath = "/tmp/x.kml";
    QVERIFY(dynamic_cast<KmlOutput*>(MakeMapOutput(s).get()));
  }
};

QTEST_GUILESS_MAIN(TestMapOutputs)
#include "tst_map_outputs.moc"
