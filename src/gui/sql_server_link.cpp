#include "sql_server_link.h"

#include "dialogs.h"

namespace fenwright::gui {

QString DefaultSqlServerText() {
  return QStringLiteral("Provider=SQLOLEDB.1;Data Source =;Initial Catalog=NBNDATA;User ID=sa");
}

namespace {

// A data path that is a connection text rather than a file ("Provider=...",
// "DRIVER=...", "DSN=...").
bool IsConnectionText(const QString& dataPath) {
  return dataPath.contains(QLatin1String("Provider="), Qt::CaseInsensitive) ||
         dataPath.contains(QLatin1String("DRIVER="), Qt::CaseInsensitive) ||
         dataPath.contains(QLatin1String("DSN="), Qt::CaseInsensitive);
}

}  // namespace

std::optional<QString> AskOnlySqlServerLink::ReadSqlServer(bool askUser, const QString& currentDataPath) {
  if (!askUser) return std::nullopt;
  const QString current = IsConnectionText(currentDataPath) ? currentDataPath : DefaultSqlServerText();
  const auto answer = Dialogs::Input(parent_, QStringLiteral("Enter SQL server details (Enter ? for Automatic)"),
                                     QStringLiteral("Use SQL Server"), current);
  if (!answer || answer->isEmpty()) return std::nullopt;  // the previous connection stays
  return answer;
}

}  // namespace fenwright::gui
