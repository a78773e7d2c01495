#include "program.h"

#include "about_window.h"
#include "app/startup.h"
#include "artwork.h"
#include "base/clock.h"
#include "base/paths.h"
#include "dialogs.h"
#include "main_window.h"
#include "sources/recorder/keychain_store.h"

#include <QApplication>

namespace fenwright::gui {

int RunFenwright(QApplication& app) {
  QApplication::setApplicationName(QStringLiteral("Fenwright"));
  QApplication::setApplicationVersion(QStringLiteral(FENWRIGHT_VERSION));
  QApplication::setDesktopFileName(QStringLiteral("fenwright"));
  QApplication::setWindowIcon(ProgramIcon());

  const SiteLogin login = ProgramStartFolders();

  AboutWindow splash(AboutWindow::Use::Splash);
  splash.show();
  app.processEvents();

  QString now;
  if (!TestDateFormat(SystemClock(), &now)) {
    Dialogs::Message(&splash, QMessageBox::Critical, QStringLiteral("Help"), DateFormatFailureMessage(now));
    return 1;
  }

  // The engines and Recorder 6's connection live as long as the program; the
  // connection's passwords are kept in the desktop's secret store.
  KeychainStore secrets;
  MainWindow window(login, std::make_unique<ProgramEngines>(login.SettingsFolder, WinePrefix(), &secrets));
  window.show();
  splash.close();
  return app.exec();
}

}  // namespace fenwright::gui
