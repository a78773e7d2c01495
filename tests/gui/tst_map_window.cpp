// The drawn maps in the window: "Output To Atlas" and its choice, which reaches the run
// (the atlas and map images written beside the DMAP files), and "Map", which lists the
// species of the last run's work file and draws the chosen one's map.
#include "export/work_file.h"
#include "maps/map_square.h"
#include "maps/symbol_painter.h"
#include "support/test_files.h"
#include "widgets.h"
#include "window_driver.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QtTest>

using namespace fenwright;
using namespace fenwright::gui;
using namespace fenwright::test;

namespace {

constexpr int kRunTimeout = 120000;

struct WorkRow {
  QString symbol, name, gridRef;
};

// A sorted work file as a run leaves it: the rows given in the sorted order.
QByteArray WorkFileBytes(const QList<WorkRow>& rows) {
  QByteArray bytes;
  for (const WorkRow& row : rows) bytes += EncodeWorkRecord(row.symbol, row.name, row.gridRef, "01/06/2001");
  return bytes;
}

// Three species: one in two 10 km squares of Cambridgeshire, one in Cornwall, one in
// Shetland.
const QList<WorkRow> kThreeSpecies = {
    {"A", "Bufo bufo", "TL45"}, {"A", "Bufo bufo", "TL46"},
    {"A", "Lasius niger", "SW42"},
    {"A", "Zygaena filipendulae", "HU43"},
};

MapSource SourceFor(const QString& path, ExtentChoice extent = ExtentChoice::All) {
  MapSource source;
  source.workFilePath = path;
  source.extent = extent;
  source.key = {{"A", "Before 1998"}};
  return source;
}

// The colour drawn at the centre of a 10 km square.
QColor ColourAtSquare(MapView* view, const QString& reference) {
  const auto square = GridSquareOf(reference);
  if (!square) return {};
  const QPointF at = view->ToView(square->southWest.easting + square->side / 2, square->southWest.northing + square->side / 2);
  const QImage image = view->grab().toImage();
  const double ratio = image.devicePixelRatio();
  return image.pixelColor((at * ratio).toPoint());
}

bool IsInk(const QColor& c) { return qGray(c.rgb()) < 80; }

bool HaveTool(const char* name) { return !QStandardPaths::findExecutable(QString::fromLatin1(name)).isEmpty(); }

int PdfPages(const QString& pdf) {
  QProcess info;
  info.start("pdfinfo", {pdf});
  if (!info.waitForFinished(60000)) return -1;
  static const QRegularExpression pages(QStringLiteral("^Pages:\\s+(\\d+)"), QRegularExpression::MultilineOption);
  const auto m = pages.match(QString::fromUtf8(info.readAllStandardOutput()));
  return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// The species as a names file lists them, in its order.
QStringList NamesFile(const QString& path) {
  QStringList names;
  const QString text = QString::fromLatin1(ReadBytes(path));
  static const QRegularExpression line(QStringLiteral("^  \\d+  (.*)$"), QRegularExpression::MultilineOption);
  for (auto m = line.globalMatch(text); m.hasNext();) names << m.next().captured(1).trimmed();
  return names;
}

QStringList ListTexts(const QListWidget* list) {
  QStringList texts;
  for (int i = 0; i < list->count(); ++i) texts << list->item(i)->text();
  return texts;
}

// The atlas window the main window opened, once it shows.
AtlasWindow* OpenAtlasWindow(WindowFixture& w) {
  Click(w->controls().check[mcheck::kAtlas]);
  // None when it does not show: the callers check.
  if (!QTest::qWaitFor([&] { return w->atlasWindow() && w->atlasWindow()->isVisible(); }, 5000)) return nullptr;
  return w->atlasWindow();
}

void ClickButton(QDialog* dialog, QDialogButtonBox::StandardButton which) {
  QTest::mouseClick(dialog->findChild<QDialogButtonBox*>()->button(which), Qt::LeftButton);
}

}  // namespace

class TestMapWindow : public QObject {
  Q_OBJECT

 private slots:
  // The demo export with "Output To Atlas" ticked: the run writes the atlas (a title
  // page, a page per species, an index) and the map images beside the DMAP files; a
  // window started afterwards on the same program folder lists the run's species in
  // the names file's order under "Map".
  void theAtlasChoiceReachesTheRunAndTheMapOpensOnStart() {
    if (!HaveTool("pdfinfo")) QSKIP("poppler-utils is needed (scripts/setup installs it)");
    const QString demoSettings = SourceDir() + "/examples/demo/Fenwright-demo.ini";
    const QString demoData = QFileInfo(SourceDir() + "/examples/demo/mapmate_export.txt").absoluteFilePath();
    QStringList names;
    WindowFixture w;
    {
      Dialogs::SetNextAnswer(DialogAnswer::Text(demoSettings));
      w->controls().fileItem[fmenu::kLoad]->trigger();
      w->controls().text[mtext::kDataPath]->setText(demoData);
      QDir().mkpath(w.Path("dmap"));
      QDir().mkpath(w.Path("maps"));
      w->controls().text[mtext::kDmapPath]->setText(w.Path("dmap/DMAPW.EXE"));

      AtlasWindow* atlas = OpenAtlasWindow(w);
      QVERIFY(atlas);
      atlas->findChild<QLineEdit*>("AtlasFile")->setText(w.Path("maps/fen atlas"));
      atlas->findChild<QLineEdit*>("ImagesFolder")->setText(w.Path("maps/images"));
      Click(atlas->findChild<QCheckBox*>("PngImages"));
      Click(atlas->findChild<QRadioButton*>("ExtentRecords"));
      QComboBox* resolution = atlas->findChild<QComboBox*>("Resolution");
      resolution->setCurrentIndex(resolution->findData(int(MapResolution::TenKm)));
      ClickButton(atlas, QDialogButtonBox::Ok);
      QVERIFY(w->controls().check[mcheck::kAtlas]->isChecked());
      QCOMPARE(w->atlasChoice().atlasPath, w.Path("maps/fen atlas.pdf"));  // ".pdf" added
      QCOMPARE(w->atlasChoice().imagesFolder, w.Path("maps/images"));
      QVERIFY(w->atlasChoice().pngImages);
      QCOMPARE(int(w->atlasChoice().extent), int(ExtentChoice::Records));
      QCOMPARE(int(w->atlasChoice().resolution), int(MapResolution::TenKm));

      QSignalSpy finished(w.window.get(), &MainWindow::runFinished);
      QTest::mouseClick(w->controls().action[maction::kCreateFiles], Qt::LeftButton);
      QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, kRunTimeout);
      QVERIFY(w->lastRun().completed);
      names = NamesFile(w.Path("dmap/FenDemo.NAM"));
      QVERIFY(names.size() > 3);
      QVERIFY(w->lastRun().outputFiles.contains(w.Path("maps/fen atlas.pdf")));
      QCOMPARE(PdfPages(w.Path("maps/fen atlas.pdf")), names.size() + 2);  // title, species, index
      const QDir images(w.Path("maps/images"));
      QCOMPARE(images.entryList({"*.svg"}, QDir::Files).size(), names.size());
      QCOMPARE(images.entryList({"*.png"}, QDir::Files).size(), names.size());

      // "Map" opens with the atlas's extent and squares; a work file cut short says so.
      QFile work(w.Path("dataout.wrk"));
      QVERIFY(work.resize(work.size() - 1));
      w->controls().mapItem->trigger();
      QVERIFY(w->mapWindow() && w->mapWindow()->isVisible());
      QCOMPARE(int(w->mapWindow()->extentChoice()), int(ExtentChoice::Records));
      QCOMPARE(int(w->mapWindow()->resolution()), int(MapResolution::TenKm));
      QVERIFY(w->mapWindow()->message().contains("Is Damaged"));
      QCOMPARE(w->mapWindow()->speciesList()->count(), 0);

      // Unticked, the next run draws nothing; the choice stays for the next tick. The
      // open map window shows the new run's maps.
      Click(w->controls().check[mcheck::kAtlas]);
      QVERIFY(!w->controls().check[mcheck::kAtlas]->isChecked());
      QVERIFY(QFile::remove(w.Path("maps/fen atlas.pdf")));
      QTest::mouseClick(w->controls().action[maction::kCreateFiles], Qt::LeftButton);
      QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 2, kRunTimeout);
      QVERIFY(w->lastRun().completed);
      QVERIFY(!QFile::exists(w.Path("maps/fen atlas.pdf")));
      QCOMPARE(w->atlasChoice().imagesFolder, w.Path("maps/images"));
      QCOMPARE(w->mapWindow()->message(), QString());
      QCOMPARE(ListTexts(w->mapWindow()->speciesList()), names);
      Dialogs::TakeAsked();
    }

    // The program started again over the same folder: "Map" opens the last run's maps.
    w.window.reset();
    MainWindow window(w.login);
    window.show();
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QTest::keyClick(&window, Qt::Key_M, Qt::AltModifier);  // "&Map" on the menu bar
    MapWindow* map = window.mapWindow();
    QVERIFY(map && map->isVisible());
    QCOMPARE(map->message(), QString());
    QCOMPARE(ListTexts(map->speciesList()), names);
    QCOMPARE(map->speciesList()->currentRow(), 0);
    QCOMPARE(map->view()->map(), &map->maps().species[0]);
    Dialogs::TakeAsked();
  }

  // The atlas window takes a choice that can be drawn only; Cancel clears the box.
  void theAtlasWindowRefusesWhatCannotBeDrawn_data() {
    QTest::addColumn<QString>("atlas");
    QTest::addColumn<QString>("images");
    QTest::addColumn<QString>("said");
    QTest::newRow("nothing") << "" << "" << "Choose A File For The Atlas Or A Folder For The Map Images";
    QTest::newRow("no such folder for the atlas") << "nowhere/atlas" << "" << "The Folder Of The Atlas File Does Not Exist";
    QTest::newRow("images into a file") << "" << "a file" << "Is A File: Give A Folder";
    QTest::newRow("no such folder above the images") << "" << "nowhere/images"
                                                     << "The Folder That Would Hold The Map Images Does Not Exist";
  }
  void theAtlasWindowRefusesWhatCannotBeDrawn() {
    QFETCH(QString, atlas);
    QFETCH(QString, images);
    QFETCH(QString, said);
    WindowFixture w;
    WriteBytes(w.Path("a file"), "not a folder");
    AtlasWindow* window = OpenAtlasWindow(w);
    QVERIFY(window);
    window->findChild<QLineEdit*>("AtlasFile")->setText(atlas.isEmpty() ? QString() : w.Path(atlas));
    window->findChild<QLineEdit*>("ImagesFolder")->setText(images.isEmpty() ? QString() : w.Path(images));
    ClickButton(window, QDialogButtonBox::Ok);
    const QList<DialogRequest> asked = Dialogs::TakeAsked();
    QCOMPARE(asked.size(), 1);
    QVERIFY2(asked[0].text.contains(said), qPrintable(asked[0].text));
    QVERIFY(window->isVisible());  // still open, to put it right
    ClickButton(window, QDialogButtonBox::Cancel);
    QVERIFY(!w->controls().check[mcheck::kAtlas]->isChecked());
    QVERIFY(!w->atlasChoice().any());
  }

  // The species in the work file's order; each choice draws its own squares, also as
  // the list moves with the arrow keys.
  void choosingASpeciesDrawsItsSquares() {
    QTemporaryDir dir;
    const QString path = dir.filePath("dataout.wrk");
    WriteBytes(path, WorkFileBytes(kThreeSpecies));
    MapWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.Open(SourceFor(path));
    QCOMPARE(window.message(), QString());
    QCOMPARE(ListTexts(window.speciesList()), QStringList({"Bufo bufo", "Lasius niger", "Zygaena filipendulae"}));
    MapView* view = window.view();
    QVERIFY(view->mapRect().width() > 200);
    struct Expected {
      QString species;
      QStringList inked, bare;
    };
    const QList<Expected> expected = {{"Bufo bufo", {"TL45", "TL46"}, {"SW42", "HU43"}},
                                      {"Lasius niger", {"SW42"}, {"TL45", "TL46", "HU43"}},
                                      {"Zygaena filipendulae", {"HU43"}, {"TL45", "SW42"}}};
    for (int row = 0; row < expected.size(); ++row) {
      if (row > 0) QTest::keyClick(window.speciesList(), Qt::Key_Down);
      QCOMPARE(window.speciesList()->currentItem()->text(), expected[row].species);
      QCOMPARE(view->map()->name, expected[row].species);
      for (const QString& square : expected[row].inked)
        QVERIFY2(IsInk(ColourAtSquare(view, square)), qPrintable(expected[row].species + " " + square));
      for (const QString& square : expected[row].bare)
        QVERIFY2(!IsInk(ColourAtSquare(view, square)), qPrintable(expected[row].species + " " + square));
    }
    // The records' own area, chosen in the window: Cornwall to Shetland still.
    QComboBox* extent = window.extentList();
    extent->setCurrentIndex(extent->findData(int(ExtentChoice::Records)));
    emit extent->activated(extent->currentIndex());
    QCOMPARE(window.speciesList()->currentRow(), 2);
    QVERIFY(IsInk(ColourAtSquare(view, "HU43")));
    QVERIFY(!IsInk(ColourAtSquare(view, "HU53")));
    // A tetrad drawn at 10 km takes its 10 km square's centre; at its own precision it does not.
    WriteBytes(path, WorkFileBytes({{"A", "Bufo bufo", "TL45A"}}));
    window.Open(SourceFor(path, ExtentChoice::Records));
    const auto tenKm = GridSquareOf("TL45");
    auto cornerInk = [&] {
      return IsInk(view->grab().toImage().pixelColor(
          (view->ToView(tenKm->southWest.easting + 5000, tenKm->southWest.northing + 5000) * view->devicePixelRatioF())
              .toPoint()));
    };
    QVERIFY(!cornerInk());
    QComboBox* squares = window.resolutionList();
    squares->setCurrentIndex(squares->findData(int(MapResolution::TenKm)));
    emit squares->activated(squares->currentIndex());
    QCOMPARE(view->map()->records.size(), size_t(1));
    QCOMPARE(int(view->map()->records[0].square().side), 100);  // read again at 10 km
    QVERIFY(cornerInk());
    QTest::keyClick(window.speciesList(), Qt::Key_Escape);  // Escape closes the window
    QVERIFY(!window.isVisible());
  }

  // A work file that is missing, cut short, out of order or empty: the window says so
  // and lists nothing; the earlier maps are not shown as this file's.
  void aDamagedWorkFileIsSaidSo_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("exists");
    QTest::addColumn<QString>("said");
    const QByteArray whole = WorkFileBytes(kThreeSpecies);
    QTest::newRow("missing") << QByteArray() << false << "No Maps Yet: There Is No Work File";
    QTest::newRow("cut short") << whole.left(whole.size() - 100) << true << "Is Damaged (it ends in part of a record)";
    QByteArray swapped = WorkFileBytes({kThreeSpecies[3], kThreeSpecies[0]});
    QTest::newRow("out of order") << swapped << true << "Is Damaged (record 2 is out of order)";
    QByteArray noise(WorkRecordLayout::kLength * 20, '\0');
    for (int i = 0; i < noise.size(); ++i) noise[i] = char((i * 7919 + 13) % 251);
    QTest::newRow("noise") << noise << true << "Is Damaged";
    QTest::newRow("empty") << QByteArray() << true << "The Last Run Kept No Records";
  }
  void aDamagedWorkFileIsSaidSo() {
    QFETCH(QByteArray, bytes);
    QFETCH(bool, exists);
    QFETCH(QString, said);
    QTemporaryDir dir;
    const QString path = dir.filePath("dataout.wrk");
    if (exists) WriteBytes(path, bytes);
    MapWindow window;
    window.show();
    window.Open(SourceFor(dir.filePath("good.wrk")));  // nothing there yet
    WriteBytes(dir.filePath("good.wrk"), WorkFileBytes(kThreeSpecies));
    window.Open(SourceFor(dir.filePath("good.wrk")));
    QCOMPARE(window.speciesList()->count(), 3);
    window.Open(SourceFor(path));
    QVERIFY2(window.message().contains(said), qPrintable(window.message()));
    QVERIFY(window.findChild<QLabel*>("MapMessage")->isVisible());
    QCOMPARE(window.speciesList()->count(), 0);
    QCOMPARE(window.view()->map(), nullptr);
    QVERIFY(!window.view()->grab().isNull());  // and it paints
  }

  // Names that look like markup or format codes are listed and drawn as they are.
  void hostileNamesStayText() {
    const QStringList hostile = {"%1 %2 %n", "<b>Bold</b> &amp; <i>it</i>", "<script>alert(1)</script>",
                                 "<img src=x onerror=alert(1)>"};
    QList<WorkRow> rows;
    QStringList sorted = hostile;
    std::sort(sorted.begin(), sorted.end());
    for (const QString& name : sorted) rows.append({"A", name, "TL45"});
    QTemporaryDir dir;
    WriteBytes(dir.filePath("dataout.wrk"), WorkFileBytes(rows));
    MapWindow window;
    window.show();
    window.Open(SourceFor(dir.filePath("dataout.wrk")));
    QCOMPARE(window.message(), QString());
    QCOMPARE(ListTexts(window.speciesList()), sorted);
    for (int row = 0; row < sorted.size(); ++row) {
      window.speciesList()->setCurrentRow(row);
      QCOMPARE(window.view()->map()->name, sorted[row]);
      QVERIFY(IsInk(ColourAtSquare(window.view(), "TL45")));
    }
    QCOMPARE(window.windowTitle(), QStringLiteral("Map"));
  }
};

QTEST_MAIN(TestMapWindow)
#include "tst_map_window.moc"
