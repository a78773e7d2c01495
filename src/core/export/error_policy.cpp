/*
 * Maps a RunError to one of three actions by its kind. End of input goes on. A missing source, an
 * unknown format or a failed reader shows a message and wraps up. Structure faults ask the user.
 * Anything else goes to the error reporter, whose answer picks retry or go on. The policy keeps
 * two pieces of state between calls: a count of reported errors and whether structure questions
 * have been silenced.
 */
#include "export/error_policy.h"

#include "export/run_host.h"

#include <climits>

namespace fenwright {

RunErrorPolicy::RunErrorPolicy(RunHost& host, const Clock& clock, UserOptions options, QString sourceName)
    : host_(host), reporter_(host, clock, options), sourceName_(std::move(sourceName)) {}

QString StructureQuestionText(const ErrorPlace& place) {
  return QStringLiteral(
             "The Database Structure Is Not Quite What The Program Expected - Have You Selected The Correct Data "
             "Source (Last Field = ") +
         place.field + QStringLiteral(", Last Query = ") + place.query +
         QStringLiteral(", Click Cancel To Track More Errors)");
}

RunErrorPolicy::Action RunErrorPolicy::Report(qint64 number, const QString& description) {
  // Every error counts except a locking error. The range check keeps the cast to int from changing
  // the number, so 0, negatives and numbers beyond int always count.
  if (!(number > 0 && number < INT_MAX && IsLockingError(static_cast<int>(number)))) ++errorsReported_;
  return reporter_.ReportError(QStringLiteral("MainForm:CreateFiles"), number, description) ? Action::Retry
                                                                                            : Action::GoOn;
}

RunErrorPolicy::Action RunErrorPolicy::HandleCurrentException(const ErrorPlace& place) {
  return Handle(CurrentError().At(place));
}

RunErrorPolicy::Action RunErrorPolicy::Handle(const RunError& e) {
  switch (e.kind()) {
    case ErrorKind::EndOfInput:
      return Action::GoOn;
    case ErrorKind::PathNotValid:
      host_.ShowMessage(QStringLiteral("Cannot Find The Recorder Data"), QStringLiteral("Help"));
      return Action::WrapUp;
    case ErrorKind::NotADatabase:
      host_.ShowMessage(QStringLiteral("Unrecognised Database Format - Please Check"), QStringLiteral("Help"));
      return Action::WrapUp;
    case ErrorKind::ReaderFailed:
      // Counted because its message is shown to the user, though it never reaches the reporter.
      ++errorsReported_;
      host_.ShowMessage(e.message(), QStringLiteral("Help"));
      return Action::WrapUp;
    case ErrorKind::FieldMissing:
    case ErrorKind::TableMissing:
    case ErrorKind::ObjectOpen:
      return AskStructure(e.where());
    default:
      return Report(e.number(), e.message());
  }
}

RunErrorPolicy::Action RunErrorPolicy::AskStructure(const ErrorPlace& place) {
  // Once the user has answered Yes, later structure faults go on without asking again.
  if (structureErrorsSilenced_) return Action::GoOn;
  switch (host_.AskStructure(sourceName_, StructureQuestionText(place))) {
    case StructureAnswer::Yes:
      structureErrorsSilenced_ = true;
      return Action::GoOn;
    case StructureAnswer::Cancel:
      return Action::GoOn;
    case StructureAnswer::No:
      return Action::WrapUp;
  }
  // Reached only if the host answers with something outside the three values.
  return Action::WrapUp;
}

}  // namespace fenwright
