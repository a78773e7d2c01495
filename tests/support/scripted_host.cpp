/*
 * Answers the run's questions from the prepared lists, each taken from the front, after logging
 * the question in questions as title, text and, for input boxes, the current value in brackets.
 */
#include "support/scripted_host.h"

namespace fenwright::test {

std::optional<QString> ScriptedHost::AskPassword(const QString& prompt, const QString& title, const QString& current) {
  questions << title + ": " + prompt + " [" + current + "]";
  return passwords.isEmpty() ? QString() : passwords.takeFirst();
}

StructureAnswer ScriptedHost::AskStructure(const QString& title, const QString& text) {
  questions << title + ": " + text;
  return structureAnswers.isEmpty() ? StructureAnswer::No : structureAnswers.takeFirst();
}

std::optional<QString> ScriptedHost::AskText(const QString& prompt, const QString& title, const QString& current) {
  questions << title + ": " + prompt + " [" + current + "]";
  // Once texts runs out, the box counts as cancelled (nullopt), whereas AskPassword gives an empty
  // password instead.
  if (texts.isEmpty()) return std::nullopt;
  return texts.takeFirst();
}

bool ScriptedHost::AskRetry(const QString& text) {
  questions << text;
  return retryAnswers.isEmpty() ? false : retryAnswers.takeFirst();
}

}  // namespace fenwright::test
