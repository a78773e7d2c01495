#pragma once
// The program's start: the program folder, the splash, the date-format check and the
// main window.
class QApplication;

namespace fenwright::gui {

// Runs the program in the application; returns its exit code.
int RunFenwright(QApplication& app);

}  // namespace fenwright::gui
