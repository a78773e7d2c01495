/*
 * Starts the desktop program and answers the information options. RunFenwright sets the
 * application's name, version, desktop id and icon, and reads the start folders. It shows a splash
 * while the system clock's date format is tested, then opens the main window with the program's
 * engines and hands control to the event loop. AnswerInformationOptions works only on argc and
 * argv, with no toolkit object, so it can answer before the application exists.
 */
#include "program.h"

#include "about_window.h"
#include "app/startup.h"
#include "app/version.h"
#include "artwork.h"
#include "base/clock.h"
#include "base/paths.h"
#include "dialogs.h"
#include "main_window.h"
#include "sources/recorder/keychain_store.h"

#include <QApplication>
#include <cstdio>
#include <cstring>

namespace fenwright::gui {

int RunFenwright(QApplication& app) {
  QApplication::setApplicationName(QStringLiteral("Fenwright"));
  QApplication::setApplicationVersion(ProgramVersion());
  QApplication::setDesktopFileName(ProgramDesktopId());
  QApplication::setWindowIcon(ProgramIcon());

  // The settings folder is passed to the engines, and the whole value is passed to the main
  // window.
  const SiteLogin login = ProgramStartFolders();

  AboutWindow splash(AboutWindow::Use::Splash);
  splash.show();
  // Without this the splash would not paint, because the event loop only starts at exec.
  app.processEvents();

  QString now;
  // TestDateFormat writes the date text it produced into now. On failure that text goes into the
  // message, the message is parented to the splash, and the program ends with code 1 before any
  // main window exists.
  if (!TestDateFormat(SystemClock(), &now)) {
    Dialogs::Message(&splash, QMessageBox::Critical, QStringLiteral("Help"), DateFormatFailureMessage(now));
    return 1;
  }

  // The engines and Recorder 6's connection live as long as the program; the
  // connection's passwords are kept in the desktop's secret store.
  KeychainStore secrets;
  // The engines are handed to the window as a unique_ptr and keep the address of secrets. secrets
  // is declared before window, so it is destroyed after the window.
  MainWindow window(login, std::make_unique<ProgramEngines>(login.SettingsFolder, WinePrefix(), &secrets));
  window.show();
  // The splash closes only once the main window is showing, so some window stays on screen
  // throughout.
  splash.close();
  return app.exec();
}

std::optional<int> AnswerInformationOptions(int argc, char** argv) {
  // Scans from argv[1]. The first of these flags found decides: "-h -v" prints only the help. Any
  // other argument is skipped here.
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--version") || !std::strcmp(argv[i], "-v")) {
      std::printf("fenwright %s\n", ProgramVersion().toUtf8().constData());
      return 0;
    }
    if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h")) {
      std::fputs("Usage: fenwright [-h | --help] [-v | --version] [Qt options]\n"
                 "\n"
                 "Opens Fenwright's main window, which exports species records from Recorder 6,\n"
                 "Recorder 2002 and 2000, Marlpit, Levana and MapMate to DMAP's input files\n"
                 "(.NAM, .DIS, .MPK), and on request to KML and web map pages. The settings are\n"
                 "kept in Fenwright.ini in the program folder (~/.config/Fenwright, or beside the\n"
                 "program when a Fenwright.ini is there).\n"
                 "\n"
                 "  -h, --help       show this help and end\n"
                 "  -v, --version    show the version and end\n"
                 "\n"
                 "Qt reads its own options, such as -platform NAME and -style NAME. The same\n"
                 "export runs without a window as fenwright-cli; see fenwright(1) and\n"
                 "fenwright-cli(1).\n",
                 stdout);
      return 0;
    }
  }
  // Nothing asked, so the caller goes on to start the toolkit.
  return std::nullopt;
}

}  // namespace fenwright::gui
