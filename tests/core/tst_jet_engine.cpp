// Access databases: the test writer (checked by mdbtools), the Jet engine over libmdb
// and SQLite, database passwords and damaged files.
#include "engines/jet/jet_engine.h"
#include "engines/jet/jet_header.h"
#include "base/text_codec.h"
#include "engines/jet/jet_text.h"
#include "support/database_rows.h"
#include "support/marlpit_fixture.h"
#include "support/mdb_writer.h"
#include "support/mdbtools_check.h"
#include "support/test_files.h"

#include <QCoreApplication>
#include <QDir>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using namespace fenwright;
using namespace fenwright::test;

namespace {

const QString kLongMemo = QString::fromUtf8("Notes é ").repeated(3000);  // 24 000 characters, several pages

// A table of every column type the engine reads, with Nulls and empty texts.
QString WriteKinds(const QString& path, const MdbWriter::Options& options = {}) {
  MdbWriter w(path, options);
  w.AddTable("KINDS", {{"ID", MdbType::LongInteger}, {"NAME", MdbType::Text, 50}, {"NOTES", MdbType::Memo},
                       {"SMALL", MdbType::Integer}, {"AMOUNT", MdbType::Double}, {"SEEN", MdbType::DateTime},
                       {"FLAG", MdbType::YesNo}});
  w.AddRow({1, "Bufo bufo", "short note", 7, 2.5, QDateTime(QDate(1998, 5, 12), QTime(0, 0)), true});
  w.AddRow({2, QString::fromUtf8("Bryum Hédw. 漢"), kLongMemo, -3, -0.125, QDateTime(QDate(2001, 1, 2), QTime(13, 45, 10)), false});
  w.AddRow({3, "", QVariant(), QVariant(), QVariant(), QVariant(), false});
  w.AddRow({4, QVariant(), "", 0, 0.0, QDate(1899, 12, 30), true});
  QString error;
  if (!w.Finish(&error)) return error;
  return CheckWithMdbTools(path, {{"KINDS", 4}});
}

// TMPDIR set to a folder of its own while it lives: the run's temporary folders go there.
class OwnTemporaryFolder {
 public:
  OwnTemporaryFolder() : before_(qgetenv("TMPDIR")) {
    QDir().mkpath(path());
    qputenv("TMPDIR", path().toLocal8Bit());
  }
  ~OwnTemporaryFolder() {
    if (before_.isNull())
      qunsetenv("TMPDIR");
    else
      qputenv("TMPDIR", before_);
  }
  QString path() const { return dir_.filePath("tmp"); }
  // Everything in it, as "FOLDER/FILE" (folders end with "/").
  QStringList Contents() const {
    QStringList all;
    for (const QFileInfo& f : QDir(path()).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
      all << f.fileName() + (f.isDir() ? "/" : "");
      if (f.isDir())
        for (const QString& inner : QDir(f.filePath()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
          all << f.fileName() + "/" + inner;
    }
    return all;
  }

 private:
  QTemporaryDir dir_;
  QByteArray before_;
};

}  // namespace

class TestJetEngine : public QObject {
  Q_OBJECT
 private slots:
  void writerOutputReadsWithMdbtools() {
    QTemporaryDir dir;
    const QString path = dir.filePath("kinds.mdb");
    QCOMPARE(WriteKinds(path), QString());
    QString error;
    const QString schema = MdbSchema(path, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QVERIFY(schema.contains("CREATE TABLE [KINDS]"));
    QVERIFY(schema.contains("[NAME]\t\t\tText (50)"));
    QVERIFY(schema.contains("[NOTES]\t\t\tMemo/Hyperlink"));
    const QStringList rows = MdbExportRows(path, "KINDS", &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(rows.size(), 4);
    QCOMPARE(rows[0], QStringLiteral("1|Bufo bufo|short note|7|2.5|1998-05-12 00:00:00|1"));
    QVERIFY(rows[1].startsWith(QString::fromUtf8("2|Bryum Hédw. 漢|Notes é Notes é")));
    QVERIFY(rows[1].endsWith("|-3|-0.125|2001-01-02 13:45:10|0"));
    QCOMPARE(rows[2], QStringLiteral("3||||||0"));
  }

  void largeMarlpitDatabase() {
    QTemporaryDir dir;
    const QString path = dir.filePath("MARLPIT.MDB");
    QString error;
    // Enough rows for several hundred pages per table.
    QVERIFY(WriteMarlpitDatabase(path, 40000, GeneratedMarlpitRow, {}, &error));
    const QStringList main = MdbExportRows(path, "MAIN", &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(main.size(), 40000);
    const MarlpitRow last = GeneratedMarlpitRow(39999);
    QVERIFY(main.last().startsWith(QStringLiteral("40000|%1|").arg(last.gridRef.toString())));
    QCOMPARE(MdbExportRows(path, "USERDATA", &error).size(), 40000);

    // The joined query over tables this size is sorted in pieces and read on: every row
    // comes out once, with its own user fields, in name order.
    JetEngine engine;
    auto db = engine.Open(path, {});
    auto rs = db->Query("Select * From (MAIN Inner Join USERDATA On MAIN.RECORD = USERDATA.MAINRECORD) Order By ASWASNAME");
    rs->MoveLast();
    QCOMPARE(rs->RowCount(), 40000);
    rs->MoveFirst();
    QVector<bool> seen(40000, false);
    QString previous;
    int count = 0;
    int firstRecord = 0;
    for (; !rs->AtEnd(); rs->MoveNext(), ++count) {
      const int record = rs->Field("RECORD").toInt();
      if (count == 0) firstRecord = record;
      if (count % 5000 == 4999) {
        // Lookups on the same database while the long query is being read ahead.
        QCOMPARE(ReadAll(*db, "Select USER1 From USERDATA Where MAINRECORD = ?", {"USER1"}, {record}),
                 QStringList{GeneratedMarlpitRow(record - 1).user[0].toString()});
      }
      if (count == 20000)  // a lookup that first indexes the column it compares
        QVERIFY(ReadAll(*db, "Select COUNT(*) As N From MAIN Where GRIDREF = ?", {"N"}, {rs->Field("GRIDREF")}).value(0).toInt() >= 1);
      QVERIFY(record >= 1 && record <= 40000 && !seen[record - 1]);
      seen[record - 1] = true;
      QCOMPARE(rs->Field("MAINRECORD").toInt(), record);
      const MarlpitRow expected = GeneratedMarlpitRow(record - 1);
      QCOMPARE(rs->Field("USER3").toString(), expected.user[2].toString());
      const QString name = rs->Field("ASWASNAME").toString();
      QCOMPARE(name, expected.name.toString());
      QVERIFY2(previous.compare(name, Qt::CaseInsensitive) <= 0, qPrintable(previous + " > " + name));
      previous = name;
    }
    QCOMPARE(count, 40000);
    rs->MoveFirst();
    QCOMPARE(rs->Field("RECORD").toInt(), firstRecord);
    for (int i = 0; i < 1000; ++i) rs->MoveNext();
    rs->MoveFirst();  // from the middle of reading ahead
    QCOMPARE(rs->Field("RECORD").toInt(), firstRecord);
    for (int i = 0; i < 3000; ++i) rs->MoveNext();
    rs->Close();  // stops the reading ahead
    QVERIFY(rs->AtEnd());
  }

  void valuesAndNulls() {
    QTemporaryDir dir;
    const QString path = dir.filePath("kinds.mdb");
    QCOMPARE(WriteKinds(path), QString());
    JetEngine engine;
    auto db = engine.Open(path, "drumlins");  // no password on the file: any opens it
    const QStringList rows = ReadAll(*db, "Select * From KINDS Order By ID", {"ID", "NAME", "SMALL", "AMOUNT", "SEEN", "FLAG"});
    QCOMPARE(rows, (QStringList{"1|Bufo bufo|7|2.5|1998-05-12 00:00:00|true",
                                QString::fromUtf8("2|Bryum Hédw. 漢|-3|-0.125|2001-01-02 13:45:10|false"),
                                "3||<null>|<null>|<null>|false", "4|<null>|0|0|1899-12-30 00:00:00|true"}));
    auto rs = db->Query("Select NOTES From KINDS Where ID = ?", {2});
    QCOMPARE(rs->Field("NOTES").toString(), kLongMemo);  // long texts are not cut
    QCOMPARE(rs->Field("notes").toString().size(), kLongMemo.size());

    // A name whose text is changed in place names the new field, not the one it named.
    auto first = db->Query("Select * From KINDS Where ID = ?", {1});
    QString name = QString::fromLatin1("SMALL");
    QCOMPARE(first->Field(name).toInt(), 7);
    const QChar* const where = name.constData();
    for (int i = 0; i < 5; ++i) name[i] = QLatin1Char("NOTES"[i]);
    QCOMPARE(name.constData(), where);
    QCOMPARE(first->Field(name).toString(), QStringLiteral("short note"));
  }

  // Reading by position gives what reading by name gives: short ASCII texts in place,
  // everything else through FieldAt, before and after the rows are read ahead.
  void fieldsByPosition() {
    QTemporaryDir dir;
    const QString path = dir.filePath("rows.mdb");
    MdbWriter w(path, {});
    w.AddTable("ROWS", {{"ID", MdbType::LongInteger}, {"ROW_KEY", MdbType::Text, 16}, {"NAME", MdbType::Text, 100},
                        {"SEEN", MdbType::DateTime}});
    constexpr int kRows = 600;  // past the first rows, which are read without reading ahead
    const QStringList names{QString(), "Bufo bufo", QString::fromUtf8("Bryum Hédw."), QString(80, QLatin1Char('x')), ""};
    for (int i = 0; i < kRows; ++i)
      w.AddRow({i, QStringLiteral("LC%1").arg(i, 14, 10, QLatin1Char('0')),
                names[i % names.size()].isNull() ? QVariant() : QVariant(names[i % names.size()]),
                QDateTime(QDate(2001, 1, 1).addDays(i), QTime(0, 0))});
    QString error;
    QVERIFY2(w.Finish(&error), qPrintable(error));
    JetEngine engine;
    auto db = engine.Open(path, {});
    auto rs = db->Stream("Select * From ROWS Order By ID");
    try {
      rs->FieldIndex("NO_SUCH_FIELD");
      QFAIL("an unknown field was found");
    } catch (const RunError& e) {
      QCOMPARE(e.kind(), ErrorKind::FieldMissing);
    }
    // Texts beyond ASCII or longer than 64 characters are read by value, as are numbers
    // and dates.
    const Readings r = ReadEveryWay(*rs, {"ID", "ROW_KEY", "NAME", "SEEN"}, [](const QString& text) {
      return text.size() <= 64 && std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
    });
    QCOMPARE(r.rows, kRows);
    QCOMPARE(r.wrong, 0);
    QCOMPARE(r.cells, (QMap<QString, int>{{"ID by value", kRows},
                                          {"ROW_KEY in place", kRows},
                                          {"NAME null", kRows / 5},
                                          {"NAME in place", 2 * kRows / 5},       // "Bufo bufo" and ""
                                          {"NAME text by value", 2 * kRows / 5},  // beyond ASCII, and long
                                          {"SEEN by value", kRows}}));
  }

  void textComparesWithoutLetterCase() {
    QTemporaryDir dir;
    const QString path = dir.filePath("kinds.mdb");
    QCOMPARE(WriteKinds(path), QString());
    JetEngine engine;
    auto db = engine.Open(path, {});
    QCOMPARE(ReadAll(*db, "Select ID From KINDS Where NAME = ?", {"ID"}, {"BUFO BUFO"}), QStringList{"1"});
    // A value with a quote is bound, never pasted into the query.
    QCOMPARE(ReadAll(*db, "Select ID From KINDS Where NAME = ?", {"ID"}, {"x' Or '1'='1"}), QStringList{});
  }

  // Jet 4 holds UTF-16: a character outside the Basic Multilingual Plane is a surrogate
  // pair, read as one character in either stored form; a half standing alone is U+FFFD.
  void jet4TextDecoding_data() {
    QTest::addColumn<bool>("jet4");
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QString>("text");
    const QString butterfly = QString::fromUtf8("\xF0\x9F\xA6\x8B");  // U+1F98B, D83E DD8B
    QTest::newRow("UTF-16 pair") << true << QByteArray("M\0o\0t\0h\0 \0\x3E\xD8\x8B\xDD", 14)
                                 << QStringLiteral("Moth ") + butterfly;
    QTest::newRow("compressed, pair after a switch")
        << true << QByteArray("\xFF\xFEMoth \0\x3E\xD8\x8B\xDD\0!", 14) << QStringLiteral("Moth ") + butterfly + "!";
    QTest::newRow("two pairs together") << true << QByteArray("\x3E\xD8\x8B\xDD\x3D\xD8\x1B\xDC", 8)
                                        << butterfly + QString::fromUtf8("\xF0\x9F\x90\x9B");
    QTest::newRow("high half alone") << true << QByteArray("a\0\x3E\xD8" "b\0", 6) << QString::fromUtf8("a\xEF\xBF\xBD" "b");
    QTest::newRow("low half alone") << true << QByteArray("\x8B\xDD" "b\0", 4) << QString::fromUtf8("\xEF\xBF\xBD" "b");
    QTest::newRow("halves the wrong way round")
        << true << QByteArray("\x8B\xDD\x3E\xD8", 4) << QString::fromUtf8("\xEF\xBF\xBD\xEF\xBF\xBD");
    QTest::newRow("high half at the end") << true << QByteArray("\x3E\xD8", 2) << QString::fromUtf8("\xEF\xBF\xBD");
    QTest::newRow("BMP text") << true << QByteArray("\x22\x6F\xE9\0", 4) << QString::fromUtf8("\xE6\xBC\xA2\xC3\xA9");
    QTest::newRow("Jet 3 code page") << false << QByteArray("Caf\xE9 \x80", 6) << QString::fromUtf8("Caf\xC3\xA9 \xE2\x82\xAC");
  }

  void jet4TextDecoding() {
    QFETCH(bool, jet4);
    QFETCH(QByteArray, stored);
    QFETCH(QString, text);
    const std::string utf8 =
        jettext::Decode(jet4, reinterpret_cast<const unsigned char*>(stored.constData()), size_t(stored.size()));
    QVERIFY(IsValidUtf8(QByteArrayView(utf8.data(), qsizetype(utf8.size()))));
    QCOMPARE(QString::fromStdString(utf8), text);
  }

  // A survey name with an emoji comes through the reader as written and can be selected.
  void charactersOutsideTheBmp() {
    QTemporaryDir dir;
    const QString path = dir.filePath("survey.mdb");
    const QString name = QString::fromUtf8("Moth trap \xF0\x9F\xA6\x8B 2024");
    MdbWriter w(path, {});
    w.AddTable("SURVEY", {{"SURVEY_KEY", MdbType::Text, 16}, {"ITEM_NAME", MdbType::Text, 100}});
    w.AddRow({"SURV0001", name});
    w.AddRow({"SURV0002", "Plain survey"});
    QString error;
    QVERIFY2(w.Finish(&error), qPrintable(error));
    JetEngine engine;
    auto db = engine.Open(path, {});
    QCOMPARE(ReadAll(*db, "Select ITEM_NAME From SURVEY Order By SURVEY_KEY", {"ITEM_NAME"}),
             (QStringList{name, "Plain survey"}));
    QCOMPARE(ReadAll(*db, "Select SURVEY_KEY From SURVEY Where ITEM_NAME = ?", {"SURVEY_KEY"}, {name}),
             QStringList{"SURV0001"});
  }

  void rowCountAndMoving() {
    QTemporaryDir dir;
    const QString path = dir.filePath("kinds.mdb");
    QCOMPARE(WriteKinds(path), QString());
    JetEngine engine;
    auto db = engine.Open(path, {});
    auto rs = db->Query("Select * From KINDS Where FLAG = ?", {true});
    rs->MoveLast();
    QCOMPARE(rs->RowCount(), 2);
    rs->MoveFirst();
    QCOMPARE(rs->Field("ID").toInt(), 1);
    rs->MoveNext();
    rs->MoveNext();
    QVERIFY(rs->AtEnd());
  }

  void marlpitQueryInNameOrder() {
    QTemporaryDir dir;
    const QString path = dir.filePath("MARLPIT.MDB");
    QList<MarlpitRow> rows;
    for (const char* name : {"zea mays", "Bufo bufo", "aglais urticae", "Carabus nemoralis"}) {
      MarlpitRow r = GeneratedMarlpitRow(rows.size());
      r.name = QString::fromLatin1(name);
      rows << r;
    }
    QVERIFY(WriteMarlpitDatabase(path, rows));
    JetEngine engine;
    auto db = engine.Open(path, {});
    QCOMPARE(ReadAll(*db, "Select * From (MAIN Inner Join USERDATA On MAIN.RECORD = USERDATA.MAINRECORD) Order By ASWASNAME",
                     {"ASWASNAME", "MAINRECORD"}),
             (QStringList{"aglais urticae|3", "Bufo bufo|2", "Carabus nemoralis|4", "zea mays|1"}));
  }

  void structureErrors_data() {
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("number");
    QTest::newRow("table missing") << "Select * From NOSUCH" << "" << int(ErrorKind::TableMissing) << 3078;
    QTest::newRow("field missing in the query") << "Select NOSUCH From KINDS" << "" << int(ErrorKind::FieldMissing) << 3061;
    QTest::newRow("field missing in the row") << "Select * From KINDS" << "NOSUCH" << int(ErrorKind::FieldMissing) << 3265;
  }
  void structureErrors() {
    QFETCH(QString, sql);
    QFETCH(QString, field);
    QFETCH(int, kind);
    QFETCH(int, number);
    QTemporaryDir dir;
    QCOMPARE(WriteKinds(dir.filePath("kinds.mdb")), QString());
    JetEngine engine;
    auto db = engine.Open(dir.filePath("kinds.mdb"), {});
    try {
      auto rs = db->Query(sql);
      rs->Field(field);
      QFAIL("no error");
    } catch (const RunError& e) {
      QCOMPARE(int(e.kind()), kind);
      QCOMPARE(e.number(), number);
    }
  }

  void passwords_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("given");
    QTest::addColumn<bool>("opens");
    QTest::newRow("no password, default given") << "" << "drumlins" << true;
    QTest::newRow("no password, none given") << "" << "" << true;
    QTest::newRow("right password") << "marl-pit" << "marl-pit" << true;
    QTest::newRow("wrong password") << "marl-pit" << "drumlins" << false;
    QTest::newRow("letter case counts") << "marl-pit" << "MARL-PIT" << false;
    QTest::newRow("accented, twenty characters") << QString::fromUtf8("ñandú-ñandú-ñandú-ab") << QString::fromUtf8("ñandú-ñandú-ñandú-ab") << true;
  }
  void passwords() {
    QFETCH(QString, stored);
    QFETCH(QString, given);
    QFETCH(bool, opens);
    QTemporaryDir dir;
    const QString path = dir.filePath("p.mdb");
    MdbWriter::Options options;
    options.password = stored;
    QCOMPARE(WriteKinds(path, options), QString());
    const auto header = ReadJetHeader(test::ReadBytes(path).left(4096));
    QVERIFY(header.has_value());
    QCOMPARE(header->password, stored);
    JetEngine engine;
    try {
      auto db = engine.Open(path, given);
      QVERIFY(opens);
      QCOMPARE(ReadAll(*db, "Select ID From KINDS Where ID = ?", {"ID"}, {1}), QStringList{"1"});
    } catch (const RunError& e) {
      QVERIFY(!opens);
      QCOMPARE(e.kind(), ErrorKind::PasswordRefused);
      QCOMPARE(e.number(), 3031);
    }
    // mdbtools ignores the password and reads the file all the same.
    QString error;
    QCOMPARE(MdbExportRows(path, "KINDS", &error).size(), 4);
  }

  void notOpenable_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("folderExists");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("number");
    QTest::newRow("folder missing") << QByteArray() << false << int(ErrorKind::PathNotValid) << 3044;
    // Jet's own number for a file that is not in its folder; the run reports it.
    QTest::newRow("file missing in an existing folder") << QByteArray() << true << int(ErrorKind::Other) << 3024;
    QTest::newRow("a folder in the file's place") << QByteArray("folder") << true << int(ErrorKind::Other) << error_number::kJetIoError;
    QTest::newRow("a text file") << QByteArray("Taxon\tGridref\r\n").repeated(500) << true << int(ErrorKind::NotADatabase) << 3343;
    QTest::newRow("empty file") << QByteArray("") << true << int(ErrorKind::NotADatabase) << 3343;
  }
  void notOpenable() {
    QFETCH(QByteArray, content);
    QFETCH(bool, folderExists);
    QFETCH(int, kind);
    QFETCH(int, number);
    QTemporaryDir dir;
    QString path = dir.filePath(folderExists ? "x.mdb" : "missing/x.mdb");
    if (content == "folder") QDir().mkpath(path);
    else if (folderExists && !content.isNull()) test::WriteBytes(path, content);
    JetEngine engine;
    try {
      engine.Open(path, {});
      QFAIL("opened");
    } catch (const RunError& e) {
      QCOMPARE(int(e.kind()), kind);
      QCOMPARE(e.number(), number);
      QVERIFY(!e.message().isEmpty());
    }
  }

  // Truncated, zeroed and randomly changed copies of a database each end in an answer
  // or a clear error: never a crash of the program, never a hang.
  void damagedCopies() {
    QTemporaryDir dir;
    const QString good = dir.filePath("good.mdb");
    QString error;
    QVERIFY(WriteMarlpitDatabase(good, 300, GeneratedMarlpitRow, {}, &error));
    QCOMPARE(CheckWithMdbTools(good, {{"MAIN", 300}, {"USERDATA", 300}}), QString());
    QCOMPARE(WriteKinds(dir.filePath("kinds.mdb")), QString());
    const QByteArray original = test::ReadBytes(good);
    const int pages = int(original.size() / 4096);
    QRandomGenerator random(20261212);
    JetEngine engine(JetEngine::DefaultReaderProgram(), 3);
    int answered = 0, refused = 0;
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < 300; ++i) {
      QByteArray bytes = original;
      bool headerDamaged = false;
      switch (i % 3) {
        case 0: bytes.truncate(random.bounded(int(bytes.size()))); break;
        case 1: {
          const int page = random.bounded(pages);
          std::memset(bytes.data() + page * 4096 + random.bounded(2048), 0, random.bounded(1, 2048));
          headerDamaged = page == 0;
          break;
        }
        default:
          for (int k = 0, n = random.bounded(1, 40); k < n; ++k)
            bytes[random.bounded(4096, int(bytes.size()))] = char(random.bounded(256));
      }
      const QString path = dir.filePath(QStringLiteral("damaged%1.mdb").arg(i));
      test::WriteBytes(path, bytes);
      try {
        auto db = engine.Open(path, {});
        auto rs = db->Query("Select * From (MAIN Inner Join USERDATA On MAIN.RECORD = USERDATA.MAINRECORD) Order By ASWASNAME");
        for (; !rs->AtEnd(); rs->MoveNext()) rs->Field("ASWASNAME");
        ++answered;
      } catch (const RunError& e) {
        // A header whose creation date is damaged decodes its password field as some
        // password: the file then asks for one, as Access does.
        QVERIFY2(e.kind() == ErrorKind::NotADatabase || e.kind() == ErrorKind::TableMissing ||
                     e.kind() == ErrorKind::FieldMissing || e.kind() == ErrorKind::ReaderFailed ||
                     (headerDamaged && e.kind() == ErrorKind::PasswordRefused),
                 qPrintable(e.message()));
        QVERIFY(!e.message().isEmpty());
        ++refused;
      }
      QFile::remove(path);
    }
    qInfo("%d damaged copies read, %d refused, in %lld ms", answered, refused, timer.elapsed());
    QVERIFY(refused > 50);
  }

  // A reader that hangs is stopped; one that dies is noticed. Either is said as it is,
  // not as a database of an unknown format.
  void readerThatFails_data() {
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<QString>("said");
    QTest::newRow("hangs") << QByteArray("#!/bin/sh\nprintf 'FWMDB1\\n'\nexec sleep 60\n") << "gave nothing for too long";
    QTest::newRow("crashes") << QByteArray("#!/bin/sh\nprintf 'FWMDB1\\n'\nkill -SEGV $$\n") << "ended unexpectedly";
    QTest::newRow("is killed") << QByteArray("#!/bin/sh\nprintf 'FWMDB1\\n'\nkill -KILL $$\n") << "ended unexpectedly";
  }
  void readerThatFails() {
    QFETCH(QByteArray, script);
    QFETCH(QString, said);
    QTemporaryDir dir;
    QCOMPARE(WriteKinds(dir.filePath("kinds.mdb")), QString());
    const QString reader = dir.filePath("reader.sh");
    test::WriteBytes(reader, script);
    QFile::setPermissions(reader, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    OwnTemporaryFolder tmp;
    JetEngine engine(reader, 1);
    auto db = engine.Open(dir.filePath("kinds.mdb"), {});
    QElapsedTimer timer;
    timer.start();
    try {
      db->Query("Select * From KINDS");
      QFAIL("no error");
    } catch (const RunError& e) {
      QCOMPARE(e.kind(), ErrorKind::ReaderFailed);
      QVERIFY2(e.message().contains(said) && e.message().contains("KINDS"), qPrintable(e.message()));
    }
    QVERIFY(timer.elapsed() < 10000);
    // Neither the stream nor the table's file is left; the folder goes with the database.
    QCOMPARE(tmp.Contents().size(), 1);
    db.reset();
    QCOMPARE(tmp.Contents(), QStringList{});
  }

  // The tables read are files in a folder of the run, named for its process, until the
  // database is closed; a table whose reading failed leaves no file, and neither do the
  // reader's streams. Their rows are those the tables kept in memory give.
  void tablesAreKeptInTheRunsTemporaryFolder() {
    QTemporaryDir dir;
    OwnTemporaryFolder tmp;
    const QString path = dir.filePath("MARLPIT.MDB");
    QString error;
    QVERIFY(WriteMarlpitDatabase(path, 5000, GeneratedMarlpitRow, {}, &error));
    const QString sql = "Select * From (MAIN Inner Join USERDATA On MAIN.RECORD = USERDATA.MAINRECORD) Order By GRIDREF, RECORD";
    const QStringList columns{"RECORD", "ASWASNAME", "GRIDREF", "DATE", "USER1", "USER3"};
    JetEngine inMemory(JetEngine::DefaultReaderProgram(), 30, JetEngine::TableStore::Memory);
    const QStringList expected = ReadAll(*inMemory.Open(path, {}), sql, columns);
    QCOMPARE(expected.size(), 5000);
    QCOMPARE(tmp.Contents().join(" "), QString());

    JetEngine engine;
    auto db = engine.Open(path, {});
    QCOMPARE(tmp.Contents(), QStringList{});  // nothing before the first table
    QCOMPARE(ReadAll(*db, "Select COUNT(*) As N From MAIN", {"N"}), QStringList{"5000"});
    const QStringList first = tmp.Contents();
    QCOMPARE(first.size(), 2);
    const QString folder = first[0];
    QVERIFY2(QRegularExpression(QStringLiteral("^Fenwright-%1-\\w{6}/$").arg(QCoreApplication::applicationPid()))
                 .match(folder).hasMatch(),
             qPrintable(folder));
    QVERIFY2(QRegularExpression("^table-\\d+\\.sqlite$").match(first[1].mid(folder.size())).hasMatch(), qPrintable(first[1]));

    // USERDATA is read beside a table that is missing: the query fails, and leaves no file.
    try {
      db->Query("Select * From USERDATA Inner Join NO_SUCH_TABLE On USERDATA.MAINRECORD = NO_SUCH_TABLE.RECORD");
      QFAIL("no error");
    } catch (const RunError& e) {
      QCOMPARE(e.kind(), ErrorKind::TableMissing);
    }
    QCOMPARE(tmp.Contents(), first);

    QCOMPARE(ReadAll(*db, sql, columns), expected);
    QCOMPARE(tmp.Contents().size(), 3);  // MAIN and USERDATA
    // A recordset still open when the database closes: the files go with the database.
    auto open = db->Query(sql);
    db->Close();
    QCOMPARE(tmp.Contents(), QStringList{});
    open.reset();
    db.reset();
    QCOMPARE(tmp.Contents(), QStringList{});
  }

  // The programs find the reader beside themselves in the build tree and in the
  // installation's libexec folder (FENWRIGHT_READER_FROM_PROGRAMS, relative to theirs).
  void readerLookup_data() {
    QTest::addColumn<bool>("beside");
    QTest::addColumn<bool>("installed");
    QTest::addColumn<QString>("found");
    QTest::newRow("beside the program") << true << false << "bin/fenwright-mdb-reader";
    QTest::newRow("installed") << false << true << "installed";
    QTest::newRow("both: beside first") << true << true << "bin/fenwright-mdb-reader";
    QTest::newRow("neither: named beside") << false << false << "bin/fenwright-mdb-reader";
  }
  void readerLookup() {
    QFETCH(bool, beside);
    QFETCH(bool, installed);
    QFETCH(QString, found);
    const QString fromPrograms = qEnvironmentVariable("FENWRIGHT_READER_FROM_PROGRAMS");
    QVERIFY(!fromPrograms.isEmpty());
    QTemporaryDir dir;
    const QString programs = dir.filePath("bin");
    const QString installedReader = QDir::cleanPath(programs + "/" + fromPrograms + "/fenwright-mdb-reader");
    QVERIFY(QDir().mkpath(programs) && QDir().mkpath(QFileInfo(installedReader).path()));
    auto place = [](const QString& path) {
      test::WriteBytes(path, "#!/bin/sh\n");
      QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    };
    if (beside) place(programs + "/fenwright-mdb-reader");
    if (installed) place(installedReader);
    QCOMPARE(JetEngine::ReaderProgramFor(programs), found == "installed" ? installedReader : dir.filePath(found));
  }
};

QTEST_MAIN(TestJetEngine)
#include "tst_jet_engine.moc"
