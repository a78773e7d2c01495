#include "cli.h"

#include <QCoreApplication>
#include <QGuiApplication>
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
  // Drawn maps need fonts, which Qt's graphical application provides; the command line
  // draws off screen, with or without a display.
  std::unique_ptr<QCoreApplication> app;
  if (fenwright::cli::DrawsMaps(arguments)) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    app = std::make_unique<QGuiApplication>(argc, argv);
  } else {
    app = std::make_unique<QCoreApplication>(argc, argv);
  }
  QCoreApplication::setApplicationName(QStringLiteral("Fenwright"));
  return fenwright::cli::RunCli(app->arguments().mid(1));
}
