// A Recorder 6 export driven through the windows on the PostgreSQL test server: the
// connection typed into the input box, the sites fetched and one deselected in the filter
// window, two of the three species picked while the run waits, and the same DMAP files as
// fenwright-cli writes for the same filters.
#include "support/recorder6_fixture.h"
#include "support/test_files.h"
#include "window_driver.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QAction>
#include <QListView>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QStringListModel>
#include <QtTest>

using namespace fenwright;
using namespace fenwright::gui;
using namespace fenwright::test;

namespace {

// Builds a small database of three sites, each holding one record of each of three species, then
// drives the main window and the filter window to export only two sites and two species. The run
// is asynchronous and halts at a species picker, so the test polls with this timeout, in
// milliseconds, both for the picker and for the finished signal. The window's settings are then
// saved, and the command-line tool is run with them and the same filters. The two sets of output
// files must match byte for byte.
constexpr int kRunTimeout = 120000;

}  // namespace

class TestRecorder6Window : public QObject {
  Q_OBJECT

 private slots:
  void filteredExportMatchesTheCommandLine() {
    // Three sites, each with a record of each of three species.
    Recorder6Case c;
    QStringList taxa;
    for (const char* name : {"Bufo bufo", "Rana temporaria", "Lissotriton vulgaris"}) {
      Recorder6Taxon taxon;
      taxon.name = QString::fromLatin1(name);
      taxa << c.AddTaxon(taxon);
    }
    const QStringList sites{c.AddSite("Holme Fen", "yh"), c.AddSite("Wicken Fen", "YW"),
                            c.AddSite("Monks Wood", QVariant())};
    for (int s = 0; s < sites.size(); ++s) {
      for (int t = 0; t < taxa.size(); ++t) {
        Recorder6Sample sample;
        // Each sample gets a distinct reference; s=1, t=2 gives "TL 22 83".
        sample.spatialRef = QStringLiteral("TL %1%2 8%3").arg(1 + s).arg(t).arg(s + t);
        sample.site = sites[s];
        // The third argument grows by 400 per step of s+t, so s=1, t=2 gives 37726.
        c.AddDetermination(c.AddOccurrence(c.AddSample(sample)), taxa[t], 36526 + 400 * (s + t));
      }
    }
    QString error;
    const QString connection = c.Load(&error);
    QVERIFY2(!connection.isEmpty(), qPrintable(error));

    WindowFixture w({}, OdbcServer());
    const MainWindowControls& mc = w->controls();
    QCOMPARE(mc.sourceList->currentItem()->text(), QStringLiteral("Recorder 6"));
    // The answer is queued before the click because the connection prompt is answered from this
    // queue. The next check confirms it was the only dialog asked.
    Dialogs::SetNextAnswer(DialogAnswer::Text(connection));
    QTest::mouseClick(mc.action[maction::kBrowseData], Qt::LeftButton);
    QCOMPARE(AskedDialogs(), QStringList{"Input|Use SQL Server|Enter SQL server details (Enter ? for Automatic)"});
    QVERIFY(w->sqlServer().database());
    const QString shown = mc.text[mtext::kDataPath]->text();
    // The shown path must name the database but must not reveal the password.
    QVERIFY2(shown.contains("Database=nbndata") && !shown.contains("Pwd", Qt::CaseInsensitive), qPrintable(shown));
    QDir().mkpath(w.Path("gui"));
    // The output files are read from this folder later, which is why it was created first.
    mc.text[mtext::kDmapPath]->setText(w.Path("gui/DMAPW.EXE"));

    // The filters: every site but Wicken Fen; the species picked after the extract.
    QTest::mouseClick(mc.action[maction::kDataFilters], Qt::LeftButton);
    FilterWindow* filters = w->filterWindow();
    QVERIFY(filters && filters->isVisible());
    const FilterWindowControls& fc = filters->controls();
    QTest::mouseClick(fc.action[saction::kFetchSites], Qt::LeftButton);
    // Site codes are expected in capitals, so "yh" shows as {YH}, and the null code shows as empty
    // braces.
    QCOMPARE(RowTexts(fc.keyList[slist::kSites]), QStringList({"Holme Fen {YH} [" + sites[0] + "]", "Wicken Fen {YW} [" + sites[1] + "]",
                                                   "Monks Wood {} [" + sites[2] + "]"}));
    ClickRow(fc.keyList[slist::kSites], "Wicken Fen {YW} [" + sites[1] + "]");
    Click(fc.check[scheck::kSelectSpecies]);
    QTest::mouseClick(fc.action[saction::kApply], Qt::LeftButton);
    QVERIFY(!filters->isVisible());
    // The same bracketed key string is passed to the command-line tool, so both runs filter on
    // identical keys.
    const QString siteKeys = "[" + sites[0] + "][" + sites[2] + "]";
    QCOMPARE(w->RunFilters().SiteKeys, siteKeys);
    QVERIFY(w->RunFilters().FiltersApplied && w->RunFilters().SelectSpecies);

    // The run stops at the picker until it is answered.
    QSignalSpy finished(w.window.get(), &MainWindow::runFinished);
    // The spy is made before the click so that a quick finish is not missed.
    QTest::mouseClick(mc.action[maction::kCreateFiles], Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(w->speciesPicker() && w->speciesPicker()->isVisible(), kRunTimeout);
    SpeciesPicker* picker = w->speciesPicker();
    QVERIFY(w->runActive());
    // The species come back sorted by name, not in the order they were added.
    QCOMPARE(RowTexts(picker->list()), QStringList({"Bufo bufo", "Lissotriton vulgaris", "Rana temporaria"}));
    // Clicking a row deselects it, so the run keeps the other two species.
    ClickRow(picker->list(), "Rana temporaria");
    QTest::mouseClick(picker->findChild<QPushButton*>("Action0"), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, kRunTimeout);
    QVERIFY(w->lastRun().completed);
    QCOMPARE(w->lastRun().recordCount, 6);  // two sites of three
    // The run itself must ask no further questions.
    QCOMPARE(AskedDialogs(), QStringList());
    const QByteArray names = ReadBytes(w.Path("gui/R2K.NAM"));
    QVERIFY(names.contains("Bufo bufo") && names.contains("Lissotriton vulgaris") && !names.contains("Rana"));

    // fenwright-cli with the window's settings and the same filters.
    Dialogs::SetNextAnswer(DialogAnswer::Text(w.Path("r6.ini")));
    mc.fileItem[fmenu::kSaveAs]->trigger();
    QVERIFY(QFile::exists(w.Path("r6.ini")));
    // The saved settings hold no password, which is why the tool is given the connection
    // separately through --data.
    QVERIFY(!ReadBytes(w.Path("r6.ini")).contains("Pwd"));
    QDir().mkpath(w.Path("cli"));
    QProcess cli;
    // The tool's path comes from the environment. If it is unset, the process cannot start and the
    // wait below fails.
    cli.start(qEnvironmentVariable("FENWRIGHT_CLI"),
              {"export", "--settings", w.Path("r6.ini"), "--data", connection, "--dmap", w.Path("cli/DMAPW.EXE"),
               "--program-folder", w.Path("cli-program"), "--site-keys", siteKeys, "--select-species", "Bufo bufo",
               "--select-species", "Lissotriton vulgaris"});
    QVERIFY(cli.waitForFinished(kRunTimeout));
    QVERIFY2(cli.exitCode() == 0, cli.readAllStandardError().constData());
    for (const QString& file : QStringList{"R2K.NAM", "R2K.DIS", "R2K.MPK"}) {
      const QByteArray fromWindow = ReadBytes(w.Path("gui/" + file));
      // An empty file would also compare equal, so each file must have content.
      QVERIFY2(!fromWindow.isEmpty(), qPrintable(file));
      QVERIFY2(fromWindow == ReadBytes(w.Path("cli/" + file)), qPrintable(file + " differs"));
    }
  }
};

QTEST_MAIN(TestRecorder6Window)
#include "tst_recorder6_window.moc"
