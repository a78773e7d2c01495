#pragma once
// The commands of fenwright-cli; each takes its arguments after the command's name.
#include <QString>
#include <QStringList>
#include <cstdio>

namespace fenwright::cli {

struct DrawnMapsModule;

// `drawnMaps`: the drawn maps' module when loaded; --atlas and --map-images need it.
int RunExport(const QStringList& arguments, std::FILE* out, std::FILE* err, const DrawnMapsModule* drawnMaps);
QString ExportHelp();

int RunLists(const QStringList& arguments, std::FILE* out, std::FILE* err);
QString ListsHelp();

int RunSurveys(const QStringList& arguments, std::FILE* out, std::FILE* err);
QString SurveysHelp();

}  // namespace fenwright::cli
