/*
 * Builds RunErrors. A kind given no number gets DefaultErrorNumber's, a file failure becomes
 * disk-full or access by the system's text, and CurrentError sorts the exception in flight into a
 * RunError.
 */
#include "base/run_error.h"

#include <QFileDevice>
#include <new>

namespace fenwright {

int DefaultErrorNumber(ErrorKind kind) {
  switch (kind) {
    case ErrorKind::PasswordRefused: return 3031;
    case ErrorKind::PathNotValid: return 3044;
    case ErrorKind::NotADatabase: return 3343;
    case ErrorKind::TableMissing: return 3078;
    case ErrorKind::FieldMissing: return 3265;
    case ErrorKind::ConnectionClosed: return error_number::kConnectionUnusable;
    case ErrorKind::ObjectOpen: return 3705;
    case ErrorKind::Locked: return 3260;
    case ErrorKind::EndOfInput: return 62;
    case ErrorKind::ConnectFailed: return -2147467259;  // 0x80004005
    case ErrorKind::ReaderFailed: return error_number::kJetIoError;
    case ErrorKind::FileNotFound: return 53;
    case ErrorKind::DiskFull: return 61;
    case ErrorKind::FileAccess: return 75;
    case ErrorKind::PathNotFound: return 76;
    case ErrorKind::InvalidUseOfNull: return 94;
    // SortFailed shares 61 with DiskFull, as a sort fails when its work files cannot be written.
    case ErrorKind::SortFailed: return 61;
    case ErrorKind::Other: return 0;
  }
  return 0;
}

RunError::RunError(ErrorKind kind, QString message, int number)
    : std::runtime_error(message.toStdString()),
      kind_(kind),
      message_(std::move(message)),
      number_(number != 0 ? number : DefaultErrorNumber(kind)) {}

RunError FileError(const QFileDevice& file, const QString& path) {
  const QString reason = file.errorString();
  // Disk-full is told from the error text alone; a reason worded otherwise falls through to
  // FileAccess (75).
  if (reason.contains(QLatin1String("No space left on device"), Qt::CaseInsensitive))
    return RunError(ErrorKind::DiskFull, QStringLiteral("Disk full (%1: %2)").arg(path, reason));
  return RunError(ErrorKind::FileAccess, QStringLiteral("Path/File access error (%1: %2)").arg(path, reason));
}

RunError CurrentError() {
  try {
    // A bare throw needs an exception being handled, so this works only inside a catch block.
    // RunError and bad_alloc are caught before std::exception, since both derive from it.
    throw;
  } catch (const RunError& e) {
    return e;
  } catch (const std::bad_alloc&) {
    return RunError(ErrorKind::Other, QStringLiteral("Out of memory"), error_number::kOutOfMemory);
  } catch (const std::exception& e) {
    return RunError(ErrorKind::Other, QString::fromLocal8Bit(e.what()), error_number::kInternalError);
  } catch (...) {
    return RunError(ErrorKind::Other, QStringLiteral("Internal error"), error_number::kInternalError);
  }
}

}  // namespace fenwright
