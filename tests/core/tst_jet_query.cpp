// What the Access engine reads from a query before running it: the tables to load, the
// columns to index, the count without sorting, and the texts it refuses.
#include "engines/database.h"
#include "engines/jet/jet_query.h"

#include <QtTest>

using namespace fenwright;

namespace {

// Builds one comma-joined string from the query's compared columns, so a single compare checks
// their order and how each is qualified. A column with a table is written as "TABLE.COLUMN", and
// one without a table is written bare; for example "SAMPLE.SAMPLE_KEY,SAMPLE.LOCATION_KEY".
QString Compared(const JetQuery& q) {
  QStringList out;
  for (const ComparedColumn& c : q.compared) out << (c.table.isEmpty() ? c.column : c.table + "." + c.column);
  return out.join(',');
}

}  // namespace

class TestJetQuery : public QObject {
  Q_OBJECT
 private slots:
  // In each row, tables are expected in upper case and in order of appearance. In an equality
  // between two columns, only the right-hand one is expected among the compared columns. "counted"
  // is the text that the count query must wrap; an empty value skips that check.
  void analyse_data() {
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QStringList>("tables");
    QTest::addColumn<QString>("compared");
    QTest::addColumn<QString>("counted");
    QTest::newRow("one table") << "Select * From SAMPLE" << QStringList{"SAMPLE"} << "" << "Select * From SAMPLE";
    QTest::newRow("lookup by a bound key")
        << "Select SHORT_NAME From SAMPLE_TYPE Where SAMPLE_TYPE_KEY = ?" << QStringList{"SAMPLE_TYPE"}
        << "SAMPLE_TYPE_KEY" << "Select SHORT_NAME From SAMPLE_TYPE Where SAMPLE_TYPE_KEY = ?";
    // The top-level Order By is expected to be dropped from the counted text, since counting needs
    // no sort.
    QTest::newRow("bracketed join, ordered")
        << "Select * From (MAIN Inner Join USERDATA On MAIN.RECORD = USERDATA.MAINRECORD) Order By ASWASNAME"
        << QStringList{"MAIN", "USERDATA"} << "USERDATA.MAINRECORD"
        << "Select * From (MAIN Inner Join USERDATA On MAIN.RECORD = USERDATA.MAINRECORD)";
    QTest::newRow("nested joins in lower case")
        << "select item_name from survey inner join survey_event on survey.survey_key = survey_event.survey_key "
           "where survey_event_key = 'X'"
        << QStringList{"SURVEY", "SURVEY_EVENT"} << "SURVEY_EVENT.SURVEY_KEY,SURVEY_EVENT_KEY"
        << "select item_name from survey inner join survey_event on survey.survey_key = survey_event.survey_key "
           "where survey_event_key = 'X'";
    // Each alias resolves to its table: s.LOCATION_KEY is expected as SAMPLE.LOCATION_KEY, and
    // "o.SAMPLE_KEY = s.SAMPLE_KEY" yields only the right-hand SAMPLE.SAMPLE_KEY.
    QTest::newRow("aliases name their tables")
        << "Select s.SAMPLE_KEY From SAMPLE As s, TAXON_OCCURRENCE o Where o.SAMPLE_KEY = s.SAMPLE_KEY And s.LOCATION_KEY = ?"
        << QStringList{"SAMPLE", "TAXON_OCCURRENCE"} << "SAMPLE.SAMPLE_KEY,SAMPLE.LOCATION_KEY" << "";
    QTest::newRow("quoted and bracketed names") << "Select [ITEM NAME] From \"SURVEY\" Where [ITEM NAME] In (?, ?)"
                                                << QStringList{"SURVEY"} << "ITEM NAME" << "";
    // An Order By inside parentheses belongs to the subquery, so it is expected to stay in the
    // counted text.
    QTest::newRow("ORDER BY inside a subquery stays")
        << "Select * From (Select * From TAXON Order By ITEM_NAME) As t" << QStringList{"TAXON"} << ""
        << "Select * From (Select * From TAXON Order By ITEM_NAME) As t";
    QTest::newRow("keywords inside a text are text") << "Select * From TAXON Where ITEM_NAME = 'from JOIN order by'"
                                                     << QStringList{"TAXON"} << "ITEM_NAME"
                                                     << "Select * From TAXON Where ITEM_NAME = 'from JOIN order by'";
    QTest::newRow("no table") << "Select 1" << QStringList{} << "" << "Select 1";
  }
  void analyse() {
    QFETCH(QString, sql);
    QFETCH(QStringList, tables);
    QFETCH(QString, compared);
    QFETCH(QString, counted);
    const JetQuery q = AnalyseQuery(sql);
    QCOMPARE(q.tables, tables);
    QCOMPARE(Compared(q), compared);
    // Example: "Select 1" must give "SELECT COUNT(*) FROM (Select 1) AS counted".
    if (!counted.isEmpty()) QCOMPARE(q.countSql, "SELECT COUNT(*) FROM (" + counted + ") AS counted");
  }

  // Every row breaks quoting, bracketing or nesting. In "Bird's Nest" the apostrophe closes the
  // text early, which leaves the final quote unclosed.
  void refused_data() {
    QTest::addColumn<QString>("sql");
    QTest::newRow("empty") << "   ";
    QTest::newRow("unclosed quote") << "Select * From TAXON Where ITEM_NAME = 'Bird's Nest'";
    QTest::newRow("unclosed bracket") << "Select [ITEM_NAME From TAXON";
    QTest::newRow("unclosed quoted name") << "Select * From \"TAXON";
    QTest::newRow("missing closing parenthesis") << "Select * From (MAIN Inner Join USERDATA On A = B";
    QTest::newRow("stray closing parenthesis") << "Select * From MAIN)";
    QTest::newRow("unclosed comment") << "Select * From MAIN /* note";
  }
  void refused() {
    QFETCH(QString, sql);
    // A refusal must surface as a RunError carrying number 3075 and this message prefix. Returning
    // normally fails the test.
    try {
      AnalyseQuery(sql);
      QFAIL("the query was not refused");
    } catch (const RunError& e) {
      QCOMPARE(e.kind(), ErrorKind::Other);
      QCOMPARE(e.number(), 3075);
      QVERIFY2(e.message().startsWith("Syntax error in query"), qPrintable(e.message()));
    }
  }

  // The unqualified ENTRY_DATE is counted for TAXON_OCCURRENCE because it is among that table's
  // listed columns. SAMPLE gets nothing, because the join recorded only the right-hand
  // TAXON_OCCURRENCE.SAMPLE_KEY and SAMPLE's list lacks ENTRY_DATE.
  void columnsToIndexByTable() {
    const JetQuery q = AnalyseQuery(
        "Select * From SAMPLE Inner Join TAXON_OCCURRENCE On SAMPLE.SAMPLE_KEY = TAXON_OCCURRENCE.SAMPLE_KEY "
        "Where ENTRY_DATE = ?");
    QCOMPARE(ColumnsToIndex(q.compared, "TAXON_OCCURRENCE", {"SAMPLE_KEY", "ENTRY_DATE"}),
             (QStringList{"SAMPLE_KEY", "ENTRY_DATE"}));
    QCOMPARE(ColumnsToIndex(q.compared, "SAMPLE", {"SAMPLE_KEY", "SPATIAL_REF"}), QStringList{});
  }
};

QTEST_GUILESS_MAIN(TestJetQuery)
#include "tst_jet_query.moc"
