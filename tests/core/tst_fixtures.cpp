// The test fixtures themselves: the Access writer refuses values its columns cannot hold,
// Recorder databases built by intent answer the Recorder queries through the Jet engine,
// and the generated taxon names are varied and distinct.
#include "engines/jet/jet_engine.h"
#include "engines/jet/jet_header.h"
#include "support/database_rows.h"
#include "support/mdb_writer.h"
#include "support/recorder_fixture.h"
#include "support/taxon_names.h"
#include "support/test_files.h"

#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

using namespace fenwright;
using namespace fenwright::test;

// Registering the three enums as metatypes lets them be used as QTest data columns through
// addColumn and QFETCH.
Q_DECLARE_METATYPE(fenwright::test::MdbType)
Q_DECLARE_METATYPE(fenwright::test::RecorderVersion)
Q_DECLARE_METATYPE(fenwright::test::VagueDateStorage)

namespace {

// Counts days from 30 December 1899, the zero of the day-number form, and returns them as text so
// they compare with ReadAll's strings; for example 2000-01-01 gives 36526.
QString DayNumber(QDate date) { return QString::number(QDate(1899, 12, 30).daysTo(date)); }

}  // namespace

// Each private slot is one QtTest test, and a slot ending in _data supplies the rows for the slot
// of the same name without that suffix.
class TestFixtures : public QObject {
  Q_OBJECT
 private slots:
  // Each row pairs a column type with a value that column must refuse and the text the writer's
  // error must contain; rows whose text starts at "cannot" check only the part naming the column.
  void writerRefusesWhatItCannotStore_data() {
    QTest::addColumn<MdbType>("type");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("message");
    QTest::newRow("a date as text") << MdbType::DateTime << QVariant("12/05/1998") << "12/05/1998 cannot be stored in the Date/Time column V";
    QTest::newRow("an invalid date") << MdbType::DateTime << QVariant(QDateTime()) << "cannot be stored in the Date/Time column V";
    QTest::newRow("a number as text") << MdbType::LongInteger << QVariant("12") << "12 cannot be stored in the Long Integer column V";
    // 1 << 31 is 2147483648, one more than the largest signed 32-bit value, 2147483647.
    QTest::newRow("beyond 32 bits") << MdbType::LongInteger << QVariant(qint64(1) << 31) << "cannot be stored in the Long Integer column V";
    // 40000 is above 32767, the largest signed 16-bit value.
    QTest::newRow("beyond 16 bits") << MdbType::Integer << QVariant(40000) << "40000 cannot be stored in the Integer column V";
    QTest::newRow("a fraction as a whole number") << MdbType::Integer << QVariant(2.5) << "2.5 cannot be stored in the Integer column V";
    QTest::newRow("a decimal as text") << MdbType::Double << QVariant("2.5") << "cannot be stored in the Double column V";
    QTest::newRow("No as text") << MdbType::YesNo << QVariant("No") << "No cannot be stored in the Yes/No column V";
    QTest::newRow("2 as Yes/No") << MdbType::YesNo << QVariant(2) << "cannot be stored in the Yes/No column V";
  }
  void writerRefusesWhatItCannotStore() {
    QFETCH(MdbType, type);
    QFETCH(QVariant, value);
    QFETCH(QString, message);
    QTemporaryDir dir;
    MdbWriter w(dir.filePath("t.mdb"), {});
    w.AddTable("T", {{"ID", MdbType::LongInteger}, {"V", type}});
    // A Null goes into a column of any type, so row 1 shows the column itself is writable and the
    // refusal of row 2 comes from the value alone.
    QVERIFY(w.AddRow({1, QVariant()}));
    QVERIFY(!w.AddRow({2, value}));
    // Rows are counted from 1 and the message is prefixed with the row and table, so the check
    // needs both the prefix and the row's expected text.
    QVERIFY2(w.Error().startsWith("row 2 of T: ") && w.Error().contains(message), qPrintable(w.Error()));
    QString error;
    // Once a row has been refused, Finish fails too and reports the same error text the writer
    // already holds.
    QVERIFY(!w.Finish(&error));
    QCOMPARE(error, w.Error());
  }

  // A writer that has refused a row stays in error, so the second shape check uses a fresh writer
  // on its own file.
  void writerRefusesRowsOfTheWrongShape() {
    QTemporaryDir dir;
    MdbWriter w(dir.filePath("t.mdb"), {});
    w.AddTable("T", {{"ID", MdbType::LongInteger}, {"NAME", MdbType::Text, 4}});
    // "Bufo bufo" is 9 characters against a Text (4) column, so the length check refuses it.
    QVERIFY(!w.AddRow({1, "Bufo bufo"}));
    QCOMPARE(w.Error(), QStringLiteral("row 1 of T: 9 characters do not fit the Text (4) column NAME"));
    MdbWriter v(dir.filePath("u.mdb"), {});
    v.AddTable("T", {{"ID", MdbType::LongInteger}, {"NAME", MdbType::Text, 4}});
    // One value for two columns fails the shape check before any value is looked at.
    QVERIFY(!v.AddRow({1}));
    QCOMPARE(v.Error(), QStringLiteral("row 1 of T has 1 values for 2 columns"));
  }

  // A database built by intent, read the way the Recorder extraction and its lookups
  // read it.
  void recorderDatabaseAnswersItsQueries_data() {
    QTest::addColumn<RecorderVersion>("version");
    QTest::addColumn<VagueDateStorage>("storage");
    QTest::newRow("Recorder 2002, day numbers") << RecorderVersion::Recorder2002 << VagueDateStorage::DayNumber;
    QTest::newRow("Recorder 2002, Date/Time") << RecorderVersion::Recorder2002 << VagueDateStorage::DateTime;
    QTest::newRow("Recorder 2000, day numbers") << RecorderVersion::Recorder2000 << VagueDateStorage::DayNumber;
    QTest::newRow("Recorder 2000, Date/Time") << RecorderVersion::Recorder2000 << VagueDateStorage::DateTime;
  }
  // Builds one Recorder database by intent, writes it, and reads it back through the Jet engine,
  // with the same query shapes the extraction and its lookups use.
  void recorderDatabaseAnswersItsQueries() {
    QFETCH(RecorderVersion, version);
    QFETCH(VagueDateStorage, storage);
    const bool r2002 = version == RecorderVersion::Recorder2002;
    const bool days = storage == VagueDateStorage::DayNumber;
    RecorderDatabase db(version, storage);
    db.password = "Marl Pit";
    const QString bufo = db.AddTaxon("Bufo bufo");
    const QString aglais = db.AddTaxon(QString::fromUtf8("Aglais urticae × Hübner's"));
    // The list item names a taxon that does not exist, so the dictionary join further down gives
    // it no row.
    const QString orphan = db.AddListItem("NHMSYS0099999999");  // no such taxon
    const QString garden = db.AddSurvey("Garden Survey");
    const QString nest = db.AddSurvey("Bird's Nest Survey");
    const QString gardenEvent = db.AddSurveyEvent(garden);
    const QString nestEvent = db.AddSurveyEvent(nest);
    const QString field = db.AddSampleType("Field Observation");
    // In Recorder 2002 a qualifier is a key into MEASUREMENT_QUALIFIER, and in Recorder 2000 it is
    // the name itself; either way, asking again for the same name returns the same value.
    const QVariant adult = db.Qualifier("Adult");
    const QVariant larva = db.Qualifier("Larva");
    QCOMPARE(db.Qualifier("Adult"), adult);

    RecorderSample& first = db.AddSample(gardenEvent, "TQ 123 456", field, "LC00000300000001");
    RecorderOccurrence& counted = first.AddOccurrence(QDate(1998, 5, 12));
    // The time of day is kept, so ENTRY_DATE reads back as 1999-01-02 10:30:00; this occurrence
    // gets no data rows and no determinations.
    RecorderOccurrence& empty = first.AddOccurrence(QDateTime(QDate(1999, 1, 2), QTime(10, 30)));
    // The third data row has no qualifier and reads back as <null>.
    counted.Determine(bufo, QDate(1998, 5, 1)).AddData("3", adult).AddData("12", larva).AddData("C");
    // A Null spatial reference and no location key both read back as <null>.
    RecorderSample& second = db.AddSample(nestEvent, QVariant(), field);
    RecorderOccurrence& redetermined = second.AddOccurrence(QDate(2004, 6, 1));
    // A plain number is taken as a day number: 36526 reads back as 36526, or as 2000-01-01 in the
    // Date/Time form; the two determinations come back in the order they were added.
    redetermined.Determine(aglais, 36526).Determine(bufo, QDate(1990, 1, 1));
    // A Null vague date is stored as Null and reads back as <null>.
    RecorderOccurrence& undated = second.AddOccurrence(QDate(2005, 1, 1)).Determine(orphan, QVariant());

    QTemporaryDir dir;
    // Write returns an empty string on success and the error text on failure.
    QCOMPARE(db.Write(dir.path()), QString());
    const QString data = dir.filePath("NBNDATA.MDB");
    // Recorder 2002 keeps the dictionary in its own NBNDICT.MDB; Recorder 2000 keeps it inside
    // NBNDATA.MDB.
    const QString dictionaryPath = r2002 ? dir.filePath("NBNDICT.MDB") : data;
    QCOMPARE(QFile::exists(dir.filePath("NBNDICT.MDB")), r2002);
    // The password is decoded from the header page, the first 4096 bytes of the file.
    QCOMPARE(ReadJetHeader(ReadBytes(data).left(4096))->password, QStringLiteral("Marl Pit"));
    // Only the data file carries the password; the 2002 dictionary has none.
    if (r2002) QCOMPARE(ReadJetHeader(ReadBytes(dictionaryPath).left(4096))->password, QString());

    JetEngine engine;
    // A wrong password makes Open throw a RunError.
    QVERIFY_THROWS_EXCEPTION(RunError, engine.Open(data, "drumlins"));
    auto source = engine.Open(data, "Marl Pit");
    // ReadAll joins the named fields with "|" and shows a Null as <null>.
    QCOMPARE(ReadAll(*source, "Select * From SAMPLE", {"SAMPLE_KEY", "SPATIAL_REF", "SAMPLE_TYPE_KEY", "SURVEY_EVENT_KEY", "LOCATION_KEY"}),
             (QStringList{first.key + "|TQ 123 456|" + field + "|" + gardenEvent + "|LC00000300000001",
                          second.key + "|<null>|" + field + "|" + nestEvent + "|<null>"}));
    QCOMPARE(ReadAll(*source, "Select * From TAXON_OCCURRENCE Where SAMPLE_KEY = ?", {"TAXON_OCCURRENCE_KEY", "ENTRY_DATE"}, {first.key}),
             (QStringList{counted.key + "|1998-05-12 00:00:00", empty.key + "|1999-01-02 10:30:00"}));
    // The qualifier column is named differently in the two versions.
    const QString qualifierField = r2002 ? "MEASUREMENT_QUALIFIER_KEY" : "QUALIFIER";
    QCOMPARE(ReadAll(*source, "Select * From TAXON_OCCURRENCE_DATA Where TAXON_OCCURRENCE_KEY = ?", {"DATA", qualifierField},
                     {counted.key}),
             (QStringList{"3|" + adult.toString(), "12|" + larva.toString(), "C|<null>"}));
    QCOMPARE(ReadAll(*source, "Select * From TAXON_OCCURRENCE_DATA Where TAXON_OCCURRENCE_KEY = ?", {"DATA"}, {empty.key}),
             QStringList());
    if (r2002) {
      QCOMPARE(ReadAll(*source, "Select SHORT_NAME From MEASUREMENT_QUALIFIER Where MEASUREMENT_QUALIFIER_KEY = ?",
                       {"SHORT_NAME"}, {larva}),
               QStringList{"Larva"});
    } else {
      QCOMPARE(adult, QVariant("Adult"));
    }
    const QStringList determinationFields{"TAXON_LIST_ITEM_KEY", "VAGUE_DATE_START", "DETERMINER"};
    const QString determinations = "Select * From TAXON_DETERMINATION Where TAXON_OCCURRENCE_KEY = ?";
    QCOMPARE(ReadAll(*source, determinations, determinationFields, {counted.key}),
             QStringList{bufo + "|" + (days ? DayNumber(QDate(1998, 5, 1)) : "1998-05-01 00:00:00") + "|LC00000200000001"});
    QCOMPARE(ReadAll(*source, determinations, determinationFields, {redetermined.key}),
             (QStringList{aglais + "|" + (days ? "36526" : "2000-01-01 00:00:00") + "|LC00000200000001",
                          bufo + "|" + (days ? DayNumber(QDate(1990, 1, 1)) : "1990-01-01 00:00:00") + "|LC00000200000001"}));
    QCOMPARE(ReadAll(*source, determinations, {"VAGUE_DATE_START"}, {undated.key}), QStringList{"<null>"});
    // An occurrence with no determinations yields no rows at all, which is different from a Null
    // date.
    QCOMPARE(ReadAll(*source, determinations, {"VAGUE_DATE_START"}, {empty.key}), QStringList());

    QCOMPARE(ReadAll(*source, "Select ITEM_NAME From SURVEY Inner Join SURVEY_EVENT On SURVEY.SURVEY_KEY = SURVEY_EVENT.SURVEY_KEY"
                              " Where SURVEY_EVENT_KEY = ?", {"ITEM_NAME"}, {nestEvent}),
             QStringList{"Bird's Nest Survey"});
    // Two surveys with different names give two distinct names.
    QCOMPARE(ReadAll(*source, "Select DISTINCT ITEM_NAME From SURVEY", {"ITEM_NAME"}).size(), 2);
    QCOMPARE(ReadAll(*source, "Select SHORT_NAME From SAMPLE_TYPE Where SAMPLE_TYPE_KEY = ?", {"SHORT_NAME"}, {field}),
             QStringList{"Field Observation"});

    // The dictionary (without a password) joins list items to taxa.
    auto dictionary = engine.Open(dictionaryPath, r2002 ? QString() : QStringLiteral("Marl Pit"));
    const QString names = "Select ITEM_NAME from taxon_list_item inner join taxon on taxon_list_item.taxon_version_key = taxon.taxon_key"
                          " where taxon_list_item_key = ?";
    // The multiplication sign, the accented letter and the apostrophe all come back unchanged
    // through the join.
    QCOMPARE(ReadAll(*dictionary, names, {"ITEM_NAME"}, {aglais}), QStringList{QString::fromUtf8("Aglais urticae × Hübner's")});
    QCOMPARE(ReadAll(*dictionary, names, {"ITEM_NAME"}, {orphan}), QStringList());
    // The list item points to its taxon through TAXON_VERSION_KEY, which is the key TaxonKey
    // reports.
    QCOMPARE(ReadAll(*dictionary, "Select TAXON_VERSION_KEY From TAXON_LIST_ITEM Where TAXON_LIST_ITEM_KEY = ?",
                     {"TAXON_VERSION_KEY"}, {bufo}),
             QStringList{db.TaxonKey(bufo)});

    // Every key is Recorder's 16 characters and none is made twice.
    QStringList keys{bufo, aglais, orphan, garden, nest, gardenEvent, nestEvent, field, db.TaxonKey(bufo), db.TaxonKey(aglais)};
    // Qualifier values are keys only in Recorder 2002; in Recorder 2000 they are names and are
    // left out of the key check.
    if (r2002) keys << adult.toString() << larva.toString();
    // Collects every sample, occurrence, data row and determination key the fixture made.
    for (const RecorderSample& s : db.samples) {
      keys << s.key;
      for (const RecorderOccurrence& o : s.occurrences) {
        keys << o.key;
        for (const RecorderDataRow& d : o.data) keys << d.key;
        for (const RecorderDetermination& d : o.determinations) keys << d.key;
      }
    }
    // A set drops duplicates, so equal sizes mean no key was made twice.
    QCOMPARE(QSet<QString>(keys.begin(), keys.end()).size(), keys.size());
    for (const QString& key : keys) QCOMPARE(key.size(), 16);
  }

  // What Recorder's columns cannot hold is an error of the fixture, not another value.
  void recorderDatabaseRefusesWhatItCannotHold_data() {
    QTest::addColumn<VagueDateStorage>("storage");
    QTest::addColumn<QVariant>("taxonName");
    QTest::addColumn<QVariant>("vagueDate");
    QTest::addColumn<QString>("message");
    // 101 characters is one more than the Text (100) ITEM_NAME column holds; the error names the
    // file, here NBNDICT.MDB, before the row and table.
    QTest::newRow("a name too long") << VagueDateStorage::DayNumber << QVariant(QString(101, 'x')) << QVariant(QDate(2001, 1, 1))
                                     << "NBNDICT.MDB: row 1 of TAXON: 101 characters do not fit the Text (100) column ITEM_NAME";
    // With day-number storage VAGUE_DATE_START is a Long Integer column, so a date given as text
    // is refused.
    QTest::newRow("a date as text in a day number") << VagueDateStorage::DayNumber << QVariant("Bufo bufo") << QVariant("12/05/1998")
                                                    << "cannot be stored in the Long Integer column VAGUE_DATE_START";
    QTest::newRow("a date as text in a Date/Time") << VagueDateStorage::DateTime << QVariant("Bufo bufo") << QVariant("12/05/1998")
                                                   << "12/05/1998 cannot be stored in the Date/Time column VAGUE_DATE_START";
  }
  void recorderDatabaseRefusesWhatItCannotHold() {
    QFETCH(VagueDateStorage, storage);
    QFETCH(QVariant, taxonName);
    QFETCH(QVariant, vagueDate);
    QFETCH(QString, message);
    // Recorder 2002 is used so that taxa are written to NBNDICT.MDB, which the first row's message
    // names.
    RecorderDatabase db(RecorderVersion::Recorder2002, storage);
    const QString taxon = db.AddTaxon(taxonName);
    // Builds the shortest chain that reaches a determination: survey, event, sample, occurrence,
    // determination.
    db.AddSample(db.AddSurveyEvent(db.AddSurvey("S")), "SU1234").AddOccurrence(QDate(2001, 1, 1)).Determine(taxon, vagueDate);
    QTemporaryDir dir;
    // Write reports the refusal as returned error text rather than throwing it.
    const QString error = db.Write(dir.path());
    QVERIFY2(error.contains(message), qPrintable(error));
  }

  // Checks 3000 generated names for length, uniqueness and a mix of name forms.
  void generatedTaxonNames() {
    QSet<QString> seen;
    int subspecies = 0, aggregates = 0, hybrids = 0, apostrophes = 0, english = 0, accented = 0;
    for (int i = 0; i < 3000; ++i) {
      const QString name = GeneratedTaxonName(i);
      // Every name must be 10 to 60 characters long.
      QVERIFY2(name.size() >= 10 && name.size() <= 60, qPrintable(name));
      QVERIFY2(!seen.contains(name), qPrintable(name));
      seen << name;
      subspecies += name.contains(" subsp. ");
      aggregates += name.endsWith(" agg.");
      // U+00D7 is the multiplication sign used to mark hybrids.
      hybrids += name.contains(QChar(0xD7));
      apostrophes += name.contains('\'');
      // A name counts as having an English name when it contains " (" but its second word does not
      // begin with "(", so a bracket straight after the first word is not counted.
      english += name.contains(" (") && !name.section(' ', 1, 1).startsWith('(');
      // U+00FC is u with a diaeresis.
      accented += name.contains(QChar(0xFC));
    }
    // Each form must turn up at least a minimum number of times in the 3000 names, so none can be
    // left out.
    QVERIFY(subspecies > 100 && aggregates > 20 && hybrids > 20 && apostrophes > 20 && english > 200 && accented > 0);
    // The same index always gives the same name.
    QCOMPARE(GeneratedTaxonName(17), GeneratedTaxonName(17));
  }
};

// Runs the tests with a QCoreApplication, so no GUI is needed.
QTEST_GUILESS_MAIN(TestFixtures)
#include "tst_fixtures.moc"
