/*
 * Works out where the program keeps its settings and checks that dates survive a round trip
 * through text. ProgramFolderFor decides the folder from the facts it is given alone, and
 * ProgramStartFolders supplies those facts for the running program. TestDateFormat moves a
 * date-time forward through text and ParseDayFirstDate, then asks a DateReader to read a two-digit
 * year.
 */
#include "app/startup.h"

#include "base/clock.h"
#include "base/dates.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace fenwright {

QString DefaultSettingsFileName() { return QStringLiteral("Fenwright.ini"); }

SiteLogin ProgramFolderFor(const QString& executableFolder, bool executableFolderHoldsIni,
                           const QString& userConfigFolder) {
  SiteLogin login;
  QString folder = executableFolderHoldsIni ? executableFolder : userConfigFolder;
  QChar separator = QLatin1Char('/');
  // The development check overrides both the executable's folder and the configuration folder.
  if (executableFolder.toUpper().contains(QLatin1String("AAVBCODE"))) {
    folder = QStringLiteral("C:\\Fenwright");
    login.InDevelopmentFolder = true;
  }
  // "C:\Fenwright" keeps its backslash and becomes "C:\Fenwright\". Any path containing "/" gets
  // "/", so the folder ends in exactly one separator.
  if (folder.contains(QLatin1Char('\\')) && !folder.contains(QLatin1Char('/'))) separator = QLatin1Char('\\');
  if (!folder.endsWith(separator)) folder += separator;
  login.ProgramFolder = folder;
  login.SettingsFolder = folder;
  return login;
}

SiteLogin ProgramStartFolders() {
  const QString exeFolder = QCoreApplication::applicationDirPath();
  const bool holdsIni = QFileInfo::exists(QDir(exeFolder).filePath(DefaultSettingsFileName()));
  QString config = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
  // This fallback is used when Qt returns no configuration location.
  if (config.isEmpty()) config = QDir::homePath() + QStringLiteral("/.config/Fenwright");
  return ProgramFolderFor(exeFolder, holdsIni, config);
}

bool TestDateFormat(const Clock& clock, QString* nowText) {
  auto now = [&clock] { return clock.Now(); };
  const QString format = QStringLiteral("dd/MM/yyyy HH:mm:ss");
  QString text = now().toString(format);
  // Each pass reads the text back and adds i more days, so the thirty passes move 465 days in
  // total, across month and year ends.
  for (int i = 1; i <= 30; ++i) {
    const auto parsed = ParseDayFirstDate(text);
    if (!parsed) {
      if (nowText) *nowText = now().toString(format);
      return false;  // the text cannot be read back as a date
    }
    // The time is taken from the text after "dd/MM/yyyy ", so only a text that reads back fully
    // keeps its time.
    const QDateTime dt(*parsed, QTime::fromString(text.mid(11), QStringLiteral("HH:mm:ss")));
    text = dt.addDays(i).toString(format);
  }
  // nowText receives the last text even when the test passes.
  if (nowText) *nowText = text;
  DateReader reader;
  // A DateReader reads "27/06/98" with its two-digit year, and any non-empty key counts as
  // success.
  if (!reader.ReadDate(QStringLiteral("27/06/98"), DateMode::Comparison).isEmpty()) return true;
  if (nowText) *nowText = now().toString(format);
  return false;
}

QString DateFormatFailureMessage(const QString& nowText) {
  return QStringLiteral("The Current Date Format On This Computer Is Not Suitable For This System\n"
                        "Your Computer Currently Returns The Following Value For 'Now' ") +
         nowText;
}

}  // namespace fenwright
