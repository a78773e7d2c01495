#include "sources/recorder/survey_names.h"

#include "app/export_settings.h"
#include "app/prompts.h"
#include "app/report_error.h"
#include "base/paths.h"
#include "base/values.h"

namespace fenwright {

QString SurveyNamesQuery() { return QStringLiteral("Select DISTINCT ITEM_NAME From SURVEY"); }

std::optional<QStringList> ReadSurveyNames(const ExportSettings& settings, const EngineSet& engines, Prompts& prompts,
                                           const Clock& clock, QString& password, Database* sqlServer) {
  const QString help = QStringLiteral("Help");
  ErrorReporter reporter(prompts, clock);
  while (true) {
    try {
      std::unique_ptr<Database> opened;
      Database* db = sqlServer;
      if (settings.SourceType != SourceCode::Recorder6) {
        opened = engines.Engine(EngineKind::Jet).Open(NativePath(settings.DataPath), password);
        db = opened.get();
      }
      if (!db) throw DatabaseError(DbErrorKind::ConnectionClosed, QStringLiteral("The connection is closed"));
      QStringList names;
      for (auto rows = db->Query(SurveyNamesQuery()); !rows->AtEnd(); rows->MoveNext())
        names << ValueText(Dbl(rows->Field(QStringLiteral("ITEM_NAME"))));
      return names;
    } catch (const DatabaseError& e) {
      switch (e.kind()) {
        case DbErrorKind::PathNotValid:
          prompts.ShowMessage(QStringLiteral("Cannot Find Database - Please Check"), help);
          return std::nullopt;
        case DbErrorKind::TableMissing:
        case DbErrorKind::NotADatabase:
          prompts.ShowMessage(QStringLiteral("Unexpected Database Format - Please Check"), help);
          return std::nullopt;
        case DbErrorKind::PasswordRefused: {
          const auto answer = prompts.AskPassword(QStringLiteral("Enter Password"),
                                                  QStringLiteral("Database Is Password Protected"), password);
          if (!answer || answer->isEmpty()) return std::nullopt;
          password = *answer;
          continue;
        }
        case DbErrorKind::ConnectionClosed:
          return QStringList{};
        default:
          if (reporter.ReportError(QStringLiteral("MainForm:SurveyNames"), e.number(), e.description())) continue;
          return std::nullopt;
      }
    }
  }
}

}  // namespace fenwright
