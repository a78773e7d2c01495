#include "cli.h"

#include <QCoreApplication>
#include <cstdio>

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
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("Fenwright"));
  return fenwright::cli::RunCli(app.arguments().mid(1));
}
