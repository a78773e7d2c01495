// The merge of the Recorder streams when they disagree: each stream is a query of its
// own, so a sample added or deleted between them leaves rows that no sample claims.
#include "sources/recorder/stream_reader.h"
#include "support/memory_database.h"
#include "base/values.h"

#include <QtTest>

using namespace fenwright;
using namespace fenwright::test;

namespace {

// Keys of Recorder's form; the number tells the order.
QString Key(const char* tag, int n) { return QStringLiteral("%1%2").arg(QLatin1String(tag)).arg(n, 16 - 3, 10, QChar('0')); }
QString SampleKey(int n) { return Key("SMP", n); }
QString OccurrenceKey(int n) { return Key("OCC", n); }

// A database whose streams hold the given samples, and occurrences (one per sample
// number, each with a determination) that may name samples the sample stream lacks.
MemoryDatabase Streams(const QList<int>& samples, const QList<int>& occurrences) {
  MemoryDatabase db;
  RecorderQueryOptions options;
  options.recorder6 = true;
  const StreamReader queries(db, options);
  MemoryTable sampleRows{{"SAMPLE_KEY", "SAMPLE_TYPE_KEY", "SPATIAL_REF"}, {}};
  for (int s : samples) sampleRows.rows.append({SampleKey(s), "TYPE", "TQ3480"});
  MemoryTable occurrenceRows{{"SAMPLE_KEY", "TAXON_OCCURRENCE_KEY", "ENTRY_DATE", "DATA_KEY", "DATA",
                              "MEASUREMENT_QUALIFIER_KEY", "DETERMINATION_KEY", "VAGUE_DATE_START",
                              "TAXON_LIST_ITEM_KEY", "DETERMINER"}, {}};
  for (int o : occurrences)
    occurrenceRows.rows.append({SampleKey(o), OccurrenceKey(o), QDate(2001, 6, 1), QVariant(), QVariant(), QVariant(),
                                Key("DET", o), 36526, "TAXON", "ME"});
  db.Answer(queries.SampleStreamQuery(), {}, sampleRows);
  db.Answer(queries.OccurrenceStreamQuery(), {}, occurrenceRows);
  db.Answer(StreamReader::NameFactsQuery(false), {},
            {{"TAXON_LIST_ITEM_KEY", "LISTED_NAME", "INDEXED_KEY", "INDEXED_PREFERRED_NAME", "INDEXED_RECOMMENDED_KEY",
              "RECOMMENDED_KEY", "RECOMMENDED_NAME", "RECOMMENDED_SORT_ORDER"},
             {{"TAXON", "Bufo bufo", QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant()}}});
  return db;
}

// Sample number → the occurrence numbers the reader gives it, with their determinations.
QMap<int, QList<int>> Read(MemoryDatabase& db) {
  RecorderQueryOptions options;
  options.recorder6 = true;
  StreamReader reader(db, options);
  reader.Begin();
  QMap<int, QList<int>> read;
  RecorderSampleRow sample;
  while (reader.NextSample(sample)) {
    QList<int>& list = read[sample.key.toString().mid(3).toInt()];
    for (const RecorderOccurrenceRow& o : reader.Occurrences(sample)) {
      const int n = o.key.toString().mid(3).toInt();
      list << (reader.Determination(o) ? n : -n);
    }
  }
  return read;
}

}  // namespace

class TestStreamReader : public QObject {
  Q_OBJECT
 private slots:
  void unclaimedRows_data() {
    QTest::addColumn<QList<int>>("samples");
    QTest::addColumn<QList<int>>("occurrences");
    QTest::newRow("every row claimed") << QList<int>{1, 2, 3} << QList<int>{1, 2, 3};
    QTest::newRow("a sample added after the sample query") << QList<int>{1, 3} << QList<int>{1, 2, 3};
    QTest::newRow("one before the first sample") << QList<int>{2, 3} << QList<int>{1, 2, 3};
    QTest::newRow("after the last sample") << QList<int>{1, 2} << QList<int>{1, 2, 3};
    QTest::newRow("several in a row") << QList<int>{1, 5} << QList<int>{1, 2, 3, 4, 5};
    QTest::newRow("a sample deleted before the other queries") << QList<int>{1, 2, 3} << QList<int>{1, 3};
  }
  // Every claimed occurrence is read with its determination, whatever rows no sample
  // claims lie between.
  void unclaimedRows() {
    QFETCH(QList<int>, samples);
    QFETCH(QList<int>, occurrences);
    MemoryDatabase db = Streams(samples, occurrences);
    QMap<int, QList<int>> expected;
    for (int s : samples) expected[s] = occurrences.contains(s) ? QList<int>{s} : QList<int>{};
    QCOMPARE(Read(db), expected);
  }

  void keysCompareWithoutLetterCase_data() {
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("order");  // the sign of CompareKeys(a, b)
    QTest::newRow("the same key") << "NBNSYS0000000001" << "NBNSYS0000000001" << 0;
    QTest::newRow("letter case ignored") << "nbnsys000000000a" << "NBNSYS000000000A" << 0;
    QTest::newRow("trailing spaces ignored") << "LC00000100000001  " << "LC00000100000001" << 0;
    QTest::newRow("a shorter key first") << "LC0000010000" << "LC00000100000001" << -1;
    QTest::newRow("digits before letters") << "LC00000100000009" << "LC0000010000000a" << -1;
    QTest::newRow("underscore before an upper-case letter") << "LC_A" << "LCAA" << -1;
    QTest::newRow("underscore before a lower-case letter") << "LC_A" << "LCaA" << -1;
    QTest::newRow("bracket before letters folded to lower case") << "LC[A" << "LCZA" << -1;
    QTest::newRow("letters beyond ASCII folded") << QStringLiteral("LC\u00C4B") << QStringLiteral("lc\u00E4a") << 1;
    QTest::newRow("beyond ASCII after the first place") << QStringLiteral("A\u00C9") << QStringLiteral("a\u00E9") << 0;
  }
  // Keys compare as the servers sort them, without regard to letter case, and as Qt
  // compares them folded.
  void keysCompareWithoutLetterCase() {
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, order);
    const auto sign = [](int n) { return (n > 0) - (n < 0); };
    QCOMPARE(sign(CompareKeys(a, b)), order);
    QCOMPARE(sign(CompareKeys(b, a)), -order);
    QCOMPARE(sign(KeyText(a).compare(KeyText(b), Qt::CaseInsensitive)), order);
  }

  // Keys that come in an order the reader does not know are merged as they come: rows
  // that match are read, and none is passed over on a guess.
  void unknownKeyOrderPassesNothingOver() {
    MemoryDatabase db = Streams({3, 1, 2}, {3, 1, 2});
    QCOMPARE(Read(db), (QMap<int, QList<int>>{{1, {1}}, {2, {2}}, {3, {3}}}));
  }
};

QTEST_GUILESS_MAIN(TestStreamReader)
#include "tst_stream_reader.moc"
