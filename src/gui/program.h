#pragma once
// The program's start: the program folder, the splash, the date-format check and the
// main window.
#include <optional>

class QApplication;

namespace fenwright::gui {

// Runs the program in the application; returns its exit code.
int RunFenwright(QApplication& app);

// --version and --help, answered on standard output before the toolkit starts, so that
// neither needs a display: the exit code when one was asked, else nothing. Every other
// argument is left to Qt (-platform, -style, ...).
std::optional<int> AnswerInformationOptions(int argc, char** argv);

}  // namespace fenwright::gui
