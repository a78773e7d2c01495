// The ODBC engine: Recorder's connection texts mapped onto FreeTDS (and the real FreeTDS
// driver refusing a port where no server listens), and the engine against a real
// PostgreSQL server through psqlODBC, holding Recorder 6 tables.
#include "engines/odbc/connection_text.h"
#include "engines/odbc/odbc_engine.h"
#include "support/database_rows.h"
#include "support/recorder6_fixture.h"

#include <QFile>
#include <QtTest>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace fenwright;
using namespace fenwright::test;

// Tests the ODBC engine in two groups of slots, which QtTest runs in the order they are declared,
// after initTestCase has stored the test server's connection text in server_ and, when there is
// none, the reason in serverError_. The first group needs no server. It feeds fixed inputs to
// ConnectionText, OdbcCountQuery, OdbcErrorKind and IsLoginRefused through data-driven slots, and
// it opens connections that must fail. Each slot in the second group first fails with serverError_
// when server_ is empty. It then loads a Recorder6Case to get a connection text, opens that text
// through an OdbcEngine, and checks the values, positions and errors of recordsets read through
// Query or Stream. The ErrorKind metatype registration lets QFETCH carry ErrorKind values in
// errorKinds_data.
Q_DECLARE_METATYPE(fenwright::ErrorKind)

namespace {

// Values with the type the driver read them as.
QStringList ReadTyped(Database& db, const QString& sql, const QStringList& fields, const QVariantList& values = {}) {
  // Passes ShownTyped so that each value comes back tagged with the type the driver produced, such
  // as int:1 or text:Moths, and Null comes back as null. The expected strings therefore catch a
  // number that was read as text, or an integer that was widened to int64.
  return test::ReadAll(db, sql, fields, values, test::ShownTyped);
}

// A loopback port where nothing listens: bound for a moment, then let go.
int ClosedPort() {
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 asks the kernel for any free port, and getsockname then reports the one it picked in
  // network byte order, which ntohs turns back into a number.
  address.sin_port = 0;
  bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
  // The socket is closed without ever listening, so no listener remains on the port and a TCP
  // connect to it is refused rather than answered.
  close(s);
  return ntohs(address.sin_port);
}

// Reads the process's resident set size from Linux's /proc status file. A line such as "VmRSS:
// 123456 kB" loses its six-character label, is trimmed, and gives 123456 as its first
// space-separated word, in KiB. The function returns 0 when the file cannot be opened or has no
// such line.
qint64 ResidentKiB() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toLongLong();
  return 0;
}

// Runs f and returns the RunError it throws; any other exception passes through. When f returns
// normally, the result is an Other error with number -1 and a placeholder message, so a test that
// expects a particular kind or number fails at the comparison instead of crashing.
template <typename F>
RunError ErrorOf(F&& f) {
  try {
    f();
  } catch (const RunError& e) {
    return e;
  }
  return RunError(ErrorKind::Other, QStringLiteral("<no error>"), -1);
}

// `rows` occurrences of the sample, keyed OCC0000000000001 on: every seventh has a comment
// of `word ` repeated (row % repeatModulo) times, VERIFIED is row % 3, and the entry date
// is 2000-01-01 plus row minutes.
void InsertOccurrences(Database& db, const QString& sample, int rows, const QString& word, int repeatModulo) {
  // Builds every row in one server-side statement with generate_series, so even 300000 rows take
  // one round trip. The four marks take word, repeatModulo, sample and rows, in that order. lpad
  // to 13 digits gives 16-character keys such as OCC0000000000007. For row 14 with repeatModulo
  // 120, the comment is the word and a space repeated 14 times. Where i % repeatModulo is 0, for
  // example row 840, repeat gives an empty text rather than Null.
  db.Query("INSERT INTO taxon_occurrence (taxon_occurrence_key, comment, verified, surveyors_ref, sample_key, "
           "entered_by, entry_date) "
           "SELECT 'OCC' || lpad(i::text, 13, '0'), CASE WHEN i % 7 = 0 THEN repeat(? || ' ', i % ?) END, i % 3, "
           "'ref ' || i, ?, 'TESTDATA00000001', timestamp '2000-01-01' + i * interval '1 minute' "
           "FROM generate_series(1, ?) i",
           {word, repeatModulo, sample, rows});
}

}  // namespace

// Each server-backed slot builds its own Recorder6Case and OdbcEngine, so server_ and serverError_
// are the only state the slots share.
class TestOdbcEngine : public QObject {
  Q_OBJECT

  QString server_;  // the test server's connection text
  // The reason server_ is empty. Every server-backed slot shows it through QVERIFY2, so a missing
  // server fails with its cause.
  QString serverError_;

 private slots:
  // QtTest calls this once, before any other slot. TestServerConnection is given serverError_ to
  // report into.
  void initTestCase() { server_ = TestServerConnection(&serverError_); }

  // --- Connection texts -------------------------------------------------------------

  void connectionTexts_data() {
    // Each row gives an input text, the ODBC text expected with {FreeTDS} as the driver, the text
    // expected to be saved without its password, and the password that should be extracted. OLE DB
    // texts are translated key by key, while texts in ODBC form, with DSN or Driver, pass through
    // unchanged.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("odbc");
    QTest::addColumn<QString>("saved");
    QTest::addColumn<QString>("password");
    // An empty Data Source becomes localhost. The text has no password, so the saved text is the
    // input unchanged.
    QTest::newRow("Recorder's default, local server")
        << "Provider=SQLOLEDB.1;Data Source =;Initial Catalog=NBNDATA;User ID=sa"
        << "Driver={FreeTDS};Server=localhost;Database=NBNDATA;UID=sa"
        << "Provider=SQLOLEDB.1;Data Source =;Initial Catalog=NBNDATA;User ID=sa" << "";
    QTest::newRow("named instance with password")
        << "Provider=SQLOLEDB.1;Data Source =RECSERVER\\NBNDATA;Initial Catalog=NBNData;User ID=sa;pwd=s3cret"
        << "Driver={FreeTDS};Server=RECSERVER\\NBNDATA;Database=NBNData;UID=sa;PWD=s3cret"
        << "Provider=SQLOLEDB.1;Data Source =RECSERVER\\NBNDATA;Initial Catalog=NBNData;User ID=sa" << "s3cret";
    // Keys match in any case and with spaces around them, and a host,port Data Source splits into
    // Server and Port. A double-quoted password is unquoted and, because it holds ; and }, is
    // braced again for ODBC with the } doubled. The saved text keeps the original spelling but
    // drops the password pair together with the semicolon before it.
    QTest::newRow("host and port, keys in any case, spaces around =")
        << "provider = sqloledb; DATA SOURCE = db.example.org,14330 ;initial catalog = NBNData;USER ID = reader;"
           "Password = \"a;b}\""
        << "Driver={FreeTDS};Server=db.example.org;Port=14330;Database=NBNData;UID=reader;PWD={a;b}}}"
        << "provider = sqloledb; DATA SOURCE = db.example.org,14330 ;initial catalog = NBNData;USER ID = reader"
        << "a;b}";
    // (local) maps to localhost and keeps the instance. SSPI becomes Trusted_Connection=Yes with
    // no UID, and Persist Security Info is left out of the ODBC text.
    QTest::newRow("integrated security")
        << "Provider=SQLOLEDB.1;Integrated Security=SSPI;Persist Security Info=False;Data Source=(local)\\SQLEXPRESS;"
           "Initial Catalog=NBNData"
        << "Driver={FreeTDS};Server=localhost\\SQLEXPRESS;Database=NBNData;Trusted_Connection=Yes"
        << "Provider=SQLOLEDB.1;Integrated Security=SSPI;Persist Security Info=False;Data Source=(local)\\SQLEXPRESS;"
           "Initial Catalog=NBNData"
        << "";
    // The tcp: prefix is removed and the ,port part is split off. The trusted-connection value is
    // written as Yes whatever its case in the input.
    QTest::newRow("trusted connection, tcp prefix")
        << "Provider=SQLNCLI11;Server=tcp:10.0.0.5,1433;Database=NBNData;Trusted_Connection=yes"
        << "Driver={FreeTDS};Server=10.0.0.5;Port=1433;Database=NBNData;Trusted_Connection=Yes"
        << "Provider=SQLNCLI11;Server=tcp:10.0.0.5,1433;Database=NBNData;Trusted_Connection=yes" << "";
    // A DSN text passes as it stands; saving it removes only the PWD pair.
    QTest::newRow("ODBC data source name, as it stands")
        << "DSN=Recorder;UID=sa;PWD=x1" << "DSN=Recorder;UID=sa;PWD=x1" << "DSN=Recorder;UID=sa" << "x1";
    // Braced values are kept whole, so the ; and = inside the braced password do not split pairs,
    // and the password is returned without its braces.
    QTest::newRow("ODBC driver text with braced values")
        << "Driver={PostgreSQL Unicode};Server=pg;Database=nbndata;Pwd={p;w=};ConnSettings={SET a TO b}"
        << "Driver={PostgreSQL Unicode};Server=pg;Database=nbndata;Pwd={p;w=};ConnSettings={SET a TO b}"
        << "Driver={PostgreSQL Unicode};Server=pg;Database=nbndata;ConnSettings={SET a TO b}" << "p;w=";
  }

  void connectionTexts() {
    QFETCH(QString, text);
    QFETCH(QString, odbc);
    QFETCH(QString, saved);
    QFETCH(QString, password);
    const ConnectionText c = ConnectionText::Parse(text);
    QCOMPARE(c.ToOdbc(QStringLiteral("{FreeTDS}")), odbc);
    QCOMPARE(c.WithoutPassword(), saved);
    QCOMPARE(c.password(), password);
    // Holds the rule that the saved text never contains the password. Rows without a password skip
    // the check, since every string contains the empty text.
    QVERIFY(password.isEmpty() || !c.WithoutPassword().contains(password));
  }

  void connectionTextParts() {
    const ConnectionText c = ConnectionText::Parse(
        "Provider=SQLOLEDB.1;Data Source = Host-7\\Recorder ;Initial Catalog=NBNData;User ID=ann;pwd=pw");
    QCOMPARE(c.form(), ConnectionText::Form::OleDb);
    QVERIFY(c.IsSqlServerProvider());
    // The Data Source value is trimmed and split at the backslash into host and instance. It has
    // no comma, so no port is set.
    QCOMPARE(c.host(), QStringLiteral("Host-7"));
    QCOMPARE(c.instance(), QStringLiteral("Recorder"));
    QVERIFY(!c.port().has_value());
    QCOMPARE(c.database(), QStringLiteral("NBNData"));
    QCOMPARE(c.user(), QStringLiteral("ann"));
    // A Jet provider still parses, but it is not a SQL Server provider;
    // notSqlServerProviderRefused shows Open refusing such a text.
    QVERIFY(!ConnectionText::Parse("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=x.mdb").IsSqlServerProvider());
    // The Provider= here sits inside the braced Pwd value, so it does not make the text OLE DB;
    // the text is read as ODBC form.
    QCOMPARE(ConnectionText::Parse("Driver={X};Pwd={a;Provider=b};Server=s").form(), ConnectionText::Form::Odbc);

    // A password typed at a prompt takes the place of the text's own, or is added.
    QCOMPARE(c.WithPassword("n;w").ToOdbc("{FreeTDS}"),
             QStringLiteral("Driver={FreeTDS};Server=Host-7\\Recorder;Database=NBNData;UID=ann;PWD={n;w}"));
    // A text without a password gets PWD appended after UID. The value q needs no braces, and with
    // no Initial Catalog no Database pair is written. WithoutPassword still gives the text as it
    // was typed.
    const ConnectionText none = ConnectionText::Parse("Provider=SQLOLEDB;Data Source=h;User ID=u").WithPassword("q");
    QCOMPARE(none.ToOdbc("{FreeTDS}"), QStringLiteral("Driver={FreeTDS};Server=h;UID=u;PWD=q"));
    QCOMPARE(none.WithoutPassword(), QStringLiteral("Provider=SQLOLEDB;Data Source=h;User ID=u"));
    // With an empty driver argument a DSN text still converts, and the password from the prompt
    // replaces the stored one in place.
    QCOMPARE(ConnectionText::Parse("DSN=d;PWD=old").WithPassword("new").ToOdbc({}), QStringLiteral("DSN=d;PWD=new"));
  }

  void freeTdsRefusesPortWithoutServer() {
    // Recorder's text goes to the real FreeTDS driver (registered by the tdsodbc package,
    // or found by its library), which finds no server on the port.
    OdbcEngine engine(2);
    // The port was freed a moment earlier, so the driver's connect is refused instead of reaching
    // a server.
    const int port = ClosedPort();
    const QString text =
        QStringLiteral("Provider=SQLOLEDB.1;Data Source =127.0.0.1,%1;Initial Catalog=NBNData;User ID=sa;pwd=Hidden-Pw-42")
            .arg(port);
    const RunError e = ErrorOf([&] { engine.Open(text, {}); });
    QCOMPARE(e.kind(), ErrorKind::ConnectFailed);
    QCOMPARE(e.number(), DefaultErrorNumber(ErrorKind::ConnectFailed));
    // The driver itself answered (not a missing library), and the message says where.
    QVERIFY2(e.message().contains("FreeTDS"), qPrintable(e.message()));
    QVERIFY2(e.message().contains("NBNData") && e.message().contains(QStringLiteral("127.0.0.1,%1").arg(port)),
             qPrintable(e.message()));
    // The message quotes the database and server, but never the password inside the text. The next
    // check covers one given apart from the text.
    QVERIFY(!e.message().contains("Hidden-Pw-42"));
    // The password given apart from the text is not shown either.
    const RunError e2 = ErrorOf([&] { engine.Open(text, "Other-Pw-7"); });
    QCOMPARE(e2.kind(), ErrorKind::ConnectFailed);
    QVERIFY(!e2.message().contains("Other-Pw-7") && !e2.message().contains("Hidden-Pw-42"));
  }

  void notSqlServerProviderRefused() {
    OdbcEngine engine(2);
    // An OLE DB provider other than SQL Server's is refused at Open with ConnectFailed, and the
    // message names the provider.
    const RunError e = ErrorOf([&] { engine.Open("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=x.mdb", {}); });
    QCOMPARE(e.kind(), ErrorKind::ConnectFailed);
    QVERIFY(e.message().contains("Microsoft.Jet.OLEDB.4.0"));
  }

  // Each row pairs a SELECT with the COUNT(*) text that OdbcCountQuery should build, or with an
  // empty text where it declines. Declined queries are counted by reading their rows, as the end
  // of rowCountAndMoveFirst shows.
  void countQueries_data() {
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("count");
    // A simple select keeps everything from its From onward, in its own spelling, and only the
    // select list is replaced by COUNT(*).
    QTest::newRow("plain") << "Select * From SAMPLE" << "SELECT COUNT(*) From SAMPLE";
    QTest::newRow("bound value kept") << "Select * From TAXON_OCCURRENCE Where SAMPLE_KEY = ? And VERIFIED = ?"
                                      << "SELECT COUNT(*) From TAXON_OCCURRENCE Where SAMPLE_KEY = ? And VERIFIED = ?";
    QTest::newRow("join with repeated column names")
        << "Select SAMPLE.SPATIAL_REF As SAMPLESPATIALREF, * From Sample Inner Join (SURVEY Inner Join SURVEY_EVENT On "
           "SURVEY.SURVEY_KEY = SURVEY_EVENT.SURVEY_KEY) On SAMPLE.SURVEY_EVENT_KEY = SURVEY_EVENT.SURVEY_EVENT_KEY "
           "Where ITEM_NAME In (?, ?)"
        << "SELECT COUNT(*) From Sample Inner Join (SURVEY Inner Join SURVEY_EVENT On SURVEY.SURVEY_KEY = "
           "SURVEY_EVENT.SURVEY_KEY) On SAMPLE.SURVEY_EVENT_KEY = SURVEY_EVENT.SURVEY_EVENT_KEY Where ITEM_NAME In (?, ?)";
    // Order By and a trailing semicolon are dropped, since ordering does not change how many rows
    // there are.
    QTest::newRow("order dropped") << "Select NAME From T Where A = ? Order By NAME;"
                                   << "SELECT COUNT(*) From T Where A = ?";
    // DISTINCT, an aggregate or Group By changes how many rows come back, so the whole query is
    // wrapped as a subquery named counted. A grouped query still loses its Order By.
    QTest::newRow("distinct counted whole") << "Select DISTINCT ITEM_NAME From SURVEY"
                                            << "SELECT COUNT(*) FROM (Select DISTINCT ITEM_NAME From SURVEY) AS counted";
    QTest::newRow("aggregate counted whole") << "Select count(*) As N From T"
                                             << "SELECT COUNT(*) FROM (Select count(*) As N From T) AS counted";
    QTest::newRow("group by") << "Select A From T Group By A Order By A"
                              << "SELECT COUNT(*) FROM (Select A From T Group By A) AS counted";
    // Keywords inside quoted literals, after a table qualifier or in brackets are not taken for
    // the From or Order By that the rewrite looks for.
    QTest::newRow("words in quotes do not count") << "Select 'from' As F, X From T Where Y = 'order by'"
                                                  << "SELECT COUNT(*) From T Where Y = 'order by'";
    QTest::newRow("keyword as a qualified column") << "Select T.Order, X From T" << "SELECT COUNT(*) From T";
    QTest::newRow("keyword in brackets") << "Select [From], X From T Order By [Order]" << "SELECT COUNT(*) From T";
    // An unclosed quote gives no count query, which leaves the server to report the error when the
    // query itself runs.
    QTest::newRow("unclosed quote left to the server") << "Select X From T Where Y = 'a" << "";
    // A ? in the select list or in Order By would be cut out by the rewrite, and the bound values
    // would then no longer match the marks, so no count query is made.
    QTest::newRow("mark in the select list") << "Select ? As V, X From T" << "";
    QTest::newRow("mark in the order") << "Select X From T Order By ?" << "";
    // Only SELECT statements are counted.
    QTest::newRow("not a query") << "INSERT INTO T VALUES (1)" << "";
  }

  void countQueries() {
    QFETCH(QString, sql);
    QFETCH(QString, count);
    QCOMPARE(OdbcCountQuery(sql), count);
  }

  void errorKinds_data() {
    QTest::addColumn<QString>("state");
    QTest::addColumn<bool>("connecting");
    QTest::addColumn<ErrorKind>("kind");
    // SQLSTATEs from both SQL Server and PostgreSQL map onto the same kinds. Outside connecting, a
    // link failure or a server shutdown means ConnectionClosed, and a syntax error state gives
    // Other.
    QTest::newRow("SQL Server table") << "42S02" << false << ErrorKind::TableMissing;
    QTest::newRow("PostgreSQL table") << "42P01" << false << ErrorKind::TableMissing;
    QTest::newRow("SQL Server column") << "42S22" << false << ErrorKind::FieldMissing;
    QTest::newRow("PostgreSQL column") << "42703" << false << ErrorKind::FieldMissing;
    QTest::newRow("link failure") << "08S01" << false << ErrorKind::ConnectionClosed;
    QTest::newRow("server shut down") << "57P01" << false << ErrorKind::ConnectionClosed;
    QTest::newRow("syntax") << "42000" << false << ErrorKind::Other;
    // While connecting, a login state, a timeout and a link failure all give ConnectFailed.
    QTest::newRow("login failed") << "28000" << true << ErrorKind::ConnectFailed;
    QTest::newRow("timeout while connecting") << "HYT00" << true << ErrorKind::ConnectFailed;
    QTest::newRow("link failure while connecting") << "08001" << true << ErrorKind::ConnectFailed;
  }

  void errorKinds() {
    QFETCH(QString, state);
    QFETCH(bool, connecting);
    QFETCH(ErrorKind, kind);
    QCOMPARE(OdbcErrorKind(state, connecting), kind);
  }

  // A refused login (a wrong or missing password) among the failures to connect, as the
  // drivers word them.
  void loginRefused_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("description");
    QTest::addColumn<bool>("refused");
    // The kind column is an int, cast back to ErrorKind in loginRefused.
    const int connect = int(ErrorKind::ConnectFailed);
    QTest::newRow("SQL Server through FreeTDS")
        << connect
        << "Cannot connect to the SQL Server database \"NBNData\" on \"host\": [FreeTDS][SQL Server]Login failed for "
           "user 'sa'. (SQLSTATE 28000)"
        << true;
    QTest::newRow("PostgreSQL, wrong password")
        << connect
        << "Cannot connect to the database \"Driver=x;Uid=r\": connection to server at \"127.0.0.1\", port 5432 failed: "
           "FATAL: password authentication failed for user \"r\" (SQLSTATE 08001)"
        << true;
    QTest::newRow("PostgreSQL, no password")
        << connect
        << "Cannot connect to the database \"Driver=x;Uid=r\": connection to server at \"127.0.0.1\", port 5432 failed: "
           "fe_sendauth: no password supplied (SQLSTATE 08001)"
        << true;
    // Failing to reach the server is ConnectFailed, but it is not a refused login.
    QTest::newRow("server not reached")
        << connect
        << "Cannot connect to the SQL Server database \"NBNData\" on \"127.0.0.1,1\": [FreeTDS][SQL Server]Unable to "
           "connect: Adaptive Server is unavailable or does not exist (SQLSTATE 08S01)"
        << false;
    // The same login wording does not count under another kind, so the kind is checked as well as
    // the text.
    QTest::newRow("not while connecting") << int(ErrorKind::Other) << "Login failed for user 'sa'. (SQLSTATE 28000)"
                                          << false;
  }

  void loginRefused() {
    QFETCH(int, kind);
    QFETCH(QString, description);
    QFETCH(bool, refused);
    QCOMPARE(IsLoginRefused(RunError(ErrorKind(kind), description)), refused);
  }

  // --- The engine against PostgreSQL ------------------------------------------------

  void typesAndNulls_data() {
    QTest::addColumn<QString>("sql");
    // The three queries make the engine read the same rows in different ways. The first leaves out
    // blob, so every column fits a block. The second takes blob with *, where it is the last
    // column. The third puts blob first, so every column after it must be read with SQLGetData.
    QTest::newRow("in blocks") << "Select id, name, key, notes, loose, small, big, amount, price, seen, day, flag "
                                  "From kinds Order By id";
    QTest::newRow("bound, then read whole") << "Select * From kinds Order By id";
    QTest::newRow("row by row, all read whole") << "Select blob, id, name, key, notes, loose, small, big, amount, "
                                                   "price, seen, day, flag From kinds Order By id";
  }

  void typesAndNulls() {
    // Fails with the reason from initTestCase when no server is set up; every later server-backed
    // slot starts the same way.
    QVERIFY2(!server_.isEmpty(), qPrintable(serverError_));
    QFETCH(QString, sql);
    Recorder6Case c;
    QString error;
    const QString connection = c.Load(&error);
    QVERIFY2(!connection.isEmpty(), qPrintable(error));
    OdbcEngine engine(10);
    auto db = engine.Open(connection, {});
    // bytea is a long binary to psqlODBC: the columns after it are read with SQLGetData.
    db->Query("CREATE TABLE kinds (id integer, name varchar(40), key char(16), notes text, loose varchar, "
              "small smallint, big bigint, amount double precision, price numeric(10,2), seen timestamp, "
              "day date, flag boolean, blob bytea)");
    // The é makes the text 27 000 bytes in UTF-8 for its 24 000 characters, so a length counted in
    // the wrong unit would cut it short.
    const QString longText = QString::fromUtf8("Notes é ").repeated(3000);  // 24 000 characters
    const QString looseText = QString(300, QLatin1Char('x'));  // over psqlODBC's 255 for varchar
    const QString insert = "INSERT INTO kinds VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
    // Row 1 holds ordinary values. The bigint 1 << 40 is 1099511627776, beyond 32 bits, so it has
    // to come back as int64. The blob starts with a zero byte, so it cannot pass as a C string.
    db->Query(insert, {1, "Bufo bufo", "NBNSYS0000000001", "short", "loose", 7, qlonglong(1) << 40, 2.5, 12.25,
                       QDateTime(QDate(1998, 5, 12), QTime(13, 45, 10), Qt::UTC), QDate(2001, 2, 3), true,
                       QByteArray("\x00\x01z", 3)});
    // Row 2 tests the edges: non-Latin text with an apostrophe, an empty key that char(16) pads to
    // 16 spaces, negative numbers, dates in the 1800s and a 20000-byte blob.
    db->Query(insert, {2, QString::fromUtf8("Bryum Hédw. 漢 O'Neil"), "", longText, looseText, -3, qlonglong(-5),
                       -0.125, -1.5, QDateTime(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC), QDate(1850, 1, 1), false,
                       QByteArray(20000, 'b')});
    // Row 3 has an empty name, which must stay an empty text rather than become Null, and Null in
    // every other column.
    db->Query(insert, {3, "", QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(),
                       QVariant(), QVariant(), QVariant(), QVariant()});
    // The names are upper case while PostgreSQL reports unquoted columns in lower case, so this
    // also checks that lookup by name ignores case.
    const QStringList fields = {"ID", "NAME", "KEY", "NOTES", "LOOSE", "SMALL", "BIG", "AMOUNT", "PRICE", "SEEN", "DAY", "FLAG"};
    // smallint and integer read as int, bigint as int64, and numeric and double as real. timestamp
    // and date read as UTC date-times, with a date at midnight, and the 300-character varchar
    // comes back whole.
    QCOMPARE(ReadTyped(*db, sql, fields),
             (QStringList{
                 "int:1|text:Bufo bufo|text:NBNSYS0000000001|text:short|text:loose|int:7|int64:1099511627776|"
                 "real:2.5|real:12.25|date:1998-05-12T13:45:10.000Z|date:2001-02-03T00:00:00.000Z|bool:true",
                 QString::fromUtf8("int:2|text:Bryum Hédw. 漢 O'Neil|text:                |text:") + longText +
                     "|text:" + looseText +
                     "|int:-3|int64:-5|real:-0.125|real:-1.5|date:1899-12-30T00:00:00.000Z|"
                     "date:1850-01-01T00:00:00.000Z|bool:false",
                 "int:3|text:|null|null|null|null|null|null|null|null|null|null",
             }));
    // Only the queries that select blob check it, by reading the rows again through Field: the
    // three bytes with their zero, the 20000-byte value, and an invalid QVariant for row 3's Null.
    // The names BLOB and blob both match.
    if (sql.contains("*") || sql.contains("blob")) {
      auto rs = db->Query(sql);
      QCOMPARE(rs->Field("BLOB").toByteArray(), QByteArray("\x00\x01z", 3));
      rs->MoveNext();
      QCOMPARE(rs->Field("blob").toByteArray(), QByteArray(20000, 'b'));
      rs->MoveNext();
      QVERIFY(!rs->Field("BLOB").isValid());
    }
  }

  void fieldsByNameInAnyCase() {
    QVERIFY2(!server_.isEmpty(), qPrintable(serverError_));
    Recorder6Case c;
    const QString survey = c.AddSurvey("Moths");
    const QString sample = c.AddSample({.spatialRef = "SU 1 2", .survey = survey});
    QString error;
    const QString connection = c.Load(&error);
    QVERIFY2(!connection.isEmpty(), qPrintable(error));
    OdbcEngine engine(10);
    auto db = engine.Open(connection, {});
    auto rs = db->Query("Select * From SAMPLE");
    // Any spelling of a column's name finds it, while an unknown name throws FieldMissing instead
    // of giving an invalid value.
    QCOMPARE(rs->Field("SAMPLE_KEY").toString(), sample);
    QCOMPARE(rs->Field("sample_key").toString(), sample);
    QCOMPARE(rs->Field("Spatial_Ref").toString(), QStringLiteral("SU 1 2"));
    const RunError e = ErrorOf([&] { rs->Field("NO_SUCH_FIELD"); });
    QCOMPARE(e.kind(), ErrorKind::FieldMissing);
    QCOMPARE(e.number(), 3265);

    // The joined sample query: an alias, and names that two tables share (the first
    // table's value).
    auto joined = db->Query(
        "Select SAMPLE.SPATIAL_REF As SAMPLESPATIALREF, * From Sample Inner Join (SURVEY Inner Join SURVEY_EVENT On "
        "SURVEY.SURVEY_KEY = SURVEY_EVENT.SURVEY_KEY) On SAMPLE.SURVEY_EVENT_KEY = SURVEY_EVENT.SURVEY_EVENT_KEY "
        "Where ITEM_NAME In (?, ?)",
        {"Moths", "Birds"});
    // Only the Moths survey exists, so the join yields one row. SURVEY_KEY appears in both SURVEY
    // and SURVEY_EVENT, and the first table's value is returned.
    QCOMPARE(joined->Field("SAMPLESPATIALREF").toString(), QStringLiteral("SU 1 2"));
    QCOMPARE(joined->Field("SURVEY_KEY").toString(), survey);
    QCOMPARE(joined->Field("ITEM_NAME").toString(), QStringLiteral("Moths"));
    // As in the sample loop, RowCount is read after MoveLast; the Birds value matched nothing, so
    // the count is 1.
    joined->MoveLast();
    QCOMPARE(joined->RowCount(), 1);
  }

  void boundValuesAreNeverPasted() {
    QVERIFY2(!server_.isEmpty(), qPrintable(serverError_));
    Recorder6Case c;
    const QString obrien = c.AddIndividual("Seán", "O'Brien");
    c.AddIndividual("Ann", "Smith");
    QString error;
    const QString connection = c.Load(&error);
    QVERIFY2(!connection.isEmpty(), qPrintable(error));
    OdbcEngine engine(10);
    auto db = engine.Open(connection, {});
    // The apostrophe in the surname would end a literal if it were pasted into the SQL; bound as a
    // value, it matches the stored surname exactly.
    QCOMPARE(ReadTyped(*db, "Select * From INDIVIDUAL Where SURNAME = ?", {"NAME_KEY", "FORENAME"}, {"O'Brien"}),
             QStringList{"text:" + obrien + QString::fromUtf8("|text:Seán")});
    // A non-ASCII forename has to arrive through the bound value unchanged in order to match.
    QCOMPARE(ReadTyped(*db, "Select * From INDIVIDUAL Where FORENAME = ?", {"SURNAME"}, {QString::fromUtf8("Seán")}),
             QStringList{"text:O'Brien"});
    // Pasted into the SQL, this text would widen the Where clause. Bound, it matches no surname,
    // so the result is empty.
    QCOMPARE(ReadTyped(*db, "Select * From INDIVIDUAL Where SURNAME = ?", {"SURNAME"}, {"x' Or '1'='1"}), QStringList{});
    // count(*) is a bigint in PostgreSQL, so it reads as int64; the two individuals added give 2.
    QCOMPARE(ReadTyped(*db, "Select count(*) As N From INDIVIDUAL", {"N"}), QStringList{"int64:2"});
  }

  void missingTablesAndColumns() {
    QVERIFY2(!server_.isEmpty(), qPrintable(serverError_));
    Recorder6Case c;
    c.AddSample();
    QString error;
    const QString connection = c.Load(&error);
    QVERIFY2(!connection.isEmpty(), qPrintable(error));
    OdbcEngine engine(10);
    auto db = engine.Open(connection, {});
    const RunError table = ErrorOf([&] { db->Query("Select * From NO_SUCH_TABLE Where A = ?", {"x"}); });
    QCOMPARE(table.kind(), ErrorKind::TableMissing);
    // PostgreSQL folds the unquoted name to lower case, so the message names no_such_table.
    QVERIFY2(table.message().contains("no_such_table"), qPrintable(table.message()));
    const RunError column = ErrorOf([&] { db->Query("Select NO_SUCH_COLUMN From SAMPLE"); });
    QCOMPARE(column.kind(), ErrorKind::FieldMissing);
    // A missing column in the SQL gets the same number as a missing name given to Field.
    QCOMPARE(column.number(), 3265);
    const RunError syntax = ErrorOf([&] { db->Query("Select * Fromm SAMPLE"); });
    // A misspelt keyword maps to Other, not to a missing table or column.
    QCOMPARE(syntax.kind(), ErrorKind::Other);
    // The database goes on working after them.
    QCOMPARE(ReadTyped(*db, "Select count(*) As N From SAMPLE", {"N"}), QStringList{"int64:1"});
  }

  void rowCountAndMoveFirst() {
    QVERIFY2(!server_.isEmpty(), qPrintable(serverError_));
    Recorder6Case c;
    QStringList samples;
    // The spatial references are zero-padded, TQ00 to TQ39, so they sort as text in numeric order.
    // The comparison with samples relies on AddSample returning keys in ascending order.
    for (int i = 0; i < 40; ++i) samples << c.AddSample({.spatialRef = QStringLiteral("TQ%1").arg(i, 2, 10, QChar('0'))});
    QString error;
    const QString connection = c.Load(&error);
    QVERIFY2(!connection.isEmpty(), qPrintable(error));
    OdbcEngine engine(10);
    auto db = engine.Open(connection, {});

    // The sample loop: move to the last row to size the progress bar, back to the first,
    // then read every row.
    auto rs = db->Query("Select * From SAMPLE Order By SAMPLE_KEY");
    QCOMPARE(rs->Field("SAMPLE_KEY").toString(), samples[0]);
    rs->MoveLast();
    QCOMPARE(rs->RowCount(), 40);
    rs->MoveFirst();
    QStringList seen;
    for (; !rs->AtEnd(); rs->MoveNext()) seen << rs->Field("SAMPLE_KEY").toString();
    QCOMPARE(seen, samples);
    QVERIFY(rs->AtEnd());
    rs->MoveFirst();  // after reading: the query runs again
    QVERIFY(!rs->AtEnd());
    QCOMPARE(rs->Field("SAMPLE_KEY").toString(), samples[0]);
    for (int i = 0; i < 25; ++i) rs->MoveNext();  // past the first block
    QCOMPARE(rs->Field("SAMPLE_KEY").toString(), samples[25]);
    rs->MoveFirst();  // from the middle
    QCOMPARE(rs->Field("SAMPLE_KEY").toString(), samples[0]);

    // In text order, the spatial references below TQ05 are TQ00 to TQ04, which makes five rows.
    // RowCount here is read without a MoveLast first.
    auto some = db->Query("Select * From SAMPLE Where SPATIAL_REF < ?", {"TQ05"});
    QCOMPARE(some->RowCount(), 5);
    auto none = db->Query("Select * From SAMPLE Where SPATIAL_REF = ?", {"none"});
    // An empty result is at its end at once and stays there after MoveFirst, and reading a field
    // then throws instead of giving Null.
    QVERIFY(none->AtEnd());
    QCOMPARE(none->RowCount(), 0);
    none->MoveFirst();
    QVERIFY(none->AtEnd());
    const RunError e = ErrorOf([&] { none->Field("SAMPLE_KEY"); });
    QCOMPARE(e.number(), 3021);
    // A query no count can be made of is counted by reading it.
    QCOMPARE(db->Query("Select ? As V, SAMPLE_KEY From SAMPLE", {"v"})->RowCount(), 40);
  }

  void recordsetsOpenAtOnce() {
    QVERIFY2(!server_.isEmpty(), qPrintable(serverError_));
    // The sample loop keeps its query open while it looks up each sample's occurrences,
    // their data and determinations.
    Recorder6Case c;
    const QString taxon = c.AddTaxon({.name = "Aglais urticae"});
    QHash<QString, int> dataOf;  // occurrence → its data rows
    QStringList samples;
    for (int s = 0; s < 60; ++s) {
      const QString sample = c.AddSample({.spatialRef = QStringLiteral("SU%1").arg(s)});
      samples << sample;
      // Sample s gets s % 3 occurrences, and occurrence o gets (s + o) % 3 + 1 data rows. For s =
      // 5 that is two occurrences, with three data rows and one data row.
      for (int o = 0; o < s % 3; ++o) {
        const QString occurrence = c.AddOccurrence(sample, {.verified = o});
        for (int d = 0; d <= (s + o) % 3; ++d) c.AddData(occurrence, QString::number(d + 1));
        dataOf.insert(occurrence, (s + o) % 3 + 1);
        // Each determination's date number is a base value plus the sample's position, so the
        // reading loop can tell which sample a determination came from.
        c.AddDetermination(occurrence, taxon, 36526 + s);
      }
    }
    QString error;
    const QString connection = c.Load(&error);
    QVERIFY2(!connection.isEmpty(), qPrintable(error));
    OdbcEngine engine(10);
    auto db = engine.Open(connection, {});
    auto sampleRows = db->Query("Select * From SAMPLE Order By SAMPLE_KEY");
    sampleRows->MoveLast();
    QCOMPARE(sampleRows->RowCount(), 60);
    sampleRows->MoveFirst();
    int sampleCount = 0, dataCount = 0;
    QHash<QString, int> found;
    // Four recordsets are open at once here: the samples, that sample's occurrences, the
    // occurrence's data rows, and one determination lookup for each data row.
    for (; !sampleRows->AtEnd(); sampleRows->MoveNext(), ++sampleCount) {
      QCOMPARE(sampleRows->Field("SAMPLE_KEY").toString(), samples[sampleCount]);
      auto occurrences = db->Query("Select * From TAXON_OCCURRENCE Where SAMPLE_KEY = ?", {sampleRows->Field("SAMPLE_KEY")});
      for (; !occurrences->AtEnd(); occurrences->MoveNext()) {
        const QVariant key = occurrences->Field("TAXON_OCCURRENCE_KEY");
        auto data = db->Query("Select * From TAXON_OCCURRENCE_DATA Where TAXON_OCCURRENCE_KEY = ?", {key});
        for (; !data->AtEnd(); data->MoveNext()) {
          auto determination = db->Query("Select * From TAXON_DETERMINATION Where TAXON_OCCURRENCE_KEY = ?", {key});
          QCOMPARE(determination->Field("TAXON_LIST_ITEM_KEY").toString(), taxon);
          QCOMPARE(determination->Field("VAGUE_DATE_START").toInt(), 36526 + sampleCount);
          // found counts the data rows seen for each occurrence and must equal dataOf, so an
          // occurrence read twice, or one that was missed, changes a count.
          ++found[key.toString()];
          ++dataCount;
        }
      }
    }
    QCOMPARE(sampleCount, 60);
    QCOMPARE(found, dataOf);

    // Each open cursor has a connection of its own (as FreeTDS needs without MARS); a
    // connection whose cursor is read to its end serves the next query.
    auto outer = db->Query("Select pg_backend_pid() As pid From generate_series(1, 3)");
    const int outerPid = outer->Field("PID").toInt();
    auto inner = db->Query("Select pg_backend_pid() As pid");
    // outer still holds unread rows, so inner has to run on a second server backend, which shows
    // as a different pg_backend_pid.
    QVERIFY(inner->Field("PID").toInt() != outerPid);
    for (; !outer->AtEnd(); outer->MoveNext()) QCOMPARE(outer->Field("PID").toInt(), outerPid);
    // Reading outer to its end frees its connection, so the next query runs on that same backend.
    QCOMPARE(db->Query("Select pg_backend_pid() As pid")->Field("PID").toInt(), outerPid);
  }

  void wrongPasswordRefused() {
    QVERIFY2(!server_.isEmpty(), qPrintable(serverError_));
    const ConnectionText text = ConnectionText::Parse(server_);
    OdbcEngine engine(10);
    // The second argument to Open takes the place of any password in server_, so the wrong
    // password is the one tried.
    const RunError e = ErrorOf([&] { engine.Open(server_, "Wrong-Password-123"); });
    QCOMPARE(e.kind(), ErrorKind::ConnectFailed);
    QVERIFY2(e.message().contains("password authentication failed"), qPrintable(e.message()));
    QVERIFY(!e.message().contains("Wrong-Password-123"));
    QVERIFY(!e.message().contains(text.password()));
    // The right one opens.
    auto db = engine.Open(server_, text.password());
    QCOMPARE(ReadTyped(*db, "Select 1 As one", {"ONE"}), QStringList{"int:1"});
  }

  void lostAndClosedConnections() {
    QVERIFY2(!server_.isEmpty(), qPrintable(serverError_));
    OdbcEngine engine(10);
    auto db = engine.Open(server_, {});
    auto pid = db->Query("Select pg_backend_pid() As pid");
    const QVariant backend = pid->Field("PID");
    // A closed recordset is at its end, and reading a field of it afterwards throws.
    pid->Close();
    QVERIFY(pid->AtEnd());
    QCOMPARE(ErrorOf([&] { pid->Field("PID"); }).number(), 3704);
    auto other = engine.Open(server_, {});
    // A second database from the same engine ends the first one's backend, found through
    // pg_backend_pid.
    QCOMPARE(ReadTyped(*other, "Select pg_terminate_backend(?) As done", {"DONE"}, {backend}), QStringList{"bool:true"});
    const RunError lost = ErrorOf([&] { db->Query("Select 1 As one"); });
    QCOMPARE(lost.kind(), ErrorKind::ConnectionClosed);
    QCOMPARE(lost.number(), 3709);
    // Once lost, the database keeps reporting ConnectionClosed for later queries too.
    QCOMPARE(ErrorOf([&] { db->Query("Select 2 As two"); }).kind(), ErrorKind::ConnectionClosed);

    other->Close();
    const RunError closed = ErrorOf([&] { other->Query("Select 1 As one"); });
    QCOMPARE(closed.kind(), ErrorKind::ConnectionClosed);
    // A database closed on purpose also reports ConnectionClosed, but with the number a closed
    // recordset gives, not the lost connection's number.
    QCOMPARE(closed.number(), 3704);
  }

  // Streamed queries execute on threads of their own: opening one does not wait for the
  // server, its errors come where it is first read, and one given up is waited for.
  void streamsExecuteSideBySide() {
    QVERIFY2(!server_.isEmpty(), qPrintable(serverError_));
    Recorder6Case c;
    c.AddSample();
    QString error;
    const QString connection = c.Load(&error);
    QVERIFY2(!connection.isEmpty(), qPrintable(error));
    OdbcEngine engine(10);
    // A lock wait that would hold the opening up gives up after a while, so that a
    // stream that waited for its own execution fails rather than hangs.
    auto db = engine.Open(QString(connection).replace("ConnSettings={", "ConnSettings={SET lock_timeout = '20s';"), {});
    // holder is a separate database with a backend of its own, so it can hold the advisory lock
    // against db.
    auto holder = engine.Open(connection, {});
    // pg_advisory_lock returns void, which cast to text reads as an empty text.
    QCOMPARE(ReadTyped(*holder, "Select pg_advisory_lock(4242)::text As held", {"HELD"}), QStringList{"text:"});

    // The stream's query waits on the server for the lock; opening it does not wait, and
    // the database answers other queries meanwhile.
    auto waiting = db->Stream("Select pg_advisory_lock(4242)::text As got, 'after the lock' As note");
    auto other = db->Stream("Select SAMPLE_KEY From SAMPLE");
    // other and this count run on further connections while the backend behind waiting stays
    // blocked on the lock.
    QCOMPARE(ReadTyped(*db, "Select count(*) As N From SAMPLE", {"N"}), QStringList{"int64:1"});
    QVERIFY(!other->AtEnd());
    QCOMPARE(ReadTyped(*holder, "Select pg_advisory_unlock(4242) As released", {"RELEASED"}), QStringList{"bool:true"});
    // Releasing the lock lets waiting's query finish, and only then can its first row be read.
    QVERIFY(!waiting->AtEnd());
    QCOMPARE(waiting->Field("NOTE").toString(), QStringLiteral("after the lock"));
    waiting.reset();

    // A query that fails says so where it is first read; the database goes on working.
    auto missing = db->Stream("Select * From NO_SUCH_TABLE");
    // Stream did not throw for the missing table. The first AtEnd throws TableMissing, and after
    // that AtEnd reports true.
    const RunError e = ErrorOf([&] { missing->AtEnd(); });
    QCOMPARE(e.kind(), ErrorKind::TableMissing);
    QVERIFY(missing->AtEnd());
    // A stream given up before it is read is waited for, and its connection serves again.
    db->Stream("Select pg_sleep(0.2)::text As slept").reset();
    QCOMPARE(ReadTyped(*db, "Select count(*) As N From SAMPLE", {"N"}), QStringList{"int64:1"});
  }

  // A streamed query read ahead on a thread of its own: every row once and in order,
  // texts longer than their room in the block read again whole, lookups between rows,
  // a stream closed half-way, and a connection lost under a stream.
  void streamsReadAhead() {
    QVERIFY2(!server_.isEmpty(), qPrintable(serverError_));
    Recorder6Case c;
    const QString sample = c.AddSample();
    QString error;
    const QString connection = c.Load(&error);
    QVERIFY2(!connection.isEmpty(), qPrintable(error));
    OdbcEngine engine(10);
    auto db = engine.Open(connection, {});
    constexpr int kRows = 60000;
    // Rows whose comment goes over 255 characters test the reading again of long texts; row 56,
    // for example, has "long " 56 times, which makes 280 characters.
    InsertOccurrences(*db, sample, kRows, "long", 120);
    const QString sql = "Select TAXON_OCCURRENCE_KEY, COMMENT, VERIFIED From TAXON_OCCURRENCE Order By TAXON_OCCURRENCE_KEY";
    auto rs = db->Stream(sql);
    // wrong counts the mismatched rows instead of comparing each row, so a fault over 60000 rows
    // shows up as one count.
    int rows = 0, wrong = 0;
    for (; !rs->AtEnd(); rs->MoveNext()) {
      const int i = ++rows;
      const QVariant comment = rs->Field("COMMENT");
      // Rows not divisible by 7 must read as Null. The others hold the repeated word, which is
      // empty where i % 120 is 0.
      const QString expected = i % 7 == 0 ? QString("long ").repeated(i % 120) : QString();
      if (rs->Field("TAXON_OCCURRENCE_KEY").toString() != QStringLiteral("OCC%1").arg(i, 13, 10, QChar('0')) ||
          rs->Field("VERIFIED").toInt() != i % 3 || comment.isNull() != (i % 7 != 0) ||
          (i % 7 == 0 && comment.toString() != expected))
        ++wrong;
      // Every 9000th row, a lookup runs on the same database while the stream is partway through;
      // the row's surveyors ref must be "ref " followed by its number.
      if (i % 9000 == 0)
        QCOMPARE(ReadTyped(*db, "Select SURVEYORS_REF From TAXON_OCCURRENCE Where TAXON_OCCURRENCE_KEY = ?",
                         {"SURVEYORS_REF"}, {rs->Field("TAXON_OCCURRENCE_KEY")}),
                 QStringList{QStringLiteral("text:ref %1").arg(i)});
    }
    QCOMPARE(rows, kRows);
    QCOMPARE(wrong, 0);

    auto half = db->Stream(sql);
    for (int i = 0; i < kRows / 2; ++i) half->MoveNext();
    // Closing a stream after half its rows must leave the database answering, and the table still
    // holds every row.
    half->Close();
    QCOMPARE(ReadTyped(*db, "Select Count(*) As N From TAXON_OCCURRENCE", {"N"}), QStringList{"int64:60000"});

    // The stream takes the connection the lookup just gave back; losing it ends the
    // stream with the lost connection's error once the blocks read ahead are used.
    auto pid = db->Query("Select pg_backend_pid() As pid");
    const QVariant backend = pid->Field("PID");
    pid->Close();
    auto lost = db->Stream(sql);
    lost->MoveNext();
    auto other = engine.Open(connection, {});
    QCOMPARE(ReadTyped(*other, "Select pg_terminate_backend(?) As done", {"DONE"}, {backend}), QStringList{"bool:true"});
    // Moving on uses up the blocks already read ahead and then throws ConnectionClosed. If the
    // loop ends with no error, ErrorOf's placeholder fails the kind check.
    const RunError e = ErrorOf([&] {
      while (!lost->AtEnd()) lost->MoveNext();
    });
    QCOMPARE(e.kind(), ErrorKind::ConnectionClosed);
  }
  // Reading by position gives what reading by name gives, row for row: in a lookup's
  // single block, in the blocks a stream reads ahead, and for Null, short and long texts
  // (a long one is not had in place, and is read with FieldAt).
  void fieldsByPosition() {
    QVERIFY2(!server_.isEmpty(), qPrintable(serverError_));
    Recorder6Case c;
    const QString sample = c.AddSample();
    QString error;
    const QString connection = c.Load(&error);
    QVERIFY2(!connection.isEmpty(), qPrintable(error));
    OdbcEngine engine(10);
    auto db = engine.Open(connection, {});
    constexpr int kRows = 5000;
    InsertOccurrences(*db, sample, kRows, "long", 120);
    const QStringList fields{"TAXON_OCCURRENCE_KEY", "COMMENT", "VERIFIED", "SAMPLE_KEY", "ENTRY_DATE", "CHECKED_BY"};
    const QString sql = "Select TAXON_OCCURRENCE_KEY, COMMENT, VERIFIED, SAMPLE_KEY, ENTRY_DATE, CHECKED_BY "
                        "From TAXON_OCCURRENCE Order By TAXON_OCCURRENCE_KEY";
    // The same checks run on a Query limited to 10 rows, which comes in a single block, and on a
    // Stream of all 5000 rows.
    for (const bool stream : {false, true}) {
      auto rs = stream ? db->Stream(sql) : db->Query(sql + " Limit 10");
      QCOMPARE(ErrorOf([&] { rs->FieldIndex("NO_SUCH_FIELD"); }).kind(), ErrorKind::FieldMissing);
      // Numbers and dates are read by value, and texts longer than their room in a block.
      const Readings r = ReadEveryWay(*rs, fields, [](const QString& text) { return text.size() <= 255; });
      QCOMPARE(r.rows, stream ? kRows : 10);
      QCOMPARE(r.wrong, 0);
      // Keys, the sample key (padded as stored) and the short comments are had in place.
      QVERIFY(r.Count("in place") >= r.rows * 2);
      // Only the stream reaches comments over 255 characters; of the first ten rows, only row 7
      // has a comment, 35 characters long.
      if (stream) QVERIFY(r.Count("text by value") > 0);
    }
  }
  void largeResultStreamsInLittleMemory() {
    QVERIFY2(!server_.isEmpty(), qPrintable(serverError_));
    Recorder6Case c;
    const QString sample = c.AddSample();
    QString error;
    const QString connection = c.Load(&error);
    QVERIFY2(!connection.isEmpty(), qPrintable(error));
    OdbcEngine engine(10);
    auto db = engine.Open(connection, {});
    constexpr int kRows = 300000;
    // With "note" and modulo 50, the longest comment is "note " 49 times, which makes 245
    // characters.
    InsertOccurrences(*db, sample, kRows, "note", 50);
    // Whole when read at once, these rows would take hundreds of megabytes in the driver.
    for (const QString sql : {"Select * From TAXON_OCCURRENCE",
                              "Select TAXON_OCCURRENCE_KEY, VERIFIED, SURVEYORS_REF, ENTRY_DATE From TAXON_OCCURRENCE"}) {
      const qint64 before = ResidentKiB();
      qint64 peak = before;
      auto rs = db->Query(sql);
      qint64 rows = 0, verifiedSum = 0, minuteSum = 0;
      for (; !rs->AtEnd(); rs->MoveNext(), ++rows) {
        verifiedSum += rs->Field("VERIFIED").toInt();
        const QDateTime entered = rs->Field("ENTRY_DATE").toDateTime();
        // Row i was entered i minutes after the base time that InsertOccurrences used, so minute
        // recovers i and also serves as the row number in the lookup.
        const qint64 minute = QDateTime(QDate(2000, 1, 1), QTime(0, 0), Qt::UTC).secsTo(entered) / 60;
        minuteSum += minute;
        if (rows % 20000 == 0) {
          peak = std::max(peak, ResidentKiB());
          // A lookup while the long query streams.
          QCOMPARE(ReadTyped(*db, "Select SURVEYORS_REF From TAXON_OCCURRENCE Where TAXON_OCCURRENCE_KEY = ?",
                           {"SURVEYORS_REF"}, {rs->Field("TAXON_OCCURRENCE_KEY")}),
                   QStringList{QStringLiteral("text:ref %1").arg(minute)});
        }
      }
      QCOMPARE(rows, kRows);
      // VERIFIED cycles 1, 2, 0, so each full set of three rows adds 3, and 300000 rows add 100000
      // × 3.
      QCOMPARE(verifiedSum, qint64(kRows / 3) * 3);  // 0 + 1 + 2 per three rows
      // The minutes 1 to 300000 sum to 300000 × 300001 / 2, so a row that was skipped or read
      // twice changes the sum.
      QCOMPARE(minuteSum, qint64(kRows) * (kRows + 1) / 2);  // every row once
      qDebug("%s: %lld KiB more while reading", qPrintable(sql), peak - before);
      // The resident size may grow by less than 65536 KiB over its level before the query.
      QVERIFY2(peak - before < 64 * 1024, qPrintable(QStringLiteral("%1 KiB more while reading").arg(peak - before)));
    }
  }
};

// Runs the slots without creating a GUI application. The moc include supplies the generated code
// for the Q_OBJECT class defined in this source.
QTEST_GUILESS_MAIN(TestOdbcEngine)
#include "tst_odbc_engine.moc"
