#include "cli_export.h"

#include <QCoreApplication>

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("Fenwright"));
  return fenwright::cli::RunCli(app.arguments().mid(1));
}
