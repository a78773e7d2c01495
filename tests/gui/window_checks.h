#pragma once
// Checks of a window's layout with the font it has: captions that do not fit their
// control, and controls that overlap one another.
#include <QStringList>

class QWidget;

namespace fenwright::test {

// "Mcheck1: needs 174x20, has 150x20", one line per control whose caption, title or
// text cannot be shown whole at its size. Only controls that are shown are looked at.
QStringList ClippedControls(const QWidget* window);
// "Mtext3 overlaps Mtext4", for the controls of each frame, the window's own area and
// its status bar.
QStringList OverlappingControls(const QWidget* window);

}  // namespace fenwright::test
