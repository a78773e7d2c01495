// fenwright-window-screenshots OUTDIR: renders every window of the program to PNG files
// (the main window for each source, the splash, About and instructions windows, the
// symbol key and list, the filter window with its lists fetched from a Recorder 6
// database held in memory, the species picker, and the main window during a run) and
// reports any control whose
// caption does not fit or that overlaps another. Run under the offscreen platform or a
// virtual X server; QT_SCALE_FACTOR gives the pictures at other scales.
#include "about_window.h"
#include "app/version.h"
#include "base/clock.h"
#include "base/paths.h"
#include "dialogs.h"
#include "filter_window.h"
#include "main_window.h"
#include "sources/recorder/survey_names.h"
#include "sources/source_kinds.h"
#include "taxon_picker.h"
#include "support/memory_database.h"
#include "symbol_windows.h"
#include "widgets.h"
#include "window_checks.h"
#include "window_driver.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTextStream>
#include <cstdio>

using namespace fenwright;
using namespace fenwright::gui;

namespace {

// Counts clipped or overlapping controls, failed saves and dialogs left unanswered; any count
// above zero makes the exit status 1.
int problems = 0;

// Shows the window and processes events so layout has settled before the checks and the grab. Each
// path written goes to stdout, and each problem goes to stderr under the picture's name.
void Save(QWidget* window, const QString& folder, const QString& name) {
  window->show();
  QApplication::processEvents();
  for (const QString& line : test::ClippedControls(window) + test::OverlappingControls(window)) {
    std::fprintf(stderr, "%s: %s\n", qPrintable(name), qPrintable(line));
    ++problems;
  }
  const QString path = QDir(folder).filePath(name + QStringLiteral(".png"));
  if (!window->grab().save(path)) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    ++problems;
    return;
  }
  std::printf("%s\n", qPrintable(path));
}

// "MapMate Export" becomes "mapmate-export".
QString Slug(QString name) { return name.toLower().replace(QLatin1Char(' '), QLatin1Char('-')); }

// A MapMate export large enough that a run takes a few seconds.
void WriteLargeExport(const QString& path, int rows) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return;
  QTextStream out(&file);
  out << "MapMate Export - screenshot data\r\n"
      << "Key\tTaxon ID\tTaxon\tSite\tGridref\tVC\tQuantity\tDate\tRecorder\tMethod\tStage\r\n";
  const char* species[] = {"Rana temporaria", "Lasius niger", "Maniola jurtina", "Bufo bufo", "Aglais urticae",
                           "Bombus pratorum", "Pieris napi", "Vanessa atalanta"};
  for (int i = 0; i < rows; ++i) {
    out << i << "\tT" << i % 8 << '\t' << species[i % 8] << "\tHolme Fen\tTL" << 10 + i % 80 << 20 + (i / 80) % 70
        << "\t29\t" << i % 12 << '\t' << QString::asprintf("%02d/%02d/%04d", 1 + i % 28, 1 + i % 12, 1980 + i % 40)
        << "\tM. Jones\tField Observation\tAd\r\n";
  }
}

// A Recorder 6 database of a county's sites, recorders, vice counties and surveys.
test::MemoryDatabase ScreenshotRecorder6() {
  // Each Answer pairs a query and its parameters with a fixed table. There are 400 sites, and
  // every seventh one (i % 7 == 0) has a Null FILE_CODE: site 0 is "Holme Fen 1", Null,
  // "LC00000100000000".
  test::MemoryDatabase db;
  const char* places[] = {"Holme Fen", "Woodwalton Fen", "Wicken Fen", "Monks Wood", "Chippenham Fen",
                          "Ouse Washes", "Grafham Water", "Paxton Pits", "Ferry Meadows", "Castor Hanglands"};
  test::MemoryTable sites{{"ITEM_NAME", "FILE_CODE", "LOCATION_KEY"}, {}};
  for (int i = 0; i < 400; ++i)
    sites.rows << QVariantList{QStringLiteral("%1 %2").arg(QString::fromLatin1(places[i % 10])).arg(i / 10 + 1),
                               i % 7 ? QVariant(QStringLiteral("YH%1").arg(i % 5)) : QVariant(),
                               QStringLiteral("LC0000010%1").arg(i, 7, 10, QLatin1Char('0'))};
  db.Answer(FilterListQuery(FilterList::Sites), {}, sites);
  db.Answer(FilterListQuery(FilterList::Individuals), {},
            {{"FORENAME", "SURNAME", "NAME_KEY"},
             {{"Ann", "Smith", "NM1"}, {"Bob", "Jones", "NM2"}, {"Cecily", "Fairweather-Lowe", "NM3"}}});
  db.Answer(FilterListQuery(FilterList::ViceCounties), {QStringLiteral("NBNSYS0000000032")},
            {{"ITEM_NAME", "ADMIN_AREA_KEY"}, {{"Cambridgeshire", "VC29"}, {"Huntingdonshire", "VC31"}}});
  db.Answer(SurveyNamesQuery(), {}, {{"ITEM_NAME"}, {{"Garden Survey"}, {"Moth Trap"}, {"Fenland Dragonflies"}}});
  return db;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Fenwright"));
  QApplication::setApplicationVersion(fenwright::ProgramVersion());
  if (argc < 2) {
    std::fprintf(stderr, "usage: fenwright-window-screenshots OUTDIR\n");
    return 2;
  }
  const QString folder = QString::fromLocal8Bit(argv[1]);
  QDir().mkpath(folder);
  Dialogs::SetScripted(true);  // nothing waits for a person

  // A temporary folder serves as both program and settings folder, so nothing outside it is read
  // or changed, and it is deleted at exit.
  QTemporaryDir programFolder;
  SiteLogin login;
  login.ProgramFolder = login.SettingsFolder = programFolder.path() + QLatin1Char('/');

  // One fresh main window for each source kind; if the name is not in the list, the window is
  // saved with its default selection.
  for (const SourceKind& kind : SourceKinds()) {
    MainWindow window(login);
    const QList<QListWidgetItem*> items = window.controls().sourceList->findItems(kind.name, Qt::MatchExactly);
    if (!items.isEmpty()) window.controls().sourceList->setCurrentItem(items.first());
    Save(&window, folder, QStringLiteral("main-") + Slug(kind.name));
  }

  for (const auto& [use, name] : {std::pair{AboutWindow::Use::Splash, "splash"},
                                  std::pair{AboutWindow::Use::About, "about"},
                                  std::pair{AboutWindow::Use::Instructions, "instructions"}}) {
    AboutWindow about(use);
    Save(&about, folder, QString::fromLatin1(name));
  }
  {
    SymbolKeyWindow key;
    Save(&key, folder, QStringLiteral("symbol-key"));
  }
  {
    SymbolListWindow list;
    Save(&list, folder, QStringLiteral("symbol-list"));
  }

  // The filter window with its lists fetched, and the species picker.
  {
    const test::MemoryDatabase recorder6 = ScreenshotRecorder6();
    // The engines get the memory server in place of a real SQL Server engine and are connected
    // before being handed to the window, so the survey names and filter lists come from recorder6.
    auto engines = std::make_unique<ProgramEngines>(login.SettingsFolder, WinePrefix());
    engines->sqlServer().SetEngineMaker(test::MemoryServer(recorder6));
    DialogPrompts prompts(nullptr);
    engines->sqlServer().Connect(
        QStringLiteral("Provider=SQLOLEDB.1;Data Source =FENLAND;Initial Catalog=NBNDATA;User ID=sa"), false, prompts,
        SystemClock());
    MainWindow window(login, std::move(engines));
    window.show();
    window.controls().action[maction::kSurveyNames]->click();  // the survey names
    window.controls().action[maction::kDataFilters]->click();
    // With no filter window, no picture is taken and nothing is counted. CancelFilters then closes
    // the window without applying anything.
    if (FilterWindow* filters = window.filterWindow()) {
      for (FilterList list : {FilterList::Sites, FilterList::Individuals, FilterList::ViceCounties})
        filters->FetchList(list);
      Save(filters, folder, QStringLiteral("data-filters"));
      filters->CancelFilters();
    }
    SpeciesPicker picker({QStringLiteral("Aglais urticae"), QStringLiteral("Bombus (Pyrobombus) pratorum"),
                          QStringLiteral("Bufo bufo"), QStringLiteral("Lasius niger"), QStringLiteral("Rana temporaria")});
    Save(&picker, folder, QStringLiteral("select-species"));
  }

  // A run in progress: the window disabled but for the progress bar.
  {
    const QString data = programFolder.filePath(QStringLiteral("large_export.txt"));
    // 600000 rows make the run last long enough to be caught partway through.
    WriteLargeExport(data, 600000);
    MainWindow window(login);
    window.show();
    const QList<QListWidgetItem*> items = window.controls().sourceList->findItems(QStringLiteral("MapMate Export"), Qt::MatchExactly);
    window.controls().sourceList->setCurrentItem(items.first());
    window.controls().text[mtext::kDataPath]->setText(data);
    QDir().mkpath(programFolder.filePath(QStringLiteral("dmap")));  // the run writes into DMAP's folder
    window.controls().text[mtext::kDmapPath]->setText(programFolder.filePath(QStringLiteral("dmap/DMAPW.EXE")));
    window.controls().action[maction::kCreateFiles]->click();
    // Waits at most 60 s, handling events in 20 ms slices, until the run ends or the bar shows a
    // real range and has passed a third: with a maximum of 600, a value above 200.
    const QDeadlineTimer deadline(60000);
    const ClickableProgressBar* bar = window.controls().progress;
    while (window.runActive() && !deadline.hasExpired() &&
           !(bar->isVisible() && bar->maximum() > 1 && bar->value() > bar->maximum() / 3))
      QApplication::processEvents(QEventLoop::AllEvents, 20);
    // Grabbed directly rather than through Save, so this picture gets no clip or overlap checks,
    // and a failed save is not counted.
    const QPixmap picture = window.grab();
    const QString path = QDir(folder).filePath(QStringLiteral("main-run-in-progress.png"));
    if (picture.save(path)) std::printf("%s\n", qPrintable(path));
    // After clicked() on the progress bar, waits with no time limit until the run is no longer
    // active, so the window is not destroyed while its run is still going.
    window.controls().progress->clicked();
    while (window.runActive()) QApplication::processEvents(QEventLoop::AllEvents, 20);
  }

  // In scripted mode, dialogs are recorded instead of shown; each one still waiting here counts as
  // a problem.
  for (const DialogRequest& unanswered : Dialogs::TakeAsked()) {
    std::fprintf(stderr, "a dialog was asked: %s: %s\n", qPrintable(unanswered.title), qPrintable(unanswered.text));
    ++problems;
  }
  return problems == 0 ? 0 : 1;
}
