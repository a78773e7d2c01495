#pragma once
// The one error type of the core. Whatever fails on the way of a run, a list or a tool
// (a database refusing a password, a missing table, a file that cannot be written, a
// value that cannot be converted, a sort that cannot finish) is thrown as a RunError:
// the situation it names (kind), the number the error report shows (the database
// engine's own number, or the one the recording program gave the situation), a
// message, and where the failure happened as far as the run knows it. The error
// policies (the run's, the lists') decide on the kind; nothing else needs to tell
// failures apart.
#include <QString>
#include <stdexcept>

class QFileDevice;

namespace fenwright {

enum class ErrorKind {
  // Database situations (the numbers are those of Jet and ADO).
  PasswordRefused,   // Jet 3031
  PathNotValid,      // Jet 3044
  NotADatabase,      // Jet 3343
  TableMissing,      // Jet 3078
  FieldMissing,      // 3265 (both engines), Jet 3061
  ConnectionClosed,  // ADO 3704, 3709
  ObjectOpen,        // ADO 3705
  Locked,            // the Jet locking numbers
  EndOfInput,        // 62, input past the end of a text file
  ConnectFailed,     // ADO's general failure on opening a connection
  ReaderFailed,      // the process reading an Access file crashed, hung or was stopped
  // Files and values.
  FileNotFound,      // 53
  DiskFull,          // 61
  FileAccess,        // 75, "Path/File access error"
  PathNotFound,      // 76
  InvalidUseOfNull,  // 94
  SortFailed,        // the work-file sort could not write or read its files (61, as the disk is full)
  Other,             // anything else; its number says what
};

// Numbers the error report shows for failures of no kind of their own.
namespace error_number {
inline constexpr int kOutOfMemory = 7;
inline constexpr int kInternalError = 51;
inline constexpr int kUnsupportedValueType = 1001;  // a registry value of a type not read
inline constexpr int kNoCurrentRecord = 3021;
inline constexpr int kFileNotFoundByJet = 3024;
inline constexpr int kJetIoError = 3043;             // a disk or network error of the Access engine
inline constexpr int kSyntaxError = 3075;
inline constexpr int kDatabaseClosed = 3420;
inline constexpr int kNoEngine = 3251;               // the operation is not supported here
inline constexpr int kObjectClosed = 3704;           // ADO: the operation needs an open object
inline constexpr int kConnectionUnusable = 3709;     // ADO: the connection is closed or not usable
}  // namespace error_number

// Where the extraction was when a table or field was missing: the last field it asked
// for and the last query it ran (empty where a source does not keep them).
struct ErrorPlace {
  QString field;
  QString query;
};

class RunError : public std::runtime_error {
 public:
  // number 0: the kind's own number (DefaultErrorNumber).
  RunError(ErrorKind kind, QString message, int number = 0);

  ErrorKind kind() const { return kind_; }
  int number() const { return number_; }
  const QString& message() const { return message_; }
  const ErrorPlace& where() const { return where_; }
  RunError& At(ErrorPlace place) {
    where_ = std::move(place);
    return *this;
  }

 private:
  ErrorKind kind_;
  QString message_;
  int number_;
  ErrorPlace where_;
};

// The number a kind is reported with when the thrower gave none.
int DefaultErrorNumber(ErrorKind kind);

// A file that could not be opened, read or written, named with the system's reason:
// "Path/File access error (PATH: REASON)", or error 61 when the disk is full.
RunError FileError(const QFileDevice& file, const QString& path);

// Inside a catch block: the failure being handled as a RunError. Out of memory is
// number 7, another exception an internal error (51) with its text.
RunError CurrentError();

}  // namespace fenwright
