#pragma once
// ReadSurveyNames: the survey names a Recorder source holds, for the survey list of the
// main window and the filter window (and fenwright-cli surveys).
#include "engines/database.h"

#include <QStringList>
#include <optional>

namespace fenwright {

class Clock;
class Prompts;
struct ExportSettings;

// "Select DISTINCT ITEM_NAME From SURVEY", the names in the order the source gives them.
// Access sources (Recorder 2002, 2000) are opened with `password`, asked for again while
// the database refuses it (an empty answer gives up); Recorder 6 is read on the
// program's open connection (the engine set's). The source's failures get the survey list's messages
// ("Cannot Find Database - Please Check", "Unexpected Database Format - Please Check");
// a closed connection gives no names without a message; anything else goes to the error
// report ("MainForm:SurveyNames"). No value when the names could not be read.
std::optional<QStringList> ReadSurveyNames(const ExportSettings& settings, const EngineSet& engines, Prompts& prompts,
                                           const Clock& clock, QString& password);

QString SurveyNamesQuery();

}  // namespace fenwright
