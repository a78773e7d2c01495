// fenwright-make-mdb end to end: tables from tab-separated files (read back with mdbtools
// and the Jet engine), the faults it reports instead of storing another value, and the
// generated Recorder 2002 / 2000 databases.
#include "engines/jet/jet_engine.h"
#include "engines/jet/jet_header.h"
#include "support/database_rows.h"
#include "support/mdbtools_check.h"
#include "support/recorder_generator.h"
#include "support/test_files.h"

#include <QDir>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

using namespace fenwright;
using namespace fenwright::test;

namespace {

// The outcome of one run of the database tool; exitCode stays -1 on a timeout or abnormal end, and
// both outputs are decoded as UTF-8.
struct ToolRun {
  int exitCode = -1;
  QString out, err;
};

// Runs the program named by FENWRIGHT_MAKE_MDB, waiting up to two minutes; a run that has not
// finished gives the default ToolRun.
ToolRun RunTool(const QStringList& arguments) {
  QProcess p;
  p.start(qEnvironmentVariable("FENWRIGHT_MAKE_MDB"), arguments);
  if (!p.waitForFinished(120000)) return {};
  return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
          QString::fromUtf8(p.readAllStandardError())};
}

// The values of one field in row order, as our engine reads them (Null apart from "").
QStringList Column(const QString& path, const QString& table, const QString& field) {
  // Opens the file with an empty password and reads the rows in the order the query returns them;
  // each value goes through Shown, which the cases below show gives "<null>" for Null and "true"
  // or "false" for YesNo.
  JetEngine engine;
  auto db = engine.Open(path, {});
  auto rs = db->Query("Select * From " + table);
  QStringList values;
  for (; !rs->AtEnd(); rs->MoveNext()) values << Shown(rs->Field(field));
  return values;
}

// On failure the single error text replaces the rows, so a comparison prints the reason instead of
// an empty list.
QStringList Exported(const QString& path, const QString& table) {
  QString error;
  const QStringList rows = MdbExportRows(path, table, &error);
  return error.isEmpty() ? rows : QStringList{error};
}

// Picks the column-th '|'-separated field of each exported row, counting from 0; a row with fewer
// fields gives an empty string.
QStringList Values(const QStringList& rows, int column) {
  QStringList values;
  for (const QString& row : rows) values << row.section('|', column, column);
  return values;
}

}  // namespace

class TestMakeMdb : public QObject {
  Q_OBJECT
 private slots:
  void help() {
    // Each fragment of the usage text must appear on standard output, with exit code 0.
    const ToolRun r = RunTool({"--help"});
    QCOMPARE(r.exitCode, 0);
    for (const char* part : {"tables FILE TSV...", "recorder2002 FOLDER OCCURRENCES", "NAME:TYPE", "Text(n)",
                             "\\N                 Null", "dd/mm/yyyy or yyyy-mm-dd", "FILE:LINE: column N (NAME)"})
      QVERIFY2(r.out.contains(QLatin1String(part)), part);
  }

  // Two files make two tables of one database, every type as mdbtools reads it.
  void tablesFromFiles() {
    QTemporaryDir dir;
    // SURVEY.tsv uses CR LF line ends and KINDS.tsv plain LF, and both must be read. A bare Text
    // column is made Text (255), as the schema check below shows.
    WriteBytes(dir.filePath("SURVEY.tsv"), "SURVEY_KEY:Text(16)\tITEM_NAME:Text\r\n"
                                           "LC00000100000001\tBird's Nest Survey\r\n"
                                           "LC00000100000002\tFen Ditch Survey\r\n");
    // Row 2 carries the escapes \n and \t and an escaped backslash before N, which must store a
    // backslash and N rather than Null; row 3 holds the lowest Long and highest Integer, Null in
    // NAME and SEEN and an empty NOTES.
    WriteBytes(dir.filePath("KINDS.tsv"),
               "ID:Long\tNAME:Text(13)\tNOTES:Memo\tSMALL:Integer\tAMOUNT:Double\tSEEN:DateTime\tFLAG:YesNo\n"
               "1\tBufo bufo\tshort note\t7\t2.5\t12/05/1998\tYes\n"
               "2\tBryum Hédw. 漢\tline\\none\\ttab \\\\N\t-32768\t-0.125\t2001-01-02 13:45:10\tfalse\n"
               "-2147483648\t\\N\t\t32767\t1e6\t\\N\t0\n");
    const QString path = dir.filePath("out.mdb");
    const ToolRun r = RunTool({"tables", path, dir.filePath("SURVEY.tsv"), dir.filePath("KINDS.tsv")});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    QString error;
    const QString schema = MdbSchema(path, &error);
    for (const char* part : {"[SURVEY_KEY]\t\t\tText (16)", "[ITEM_NAME]\t\t\tText (255)", "[ID]\t\t\tLong Integer",
                             "[NAME]\t\t\tText (13)", "[NOTES]\t\t\tMemo/Hyperlink", "[SMALL]\t\t\tInteger",
                             "[AMOUNT]\t\t\tDouble", "[SEEN]\t\t\tDateTime", "[FLAG]\t\t\tBoolean"})
      QVERIFY2(schema.contains(QLatin1String(part)), part);
    // mdbtools prints dates as yyyy-mm-dd hh:mm:ss, Yes/No as 1 and 0, and 1e6 as 1000000.
    QCOMPARE(Exported(path, "SURVEY"), (QStringList{"LC00000100000001|Bird's Nest Survey", "LC00000100000002|Fen Ditch Survey"}));
    QCOMPARE(Exported(path, "KINDS"),
             (QStringList{"1|Bufo bufo|short note|7|2.5|1998-05-12 00:00:00|1",
                          QString::fromUtf8("2|Bryum Hédw. 漢|line\none\ttab \\N|-32768|-0.125|2001-01-02 13:45:10|0"),
                          "-2147483648|||32767|1000000||0"}));
    // mdbtools prints Null and the empty text alike; the engine keeps them apart.
    QCOMPARE(Column(path, "KINDS", "NAME"), (QStringList{"Bufo bufo", QString::fromUtf8("Bryum Hédw. 漢"), "<null>"}));
    QCOMPARE(Column(path, "KINDS", "NOTES").last(), QString());
    QCOMPARE(Column(path, "KINDS", "SEEN").last(), QStringLiteral("<null>"));
  }

  // One cell of a one-row table, as the engine reads it back.
  void cells_data() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("stored");
    // Dates are day first with slashes or year first with dashes, and the time is optional:
    // "2000-02-29 14:30" gains 00 seconds.
    QTest::newRow("day-first date") << "DateTime" << "12/05/1998" << "1998-05-12 00:00:00";
    QTest::newRow("day-first date and time") << "DateTime" << "31/12/1999 23:59:59" << "1999-12-31 23:59:59";
    QTest::newRow("year-first date and minutes") << "DateTime" << "2000-02-29 14:30" << "2000-02-29 14:30:00";
    // 30/12/1899 is day 0 of the Access date count and must be stored as that date, not lost.
    QTest::newRow("Access's day 0") << "DateTime" << "30/12/1899" << "1899-12-30 00:00:00";
    QTest::newRow("date Null") << "DateTime" << "\\N" << "<null>";
    QTest::newRow("Long with a sign") << "Long" << "+2147483647" << "2147483647";
    // Type names are matched without regard to case, as "integer" shows; YesNo takes yes, TRUE and
    // 1 for true.
    QTest::newRow("Integer") << "integer" << "-12" << "-12";
    QTest::newRow("Double") << "Double" << ".5" << "0.5";
    QTest::newRow("Yes") << "YesNo" << "yes" << "true";
    QTest::newRow("True") << "YesNo" << "TRUE" << "true";
    QTest::newRow("1") << "YesNo" << "1" << "true";
    QTest::newRow("No") << "YesNo" << "No" << "false";
    // An empty cell in a Text column stays empty text, only \N is Null, and an escaped backslash
    // before N stores the two characters \N.
    QTest::newRow("empty text") << "Text" << "" << "";
    QTest::newRow("Null text") << "Text(5)" << "\\N" << "<null>";
    QTest::newRow("a backslash and N") << "Text(5)" << "\\\\N" << "\\N";
    // A text exactly as long as its Text(n) fits.
    QTest::newRow("text that fills its column") << "Text(9)" << "Bufo bufo" << "Bufo bufo";
    QTest::newRow("text with a quote") << "Text" << "Bird's Nest" << "Bird's Nest";
    QTest::newRow("empty memo") << "Memo" << "" << "";
  }
  void cells() {
    QFETCH(QString, type);
    QFETCH(QString, cell);
    QFETCH(QString, stored);
    QTemporaryDir dir;
    // A two-column table T whose single row has ID 1 and the cell in V, the value read back.
    WriteBytes(dir.filePath("T.tsv"), ("ID:Long\tV:" + type + "\n1\t" + cell + "\n").toUtf8());
    const ToolRun r = RunTool({"tables", dir.filePath("t.mdb"), dir.filePath("T.tsv")});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    QCOMPARE(Column(dir.filePath("t.mdb"), "T", "V"), QStringList{stored});
  }

  // A cell that is not a value of its column stops the tool with its place; nothing is
  // written, and a database written before under that name stays as it was.
  void faults_data() {
    QTest::addColumn<QByteArray>("content");  // of T.tsv, which follows a sound S.tsv
    QTest::addColumn<QString>("message");
    const QByteArray header = "ID:Long\tNAME:Text(8)\tSEEN:DateTime\tN:Double\tF:YesNo\tS:Integer\n";
    auto row = [&](const char* cells) { return header + "1\tBufo\t12/05/1998\t1.5\tYes\t3\n" + cells + "\n"; };
    // Dates need a two-digit day and month and a four-digit year, and must exist: 31/02/2001 and
    // month 13 in 05/13/1998 are refused.
    QTest::newRow("one-digit month") << row("2\tBufo\t12/5/1998\t1\tNo\t0") << "T.tsv:3: column 3 (SEEN): \"12/5/1998\" is not a date";
    QTest::newRow("two-digit year") << row("2\tBufo\t12/05/98\t1\tNo\t0") << "T.tsv:3: column 3 (SEEN): \"12/05/98\" is not a date";
    QTest::newRow("no such day") << row("2\tBufo\t31/02/2001\t1\tNo\t0") << "T.tsv:3: column 3 (SEEN): \"31/02/2001\" is not a date";
    QTest::newRow("month first") << row("2\tBufo\t05/13/1998\t1\tNo\t0") << "T.tsv:3: column 3 (SEEN): \"05/13/1998\" is not a date";
    // This case and "Long too large" match only the end of the message, so their place prefix is
    // not checked.
    QTest::newRow("no such hour") << row("2\tBufo\t1998-05-12 24:00\t1\tNo\t0") << "column 3 (SEEN): \"1998-05-12 24:00\" is not a date";
    QTest::newRow("empty date") << row("2\tBufo\t\t1\tNo\t0") << "T.tsv:3: column 3 (SEEN): \"\" is not a date";
    QTest::newRow("letters in a number") << row("2x\tBufo\t\\N\t1\tNo\t0") << "T.tsv:3: column 1 (ID): \"2x\" is not a whole number";
    QTest::newRow("fraction in a Long") << row("2.5\tBufo\t\\N\t1\tNo\t0") << "T.tsv:3: column 1 (ID): \"2.5\" is not a whole number";
    // 2147483648 is one above the Long maximum and 32768 one above the Integer maximum; the
    // message gives the range.
    QTest::newRow("Long too large") << row("2147483648\tBufo\t\\N\t1\tNo\t0") << "column 1 (ID): \"2147483648\" is outside -2147483648 to 2147483647";
    QTest::newRow("Integer too large") << row("2\tBufo\t\\N\t1\tNo\t32768") << "T.tsv:3: column 6 (S): \"32768\" is outside -32768 to 32767";
    // Numbers take a decimal point only, so a comma is refused, and an empty cell in a number
    // column is refused rather than read as Null.
    QTest::newRow("decimal comma") << row("2\tBufo\t\\N\t2,5\tNo\t0") << "T.tsv:3: column 4 (N): \"2,5\" is not a number";
    QTest::newRow("empty number") << row("\tBufo\t\\N\t1\tNo\t0") << "T.tsv:3: column 1 (ID): \"\" is not a whole number";
    QTest::newRow("YesNo word") << row("2\tBufo\t\\N\t1\tmaybe\t0") << "T.tsv:3: column 5 (F): \"maybe\" is not Yes/No";
    // A YesNo column refuses \N, which Text and DateTime columns accept as Null.
    QTest::newRow("YesNo Null") << row("2\tBufo\t\\N\t1\t\\N\t0") << "T.tsv:3: column 5 (F): a YesNo column cannot hold Null";
    // Text(8) is measured in characters: "Bufo bufo" has 9.
    QTest::newRow("text too long") << row("2\tBufo bufo\t\\N\t1\tNo\t0") << "T.tsv:3: column 2 (NAME): 9 characters do not fit Text(8)";
    QTest::newRow("unknown escape") << row("2\tBu\\fo\t\\N\t1\tNo\t0") << "T.tsv:3: column 2 (NAME): unknown escape \\f";
    // The cell count must match the header: a trailing tab adds an empty seventh cell, and a blank
    // line counts as one cell.
    QTest::newRow("a cell short") << row("2\tBufo\t\\N\t1\tNo") << "T.tsv:3: 5 cells, but the header names 6 columns";
    QTest::newRow("a cell over") << row("2\tBufo\t\\N\t1\tNo\t0\t") << "T.tsv:3: 7 cells, but the header names 6 columns";
    QTest::newRow("blank line") << header + "\n" << "T.tsv:2: 1 cells, but the header names 6 columns";
    QTest::newRow("unknown type") << QByteArray("ID:Number\n1\n") << "T.tsv:1: column 1: unknown type \"Number\"";
    QTest::newRow("no type") << QByteArray("ID\n1\n") << "T.tsv:1: column 1: \"ID\" is not NAME:TYPE";
    QTest::newRow("Text(0)") << QByteArray("ID:Text(0)\nx\n") << "T.tsv:1: column 1: a Text column holds 1 to 255 characters, not 0";
    QTest::newRow("Text(256)") << QByteArray("ID:Text(256)\nx\n") << "T.tsv:1: column 1: a Text column holds 1 to 255 characters, not 256";
    QTest::newRow("a name twice") << QByteArray("ID:Long\tid:Text\n1\tx\n") << "T.tsv:1: column 2 (id): named twice";
    // A byte that is not valid UTF-8 is reported on its line.
    QTest::newRow("not UTF-8") << QByteArray("NAME:Text\nH\xE9lix\n") << "T.tsv:2: not UTF-8 text";
    QTest::newRow("empty file") << QByteArray() << "T.tsv:1: no header line";
  }
  void faults() {
    QFETCH(QByteArray, content);
    QFETCH(QString, message);
    QTemporaryDir dir;
    // S.tsv is sound and comes first, so the directory check below shows that a sound table is not
    // written on its own.
    WriteBytes(dir.filePath("S.tsv"), "K:Text(16)\nLC00000100000001\n");
    WriteBytes(dir.filePath("T.tsv"), content);
    const ToolRun r = RunTool({"tables", dir.filePath("out.mdb"), dir.filePath("S.tsv"), dir.filePath("T.tsv")});
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains(message), qPrintable(r.err));
    // The report is a single line on standard error.
    QCOMPARE(r.err.count('\n'), 1);
    // Hidden files are listed too, so no temporary file may remain beside the inputs.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), (QStringList{"S.tsv", "T.tsv"}));

    // An earlier database of the same name is left as it was.
    WriteBytes(dir.filePath("out.mdb"), "earlier");
    // A run against an existing out.mdb must leave its bytes as they were and leave no other file.
    QCOMPARE(RunTool({"tables", dir.filePath("out.mdb"), dir.filePath("S.tsv"), dir.filePath("T.tsv")}).exitCode, 1);
    QCOMPARE(ReadBytes(dir.filePath("out.mdb")), QByteArray("earlier"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 3);
  }

  void badCommandLines_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    // Exit code 2 marks a command line that cannot be used, 1 a problem with the files it names.
    QTest::newRow("no arguments") << QStringList{} << 2;
    QTest::newRow("unknown command") << QStringList{"recorder6", "x", "10"} << 2;
    QTest::newRow("count not a number") << QStringList{"recorder2002", "x", "many"} << 2;
    QTest::newRow("negative count") << QStringList{"marlpit", "x.mdb", "-1"} << 2;
    QTest::newRow("password without a value") << QStringList{"marlpit", "x.mdb", "10", "--password"} << 2;
    QTest::newRow("missing table file") << QStringList{"tables", "x.mdb", "/nonexistent/SAMPLE.tsv"} << 1;
    QTest::newRow("two files for one table") << QStringList{"tables", "x.mdb", "/a/SAMPLE.tsv", "/b/SAMPLE.tsv"} << 1;
  }
  void badCommandLines() {
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QTemporaryDir dir;
    // The .mdb names and x are moved into the temporary folder, so the check that it stays empty
    // shows nothing was created; the absolute table paths are left as they are.
    for (QString& a : arguments)
      if (a.endsWith(".mdb") || a == "x") a = dir.filePath(a);
    const ToolRun r = RunTool(arguments);
    QCOMPARE(r.exitCode, exitCode);
    QVERIFY(!r.err.isEmpty());
    QVERIFY(QDir(dir.path()).isEmpty());
  }

  // A generated Recorder database holds what its queries join: every occurrence in a
  // sample, every determination on an occurrence and naming a list item of the
  // dictionary, every list item a taxon; the same count gives the same files.
  void generatedRecorder_data() {
    QTest::addColumn<QString>("command");
    QTest::newRow("Recorder 2002") << "recorder2002";
    QTest::newRow("Recorder 2000") << "recorder2000";
  }
  void generatedRecorder() {
    QFETCH(QString, command);
    const bool r2002 = command == "recorder2002";
    QTemporaryDir dir;
    const QString folder = dir.filePath("db");
    // The counts below expect 3000 occurrences and 3000 determinations from this count; the sizes
    // of samples and data rows are only bounded.
    const ToolRun r = RunTool({command, folder, "3000", "--password", "drumlins"});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    const QString data = folder + "/NBNDATA.MDB";
    // Recorder 2002 keeps the dictionary tables in NBNDICT.MDB; Recorder 2000 keeps them in
    // NBNDATA.MDB.
    const QString dictionary = r2002 ? folder + "/NBNDICT.MDB" : data;
    QCOMPARE(QFile::exists(folder + "/NBNDICT.MDB"), r2002);
    // The password is read from the Jet header in the first 4096 bytes; the 2002 dictionary file
    // has none.
    QCOMPARE(ReadJetHeader(ReadBytes(data).left(4096))->password, QStringLiteral("drumlins"));
    QCOMPARE(ReadJetHeader(ReadBytes(dictionary).left(4096))->password, r2002 ? QString() : QStringLiteral("drumlins"));

    const QStringList samples = Exported(data, "SAMPLE");
    const QStringList occurrences = Exported(data, "TAXON_OCCURRENCE");
    const QStringList dataRows = Exported(data, "TAXON_OCCURRENCE_DATA");
    const QStringList determinations = Exported(data, "TAXON_DETERMINATION");
    const QStringList listItems = Exported(dictionary, "TAXON_LIST_ITEM");
    const QStringList taxa = Exported(dictionary, "TAXON");
    QCOMPARE(occurrences.size(), 3000);
    QCOMPARE(determinations.size(), 3000);
    QVERIFY2(samples.size() > 450 && samples.size() < 800, qPrintable(QString::number(samples.size())));
    QVERIFY2(dataRows.size() > 2500 && dataRows.size() < 3700, qPrintable(QString::number(dataRows.size())));
    QCOMPARE(listItems.size(), 4000);
    QCOMPARE(taxa.size(), 3000);

    // Sample keys are 16 characters and unique, and every occurrence's sample key, field 6, is one
    // of them.
    const QStringList sampleKeys = Values(samples, 0);
    QCOMPARE(QSet<QString>(sampleKeys.begin(), sampleKeys.end()).size(), sampleKeys.size());
    for (const QString& key : sampleKeys) QCOMPARE(key.size(), 16);
    const QSet<QString> sampleSet(sampleKeys.begin(), sampleKeys.end());
    for (const QString& key : Values(occurrences, 6)) QVERIFY2(sampleSet.contains(key), qPrintable(key));
    const QStringList occurrenceKeys = Values(occurrences, 0);
    // Field 2 of the determinations lists the occurrence keys in the same order.
    QCOMPARE(Values(determinations, 2), occurrenceKeys);  // one determination each, in order
    const QSet<QString> occurrenceSet(occurrenceKeys.begin(), occurrenceKeys.end());
    for (const QString& key : Values(dataRows, 1)) QVERIFY(occurrenceSet.contains(key));
    const QStringList itemKeys = Values(listItems, 0);
    const QSet<QString> itemSet(itemKeys.begin(), itemKeys.end());
    // Determinations name list items by field 1, and list items name taxa by field 1.
    for (const QString& key : Values(determinations, 1)) QVERIFY2(itemSet.contains(key), qPrintable(key));
    const QStringList taxonKeys = Values(taxa, 0);
    const QSet<QString> taxonSet(taxonKeys.begin(), taxonKeys.end());
    for (const QString& key : Values(listItems, 1)) QVERIFY(taxonSet.contains(key));
    // Taxon names run from 10 to 60 characters.
    for (const QString& name : Values(taxa, 1)) QVERIFY2(name.size() >= 10 && name.size() <= 60, qPrintable(name));

    // Many grid-reference shapes: blanks inside, tetrads, Irish, lower case, Nulls.
    const QStringList refs = Values(samples, 5);
    auto count = [&refs](const char* pattern) {
      return refs.filter(QRegularExpression(QLatin1String(pattern))).size();
    };
    // Each shape must occur often enough; the tetrad pattern leaves out the letter O and the
    // one-letter pattern leaves out I.
    QVERIFY(count("^[A-Z]{2} \\d+ \\d+$") > 50);
    QVERIFY(count("^[A-Z]{2}\\d{6}$") > 50);
    QVERIFY(count("^[A-Z]{2}\\d\\d[A-NP-Z]$") > 5);
    QVERIFY(count("^[A-HJ-Z] ?\\d") > 5);
    QVERIFY(count("^[a-z]{2}") > 0);
    // mdbtools prints Null as an empty field, so this finds the Null references.
    QVERIFY(refs.contains(QString()));
    // Vague dates as day numbers from 1950 to 2024; entry dates on or after them.
    const QStringList days = Values(determinations, 3), entered = Values(occurrences, 10);
    for (int i = 0; i < days.size(); ++i) {
      // Day numbers count from 30/12/1899: 18264 is 01/01/1950 and 45657 is 31/12/2024. The entry
      // date, field 10 of the occurrence in the same row position, must not be earlier.
      QVERIFY2(days[i].toInt() >= 18264 && days[i].toInt() <= 45657, qPrintable(days[i]));
      const QDate day = QDate(1899, 12, 30).addDays(days[i].toInt());
      QVERIFY2(QDate::fromString(entered[i].left(10), "yyyy-MM-dd") >= day, qPrintable(entered[i] + " " + days[i]));
    }

    // Surveys by name, survey events on them, samples on the events.
    QCOMPARE(Values(Exported(data, "SURVEY"), 1), GeneratedSurveyNames());
    // Survey names, field 1, match GeneratedSurveyNames in order, and one of them carries a quote.
    QVERIFY(GeneratedSurveyNames().contains("Bird's Nest Survey"));
    const QStringList eventKeys = Values(Exported(data, "SURVEY_EVENT"), 0);
    const QSet<QString> eventSet(eventKeys.begin(), eventKeys.end());
    // Every sample's survey event key, field 9, is a key of SURVEY_EVENT.
    for (const QString& key : Values(samples, 9)) QVERIFY(eventSet.contains(key));
    // The qualifier of a data row: a key of MEASUREMENT_QUALIFIER (2002) or its text (2000).
    const QString schema = MdbSchema(data, nullptr);
    // Only Recorder 2000 has a QUALIFIER column and only Recorder 2002 a MEASUREMENT_QUALIFIER
    // table.
    QCOMPARE(schema.contains("[QUALIFIER]"), !r2002);
    QCOMPARE(schema.contains("CREATE TABLE [MEASUREMENT_QUALIFIER]"), r2002);
    const QStringList qualifiers = Values(dataRows, 4);
    // In 2002, field 4 of each data row must be a key of MEASUREMENT_QUALIFIER; in 2000 it is text
    // such as Adult, and none of it contains NBNSYS.
    if (r2002) {
      const QStringList known = Values(Exported(data, "MEASUREMENT_QUALIFIER"), 0);
      for (const QString& q : qualifiers) QVERIFY2(known.contains(q), qPrintable(q));
    } else {
      QVERIFY(qualifiers.contains("Adult") && qualifiers.contains("Ov"));
      QVERIFY(qualifiers.filter("NBNSYS").isEmpty());
    }

    // The same again gives the same bytes.
    QCOMPARE(RunTool({command, dir.filePath("again"), "3000", "--password", "drumlins"}).exitCode, 0);
    // Only the data file is compared; the 2002 dictionary file is not.
    QVERIFY(ReadBytes(data) == ReadBytes(dir.filePath("again/NBNDATA.MDB")));
  }
};

QTEST_GUILESS_MAIN(TestMakeMdb)
#include "tst_make_mdb.moc"
