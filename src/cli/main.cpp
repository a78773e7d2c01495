#include "cli_app.h"

#include <QCoreApplication>

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  return fenwright::cli::RunCli(app.arguments().mid(1));
}
