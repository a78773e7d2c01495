#pragma once
// The program's version: the CMake project version, the one place it is set. The
// About window, both programs' --version and the Debian package show it.
#include <QString>

namespace fenwright {

QString ProgramVersion();  // "major.minor.patch"
// The name desktops know the program by: its desktop entry's name without ".desktop",
// also its AppStream id (set with the home page, packaging/identity.cmake).
QString ProgramDesktopId();

}  // namespace fenwright
