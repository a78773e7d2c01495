#include "cli.h"
#include "cli_common.h"
#include "drawn_maps_module.h"

#include <QCoreApplication>
#include <cstdio>
#include <memory>

namespace {

// Qt's own warnings are not the program's messages: everything the user is to know is
// printed by the command itself. They are kept for a developer who asks for them.
void QuietQtMessages(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type == QtFatalMsg || qEnvironmentVariableIsSet("FENWRIGHT_QT_MESSAGES"))
    std::fprintf(stderr, "%s\n", qFormatLogMessage(type, context, message).toLocal8Bit().constData());
}

}  // namespace

int main(int argc, char** argv) {
  qInstallMessageHandler(QuietQtMessages);
  QStringList arguments;
  for (int i = 1; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  // A run that draws maps loads their module, which makes Qt's graphical application;
  // every other run needs only the core.
  std::unique_ptr<QCoreApplication> app;
  const fenwright::cli::DrawnMapsModule* drawnMaps = nullptr;
  if (fenwright::cli::DrawsMaps(arguments)) {
    // The module is found from the program's folder, which Qt tells once an application exists.
    QString programFolder;
    {
      const QCoreApplication finding(argc, argv);
      programFolder = QCoreApplication::applicationDirPath();
    }
    const fenwright::cli::LoadedDrawnMaps loaded = fenwright::cli::LoadDrawnMaps(programFolder);
    if (!loaded.module) {
      fenwright::cli::Print(stderr, loaded.problem);
      return 2;
    }
    drawnMaps = loaded.module;
    app.reset(drawnMaps->makeApplication(argc, argv));
  } else {
    app = std::make_unique<QCoreApplication>(argc, argv);
  }
  QCoreApplication::setApplicationName(QStringLiteral("Fenwright"));
  return fenwright::cli::RunCli(app->arguments().mid(1), stdout, stderr, drawnMaps);
}
