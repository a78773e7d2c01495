#include "export/error_policy.h"

#include "base/run_error.h"
#include "engines/database.h"
#include "export/run_host.h"

#include <climits>

namespace fenwright {

RunErrorPolicy::RunErrorPolicy(RunHost& host, const Clock& clock, UserOptions options, QString sourceName)
    : host_(host), reporter_(host, clock, options), sourceName_(std::move(sourceName)) {}

QString StructureQuestionText(const Extraction::Place& place) {
  return QStringLiteral(
             "The Database Structure Is Not Quite What The Program Expected - Have You Selected The Correct Data "
             "Source (Last Field = ") +
         place.field + QStringLiteral(", Last Query = ") + place.query +
         QStringLiteral(", Click Cancel To Track More Errors)");
}

RunErrorPolicy::Action RunErrorPolicy::Report(qint64 number, const QString& description) {
  if (!(number > 0 && number < INT_MAX && IsLockingError(static_cast<int>(number)))) ++errorsReported_;
  return reporter_.ReportError(QStringLiteral("MainForm:CreateFiles"), number, description) ? Action::Retry
                                                                                            : Action::GoOn;
}

RunErrorPolicy::Action RunErrorPolicy::HandleCurrentException(const Extraction::Place& place) {
  try {
    throw;
  } catch (const DatabaseError& e) {
    switch (e.kind()) {
      case DbErrorKind::EndOfInput:
        return Action::GoOn;
      case DbErrorKind::PathNotValid:
        host_.ShowMessage(QStringLiteral("Cannot Find The Recorder Data"), QStringLiteral("Help"));
        return Action::WrapUp;
      case DbErrorKind::NotADatabase:
        host_.ShowMessage(QStringLiteral("Unrecognised Database Format - Please Check"), QStringLiteral("Help"));
        return Action::WrapUp;
      case DbErrorKind::ReaderFailed:
        ++errorsReported_;
        host_.ShowMessage(e.description(), QStringLiteral("Help"));
        return Action::WrapUp;
      case DbErrorKind::FieldMissing:
      case DbErrorKind::TableMissing:
      case DbErrorKind::ObjectOpen: {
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
        return Action::WrapUp;
      }
      default:
        return Report(e.number(), e.description());
    }
  } catch (const RunError& e) {
    return Report(e.number(), e.description());
  } catch (const std::bad_alloc&) {
    return Report(7, QStringLiteral("Out of memory"));
  } catch (const std::exception& e) {
    return Report(51, QString::fromLocal8Bit(e.what()));
  } catch (...) {
    return Report(51, QStringLiteral("Internal error"));
  }
}

}  // namespace fenwright
