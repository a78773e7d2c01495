/*
 * Routes every message box, text input, file dialog and folder dialog through one scriptable path.
 * Each call builds a DialogRequest and offers it to ScriptedAnswer: an answer queued by
 * SetNextAnswer is used in order, in scripted mode an unanswered request gets the answer that
 * Escape would give, and otherwise the real Qt dialog opens. Every request is recorded for
 * TakeAsked. The folder of the last chosen file is kept in the same static Script for later file
 * dialogs until Reset. DialogPrompts maps the Prompts questions onto these calls.
 */
#include "dialogs.h"

#include "base/paths.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QApplication>
#include <QFontMetrics>
#include <QInputDialog>
#include <QLineEdit>
#include <algorithm>
#include <utility>

namespace fenwright::gui {
namespace {

// The answers waiting and what was asked. Used on the window's thread only.
struct Script {
  QList<DialogAnswer> answers;
  QList<DialogRequest> asked;
  bool scripted = false;
  QString lastFolder;  // where the last file was chosen
};

Script& TheScript() {
  // One instance for the program's life, made on first use.
  static Script script;
  return script;
}

// The answer to a request when one waits or answers are scripted; nothing when the
// dialog is to be shown.
std::optional<DialogAnswer> ScriptedAnswer(DialogRequest request) {
  Script& script = TheScript();
  if (!script.answers.isEmpty()) {
    // Queued answers are used first, whether scripted mode is on or not; whileOpen runs with the
    // request as though the dialog were showing.
    const DialogAnswer answer = script.answers.takeFirst();
    script.asked.append(request);
    if (answer.whileOpen) answer.whileOpen(request);
    return answer;
  }
  // Not scripted and nothing queued: the request is recorded, and nullopt tells the caller to show
  // the real dialog.
  if (!script.scripted) {
    script.asked.append(request);
    return std::nullopt;
  }
  // Scripted with nothing queued: the request is recorded as unanswered and the caller gets a
  // cancel.
  request.answered = false;
  script.asked.append(request);
  DialogAnswer cancel = DialogAnswer::Cancel();
  // Only messages get a button here; the other kinds keep DialogAnswer::Cancel as it is. For
  // example, Yes | No | Cancel gives Cancel, Yes | No gives No, and Ok alone gives Ok.
  if (request.kind == DialogKind::Message) {
    // What Escape gives: Cancel or No when offered, else the only button.
    if (request.buttons & QMessageBox::Cancel) cancel.button = QMessageBox::Cancel;
    else if (request.buttons & QMessageBox::No) cancel.button = QMessageBox::No;
    else if (request.buttons & QMessageBox::Ok) cancel.button = QMessageBox::Ok;
    else cancel.button = QMessageBox::NoButton;
  }
  return cancel;
}

// A width at which the window manager shows the whole title beside its buttons: the
// title in the title bar's font (a bold one on many desktops) and room for the icon and
// the buttons.
int InputBoxWidth(const QWidget& dialog, const QString& title) {
  QFont font = QApplication::font("QMdiSubWindowTitleBar");
  font.setBold(true);
  // Takes the wider of the two measures, because the title bar's font may differ from the
  // dialog's; three line heights plus 120 units more leave room for the icon and the buttons.
  const int titleWidth = std::max(QFontMetrics(font).horizontalAdvance(title), dialog.fontMetrics().horizontalAdvance(title));
  return titleWidth + 3 * dialog.fontMetrics().height() + 120;
}

std::optional<QString> FileDialog(QWidget* parent, DialogKind kind, const QString& title, const QString& filter,
                                  const QString& folder, const QString& fileName) {
  DialogRequest request;
  request.kind = kind;
  request.title = title;
  request.filter = filter;
  // The folder last chosen from, for the program's life, before the caller's default.
  QString& lastFolder = TheScript().lastFolder;
  // The remembered folder wins only while it is still a folder; otherwise DialogFolder checks the
  // caller's folder and falls back to the home folder.
  request.folder = !lastFolder.isEmpty() && QFileInfo(lastFolder).isDir() ? lastFolder : DialogFolder(folder);
  request.fileName = fileName;
  // A preset name with a folder of its own opens in that folder when it exists.
  if (HasFolder(fileName)) {
    const QFileInfo preset(NativePath(fileName));
    if (preset.absoluteDir().exists() && !preset.absolutePath().isEmpty()) request.folder = preset.absolutePath();
    request.fileName = preset.fileName();
  }
  auto remember = [&](const std::optional<QString>& chosen) {
    // The folder of every non-empty choice, whether scripted or shown, becomes the start of the
    // next file dialog.
    if (chosen && !chosen->isEmpty()) lastFolder = QFileInfo(NativePath(*chosen)).absolutePath();
    return chosen;
  };
  if (const auto answer = ScriptedAnswer(request)) return remember(answer->text);

  QFileDialog dialog(parent, title, request.folder);
  // The program's caption|patterns filter is turned into Qt's form; HideNameFilterDetails keeps
  // the patterns out of the names shown.
  dialog.setNameFilters(QtNameFilters(filter));
  dialog.setOption(QFileDialog::HideNameFilterDetails);
  if (kind == DialogKind::OpenFile) {
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
  } else {
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);  // asks before replacing a file
  }
  if (!request.fileName.isEmpty()) dialog.selectFile(request.fileName);
  // A cancelled dialog, or one with no selection, gives nullopt and leaves the remembered folder
  // unchanged.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return remember(dialog.selectedFiles().first());
}

}  // namespace

QMessageBox::StandardButton Dialogs::Message(QWidget* parent, QMessageBox::Icon icon, const QString& title,
                                             const QString& text, QMessageBox::StandardButtons buttons,
                                             QMessageBox::StandardButton defaultButton) {
  DialogRequest request;
  request.kind = DialogKind::Message;
  request.icon = icon;
  request.title = title;
  request.text = text;
  request.buttons = buttons;
  request.defaultButton = defaultButton;
  if (const auto answer = ScriptedAnswer(request)) return answer->button;

  QMessageBox box(icon, title, text, buttons, parent);
  // With NoButton, no default is set and the box's own choice stands.
  if (defaultButton != QMessageBox::NoButton) box.setDefaultButton(defaultButton);
  box.exec();
  return box.standardButton(box.clickedButton());
}

std::optional<QString> Dialogs::Input(QWidget* parent, const QString& prompt, const QString& title,
                                      const QString& initialText, bool masked) {
  DialogRequest request;
  request.kind = DialogKind::Input;
  request.title = title;
  request.text = prompt;
  request.initialText = initialText;
  request.masked = masked;
  if (const auto answer = ScriptedAnswer(request)) return answer->text;

  QInputDialog dialog(parent);
  dialog.setWindowTitle(title);
  dialog.setLabelText(prompt);
  dialog.setTextEchoMode(masked ? QLineEdit::Password : QLineEdit::Normal);
  dialog.setTextValue(initialText);
  // The dialog's layout sets its least width from its contents: the text box is made
  // wide enough for the title to show.
  if (auto* edit = dialog.findChild<QLineEdit*>()) edit->setMinimumWidth(InputBoxWidth(dialog, title) - 24);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.textValue();
}

std::optional<QString> Dialogs::OpenFile(QWidget* parent, const QString& title, const QString& filter,
                                         const QString& folder, const QString& fileName) {
  return FileDialog(parent, DialogKind::OpenFile, title, filter, folder, fileName);
}

std::optional<QString> Dialogs::SaveFile(QWidget* parent, const QString& title, const QString& filter,
                                         const QString& folder, const QString& fileName) {
  return FileDialog(parent, DialogKind::SaveFile, title, filter, folder, fileName);
}

std::optional<QString> Dialogs::ChooseFolder(QWidget* parent, const QString& title, const QString& folder) {
  DialogRequest request;
  request.kind = DialogKind::Folder;
  request.title = title;
  const QString& lastFolder = TheScript().lastFolder;
  const QFileInfo preset(NativePath(folder));
  // Order of preference: the caller's folder when it exists, then the folder of the last chosen
  // file, then the home folder; the folder chosen here is not remembered.
  request.folder = !folder.isEmpty() && preset.isDir() ? QDir::cleanPath(preset.absoluteFilePath())
                   : !lastFolder.isEmpty() && QFileInfo(lastFolder).isDir() ? lastFolder
                                                                             : QDir::homePath();
  if (const auto answer = ScriptedAnswer(request)) return answer->text;
  QFileDialog dialog(parent, title, request.folder);
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOption(QFileDialog::ShowDirsOnly);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().first();
}

void Dialogs::SetNextAnswer(const DialogAnswer& answer) { TheScript().answers.append(answer); }
void Dialogs::SetScripted(bool scripted) { TheScript().scripted = scripted; }
// Hands back the requests made so far and empties the list, so each call sees only the new ones.
QList<DialogRequest> Dialogs::TakeAsked() { return std::exchange(TheScript().asked, {}); }
int Dialogs::PendingAnswers() { return int(TheScript().answers.size()); }
// Scripted mode is left as it is; only the queue, the record and the remembered folder are
// cleared.
void Dialogs::Reset() {
  TheScript().answers.clear();
  TheScript().asked.clear();
  TheScript().lastFolder.clear();
}

QStringList QtNameFilters(const QString& filter) {
  QStringList out;
  const QStringList parts = filter.split(QLatin1Char('|'));
  // Parts pair up as caption, then patterns; a trailing caption with no patterns is dropped.
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QStringList patterns;
    for (const QString& pattern : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
      const QString p = pattern.trimmed();
      // Example: PDF Files *.pdf|*.pdf|All Files *.*|*.* gives PDF Files *.pdf (*.pdf) and All
      // Files *.* (*).
      if (p == QLatin1String("*.*")) {
        patterns << QStringLiteral("*");
        continue;
      }
      patterns << p;
      // An upper-case pattern gains its lower-case twin, so *.PDF becomes *.PDF *.pdf.
      if (p.toLower() != p) patterns << p.toLower();
    }
    out << parts[i] + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
  }
  return out;
}

QString DialogFolder(const QString& folder) {
  if (!folder.isEmpty()) {
    const QFileInfo info(NativePath(folder));
    // A folder that does not exist, or a path that names a file, falls back to the home folder.
    if (info.isDir()) return QDir::cleanPath(info.absoluteFilePath());
  }
  return QDir::homePath();
}

void DialogPrompts::ShowMessage(const QString& text, const QString& title) {
  Dialogs::Message(parent_, QMessageBox::Information, title, text);
}

bool DialogPrompts::AskRetry(const QString& text) {
  // Only Retry counts as yes; Cancel or any other button gives false.
  return Dialogs::Message(parent_, QMessageBox::Information, QStringLiteral("Help"), text,
                          QMessageBox::Retry | QMessageBox::Cancel) == QMessageBox::Retry;
}

std::optional<QString> DialogPrompts::AskPassword(const QString& prompt, const QString& title,
                                                  const QString& current) {
  return Dialogs::Input(parent_, prompt, title, current, true);
}

std::optional<QString> DialogPrompts::AskText(const QString& prompt, const QString& title, const QString& current) {
  return Dialogs::Input(parent_, prompt, title, current);
}

StructureAnswer DialogPrompts::AskStructure(const QString& title, const QString& text) {
  switch (Dialogs::Message(parent_, QMessageBox::Question, title, text,
                           QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::No)) {
    case QMessageBox::Yes: return StructureAnswer::Yes;
    case QMessageBox::Cancel: return StructureAnswer::Cancel;
    default: return StructureAnswer::No;
  }
}

}  // namespace fenwright::gui
