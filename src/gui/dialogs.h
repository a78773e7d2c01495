#pragma once
// Every message box, input box and file dialog of the program goes through Dialogs, so
// that tests can answer them in advance (Dialogs::SetNextAnswer) instead of waiting for a
// person. A dialog with no answer waiting is shown to the user, unless answers are
// scripted (SetScripted): then it gives the cancel answer and is recorded as unanswered.
#include "app/prompts.h"

#include <QList>
#include <QMessageBox>
#include <QString>
#include <functional>
#include <optional>

class QWidget;

namespace fenwright::gui {

enum class DialogKind { Message, Input, OpenFile, SaveFile, Folder };

// What a dialog asks, as it would be shown.
struct DialogRequest {
  DialogKind kind = DialogKind::Message;
  QString title;
  QString text;  // the message or the input box's prompt
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QMessageBox::StandardButtons buttons = QMessageBox::Ok;
  QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
  QString initialText;  // the input box's default answer
  bool masked = false;  // the input box hides what is typed (a password)
  // File dialogs: the filter as "Description|patterns|Description|patterns", the folder
  // they open in (a native folder that exists) and the file name they offer.
  QString filter;
  QString folder;
  QString fileName;
  bool answered = true;  // false: scripted answers had run out
};

struct DialogAnswer {
  QMessageBox::StandardButton button = QMessageBox::NoButton;  // message boxes
  std::optional<QString> text;  // input boxes and file dialogs; none is Cancel
  // Runs while the dialog "is open", before the answer is given: what a person would
  // see and do meanwhile (the window behind it, a click elsewhere).
  std::function<void(const DialogRequest&)> whileOpen;

  static DialogAnswer Button(QMessageBox::StandardButton b) { return {b, std::nullopt, {}}; }
  static DialogAnswer Text(const QString& t) { return {QMessageBox::Ok, t, {}}; }
  static DialogAnswer Cancel() { return {QMessageBox::Cancel, std::nullopt, {}}; }
};

class Dialogs {
 public:
  static QMessageBox::StandardButton Message(QWidget* parent, QMessageBox::Icon icon, const QString& title,
                                             const QString& text,
                                             QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                             QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
  // The one-line input box; nothing when cancelled. masked: a password box, whose text
  // (the initial one too) shows as dots. The box is wide enough for its whole title.
  static std::optional<QString> Input(QWidget* parent, const QString& prompt, const QString& title,
                                      const QString& initialText, bool masked = false);
  // The open dialog accepts existing files only; the save dialog asks before replacing
  // a file. They open in the folder a file was last chosen from (for the program's
  // life), else in folder, a folder as the settings name it ("C:\DMAPW\" or a native
  // one) when it exists, else in the home folder. fileName may carry a folder of its
  // own, which is used instead when it exists. Nothing when cancelled.
  static std::optional<QString> OpenFile(QWidget* parent, const QString& title, const QString& filter,
                                         const QString& folder, const QString& fileName);
  static std::optional<QString> SaveFile(QWidget* parent, const QString& title, const QString& filter,
                                         const QString& folder, const QString& fileName);
  // A folder to write into (it may be made in the dialog): opens at `folder` when it
  // exists, else where a file was last chosen, else in the home folder.
  static std::optional<QString> ChooseFolder(QWidget* parent, const QString& title, const QString& folder);

  // ---- for tests ----
  // Answers used in order by the next dialogs, whatever their kind.
  static void SetNextAnswer(const DialogAnswer& answer);
  // Scripted: a dialog without an answer waiting is not shown; it answers as Cancel
  // would (the default button of a message box) and is recorded as unanswered.
  static void SetScripted(bool scripted);
  // The dialogs asked since the last call, oldest first.
  static QList<DialogRequest> TakeAsked();
  static int PendingAnswers();
  // Forgets the answers, what was asked and the folder last chosen from.
  static void Reset();
};

// A filter "Setup Files|*.INI|All Files *.*|*.*" as Qt's file dialogs read it. Patterns
// in capitals also match the same name in small letters; "*.*" matches every file.
QStringList QtNameFilters(const QString& filter);
// The folder a file dialog opens in: the native folder of a settings folder ("C:\DMAPW\"
// through the Wine prefix) when it exists, else the home folder.
QString DialogFolder(const QString& folder);

// The core's questions and messages, as dialogs over a window.
class DialogPrompts : public Prompts {
 public:
  explicit DialogPrompts(QWidget* parent) : parent_(parent) {}
  void ShowMessage(const QString& text, const QString& title) override;
  bool AskRetry(const QString& text) override;
  std::optional<QString> AskPassword(const QString& prompt, const QString& title, const QString& current) override;
  StructureAnswer AskStructure(const QString& title, const QString& text) override;
  std::optional<QString> AskText(const QString& prompt, const QString& title, const QString& current) override;

 private:
  QWidget* parent_;
};

}  // namespace fenwright::gui
