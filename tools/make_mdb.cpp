// fenwright-make-mdb: writes Access databases for tests, demos and benchmarks: tables
// from tab-separated files, and generated Marlpit and Recorder 2002 / 2000 databases.
#include "support/marlpit_fixture.h"
#include "support/mdb_writer.h"
#include "support/recorder_generator.h"
#include "tsv_tables.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <cstdio>
#include <filesystem>

using namespace fenwright;
using namespace fenwright::test;

namespace {

// Printed to stderr by Usage for a wrong command line, and to stdout ahead of kHelp and the table
// format for --help.
const char* const kUsage =
    R"(usage: fenwright-make-mdb tables FILE TSV... [--password P]
       fenwright-make-mdb marlpit FILE ROWS [--password P]
       fenwright-make-mdb recorder2002 FOLDER OCCURRENCES [--password P]
       fenwright-make-mdb recorder2000 FOLDER OCCURRENCES [--password P]
       fenwright-make-mdb --help
)";

const char* const kHelp = R"(
Writes Access (Jet 4) databases for tests, demos and benchmarks.

  tables FILE TSV...     one database FILE with a table per TSV file (format below)
  marlpit FILE ROWS      a Marlpit site database (MAIN and USERDATA), ROWS records
  recorder2002 FOLDER OCCURRENCES
                         a generated Recorder 2002 database: FOLDER/NBNDATA.MDB with
                         OCCURRENCES taxon occurrences (about one sample per five, one
                         determination each, 0-3 data rows) and the species dictionary
                         FOLDER/NBNDICT.MDB; the same count gives the same files
  recorder2000 FOLDER OCCURRENCES
                         the same as Recorder 2000: one FOLDER/NBNDATA.MDB that holds the
                         dictionary tables too
  --password P           the database password (of NBNDATA.MDB for Recorder databases)

A file is replaced only once it is written whole: after an error no file is left and an
earlier file of the same name is as it was. Exit status: 0 written, 1 a fault in the
input or while writing, 2 a wrong command line.

)";

// Returns 2, the exit status for a wrong command line, so main can simply return Usage().
int Usage() {
  std::fputs(kUsage, stderr);
  return 2;
}

// Prefixes the tool name and returns 1, the exit status for a fault in the input or while writing.
int Failed(const QString& message) {
  std::fprintf(stderr, "fenwright-make-mdb: %s\n", qPrintable(message));
  return 1;
}

// The files of one command: each is written under a temporary name beside its target
// and renamed over it when all are written; otherwise the temporary files are removed.
class Outputs {
 public:
  // Removes every temporary file still listed. After a successful Commit the list is empty, so
  // nothing is removed; on any early return from main (Usage, Failed or a writer error) the
  // half-written files disappear.
  ~Outputs() {
    for (const auto& [target, temporary] : files_) QFile::remove(temporary);
  }

  // The temporary file is made in the target's own folder, so the later rename stays within one
  // file system. Auto-removal is turned off because the QTemporaryFile object is destroyed on
  // return while its file must survive until Commit or the destructor. An empty result means no
  // file could be made there.
  QString Add(const QString& target) {
    QTemporaryFile reserve(QFileInfo(target).absolutePath() + QStringLiteral("/.fenwright-make-mdb-XXXXXX"));
    reserve.setAutoRemove(false);
    if (!reserve.open()) return {};
    files_ << std::pair{target, reserve.fileName()};
    return reserve.fileName();
  }

  // Names the target instead of its temporary file in a message.
  QString Named(QString message) const {
    // Writers report errors under the temporary path they were given; each temporary name is
    // replaced by its target so the user sees the real file name.
    for (const auto& [target, temporary] : files_) message.replace(temporary, target);
    return message;
  }

  // Renames in the order the files were added and stops at the first failure, returning "target:
  // reason". Temporaries not yet renamed stay listed and are removed by the destructor; the list
  // is cleared only when all renames succeed.
  QString Commit() {
    for (const auto& [target, temporary] : files_) {
      // A temporary file is private to its owner; the database is not.
      QFile::setPermissions(temporary, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
                                           QFileDevice::WriteUser | QFileDevice::ReadGroup | QFileDevice::ReadOther);
      std::error_code error;
      // The error_code overload reports failure instead of throwing, and the rename replaces an
      // existing target in one step.
      std::filesystem::rename(QFile::encodeName(temporary).toStdString(), QFile::encodeName(target).toStdString(), error);
      if (error) return target + QStringLiteral(": ") + QString::fromStdString(error.message());
    }
    files_.clear();
    return {};
  }

 private:
  QList<std::pair<QString, QString>> files_;
};

// Accepts only a whole number of zero or more: "0" gives an empty generated database, while "-1",
// "abc" or "" give nullopt, and the callers treat that as a wrong command line.
std::optional<qint64> Count(const QString& text) {
  bool ok = false;
  const qint64 n = text.toLongLong(&ok);
  if (!ok || n < 0) return std::nullopt;
  return n;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QStringList args = app.arguments().mid(1);
  // Help is looked for anywhere on the line and wins before any other check, so "marlpit --help"
  // prints help rather than an error.
  if (args.contains("--help") || args.contains("-h")) {
    std::fputs(kUsage, stdout);
    std::fputs(kHelp, stdout);
    std::fputs(tools::kTsvFormat, stdout);
    return 0;
  }
  MdbWriter::Options options;
  // Only the first --password is taken out together with the word after it, wherever it stands:
  // "marlpit a.mdb 10 --password x" leaves [marlpit, a.mdb, 10]. A trailing --password with no
  // value is a usage error.
  const qsizetype at = args.indexOf("--password");
  if (at >= 0) {
    if (at + 1 >= args.size()) return Usage();
    options.password = args[at + 1];
    args.remove(at, 2);
  }
  // Each command needs a name and two operands; for tables this means FILE plus at least one TSV.
  if (args.size() < 3) return Usage();
  const QString command = args[0];
  Outputs outputs;
  QString error;

  if (command == "tables") {
    const QString file = outputs.Add(args[1]);
    if (file.isEmpty()) return Failed(args[1] + QStringLiteral(": cannot write in its folder"));
    error = tools::WriteTsvTables(file, args.mid(2), options);
  } else if (command == "marlpit") {
    const std::optional<qint64> rows = Count(args[2]);
    // Exactly FILE and ROWS must remain once the password is removed; any extra word is a usage
    // error.
    if (args.size() != 3 || !rows) return Usage();
    const QString file = outputs.Add(args[1]);
    if (file.isEmpty()) return Failed(args[1] + QStringLiteral(": cannot write in its folder"));
    WriteMarlpitDatabase(file, *rows, GeneratedMarlpitRow, options, &error);
  } else if (command == "recorder2002" || command == "recorder2000") {
    const std::optional<qint64> occurrences = Count(args[2]);
    if (args.size() != 3 || !occurrences) return Usage();
    const QDir folder(args[1]);
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(folder.path())) return Failed(args[1] + QStringLiteral(": cannot make the folder"));
    const bool r2002 = command == "recorder2002";
    const QString data = outputs.Add(folder.filePath("NBNDATA.MDB"));
    // Recorder 2000 keeps its dictionary inside NBNDATA.MDB, so no second file is reserved and an
    // empty dictionary path is passed on.
    const QString dictionary = r2002 ? outputs.Add(folder.filePath("NBNDICT.MDB")) : QString();
    if (data.isEmpty() || (r2002 && dictionary.isEmpty())) return Failed(args[1] + QStringLiteral(": cannot write in it"));
    error = WriteGeneratedRecorder(r2002 ? RecorderVersion::Recorder2002 : RecorderVersion::Recorder2000, *occurrences, data,
                                   dictionary, options.password);
  } else {
    return Usage();
  }
  // Files are committed only when the writer reported nothing; otherwise the Outputs destructor
  // removes the temporaries when main returns.
  if (error.isEmpty()) error = outputs.Commit();
  return error.isEmpty() ? 0 : Failed(outputs.Named(error));
}
