/*
 * Builds two display strings. InstructionsText joins a fixed table of text pieces into one guide,
 * each piece followed by its own count of carriage-return line-feed breaks, so the table alone
 * sets both the wording and the line layout. VersionLabelText turns a QVersionNumber into a fixed
 * caption followed by its major, minor and micro numbers.
 */
#include "instructions.h"

#include <QStringList>

namespace fenwright::gui {

// Traced through the first two pieces: the leading break, then "1. Select Database Type" with one
// break, then the database list with two, give "\r\n1. Select Database Type\r\nRecorder 6, ...
// MapMate\r\n\r\n". That is a heading line, its body line, and a blank line before the next step.
QString InstructionsText() {
  struct Piece {
    // Points to a string literal with static storage and is read as Latin-1 bytes, so the table
    // owns no memory.
    const char* text;
    int breaks;  // line breaks after the piece; 0 runs on into the next one
  };
  // Static, so the table is built once, and its order is the order shown. A piece with 0 breaks
  // shares its line with the next one: the Abundance Range text, which ends in a space, runs
  // straight into "Use the [?] to query...".
  static const Piece kPieces[] = {
      {"1. Select Database Type", 1},
      {"Recorder 6, Recorder 2002, Recorder 2000, Marlpit, Levana or MapMate", 2},
      {"2. Set Path To Data", 1},
      {"Use the browse button [...] to locate the database (or export file)", 2},
      {"For Recorder 6 you may need to enter the Sql Server 'Name', shown As DEFAULT in the connection string "
       "(substitute as appropriate):",
       2},
      {"Provider=SQLOLEDB.1;Data Source =DEFAULT;Initial Catalog=NBNDATA;User ID=sa", 2},
      {"Alternatively enter ? to get the program to try and connect automatically", 2},
      {"If your Sql server account has a password, the connection string will look something like (substitute as "
       "appropriate): ",
       2},
      {"Provider=SQLOLEDB.1;Data Source =DEFAULT;Initial Catalog=NBNDATA;User ID=sa;pwd=gedkubunwb", 2},
      {"3. Set Path To DMAP", 1},
      {"Select the .exe file usually found in C:\\DMAPW\\", 2},
      {"4. Set DMAP File prefix", 1},
      {"Refer to DMAP File Group setup.  You can specify different DMAP file prefixes for different 'projects'", 2},
      {"5. Select Symbol Source", 1},
      {"You can decide whether to assign symbols based on Year Range, Numeric Abundance, Abundance range, Sample "
       "Method or Stage",
       1},
      {"The selection causes the title of the sub-panel dealing with that selection to be highlighted in red.", 2},
      {"6. Set Symbol Values", 1},
      {"The assignment of symbols for each selected symbol source value is via the standard DMAP symbol codes.", 1},
      {"Double-click on text box to display a selectable code list, or use [View Symbol Key] to see available "
       "codes.",
       1},
      {"A minus sign (-) may be used to inhibit symbol plotting for a selected source value.", 1},
      {"Up to two codes may be selected for each value to produce composite symbols (e.g. G+ plots a maximum size "
       "open or 'white' circle with a cross through it) as permitted by DMAPW.",
       2},
      {"A. Year Range", 1},
      {"Symbols may be assigned for three year-bands. The years must be specified using four digits and Year 2 must "
       "not be before Year 1.",
       2},
      {"B. Numeric Abundance", 1},
      {"Symbols may be assigned for 2 to 9 classes with a specified class interval. There is no practical limit on "
       "class interval, and this should be set appropriately to the abundance data entered in your species "
       "records.",
       2},
      {"C. Abundance Range", 1},
      {"Where abundance has been entered as a range (e.g. C = 6 - 20), symbols may be assigned to up to 6 Abundance "
       "Ranges. ",
       0},
      {"Use the [?] to query the database to obtain values", 2},
      {"D. Sample Method", 1},
      {"Symbols may be assigned for up to 6 Sample Methods.", 1},
      {"Use the [?] to query the database to obtain values", 2},
      {"E. Stage", 1},
      {"Symbols may be assigned for up to 6 Stages.", 1},
      {"Use the [?] to query the database to obtain values", 2},
      {"7. Add Data Filters", 1},
      {"For Recorder 6, you can limit data to specific surveys ", 0},
      {"add data filters for Site, Vice-County, Date Range, Etc. choose whether to sort species names "
       "alphabetically or taxonomically, and remove subgeneric names if so desired.",
       2},
      {"8. Create Files", 1},
      {"(You can limit the output to 500 records for testing purposes)", 2},
      {"9. Run DMAP", 2},
      {"10. Saving Settings", 1},
      {"You can save the current settings in the default setup file (Fenwright.ini) or in a named 'project' file "
       "(use File then Save Settings As).",
       2},
  };
  const QString lineBreak = QStringLiteral("\r\n");
  QString text = lineBreak;
  for (const Piece& piece : kPieces) {
    text += QString::fromLatin1(piece.text);
    // repeated(0) gives an empty string and adds nothing, while repeated(2) adds "\r\n\r\n", which
    // ends the line and leaves one blank line after it.
    text += lineBreak.repeated(piece.breaks);
  }
  return text;
}

// Each part comes from QString::number, so there is no zero padding, and QVersionNumber gives 0
// for a missing segment. Version 3.1.7 ends in "Version 3.1(7)", and a bare version 4 ends in
// "Version 4.0(0)".
QString VersionLabelText(const QVersionNumber& version) {
  return QStringLiteral("Rididuz ARAV Irudod System Version") + QLatin1Char(' ') +
         QString::number(version.majorVersion()) + QLatin1Char('.') + QString::number(version.minorVersion()) +
         QLatin1Char('(') + QString::number(version.microVersion()) + QLatin1Char(')');
}

}  // namespace fenwright::gui
