// The values a source holds for the "?" buttons of the three symbol tables, and the
// key strings and file-code selection of the filter window's lists.
#include "app/export_settings.h"
#include "base/input_files.h"
#include "engines/jet/jet_engine.h"
#include "sources/value_lists.h"
#include "support/fixed_clock.h"
#include "support/marlpit_fixture.h"
#include "support/recorder_fixture.h"
#include "support/scripted_host.h"
#include "support/test_files.h"
#include "support/text_exports.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

using namespace fenwright;
using namespace fenwright::test;

namespace {

// Holds what ReadExamples needs. The constructor registers the Jet engine in the engine set, and
// Read passes that set with the password's address, the scripted prompts and the fixed clock. An
// empty optional means no list was produced, and any message the source shows lands in
// prompts.messages.
struct Lists {
  JetEngine jet;
  EngineSet engines;
  ScriptedHost prompts;
  FixedClock clock;
  QString password = "drumlins";
  Lists() { engines.Set(EngineKind::Jet, &jet); }
  std::optional<QStringList> Read(const ExportSettings& s, ValueGroup group) {
    return ReadExamples(s, group, ListSource{engines, &password}, prompts, clock);
  }
};

}  // namespace

class TestValueLists : public QObject {
  Q_OBJECT
 private slots:
  // Recorder: each row trimmed, an empty one left out; " 3 " and "3" are two rows.
  void recorderValuesAreTrimmedNeverEmpty() {
    // The temporary folder, with every file written into it, is removed when it goes out of scope.
    QTemporaryDir dir;
    RecorderDatabase db(RecorderVersion::Recorder2002);
    const QString bufo = db.AddTaxon("Bufo bufo");
    RecorderOccurrence& o = db.AddSample(db.AddSurveyEvent(db.AddSurvey("S")), "SU1234", db.AddSampleType("Trap"))
                                .AddOccurrence(QDate(2001, 1, 1))
                                .Determine(bufo, QDate(2001, 1, 1));
    // Two Adult rows hold "3" and " 3 ", and two Larva rows hold an empty text and a null value.
    // The abundance list keeps both 3s after trimming and drops the empty ones, while the stage
    // list still names Larva.
    o.AddData("3", db.Qualifier("Adult")).AddData(" 3 ", db.Qualifier("Adult")).AddData("", db.Qualifier("Larva")).AddData(QVariant(), db.Qualifier("Larva"));
    QCOMPARE(db.Write(dir.path()), QString());
    ExportSettings s;
    s.SourceType = SourceCode::Recorder2002;
    s.DataPath = dir.filePath("NBNDATA.MDB");
    Lists lists;
    QCOMPARE(lists.Read(s, ValueGroup::Abundance), std::optional(QStringList{"3", "3"}));
    QCOMPARE(lists.Read(s, ValueGroup::SampleMethod), std::optional(QStringList{"Trap"}));
    QCOMPARE(lists.Read(s, ValueGroup::Stage), std::optional(QStringList{"Adult", "Larva"}));
    QVERIFY(lists.prompts.messages.isEmpty());
  }

  // Marlpit: the count-two box chooses COUNTTWO; the user-field lists name the column.
  void marlpitFields() {
    QTemporaryDir dir;
    QList<MarlpitRow> rows;
    // The three records have count one 10, 11 and 12 and count two 20, 21 and 20. Their user
    // fields U1 to U8 end in -0 or -1 by parity, so count two and the user fields repeat a value.
    for (int i = 0; i < 3; ++i) {
      MarlpitRow r;
      r.record = i + 1;
      r.gridRef = "SU1234";
      r.date = QDateTime(QDate(2001, 1, 1), QTime(0, 0));
      r.countOne = QString::number(10 + i);
      r.countTwo = 20 + i % 2;
      for (int u = 0; u < 8; ++u) r.user[u] = QStringLiteral("U%1-%2").arg(u + 1).arg(i % 2);
      r.name = "Bufo bufo";
      rows << r;
    }
    QVERIFY(WriteMarlpitDatabase(dir.filePath("MARLPIT.MDB"), rows));
    ExportSettings s;
    s.SourceType = SourceCode::Marlpit;
    s.DataPath = dir.filePath("MARLPIT.MDB");
    // SampleUserField 4 picks the fourth user field, whose texts are U4-0 and U4-1.
    s.SampleUserField = 4;
    Lists lists;
    QCOMPARE(lists.Read(s, ValueGroup::Abundance), std::optional(QStringList{"10", "11", "12"}));
    s.RangeUseCountTwo = 1;
    // The repeated 20 appears once, as does each repeated user-field text.
    QCOMPARE(lists.Read(s, ValueGroup::Abundance), std::optional(QStringList{"20", "21"}));
    QCOMPARE(lists.Read(s, ValueGroup::SampleMethod), std::optional(QStringList{"U4-0", "U4-1"}));
  }

  // Text exports: the column's texts in the order met, the last line not examined.
  void textExports_data() {
    QTest::addColumn<int>("source");
    QTest::addColumn<int>("group");
    QTest::addColumn<bool>("closingLine");
    QTest::addColumn<QStringList>("values");  // empty list: nothing changes
    QTest::newRow("MapMate stages, the last line's not examined")
        << int(SourceCode::MapMateExport) << int(ValueGroup::Stage) << false << QStringList{"Ad", "Ov"};
    QTest::newRow("MapMate stages with a closing line")
        << int(SourceCode::MapMateExport) << int(ValueGroup::Stage) << true << QStringList{"Ad", "Ov", "Larva"};
    QTest::newRow("MapMate counts") << int(SourceCode::MapMateExport) << int(ValueGroup::Abundance) << true
                                    << QStringList{"3", "12", "1"};
    QTest::newRow("Levana counts") << int(SourceCode::Levana) << int(ValueGroup::Abundance) << true
                                   << QStringList{"3", "12", "1"};
    // Levana gives no sample-method list, so Read's optional is empty.
    QTest::newRow("Levana has no methods") << int(SourceCode::Levana) << int(ValueGroup::SampleMethod) << true << QStringList{};
  }
  void textExports() {
    QFETCH(int, source);
    QFETCH(int, group);
    QFETCH(bool, closingLine);
    QFETCH(QStringList, values);
    QTemporaryDir dir;
    const QList<ExportRow> rows{{"A", "SU1234", "01/01/2001", "3", "Trap", "Ad"},
                                {"B", "SU1234", "01/01/2001", "12", "Trap", "Ov"},
                                {"C", "SU1234", "01/01/2001", "3", "Net", "Ad"},
                                {"D", "SU1234", "01/01/2001", "1", "Net", "Larva"}};
    // An empty closing text leaves row D as the last line.
    const QString closing = closingLine ? QStringLiteral("End of export") : QString();
    WriteBytes(dir.filePath("export.txt"),
               SourceCode(source) == SourceCode::Levana ? LevanaExport(rows, closing) : MapMateExport(rows, closing));
    ExportSettings s;
    s.SourceType = SourceCode(source);
    s.DataPath = dir.filePath("export.txt");
    Lists lists;
    const auto got = lists.Read(s, ValueGroup(group));
    // An empty values list in the table stands for an empty optional.
    if (values.isEmpty()) QVERIFY(!got);
    else QCOMPARE(got, std::optional(values));
  }

  // An export without a line to examine gives the one empty text.
  void exportWithoutDataLines() {
    QTemporaryDir dir;
    WriteBytes(dir.filePath("export.txt"), MapMateExport({}, "End of export"));
    ExportSettings s;
    s.SourceType = SourceCode::MapMateExport;
    s.DataPath = dir.filePath("export.txt");
    Lists lists;
    // With no data rows, only the closing line remains and it is not examined. Yet the result is a
    // list holding one empty QString, not an empty list or an empty optional.
    QCOMPARE(lists.Read(s, ValueGroup::Abundance), std::optional(QStringList{QString()}));
  }

  // A database path in a missing folder, a file that is no database.
  void sourceMessages_data() {
    // Empty content writes nothing, leaving the path inside a folder that does not exist. The
    // content marlpit is a marker for writing an empty Marlpit database under the Recorder file
    // name, a real database with a table missing. Any other content is written as plain bytes.
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("message");
    QTest::newRow("folder missing") << "missing/NBNDATA.MDB" << QByteArray() << "Help: Cannot Find Database - Please Check";
    QTest::newRow("not a database") << "NBNDATA.MDB" << QByteArray("plain text\n").repeated(2000)
                                    << "Help: Unexpected Database Format - Please Check";
    QTest::newRow("a table missing") << "NBNDATA.MDB" << QByteArray("marlpit") << "Help: Unexpected Database Format - Please Check";
  }
  void sourceMessages() {
    QFETCH(QString, file);
    QFETCH(QByteArray, content);
    QFETCH(QString, message);
    QTemporaryDir dir;
    if (content == "marlpit") QVERIFY(WriteMarlpitDatabase(dir.filePath(file), {}));
    else if (!content.isEmpty()) WriteBytes(dir.filePath(file), content);
    ExportSettings s;
    s.SourceType = SourceCode::Recorder2002;
    s.DataPath = dir.filePath(file);
    Lists lists;
    // Each failure leaves Read's optional empty and shows exactly one message.
    QVERIFY(!lists.Read(s, ValueGroup::Abundance));
    QCOMPARE(lists.prompts.messages, QStringList{message});
  }

  // The filter window's key strings: every item or none selected is no restriction.
  void keyString_data() {
    QTest::addColumn<QList<bool>>("selected");
    QTest::addColumn<QString>("keys");
    QTest::newRow("all") << QList<bool>{true, true, true} << "";
    QTest::newRow("none") << QList<bool>{false, false, false} << "";
    QTest::newRow("two of three, in list order") << QList<bool>{true, false, true} << "[K1][K3]";
  }
  void keyString() {
    QFETCH(QList<bool>, selected);
    QFETCH(QString, keys);
    // Each selected item gives its text from the first [ to the end, so Fen {YH} [K1] gives [K1]
    // but Mere [x] {YHX} [K3] gives [x] {YHX} [K3]. The replace call turns the table's short form
    // into that full expectation.
    QCOMPARE(KeyString({"Fen {YH} [K1]", "Wood {} [K2]", "Mere [x] {YHX} [K3]"}, selected), keys.replace("[K3]", "[x] {YHX} [K3]"));
  }

  void selectViaFileCode() {
    const QStringList items{"Fen {YH} [K1]", "Wood {YHX} [K2]", "Mere {yh} [K3]"};
    // The search text " yh " selects only the item braced {YH}; neither {YHX} nor the lower-case
    // {yh} matches.
    QCOMPARE(SelectVia(items, " yh "), (QList<bool>{true, false, false}));
  }
};

QTEST_GUILESS_MAIN(TestValueLists)
#include "tst_value_lists.moc"
