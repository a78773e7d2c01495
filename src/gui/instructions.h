#pragma once
// The texts of the About window: the built-in instructions (the program's user guide)
// and the version label.
#include <QString>
#include <QVersionNumber>

namespace fenwright::gui {

// The instructions, lines ended by carriage return and line feed; it starts with one.
QString InstructionsText();

// "Rididuz ARAV Irudod System Version 2.0(10)" for version 2.0.10: major, minor and the
// revision in brackets, without leading zeros.
QString VersionLabelText(const QVersionNumber& version);

}  // namespace fenwright::gui
