#pragma once
// The questions and messages the core puts to the user. The window shows them as
// dialogs, the command line answers them from its options, tests from a script; the
// code that asks does not know which.
#include <QString>
#include <optional>

namespace fenwright {

enum class StructureAnswer { Yes, No, Cancel };

class Prompts {
 public:
  virtual ~Prompts() = default;
  // An information message box.
  virtual void ShowMessage(const QString& text, const QString& title) = 0;
  // The locking question (Retry or Cancel); true for Retry.
  virtual bool AskRetry(const QString& text) = 0;
  // "Enter Password" / "Database Is Password Protected", the current password offered;
  // no value or an empty one gives up.
  virtual std::optional<QString> AskPassword(const QString& prompt, const QString& title, const QString& current) = 0;
  // The database structure question (Yes, No, Cancel; No is the default).
  virtual StructureAnswer AskStructure(const QString& title, const QString& text) = 0;
  // A one-line input box with a default text; no value when cancelled.
  virtual std::optional<QString> AskText(const QString& prompt, const QString& title, const QString& current) {
    (void)prompt;
    (void)title;
    (void)current;
    return std::nullopt;
  }
};

}  // namespace fenwright
