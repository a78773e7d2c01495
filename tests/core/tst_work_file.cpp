// The work record, the record builder and the work-file sort.
#include "base/run_error.h"
#include "export/run_host.h"
#include "export/work_file.h"
#include "export/work_file_sort.h"
#include "base/dates.h"
#include "support/test_files.h"

#include <QDir>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>

using namespace fenwright;

namespace {

using L = WorkRecordLayout;

// Cuts a file's bytes into consecutive records of the given length. A trailing piece shorter than
// a record is dropped, so 700 bytes at length 307 give two records.
QList<QByteArray> Records(const QByteArray& file, int length) {
  QList<QByteArray> out;
  for (qsizetype at = 0; at + length <= file.size(); at += length) out << file.mid(at, length);
  return out;
}

// The key as the sort compares it: leading spaces removed, then filled with spaces.
QByteArray NormalisedKey(const QByteArray& record, int start, int length) {
  // start is 1-based, as SortDataFile takes it. For the record "#  b   " with start 2 and length
  // 6, the key "  b   " loses its two leading spaces and is padded back to "b     ".
  QByteArray key = record.mid(start - 1, length);
  qsizetype lead = 0;
  while (lead < key.size() && key[lead] == ' ') ++lead;
  return key.mid(lead).leftJustified(length, ' ');
}

// The records sorted by SortDataFile through a file, with the given memory budget.
QList<QByteArray> SortedThroughFile(const QList<QByteArray>& records, int length, int keyStart, int keyLength,
                                    qint64 budget) {
  QTemporaryDir dir;
  const QString path = dir.filePath("records.dat");
  test::WriteBytes(path, records.join());
  SortOptions options;
  options.memoryBudget = budget;
  // SortDataFile returns false for files it leaves unsorted, as smallFilesAreLeftUntouched shows.
  // The empty list then makes the callers' size comparisons fail.
  if (!SortDataFile(path, length, keyStart, keyLength, 1, options)) return {};
  return Records(test::ReadBytes(path), length);
}

// Builds a work record from a seeded generator. Symbols run from 'A' to 'T', and the names include
// two that differ only by case, one with brackets and one with a braced prefix. Days run from 1 to
// 28 of May 1998, since the upper bound is exclusive.
QByteArray RandomWorkRecord(QRandomGenerator& random) {
  static const char* names[] = {"Abies alba", "abies", "Zea mays", "Bombus (Pyrobombus) pratorum", "Aglais urticae",
                                "Bufo bufo", "Erithacus rubecula", "{00120}Bufo bufo"};
  // On average one record in ten takes MissingGridRef(). The rest get SU with four zero-padded
  // digits, so 7 gives "SU0007".
  const QString grid = random.bounded(10) == 0 ? MissingGridRef()
                                               : QStringLiteral("SU%1").arg(random.bounded(10000), 4, 10, QLatin1Char('0'));
  return EncodeWorkRecord(QString(QChar('A' + random.bounded(20))), QString::fromLatin1(names[random.bounded(8)]),
                          grid, QStringLiteral("%1/05/1998").arg(random.bounded(1, 29), 2, 10, QLatin1Char('0')));
}

}  // namespace

// QtTest cases for the fixed-width work record, RecordBuilder and SortDataFile. Each private slot
// is a test, and each name_data slot supplies the rows that the like-named test fetches with
// QFETCH.
class TestWorkFile : public QObject {
  Q_OBJECT
 private slots:
  void encodesFixedFields() {
    const QByteArray r = EncodeWorkRecord("G+", QString::fromUtf8("Café bug"), "TQ3480", "12/05/1998");
    // The layout checked here is an 8-byte symbol from offset 0, a 255-byte name from 8, a 32-byte
    // grid reference from 263 and a 12-byte date from 295. Each field is padded with spaces, and
    // together they make 307 bytes.
    QCOMPARE(r.size(), 307);
    QCOMPARE(r.left(8), QByteArray("G+      "));
    // The é comes out as the single byte 0xE9, so the 8-character name takes 8 bytes plus one
    // space of padding.
    QCOMPARE(r.mid(8, 9), QByteArray("Caf\xE9 bug "));
    QCOMPARE(r.mid(263, 32), QByteArray("TQ3480").leftJustified(32, ' '));
    QCOMPARE(r.mid(295), QByteArray("12/05/1998  "));
    // Values longer than their field are cut.
    const QByteArray cut = EncodeWorkRecord("ABCDEFGHIJ", QString(300, 'n'), QString(40, 'G'), "12/05/1998 10:00");
    QCOMPARE(cut.size(), 307);
    QCOMPARE(cut.left(8), QByteArray("ABCDEFGH"));
    QCOMPARE(cut.mid(8, 255), QByteArray(255, 'n'));
    // The date field keeps only its first 12 characters, so "12/05/1998 10:00" ends after the
    // hour's first digit.
    QCOMPARE(cut.mid(295), QByteArray("12/05/1998 1"));
  }

  void builder_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("grid");
    QTest::addColumn<QString>("after");   // Year 2 symbol
    QTest::addColumn<bool>("written");
    QTest::addColumn<QByteArray>("storedName");
    QTest::addColumn<QByteArray>("storedGrid");
    QTest::newRow("plain") << "Bufo bufo" << "K1" << "SU1234" << "A" << true << QByteArray("Bufo bufo") << QByteArray("SU1234");
    // Tab, carriage return and newline each become a space. The two trailing spaces vanish into
    // the name field's padding, which is why the stored name matches "Bufo bufo".
    QTest::newRow("control characters become spaces") << "Bufo\tbufo\r\n" << "K1" << "SU1234" << "A" << true << QByteArray("Bufo bufo") << QByteArray("SU1234");
    // A name made only of blanks and control characters counts as no name. The record then holds
    // "Unknown Species" followed by the taxon list item key.
    QTest::newRow("no name: unknown species and key") << " \t " << "NBNSYS0000012345" << "SU1234" << "A" << true << QByteArray("Unknown Species NBNSYS0000012345") << QByteArray("SU1234");
    // An empty grid reference is stored as ZZ9999999999, padded to 32 bytes.
    QTest::newRow("no reference") << "Bufo bufo" << "K1" << "" << "A" << true << QByteArray("Bufo bufo") << QByteArray("ZZ9999999999");
    // With the Year 2 symbol set to "-", AddWorkRecord returns false, writes nothing and leaves
    // the count at zero.
    QTest::newRow("no plot symbol") << "Bufo bufo" << "K1" << "SU1234" << "-" << false << QByteArray() << QByteArray();
  }
  void builder() {
    QFETCH(QString, name);
    QFETCH(QString, key);
    QFETCH(QString, grid);
    QFETCH(QString, after);
    QFETCH(bool, written);
    QFETCH(QByteArray, storedName);
    QFETCH(QByteArray, storedGrid);
    QTemporaryDir dir;
    ExportSettings s;
    s.AfterSymbol = after;
    SymbolAssigner symbols(s);
    WorkFileWriter file;
    file.Open(dir.filePath("dataout.wrk"));
    RecordBuilder builder(symbols, file);
    Occurrence o;
    o.SpeciesName = name;
    o.TaxonListItemKey = key;
    o.GridRef = grid;
    o.RecordDate = {"01/06/2010", 2010};
    QCOMPARE(builder.AddWorkRecord(o), written);
    // Closing before reading makes whatever the writer holds reach the file. The size check then
    // sees either one 307-byte record or an empty file.
    file.Close();
    const QByteArray bytes = test::ReadBytes(dir.filePath("dataout.wrk"));
    QCOMPARE(builder.RecordCount(), written ? 1 : 0);
    QCOMPARE(bytes.size(), written ? 307 : 0);
    if (written) {
      QCOMPARE(bytes.mid(8, 255), storedName.leftJustified(255, ' '));
      QCOMPARE(bytes.mid(263, 32), storedGrid.leftJustified(32, ' '));
      // The date field takes RecordDate's text, not its year, padded from 10 to 12 bytes.
      QCOMPARE(bytes.mid(295, 12), QByteArray("01/06/2010  "));
    }
  }

  void statusText() {
    QCOMPARE(RecordStatusText(12, false), QStringLiteral("Record 12"));
    QCOMPARE(RecordStatusText(3, true), QStringLiteral("Record 3                          Click Progress Bar To Cancel"));
  }

  void sortsLargeFilesThroughSeveralRuns_data() {
    QTest::addColumn<int>("records");
    QTest::addColumn<qint64>("budget");
    // 500 records make 153,500 bytes, well inside 64 MiB. 3000 records (921,000 bytes) against 200
    // KiB, and 4000 (1,228,000 bytes) against 8 KiB, must be split into runs and merged.
    QTest::newRow("one run in memory") << 500 << qint64(64) * 1024 * 1024;
    QTest::newRow("several runs, one merge") << 3000 << qint64(200 * 1024);
    QTest::newRow("many runs, merge passes") << 4000 << qint64(8 * 1024);
  }
  void sortsLargeFilesThroughSeveralRuns() {
    QFETCH(int, records);
    QFETCH(qint64, budget);
    QTemporaryDir dir;
    const QString path = dir.filePath("dataout.wrk");
    // Seeding with the record count gives each row the same input on every run.
    QRandomGenerator random(records);
    QByteArray input;
    for (int i = 0; i < records; ++i) input += RandomWorkRecord(random);
    test::WriteBytes(path, input);

    SortOptions options;
    options.memoryBudget = budget;
    QVERIFY(SortDataFile(path, L::kLength, L::kSortKeyStart, L::kSortKeyLength, 1, options));
    const QList<QByteArray> out = Records(test::ReadBytes(path), L::kLength);
    QCOMPARE(out.size(), records);
    // The order check spans bytes 9 to 295, the name and grid fields together (255 + 32 = 287),
    // with leading spaces ignored as in NormalisedKey.
    for (int i = 1; i < out.size(); ++i)
      QVERIFY(NormalisedKey(out[i - 1], 9, 287) <= NormalisedKey(out[i], 9, 287));
    // Sorting input and output as whole records and comparing them shows each record came out once
    // and unchanged, whatever order equal keys took.
    QList<QByteArray> expected = Records(input, L::kLength), actual = out;
    std::sort(expected.begin(), expected.end());
    std::sort(actual.begin(), actual.end());
    QCOMPARE(actual, expected);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"dataout.wrk"});  // no runs left behind
  }

  // Runs hold records with their space padding squeezed out; whatever the bytes, a
  // record comes back from a run as it went in: literal stretches and space runs longer
  // than a count byte holds, records that start or end with spaces or are all spaces,
  // spaces inside names, and bytes below and above the space.
  void recordsComeBackFromRunsByteForByte() {
    constexpr int kLength = 700;
    QRandomGenerator random(7);
    QList<QByteArray> records;
    for (int i = 0; i < 400; ++i) {
      QByteArray record;
      // Pattern 0 uses runs of 1 to 3 bytes, so spaces and literal bytes alternate often. The
      // other patterns use runs of up to 599 bytes, well past 255.
      const int pattern = i % 5;
      while (record.size() < kLength) {
        const bool spaces = random.bounded(2) == 0;
        const int run = pattern == 0 ? random.bounded(1, 4) : random.bounded(0, 600);
        for (int k = 0; k < run; ++k) record += spaces ? ' ' : char(random.bounded(256));
      }
      record.truncate(kLength);
      // Pattern 3 gives an all-space record and pattern 4 one whose last 300 bytes are spaces.
      // Random bytes span 0 to 255, so values on both sides of the space byte appear.
      if (pattern == 3) record.fill(' ');
      if (pattern == 4) record.replace(kLength - 300, 300, QByteArray(300, ' '));
      records << record;
    }
    // 400 records of 700 bytes make 280,000 bytes. The key covers bytes 101 to 600, leaving bytes
    // outside the key on both sides.
    QList<QByteArray> out = SortedThroughFile(records, kLength, 101, 500, 40 * 1024);  // a run every few dozen records
    QCOMPARE(out.size(), records.size());
    for (int i = 1; i < out.size(); ++i)
      QVERIFY(NormalisedKey(out[i - 1], 101, 500) <= NormalisedKey(out[i], 101, 500));
    std::sort(out.begin(), out.end());
    std::sort(records.begin(), records.end());
    QVERIFY(out == records);
  }

  // Keys that agree for most of their length, some shifted by leading spaces, and that
  // differ only near their end or only outside the key: the sorted file is exactly the
  // order of the normalised keys, then the bytes before the key, then those after it.
  void longSharedKeysSortExactly_data() {
    QTest::addColumn<qint64>("budget");
    QTest::newRow("in memory") << qint64(64) * 1024 * 1024;
    // 6 KiB against 600 records of 44 bytes (26,400 bytes) forces several runs.
    QTest::newRow("through runs") << qint64(6 * 1024);
  }
  void longSharedKeysSortExactly() {
    QFETCH(qint64, budget);
    // Each record is 2 bytes before the key, 36 of key and 6 after (2 + 36 + 6 = 44). The 6 comes
    // from kLength - kKeyStart + 1 - kKeyLength.
    constexpr int kLength = 44, kKeyStart = 3, kKeyLength = 36;
    QRandomGenerator random(11);
    QList<QByteArray> records;
    const QByteArray stems[] = {"Aglais urticae", "Aglais urticae (L.)", "Aglais urticaeformis", ""};
    for (int i = 0; i < 600; ++i) {
      // Up to two leading spaces shift a stem. The empty stem yields keys that are all blank or
      // hold only a padded SU reference.
      QByteArray key = QByteArray(random.bounded(3), ' ') + stems[random.bounded(4)];
      if (random.bounded(2)) key += QByteArray(random.bounded(0, 12), ' ') + "SU" + QByteArray::number(random.bounded(3));
      // A quarter of the keys get a last byte of 0x01, below the space, or '~', above every
      // letter, unless the cut to 36 bytes drops it.
      if (random.bounded(4) == 0) key += char(random.bounded(2) ? 0x01 : '~');
      key = key.left(kKeyLength).leftJustified(kKeyLength, ' ');
      const QByteArray before = QByteArray(1, char('A' + random.bounded(3))) + char('a' + random.bounded(2));
      const QByteArray after = QByteArray::number(random.bounded(100000)).leftJustified(kLength - kKeyStart + 1 - kKeyLength, ' ');
      records << before + key + after;
    }
    const QList<QByteArray> sorted = SortedThroughFile(records, kLength, kKeyStart, kKeyLength, budget);
    QList<QByteArray> expected = records;
    // The expected order compares normalised keys first, then the bytes outside the key joined as
    // before-then-after. Records that are wholly equal may swap without changing the file.
    std::stable_sort(expected.begin(), expected.end(), [&](const QByteArray& a, const QByteArray& b) {
      const QByteArray ka = NormalisedKey(a, kKeyStart, kKeyLength), kb = NormalisedKey(b, kKeyStart, kKeyLength);
      if (ka != kb) return ka < kb;
      return a.left(kKeyStart - 1) + a.mid(kKeyStart - 1 + kKeyLength) < b.left(kKeyStart - 1) + b.mid(kKeyStart - 1 + kKeyLength);
    });
    QVERIFY(sorted == expected);
  }

  // Records with the same species and reference but other symbols or dates come out in
  // one order whatever order they went in, through one chunk or many: the DMAP files
  // depend on the records alone.
  void sortedFileDoesNotDependOnInputOrder_data() {
    QTest::addColumn<qint64>("budget");
    QTest::newRow("in memory") << qint64(64) * 1024 * 1024;
    QTest::newRow("through runs") << qint64(16 * 1024);
  }
  void sortedFileDoesNotDependOnInputOrder() {
    QFETCH(qint64, budget);
    QList<QByteArray> records;
    for (int i = 0; i < 600; ++i)
      records << EncodeWorkRecord(QString(QChar('A' + i % 7)), QStringLiteral("Species %1").arg(i % 3),
                                  QStringLiteral("SU%1").arg(i % 4), QStringLiteral("%1/06/2001").arg(10 + i % 11));
    QByteArray sorted[2];
    for (int pass = 0; pass < 2; ++pass) {
      QRandomGenerator random(pass + 1);
      // The second pass shuffles the already shuffled list with another seed, so the two sorts are
      // fed different orders.
      std::shuffle(records.begin(), records.end(), random);
      QTemporaryDir dir;
      test::WriteBytes(dir.filePath("dataout.wrk"), records.join());
      SortOptions options;
      options.memoryBudget = budget;
      QVERIFY(SortDataFile(dir.filePath("dataout.wrk"), L::kLength, L::kSortKeyStart, L::kSortKeyLength, 1, options));
      sorted[pass] = test::ReadBytes(dir.filePath("dataout.wrk"));
    }
    // 600 records of 307 bytes. Since the key covers only name and grid, matching files need ties
    // settled by the symbol and date bytes outside it.
    QCOMPARE(sorted[0].size(), 600 * 307);
    QVERIFY(sorted[0] == sorted[1]);
  }

  void keyOrder_data() {
    QTest::addColumn<QByteArrayList>("keys");
    QTest::addColumn<QByteArrayList>("sorted");
    // Keys compare as bytes: capitals (0x41 to 0x5A) precede lower case (0x61 to 0x7A), so "Zea"
    // comes before "abies".
    QTest::newRow("capitals first, Zea before abies") << QByteArrayList{"abies", "Zea", "Abies"} << QByteArrayList{"Abies", "Zea", "abies"};
    QTest::newRow("leading spaces do not count") << QByteArrayList{"  b", "a", " c"} << QByteArrayList{"a", "  b", " c"};
    // The space, 0x20, is below '1' (0x31) and all letters, so "a b" sorts first.
    QTest::newRow("space before letters and digits") << QByteArrayList{"ab", "a b", "a1"} << QByteArrayList{"a b", "a1", "ab"};
    // Keys are padded with spaces, so "ab" becomes "ab    " and beats "abc   " at the third byte.
    QTest::newRow("shorter key sorts first") << QByteArrayList{"abc", "ab"} << QByteArrayList{"ab", "abc"};
  }
  void keyOrder() {
    QFETCH(QByteArrayList, keys);
    QFETCH(QByteArrayList, sorted);
    QTemporaryDir dir;
    const QString path = dir.filePath("keys.dat");
    QByteArray input;
    for (const QByteArray& k : keys) input += "#" + k.leftJustified(6, ' ');  // records of 7: 1 byte, key of 6
    test::WriteBytes(path, input);
    // Only the layout is given, so the leading '#' sits outside the key at byte 1.
    QVERIFY(SortDataFile(path, 7, 2, 6));
    QByteArrayList out, expected;
    // Records come back with their own leading spaces: "  b" stays "  b   ", since normalising
    // affects only the comparison.
    for (const QByteArray& r : Records(test::ReadBytes(path), 7)) out << r.mid(1);
    for (const QByteArray& k : sorted) expected << k.leftJustified(6, ' ');
    QCOMPARE(out, expected);
  }

  void referenceBeforeMissingReference() {
    QTemporaryDir dir;
    const QString path = dir.filePath("dataout.wrk");
    test::WriteBytes(path, EncodeWorkRecord("A", "Bufo bufo", MissingGridRef(), "") + EncodeWorkRecord("A", "Bufo bufo", "SU1234", ""));
    QVERIFY(SortDataFile(path, L::kLength, L::kSortKeyStart, L::kSortKeyLength));
    // The record without a reference was written first, yet the one with SU1234 comes out first.
    QCOMPARE(test::ReadBytes(path).mid(263, 6), QByteArray("SU1234"));
  }

  void smallFilesAreLeftUntouched_data() {
    QTest::addColumn<int>("records");
    QTest::newRow("empty") << 0;
    QTest::newRow("one record") << 1;
  }
  void smallFilesAreLeftUntouched() {
    QFETCH(int, records);
    QTemporaryDir dir;
    const QString path = dir.filePath("dataout.wrk");
    const QByteArray input = records ? EncodeWorkRecord("A", "Zea", "SU1", "") : QByteArray();
    test::WriteBytes(path, input);
    const QDateTime before = QFileInfo(path).lastModified();
    // The pause lets any rewrite of the file leave a later modification time than the one taken
    // above.
    QTest::qWait(20);
    QVERIFY(!SortDataFile(path, L::kLength, L::kSortKeyStart, L::kSortKeyLength));  // not sorted, and no failure
    QCOMPARE(test::ReadBytes(path), input);
    QCOMPARE(QFileInfo(path).lastModified(), before);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"dataout.wrk"});
  }

  void failedWriteLeavesTheOriginal_data() {
    QTest::addColumn<qint64>("budget");
    QTest::addColumn<qint64>("failAfter");
    QTest::newRow("in memory, first write") << qint64(64) * 1024 * 1024 << qint64(0);
    QTest::newRow("while writing runs") << qint64(100 * 1024) << qint64(150 * 1024);
    // The limit lies one byte past the input's 921,000 bytes (3000 × 307), the point the row names
    // as reached while merging.
    QTest::newRow("while merging") << qint64(100 * 1024) << qint64(3000 * 307 + 1);
  }
  void failedWriteLeavesTheOriginal() {
    QFETCH(qint64, budget);
    QFETCH(qint64, failAfter);
    QTemporaryDir dir;
    const QString path = dir.filePath("dataout.wrk");
    QRandomGenerator random(7);
    QByteArray input;
    for (int i = 0; i < 3000; ++i) input += RandomWorkRecord(random);
    test::WriteBytes(path, input);
    SortOptions options;
    options.memoryBudget = budget;
    // beforeWrite receives a byte count, and returning false makes that write fail. SortDataFile
    // is then expected to throw a RunError whose message contains "Disk full".
    options.beforeWrite = [&](qint64 written) { return written < failAfter; };
    QString error;
    try {
      SortDataFile(path, L::kLength, L::kSortKeyStart, L::kSortKeyLength, 1, options);
    } catch (const RunError& e) {
      error = e.message();
    }
    // If nothing is thrown, error stays empty and this check fails, printing the empty message.
    QVERIFY2(error.contains("Disk full"), qPrintable(error));
    QCOMPARE(test::ReadBytes(path), input);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"dataout.wrk"});
  }

  // The sorted work file takes the place of an earlier one whole: nothing else is left
  // in the folder, and a reader that had the earlier one open goes on reading it.
  void theWorkFileReplacesTheEarlierOne_data() {
    QTest::addColumn<QString>("before");
    QTest::newRow("an earlier work file") << "file";
    QTest::newRow("an earlier one still open") << "open";
    QTest::newRow("none before") << "none";
  }
  void theWorkFileReplacesTheEarlierOne() {
    QFETCH(QString, before);
    QTemporaryDir dir;
    const QString path = dir.filePath("dataout.wrk");
    // Three identical records stand in for the earlier file, unlike anything the writer appends.
    const QByteArray earlier = EncodeWorkRecord("Z", "Zea mays", "SU0000", "1999").repeated(3);
    if (before != "none") test::WriteBytes(path, earlier);
    QFile reader(path);
    if (before == "open") QVERIFY(reader.open(QIODevice::ReadOnly));
    SortOptions options;
    options.memoryBudget = 64 * 1024;  // merged from runs
    // With this writer, Close sorts what was appended. 1000 records (307,000 bytes) against 64 KiB
    // go through runs.
    WorkFileWriter writer(options);
    writer.Open(path);
    QCOMPARE(test::ReadBytes(path), before == "none" ? QByteArray() : earlier);  // kept until the new one is whole
    QList<QByteArray> expected;
    // Names are appended in descending order. The four-digit padding keeps text order equal to
    // number order, and prepending builds the expected ascending list.
    for (int i = 999; i >= 0; --i) {
      const QString name = QStringLiteral("Species %1").arg(i, 4, 10, QLatin1Char('0'));
      writer.Append("A", name, "SU1234", "2001");
      expected.prepend(EncodeWorkRecord("A", name, "SU1234", "2001"));
    }
    writer.Close();
    QCOMPARE(Records(test::ReadBytes(path), L::kLength), expected);
    // Hidden files are listed too, so no temporary file of the writer may remain under any name.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"dataout.wrk"});
    // The reader opened on the earlier file still reads its three records after the new file has
    // taken its path.
    if (before == "open") QCOMPARE(reader.readAll(), earlier);
  }

  void partRecordAtTheEnd_data() {
    QTest::addColumn<int>("extraBytes");
    QTest::addColumn<int>("records");
    // Half a 307-byte record is 153.5 bytes, so 200 extra bytes count as a third record and 100
    // are dropped.
    QTest::newRow("more than half counts as a record") << 200 << 3;
    QTest::newRow("less than half is not a record") << 100 << 2;
  }
  void partRecordAtTheEnd() {
    QFETCH(int, extraBytes);
    QFETCH(int, records);
    QTemporaryDir dir;
    const QString path = dir.filePath("dataout.wrk");
    test::WriteBytes(path, EncodeWorkRecord("A", "Zea", "SU1", "") + EncodeWorkRecord("A", "Abies", "SU1", "") +
                               EncodeWorkRecord("A", "Bufo", "SU1", "").left(extraBytes));
    QVERIFY(SortDataFile(path, L::kLength, L::kSortKeyStart, L::kSortKeyLength));
    const QByteArray out = test::ReadBytes(path);
    // Three records out means the 200-byte part was filled out to the full 307 bytes.
    QCOMPARE(out.size(), records * 307);
    // Abies sorts first in both rows, ahead of Bufo and Zea.
    QCOMPARE(out.mid(8, 5), QByteArray("Abies"));
  }
};

// Runs the tests without a GUI application. The moc include below is needed because the Q_OBJECT
// class is declared in this .cpp.
QTEST_GUILESS_MAIN(TestWorkFile)
#include "tst_work_file.moc"
