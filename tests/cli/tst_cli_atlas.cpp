// fenwright-cli drawing maps: the atlas (PDF) and the map images (SVG, PNG), checked
// with poppler's pdfinfo and pdftotext and libxml2's xmllint.
#include "app/settings_file.h"
#include "support/test_files.h"
#include "support/text_exports.h"

#include <QDir>
#include <QLibraryInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace fenwright;
using namespace fenwright::test;

namespace {

struct Run {
  int exitCode = -1;
  QString out, err;
};

Run RunProgram(const QString& program, const QStringList& arguments,
               const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) {
  QProcess p;
  p.setProcessEnvironment(environment);
  p.start(program, arguments);
  p.closeWriteChannel();
  if (!p.waitForFinished(180000)) return {};
  return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
          QString::fromUtf8(p.readAllStandardError())};
}

Run RunCli(const QStringList& arguments) { return RunProgram(qEnvironmentVariable("FENWRIGHT_CLI"), arguments); }

// Names that must stay text wherever they are shown, and make safe file names.
const QString kScript = QStringLiteral("Bufo \"bufo\" <script>alert('x')</script>");
const QString kSlashes = QStringLiteral("../../etc/passwd");
const QString kDots = QStringLiteral("..");

// A MapMate export with ordinary and hostile names, a settings file and a DMAP folder.
struct Project {
  QTemporaryDir dir;
  ExportSettings settings;

  Project() {
    QDir().mkpath(dir.filePath("dmap"));
    settings.SourceType = SourceCode::MapMateExport;
    settings.SymbolSource = SymbolRule::YearRange;
    settings.Year1 = "1998";
    settings.Year2 = "2005";
    settings.FilePrefix = "ATL";
    const QList<ExportRow> rows = {
        {"Rana temporaria", "TQ3480", "12/05/2001", "1", "", ""},
        {"Rana temporaria", "TL45", "12/05/1990", "1", "", ""},
        {"Rana temporaria", "J3474", "12/05/2010", "1", "", ""},  // Irish Grid
        {"Anthus pratensis", "NT2573", "01/06/2004", "2", "", ""},
        {"Anthus pratensis", "ZZ9999999999", "01/06/2004", "2", "", ""},  // not placed
        {kScript, "SU1234", "01/01/2008", "1", "", ""},
        {kSlashes, "SH6054", "01/01/1980", "1", "", ""},
        {kDots, "HU4539", "01/01/2000", "1", "", ""},
        {"Zygaena filipendulae", "SW4727", "03/07/2003", "1", "", ""},
        {"Salt & pepper moth", "SX9292", "03/07/2003", "1", "", ""},
    };
    test::WriteBytes(Path("export.txt"), MapMateExport(rows));
  }
  QString Path(const QString& name) const { return dir.filePath(name); }
  QStringList Arguments(const QStringList& extra = {}) {
    test::WriteBytes(Path("project.ini"), SettingsFileBytes(settings));
    return QStringList{"export", "--settings", Path("project.ini"), "--data", Path("export.txt"), "--dmap",
                       Path("dmap/DMAPW.EXE"), "--program-folder", Path("program")} + extra;
  }
  // The species as the names file lists them, in its order.
  QStringList Names() const {
    QStringList names;
    const QString text = QString::fromLatin1(test::ReadBytes(Path("dmap/ATL.NAM")));
    static const QRegularExpression line(QStringLiteral("^  \\d+  (.*)$"), QRegularExpression::MultilineOption);
    for (auto m = line.globalMatch(text); m.hasNext();) names << m.next().captured(1).trimmed();
    return names;
  }
};

bool HaveTool(const char* name) { return !QStandardPaths::findExecutable(QString::fromLatin1(name)).isEmpty(); }

int PdfPages(const QString& pdf) {
  const Run info = RunProgram("pdfinfo", {pdf});
  static const QRegularExpression pages(QStringLiteral("^Pages:\\s+(\\d+)"), QRegularExpression::MultilineOption);
  const auto m = pages.match(info.out);
  return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// A page's text, ligatures ("fi") read as their letters.
QString PdfPageText(const QString& pdf, int page) {
  return RunProgram("pdftotext", {"-f", QString::number(page), "-l", QString::number(page), "-layout", pdf, "-"})
      .out.normalized(QString::NormalizationForm_KC);
}

}  // namespace

class CliAtlasTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    if (!HaveTool("pdfinfo") || !HaveTool("pdftotext") || !HaveTool("xmllint"))
      QSKIP("poppler-utils and libxml2-utils are needed (scripts/setup installs them)");
  }

  // A title page, one page per species in the names file's order with its name and
  // counts, and an index naming every species; hostile names as plain text.
  void atlasPagesFollowTheNamesFile() {
    Project p;
    const Run r = RunCli(p.Arguments({"--atlas", p.Path("maps/atlas")}));
    QVERIFY2(r.exitCode == 2, qPrintable(r.err));  // the folder "maps" does not exist
    QVERIFY(r.err.contains("does not exist"));
    QDir().mkpath(p.Path("maps"));
    const Run ok = RunCli(p.Arguments({"--atlas", p.Path("maps/atlas")}));
    QVERIFY2(ok.exitCode == 0, qPrintable(ok.err));
    const QString pdf = p.Path("maps/atlas.pdf");  // ".pdf" added
    QVERIFY(ok.err.contains("Wrote " + pdf));
    QVERIFY2(ok.out.contains("Creating Symbols\nDrawing Maps\n"), qPrintable(ok.out));
    const QStringList names = p.Names();
    QCOMPARE(names.size(), 7);
    QVERIFY(names.contains(kScript) && names.contains(kSlashes) && names.contains(kDots));
    QCOMPARE(PdfPages(pdf), names.size() + 2);  // title, species, a one-page index
    const QString title = PdfPageText(pdf, 1);
    QVERIFY2(title.contains("Distribution Maps") && title.contains("Species: 7") && title.contains("Before 1998") &&
                 title.contains("Records whose grid reference names no square (not drawn): 1"),
             qPrintable(title));
    for (int i = 0; i < names.size(); ++i) {
      const QString text = PdfPageText(pdf, i + 2);
      const QString firstLine = text.trimmed().section('\n', 0, 0).trimmed();
      QCOMPARE(firstLine, names[i]);
    }
    const QString rana = PdfPageText(pdf, 2 + int(names.indexOf("Rana temporaria")));
    QVERIFY2(rana.contains("3 records in 3 squares"), qPrintable(rana));
    QVERIFY2(rana.contains("Before 1998") && rana.contains("1998 to 2005") && rana.contains("After 2005"), qPrintable(rana));
    const QString anthus = PdfPageText(pdf, 2 + int(names.indexOf("Anthus pratensis")));
    QVERIFY2(anthus.contains("2 records in 1 square; 1 not placed"), qPrintable(anthus));
    QVERIFY2(!anthus.contains("Before 1998"), qPrintable(anthus));  // only the symbols it uses
    const QString index = PdfPageText(pdf, names.size() + 2);
    QVERIFY(index.contains("Index"));
    for (const QString& name : names) QVERIFY2(index.contains(name), qPrintable(name));
  }

  // One SVG file per species, each well-formed with its name as text; PNG files beside
  // them when asked; file names that stay inside the folder.
  void mapImagesAreSafeAndWellFormed() {
    Project p;
    const QString folder = p.Path("images");
    const Run r = RunCli(p.Arguments({"--map-images", folder, "--map-png", "--map-resolution", "10km"}));
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    const QStringList names = p.Names();
    const QStringList svgs = QDir(folder).entryList({"*.svg"}, QDir::Files, QDir::Name);
    const QStringList pngs = QDir(folder).entryList({"*.png"}, QDir::Files, QDir::Name);
    QCOMPARE(svgs.size(), names.size());
    QCOMPARE(pngs.size(), names.size());
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).size(), 2 * names.size());
    QCOMPARE(QDir(p.Path(".")).entryList({"*.new-*"}, QDir::AllEntries | QDir::Hidden), QStringList());
    for (int i = 0; i < names.size(); ++i) {
      const QString svg = svgs[i];
      QVERIFY2(svg.startsWith(QStringLiteral("%1 ").arg(i + 1, 4, 10, QLatin1Char('0'))) || svg == QStringLiteral("%1.svg").arg(i + 1, 4, 10, QLatin1Char('0')),
               qPrintable(svg));
      QVERIFY2(!svg.contains('/') && !svg.contains("..") && !svg.contains('<') && !svg.contains('"'), qPrintable(svg));
      const QString path = QDir(folder).filePath(svg);
      const Run lint = RunProgram("xmllint", {"--noout", path});
      QVERIFY2(lint.exitCode == 0, qPrintable(svg + ": " + lint.err));
      const Run title = RunProgram("xmllint", {"--xpath", "string(/*[local-name()='svg']/*[local-name()='title'])", path});
      QCOMPARE(title.out.trimmed(), names[i]);
      const Run scripts = RunProgram("xmllint", {"--xpath", "count(//*[local-name()='script'])", path});
      QCOMPARE(scripts.out.trimmed(), "0");
      QImage png(QDir(folder).filePath(pngs[i]));
      QCOMPARE(png.size(), QSize(1600, 2000));
    }
  }

  // A run that fails replaces neither the atlas nor the images folder, and leaves no
  // part-written file or folder behind.
  void failedRunKeepsEarlierMaps() {
    Project p;
    const QStringList outputs{"--atlas", p.Path("atlas.pdf"), "--map-images", p.Path("images")};
    QCOMPARE(RunCli(p.Arguments(outputs)).exitCode, 0);
    const QByteArray atlas = test::ReadBytes(p.Path("atlas.pdf"));
    const QStringList images = test::FilesBelow(p.Path("images"));
    QVERIFY(!atlas.isEmpty() && !images.isEmpty());
    // The data file is gone: the run fails.
    QVERIFY(QFile::remove(p.Path("export.txt")));
    const Run failed = RunCli(p.Arguments(outputs));
    QCOMPARE(failed.exitCode, 1);
    QCOMPARE(test::ReadBytes(p.Path("atlas.pdf")), atlas);
    QCOMPARE(test::FilesBelow(p.Path("images")), images);
    const QStringList left = QDir(p.Path(".")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QString& name : left) QVERIFY2(!name.contains(".new-"), qPrintable(name));
    // A run that succeeds replaces both, the folder whole: an image that is no longer
    // drawn is gone.
    test::WriteBytes(p.Path("export.txt"), MapMateExport({{"Rana temporaria", "TQ3480", "12/05/2001", "1", "", ""}}));
    const Run again = RunCli(p.Arguments(outputs));
    QVERIFY2(again.exitCode == 0, qPrintable(again.err));
    QCOMPARE(test::FilesBelow(p.Path("images")), QStringList{"0001 Rana temporaria.svg"});
    QCOMPARE(PdfPages(p.Path("atlas.pdf")), 3);
  }

  // A run stopped by SIGTERM while it reads leaves the earlier atlas and images folder
  // as they were, and neither the atlas's temporary file nor the folder being built.
  void stoppedRunLeavesTheEarlierMaps() {
    Project p;
    const QStringList outputs{"--atlas", p.Path("atlas.pdf"), "--map-images", p.Path("images")};
    QCOMPARE(RunCli(p.Arguments(outputs)).exitCode, 0);
    const QByteArray atlas = test::ReadBytes(p.Path("atlas.pdf"));
    const QStringList images = test::FilesBelow(p.Path("images"));
    QList<ExportRow> rows;
    for (int i = 0; i < 400000; ++i)
      rows << ExportRow{QStringLiteral("Species %1").arg(i % 997),
                        QStringLiteral("SU%1").arg(i % 10000, 4, 10, QLatin1Char('0')), "12/05/2001", "1", "", ""};
    test::WriteBytes(p.Path("export.txt"), MapMateExport(rows));
    QProcess process;
    process.start(qEnvironmentVariable("FENWRIGHT_CLI"), p.Arguments(outputs));
    QVERIFY(process.waitForStarted());
    // Stopped while the sort has pieces on disk: the outputs are begun, not finished.
    QTRY_VERIFY_WITH_TIMEOUT(!QDir(p.Path("program")).entryList({"dataout.wrk.run-*"}, QDir::Files).isEmpty() ||
                                 process.state() == QProcess::NotRunning,
                             60000);
    QVERIFY2(process.state() == QProcess::Running, "the run ended before it could be stopped");
    QVERIFY(!QDir(p.Path(".")).entryList({"images.new-*", "atlas.pdf.new-*"}, QDir::AllEntries | QDir::Hidden).isEmpty());
    process.terminate();  // SIGTERM
    QVERIFY(process.waitForFinished(30000));
    QCOMPARE(process.exitCode(), 143);
    QCOMPARE(test::ReadBytes(p.Path("atlas.pdf")), atlas);
    QCOMPARE(test::FilesBelow(p.Path("images")), images);
    QCOMPARE(QDir(p.Path(".")).entryList({"*.new-*"}, QDir::AllEntries | QDir::Hidden), QStringList());
  }

  // The records' own area and a chosen resolution are said on the title page.
  void extentAndResolutionOnTheTitlePage() {
    Project p;
    const Run r = RunCli(p.Arguments({"--atlas", p.Path("a.pdf"), "--map-extent", "records", "--map-resolution", "2km"}));
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    const QString title = PdfPageText(p.Path("a.pdf"), 1);
    QVERIFY2(title.contains("Map: the records' own area") && title.contains("Squares: 2 km"), qPrintable(title));
  }

  // Without its module a run that draws maps stops before it starts, naming the module
  // and where it was looked for; the DMAP files stay as they were. A run without map
  // options does not need it. Installed, the module is found in its own folder.
  void drawnMapsModuleMissing_data() {
    QTest::addColumn<QString>("layout");
    QTest::addColumn<QString>("said");
    QTest::newRow("named file missing") << "named" << "need the module fenwright-drawn-maps.so, which is not at @none";
    QTest::newRow("named file not a library") << "not a library" << "The drawn maps' module @bogus could not be loaded";
    QTest::newRow("named file another library") << "another library" << "@qt is not the drawn maps' module of this fenwright-cli";
    QTest::newRow("program without it") << "program alone"
                                        << "need the module fenwright-drawn-maps.so, which is not at @beside nor at @installed";
  }
  void drawnMapsModuleMissing() {
    QFETCH(QString, layout);
    QFETCH(QString, said);
    Project p;
    QVERIFY(RunCli(p.Arguments()).exitCode == 0);
    const QStringList dmapFiles = QDir(p.Path("dmap")).entryList({"ATL.*"}, QDir::Files);
    QVERIFY(!dmapFiles.isEmpty());
    QMap<QString, QByteArray> before;
    for (const QString& name : dmapFiles) before[name] = test::ReadBytes(p.Path("dmap/" + name));

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("FENWRIGHT_DRAWN_MAPS");
    QString program = qEnvironmentVariable("FENWRIGHT_CLI");
    const QString installed = QDir::cleanPath(p.Path("bin/") + qEnvironmentVariable("FENWRIGHT_MODULES_FROM_PROGRAMS") +
                                              "/fenwright-drawn-maps.so");
    said.replace("@none", p.Path("none/fenwright-drawn-maps.so"))
        .replace("@bogus", p.Path("bogus.so"))
        .replace("@beside", p.Path("bin/fenwright-drawn-maps.so"))
        .replace("@installed", installed);
    if (layout == "named") environment.insert("FENWRIGHT_DRAWN_MAPS", p.Path("none/fenwright-drawn-maps.so"));
    if (layout == "not a library") {
      test::WriteBytes(p.Path("bogus.so"), "not a library\n");
      environment.insert("FENWRIGHT_DRAWN_MAPS", p.Path("bogus.so"));
    }
    // A library that loads but lacks the module's entry: Qt's own.
    const QString qtCore = QLibraryInfo::path(QLibraryInfo::LibrariesPath) + "/libQt6Core.so.6";
    said.replace("@qt", qtCore);
    if (layout == "another library") environment.insert("FENWRIGHT_DRAWN_MAPS", qtCore);
    if (layout == "program alone") {
      QVERIFY(QDir().mkpath(p.Path("bin")));
      QVERIFY(QFile::copy(program, p.Path("bin/fenwright-cli")));
      program = p.Path("bin/fenwright-cli");
    }
    const Run r = RunProgram(program, p.Arguments({"--atlas", p.Path("atlas.pdf")}), environment);
    QCOMPARE(r.exitCode, 2);
    QVERIFY2(r.err.contains(said), qPrintable(r.err));
    QVERIFY(!QFile::exists(p.Path("atlas.pdf")));
    for (const QString& name : dmapFiles) QCOMPARE(test::ReadBytes(p.Path("dmap/" + name)), before[name]);

    // Without map options the module is not looked for.
    const Run plain = RunProgram(program, p.Arguments(), environment);
    QVERIFY2(plain.exitCode == 0, qPrintable(plain.err));
    // Nor for a command line that only asks for the help.
    const Run help = RunProgram(program, {"export", "--atlas", p.Path("atlas.pdf"), "--help"}, environment);
    QVERIFY2(help.exitCode == 0 && help.out.contains("--atlas"), qPrintable(help.err));

    // The module in the install folder seen from the program's.
    if (layout == "program alone") {
      QVERIFY(QDir().mkpath(QFileInfo(installed).path()));
      QVERIFY(QFile::copy(QFileInfo(qEnvironmentVariable("FENWRIGHT_CLI")).dir().filePath("fenwright-drawn-maps.so"),
                          installed));
      const Run drawn = RunProgram(program, p.Arguments({"--atlas", p.Path("atlas.pdf")}), environment);
      QVERIFY2(drawn.exitCode == 0, qPrintable(drawn.err));
      QCOMPARE(PdfPages(p.Path("atlas.pdf")), 2 + int(p.Names().size()));
    }
  }

  void optionProblems_data() {
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("said");
    QTest::newRow("png without images") << QStringList{"--map-png"} << "--map-png needs --map-images";
    QTest::newRow("unknown extent") << QStringList{"--atlas", "a.pdf", "--map-extent", "county"} << "--map-extent is all or records";
    QTest::newRow("unknown resolution") << QStringList{"--atlas", "a.pdf", "--map-resolution", "5km"}
                                        << "--map-resolution is record, 10km, 2km or 1km";
    QTest::newRow("images into a file") << QStringList{"--map-images", "project.ini"} << "is a file; give a folder";
    QTest::newRow("atlas is a folder") << QStringList{"--atlas", "dmap"} << "--atlas";
  }
  void optionProblems() {
    QFETCH(QStringList, options);
    QFETCH(QString, said);
    Project p;
    for (QString& option : options)
      if (!option.startsWith("--") && option != "county" && option != "5km") option = p.Path(option);
    const Run r = RunCli(p.Arguments(options));
    QCOMPARE(r.exitCode, 2);
    QVERIFY2(r.err.contains(said), qPrintable(r.err));
    QVERIFY(!QFile::exists(p.Path("dmap/ATL.NAM")));
  }
};

QTEST_GUILESS_MAIN(CliAtlasTest)
#include "tst_cli_atlas.moc"
