/*
 * Exits with AnswerInformationOptions's code when it gives one; otherwise creates QApplication and
 * runs RunFenwright.
 */
#include "program.h"

#include <QApplication>

int main(int argc, char** argv) {
  if (const auto answered = fenwright::gui::AnswerInformationOptions(argc, argv)) return *answered;
  QApplication app(argc, argv);
  return fenwright::gui::RunFenwright(app);
}
