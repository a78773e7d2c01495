/*
 * Turns an ExportSettings into settings-file text and applies such text back onto one. Each line
 * is a key padded to nine characters plus ":=:", so the reader splits every line after its twelfth
 * character and matches those twelve characters whole. The readers for yes/no keys, text keys and
 * table keys are tried in turn, then the keys that need checks or side effects. SettingsDocument
 * holds one ExportSettings together with the file it came from, the window caption and a changed
 * flag, which loading, saving and the close question keep in step.
 */
#include "app/settings_file.h"

#include "base/text_codec.h"
#include "base/values.h"

#include <QFile>
#include <QFileInfo>
#include <QDir>
#include <QRegularExpression>
#include <QSaveFile>

namespace fenwright {
namespace {

const char* const kCrLf = "\r\n";

QString Bool(bool b) { return b ? QStringLiteral("True") : QStringLiteral("False"); }

// The keys of one value table: "Abn Cmb00".."Abn Cmb05", "Abn Txt08".."Abn Txt14".
struct TableKeys {
  // "Abn", "Sam" or "Stg": the first three characters of each of the table's keys.
  const char* prefix;
  // The number of row 0's "Cmb" key; rows 1..5 follow on.
  int firstValueIndex;
  // The number of row 0's "Txt" key; the six rows and then the Other symbol follow on, seven
  // numbers in all.
  int firstSymbolIndex;
  ValueSymbolTable ExportSettings::*table;
};
// These give Abn Cmb00..05 with Txt08..14, Sam Cmb06..11 with Txt15..21, and Stg Cmb12..17 with
// Txt22..28.
const TableKeys kTables[] = {
    {"Abn", 0, 8, &ExportSettings::AbundanceRanges},
    {"Sam", 6, 15, &ExportSettings::SampleMethods},
    {"Stg", 12, 22, &ExportSettings::Stages},
};

QString Key(const char* prefix, const char* kind, int index) {
  // The index is padded to two digits, so Key("Sam", "Txt", 15) gives "Sam Txt15", which is nine
  // characters like every other key.
  return QStringLiteral("%1 %2%3").arg(QLatin1String(prefix), QLatin1String(kind)).arg(index, 2, 10, QLatin1Char('0'));
}

// A boolean as the file holds it: "True"/"False" in any letter case, or a number
// where 0 is false.
std::optional<bool> ReadBool(const QString& value) {
  if (value.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) return true;
  if (value.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) return false;
  // Any text that is neither a boolean word nor numeric gives no value, and the caller then leaves
  // the setting unchanged.
  if (IsNumericText(value)) return LeadingNumber(value) != 0;
  return std::nullopt;
}

// Whole-number settings are read as the value's leading number, rounded by RoundHalfEven.
qint64 LeadingWhole(const QString& value) { return RoundHalfEven(LeadingNumber(value)); }

}  // namespace

QByteArray SettingsFileBytes(const ExportSettings& s) {
  QString text;
  auto line = [&](const QString& key, const QString& value) {
    text += key;
    text += QLatin1String(":=:");
    text += value;
    text += QLatin1String(kCrLf);
  };
  // The trailing spaces in keys such as "Refresh  " keep the key at nine characters, which the
  // reader's fixed twelve-character split depends on.
  line(QStringLiteral("Refresh  "), Bool(s.RefreshLists));
  line(QStringLiteral("NoTimeout"), Bool(s.NoTimeout));
  line(QStringLiteral("UsePrefer"), Bool(s.UsePreferredNames));
  line(QStringLiteral("Data Path"), s.DataPath);
  line(QStringLiteral("DMAP Path"), s.DmapPath);
  line(QStringLiteral("File Pref"), s.FilePrefix);
  line(QStringLiteral("Data Sour"), QString::number(int(s.SourceType)));
  // A rule outside 0..4 writes no "Sym Sourc" line. Otherwise the option is stored plus 2, so
  // Stage (4) is written as "6", and the reader subtracts 2.
  const int rule = int(s.SymbolSource);
  if (rule >= int(SymbolRule::YearRange) && rule <= int(SymbolRule::Stage))
    line(QStringLiteral("Sym Sourc"), QString::number(rule + 2));
  line(QStringLiteral("Year One "), s.Year1);
  line(QStringLiteral("Year Two "), s.Year2);
  line(QStringLiteral("Year Tri "), s.BeforeSymbol);
  line(QStringLiteral("Year Four"), s.BetweenSymbol);
  line(QStringLiteral("Year Five"), s.AfterSymbol);
  line(QStringLiteral("Class Num"), s.ClassCount);
  line(QStringLiteral("Class Int"), s.ClassInterval);
  line(QStringLiteral("Treat As "), Bool(s.TreatMissingAsOne));
  line(QStringLiteral("Use C2 A1"), QString::number(s.NumericUseCountTwo));
  line(QStringLiteral("Use C2 A2"), QString::number(s.RangeUseCountTwo));
  // Each table is written as its six values, then its six symbols, then the Other symbol, with the
  // numbering taken from kTables.
  for (const auto& t : kTables) {
    const ValueSymbolTable& table = s.*(t.table);
    for (int i = 0; i < 6; ++i) line(Key(t.prefix, "Cmb", t.firstValueIndex + i), table.rows[i].value);
    for (int i = 0; i < 6; ++i) line(Key(t.prefix, "Txt", t.firstSymbolIndex + i), table.rows[i].symbol);
    line(Key(t.prefix, "Txt", t.firstSymbolIndex + 6), table.otherSymbol);
  }
  line(QStringLiteral("Mpt Usr01"), QString::number(s.SampleUserField));
  line(QStringLiteral("Mpt Usr02"), QString::number(s.StageUserField));
  // One "Survey" line is written per selected entry, including "All Surveys" when entry 0 is
  // selected. value(i) gives false for an index past the end of selected.
  for (int i = 0; i < s.Surveys.entries.size(); ++i)
    if (s.Surveys.selected.value(i)) line(QStringLiteral("Survey   "), s.Surveys.entries[i]);
  return ToWindows1252(text);
}

namespace {

// "True" or "False" settings: a line with any other value changes nothing.
bool ApplyYesNoKey(ExportSettings& s, const QString& key, const QString& value) {
  // The key is compared with ":=:" included, so a lookalike prefix does not match.
  if (key != QLatin1String("Refresh  :=:") && key != QLatin1String("NoTimeout:=:") &&
      key != QLatin1String("UsePrefer:=:"))
    return false;
  if (const auto b = ReadBool(value)) {
    if (key.startsWith(QLatin1String("Refresh"))) s.RefreshLists = *b;
    else if (key.startsWith(QLatin1String("NoTimeout"))) s.NoTimeout = *b;
    else s.UsePreferredNames = *b;
  }
  // The matched key is consumed even when its value is unreadable, so the later handlers never see
  // it.
  return true;
}

bool ApplyTextKey(ExportSettings& s, const QString& key, const QString& value) {
  // Text settings and their keys.
  struct TextKey {
    const char* key;
    QString ExportSettings::*field;
  };
  // These values are copied as they stand, empty ones included, with no checks.
  static const TextKey kTextKeys[] = {
      {"Data Path:=:", &ExportSettings::DataPath},   {"DMAP Path:=:", &ExportSettings::DmapPath},
      {"File Pref:=:", &ExportSettings::FilePrefix}, {"Year One :=:", &ExportSettings::Year1},
      {"Year Two :=:", &ExportSettings::Year2},      {"Year Tri :=:", &ExportSettings::BeforeSymbol},
      {"Year Four:=:", &ExportSettings::BetweenSymbol}, {"Year Five:=:", &ExportSettings::AfterSymbol},
      {"Class Num:=:", &ExportSettings::ClassCount}, {"Class Int:=:", &ExportSettings::ClassInterval},
  };

  for (const auto& k : kTextKeys) {
    if (key == QLatin1String(k.key)) {
      s.*(k.field) = value;
      return true;
    }
  }
  return false;
}

// A value table's row: its value ("Cmb") or its symbol ("Txt"; the seventh is "Other").
bool ApplyTableKey(ExportSettings& s, const QString& key, const QString& value) {
  for (const auto& t : kTables) {
    ValueSymbolTable& table = s.*(t.table);
    // Only "Txt" has a seventh key, the Other symbol, and the i < 6 test keeps the row index
    // inside the array.
    for (int i = 0; i < 7; ++i) {
      if (i < 6 && key == Key(t.prefix, "Cmb", t.firstValueIndex + i) + QLatin1String(":=:")) {
        table.rows[i].value = value;
        return true;
      }
      if (key == Key(t.prefix, "Txt", t.firstSymbolIndex + i) + QLatin1String(":=:")) {
        (i < 6 ? table.rows[i].symbol : table.otherSymbol) = value;
        return true;
      }
    }
  }
  return false;
}

}  // namespace

QStringList ApplySettingsText(ExportSettings& s, const QString& text, SettingsLoadObserver* observer) {
  QStringList warnings;
  QStringList surveyLines;  // the names of the "Survey" lines
  // Clearing first means a file without "Survey" lines leaves no names pending from an earlier
  // load.
  s.Surveys.wanted.clear();  // a file chooses afresh
  // "\r\n" is tried first, so a CR LF pair makes one line break rather than two lines with an
  // empty one between them.
  static const QRegularExpression kLineEnd(QStringLiteral("\r\n|\r|\n"));
  const QStringList lines = text.split(kLineEnd);
  int lineNumber = 0;
  for (const QString& line : lines) {
    ++lineNumber;
    const QString key = line.left(12);
    const QString value = line.mid(12);
    // Lines shorter than the twelve-character key are skipped, including the empty piece after the
    // final CR LF.
    if (key.size() < 12) continue;

    if (ApplyYesNoKey(s, key, value) || ApplyTextKey(s, key, value) || ApplyTableKey(s, key, value)) continue;

    if (key == QLatin1String("Data Sour:=:")) {
      const auto code = SourceCodeOf(LeadingWhole(value));
      if (!code) {
        warnings << QStringLiteral("line %1 \"%2\" names no data source (1 to 6); the data source is left as it was")
                        .arg(lineNumber)
                        .arg(line);
        continue;
      }
      // The code goes through ChooseSourceType, as a user's choice does, so Marlpit selects "All
      // Surveys" before the observer is told.
      ChooseSourceType(s, *code);
      if (observer) observer->SourceTypeApplied(s);
    } else if (key == QLatin1String("Sym Sourc:=:")) {
      const qint64 option = LeadingWhole(value);
      // The stored 2..6 maps back to rules 0..4, and any other number is ignored.
      if (option >= 2 && option <= 6) s.SymbolSource = static_cast<SymbolRule>(option - 2);
    } else if (key == QLatin1String("Treat As :=:")) {
      // Unlike ReadBool, only the exact text "True" or "False" changes this setting.
      if (value == QLatin1String("True")) s.TreatMissingAsOne = true;
      else if (value == QLatin1String("False")) s.TreatMissingAsOne = false;
    } else if (key == QLatin1String("Use C2 A1:=:") || key == QLatin1String("Use C2 A2:=:")) {
      // A check box's state: 0 clear, 1 ticked, 2 greyed (neither).
      const qint64 state = LeadingWhole(value);
      // Values outside 0..2 leave the check state as it was.
      if (state < 0 || state > 2) continue;
      (key.contains(QLatin1String("A1")) ? s.NumericUseCountTwo : s.RangeUseCountTwo) = static_cast<int>(state);
    } else if (key == QLatin1String("Mpt Usr01:=:") || key == QLatin1String("Mpt Usr02:=:")) {
      const qint64 field = LeadingWhole(value);
      // Fields outside 1..8 leave the user field as it was.
      if (field < 1 || field > 8) continue;
      (key.contains(QLatin1String("01")) ? s.SampleUserField : s.StageUserField) = static_cast<int>(field);
    } else if (key == QLatin1String("Survey   :=:")) {
      // Each "Survey" line clears entry 0 and selects every entry equal to the name, so several
      // lines together build up a selection.
      s.Surveys.Select(0, false);
      for (int i = 0; i < s.Surveys.entries.size(); ++i)
        if (s.Surveys.entries[i] == value) s.Surveys.Select(i);
      surveyLines << value;
    }
  }
  // A survey the list does not hold yet (Recorder 6 is read once connected, a list is
  // read after the file, or not refreshed at all) is selected when the list is read.
  for (const QString& name : std::as_const(surveyLines))
    if (!s.Surveys.entries.contains(name)) {
      // If any name is missing, every listed name is kept, not just the missing ones, so the next
      // SetNames can select from the whole list.
      s.Surveys.wanted = surveyLines;
      break;
    }
  return warnings;
}

QString DefaultSettingsCaption() { return QStringLiteral("Rididuz ARAV Irudod Using Default Settings"); }

// Away from the default file, the caption shows the file name up to its first dot:
// "/home/u/My.Fens.ini" gives "My". The later of "\" and "/" ends the folder part, and with
// neither the whole path is used.
QString SettingsCaption(const QString& path, const QString& defaultSettingsFile) {
  if (path == defaultSettingsFile) return DefaultSettingsCaption();
  QString name = path;
  const qsizetype slash = std::max(name.lastIndexOf(QLatin1Char('\\')), name.lastIndexOf(QLatin1Char('/')));
  name = name.mid(slash + 1);
  const qsizetype dot = name.indexOf(QLatin1Char('.'));
  if (dot >= 0) name.truncate(dot);
  return QStringLiteral("Rididuz ARAV Irudod Using ") + name;
}

bool SettingsDocument::LoadMySettings(const QString& path, bool useDefault, SettingsLoadObserver* observer) {
  // An empty path returns at once, leaving the warnings and file names untouched.
  if (path.isEmpty()) return false;
  loadWarnings.clear();
  // The file names are set before the open, so a default file that does not exist yet still
  // becomes the save target.
  if (useDefault) {
    // Also on a first start without the file: "&Save Settings" then writes it.
    DefaultSettingsFile = path;
    CurrentSettingsFile = path;
  }
  QFile file(path);
  // The earlier warnings are already cleared here, while the settings, caption and changed flag
  // stay as they were.
  if (!file.open(QIODevice::ReadOnly)) return false;  // first start: nothing to read
  const QByteArray bytes = file.readAll();
  file.close();
  loadWarnings = ApplySettingsText(settings, DecodeInputText(bytes), observer);
  // These steps happen only after a successful read, so a loaded file is the current one and
  // counts as unchanged.
  CurrentSettingsFile = path;
  SettingsChanged = false;
  caption = SettingsCaption(path, DefaultSettingsFile);
  return true;
}

QString SaveFailureMessage(const QString& path, const QString& reason) {
  return QStringLiteral("The Settings Could Not Be Saved To %1 (%2)").arg(QDir::toNativeSeparators(path), reason);
}

SaveResult SettingsDocument::SaveMySettings(const QString& path) {
  SaveResult result;
  if (path.isEmpty()) {
    result.error = QStringLiteral("no file name");
    return result;
  }
  // The folder is created if needed, and QSaveFile writes to a temporary file that commit() moves
  // into place, so a failure leaves any older file unchanged.
  QDir().mkpath(QFileInfo(path).absolutePath());
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) {
    result.error = SaveFailureMessage(path, file.errorString());
    return result;
  }
  const QByteArray bytes = SettingsFileBytes(settings);
  // A short write and a failed commit both give the message built from errorString.
  if (file.write(bytes) != bytes.size() || !file.commit()) {
    result.error = SaveFailureMessage(path, file.errorString());
    file.cancelWriting();
    return result;
  }
  // Only success clears the flag; CurrentSettingsFile is not changed here.
  SettingsChanged = false;
  result.ok = true;
  return result;
}

SettingsDocument::CloseDecision SettingsDocument::QueryAppClose(CloseQuestions& questions) {
  // Unchanged settings end the program without a question.
  if (!SettingsChanged) return CloseDecision::EndProgram;
  switch (questions.AskSave()) {
    case CloseAnswer::No:
      return CloseDecision::EndProgram;
    case CloseAnswer::Cancel:
      return CloseDecision::KeepRunning;
    case CloseAnswer::Yes:
      break;
  }
  // The default file is saved without a dialog; any other file is asked for, starting from the
  // current file's name.
  const QString path = SaveGoesToDefaultFile() ? DefaultSettingsFile : questions.AskSavePath(CurrentSettingsFile);
  if (path.isEmpty()) return CloseDecision::KeepRunning;  // the dialog was cancelled: keep the changes
  const SaveResult saved = SaveMySettings(path);
  if (!saved.ok) {
    // After a failed save the program keeps running, so the changes are not lost.
    questions.ShowError(saved.error);
    return CloseDecision::KeepRunning;
  }
  return CloseDecision::EndProgram;
}

}  // namespace fenwright
