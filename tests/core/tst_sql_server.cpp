// The Recorder 6 connection: Recorder's registry values read from Wine's system.reg,
// the automatic connection text, SQLDATA.INI, the connection's questions and messages,
// and passwords, which reach the server (a real PostgreSQL server through psqlODBC, and
// the real FreeTDS driver) but never the file, the screen or the returned text.
#include "base/run_error.h"
#include "engines/odbc/connection_text.h"
#include "engines/odbc/odbc_engine.h"
#include "sources/recorder/keychain_store.h"
#include "sources/recorder/sql_server.h"
#include "sources/recorder/wine_registry.h"
#include "support/fixed_clock.h"
#include "support/memory_database.h"
#include "support/recorder6_fixture.h"
#include "support/scripted_host.h"
#include "support/test_files.h"
#include "support/wine_prefix.h"

#include <QDir>
#include <QDirIterator>
#include <QTemporaryDir>
#include <functional>
#include <QtTest>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace fenwright;
using namespace fenwright::test;

namespace {

const QString kDefaultText = QStringLiteral("Provider=SQLOLEDB.1;Data Source =;Initial Catalog=NBNDATA;User ID=sa");
const QString kCannotAccess = QStringLiteral("UseSQLServer: The Program Cannot Access The Sql Server Database");

// The one message of a connection that could not be opened: the program's text, and the
// driver's reason on the next line.
bool CannotAccessWithReason(const QStringList& messages) {
  if (messages.size() != 1 || !messages.first().startsWith(kCannotAccess + '\n')) return false;
  return !messages.first().mid(kCannotAccess.size() + 1).trimmed().isEmpty();
}
const QString kPasswordQuestion = QStringLiteral("Use SQL Server: Enter Password []");

QString OfferedQuestion(const QString& offered) {
  return QStringLiteral("Use SQL Server: Enter SQL server details (Enter ? for Automatic) [") + offered +
         QLatin1Char(']');
}

// Passwords kept in memory, standing in for the desktop's store.
class MemoryStore : public SecretStore {
 public:
  std::optional<QString> Password(const QString& account) override {
    ++reads;
    const auto it = kept.constFind(account);
    if (it == kept.constEnd()) return std::nullopt;
    return *it;
  }
  void StorePassword(const QString& account, const QString& password) override { kept[account] = password; }
  QHash<QString, QString> kept;
  int reads = 0;
};

// What the connection asked of its engine.
struct EngineLog {
  QStringList texts;
  QStringList passwords;
  QList<int> timeouts;
  std::optional<RunError> failure;  // every open fails with it
};

// An engine that opens an empty in-memory database and notes what it was given.
class NotingEngine : public DatabaseEngine {
 public:
  explicit NotingEngine(EngineLog& log) : log_(log) {}
  std::unique_ptr<Database> Open(const QString& text, const QString& password) override {
    log_.texts << text;
    log_.passwords << password;
    if (log_.failure) throw *log_.failure;
    return std::make_unique<MemoryDatabase>();
  }

 private:
  EngineLog& log_;
};

SqlServerConnection::EngineMaker NotingEngines(EngineLog& log) {
  return [&log](int timeout) -> std::unique_ptr<DatabaseEngine> {
    log.timeouts << timeout;
    return std::make_unique<NotingEngine>(log);
  };
}

// A loopback port where nothing listens: bound for a moment, then let go.
int ClosedPort() {
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
  close(s);
  return ntohs(address.sin_port);
}

// A loopback port that accepts connections and never answers: the kernel completes each
// connection into the listening socket's queue, and nothing reads it.
class SilentServer {
 public:
  SilentServer() {
    socket_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(socket_, 16);
    socklen_t length = sizeof address;
    getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
  }
  ~SilentServer() { close(socket_); }
  int port() const { return port_; }

 private:
  int socket_ = -1;
  int port_ = 0;
};

QString TooLongMessage(qsizetype length) {
  return QStringLiteral("The connection text is %1 characters long: a connection text may hold at most 32767 "
                        "characters.")
      .arg(length);
}

QString SqlDataPath(const QString& folder) { return QDir(folder).filePath(QStringLiteral("SQLDATA.INI")); }

// The files below a folder whose bytes hold the text (as UTF-8 or UTF-16).
QStringList FilesHolding(const QString& folder, const QString& text) {
  QStringList found;
  QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    const QByteArray bytes = ReadBytes(path);
    const QByteArray utf16(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    if (bytes.contains(text.toUtf8()) || bytes.contains(utf16)) found << path;
  }
  return found;
}

}  // namespace

class TestSqlServer : public QObject {
  Q_OBJECT

  QTemporaryDir home_;  // HOME and the XDG folders of this process: nothing may be left there in the clear
  QString server_;      // the test server's ODBC text, with its password
  QString serverError_;

 private slots:
  void initTestCase() {
    QVERIFY(home_.isValid());
    // No session bus and no display: the desktop's secret store is out of reach, as on a
    // headless machine.
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    qunsetenv("DISPLAY");
    qputenv("HOME", QFile::encodeName(home_.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home_.filePath("config")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home_.filePath("data")));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(home_.filePath("run")));
    server_ = TestServerConnection(&serverError_);
  }

  // --- Recorder's registry values -----------------------------------------------------

  void registryValues_data() {
    QTest::addColumn<QString>("arch");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QVariant>("expected");  // the default ("default") when not found; invalid: error 1001
    const QByteArray key = "[Software\\\\Dorset Software\\\\Recorder 6] 1700000000\n#time=1da0b1c2d3e4f52\n";
    const QByteArray twin = "[Software\\\\Wow6432Node\\\\Dorset Software\\\\Recorder 6] 1700000000\n";
    const QVariant unsupported;
    const QString nul(QChar(0));

    QTest::newRow("text with escapes") << "win64"
                                       << key + "\"Server Name\"=\"HOST\\\\SQLEXPRESS \\\"A\\\" caf\\xe9 \\x00e9t\\t\\101\\n\"" "\n"
                                       << "Server Name"
                                       << QVariant(QStringLiteral("HOST\\SQLEXPRESS \"A\" café ét\tA\n"));
    QTest::newRow("text in UTF-8") << "win64" << key + "\"Server Name\"=\"Z\xc3\xbcrich\\\\R6\"\n"
                                   << "Server Name" << QVariant(QStringLiteral("Zürich\\R6"));
    QTest::newRow("the key's default value") << "win64" << key + "@=\"Default\"\n\"Server Name\"=\"S\"\n" << ""
                                             << QVariant(QStringLiteral("Default"));
    QTest::newRow("expandable text, variables kept")
        << "win64" << key + "\"Path\"=str(2):\"%ProgramFiles%\\\\Recorder 6\"" "\n" << "Path"
        << QVariant(QStringLiteral("%ProgramFiles%\\Recorder 6"));
    QTest::newRow("expandable text in bytes") << "win64" << key + "\"Path\"=hex(2):25,00,41,00,25,00,00,00\n"
                                              << "Path" << QVariant(QStringLiteral("%A%"));
    QTest::newRow("text in bytes") << "win64" << key + "\"Server Name\"=hex(1):4e,00,42,00,00,00\n" << "Server Name"
                                   << QVariant(QStringLiteral("NB"));
    QTest::newRow("number 0xFFFFFFFF is -1") << "win64" << key + "\"Count\"=dword:ffffffff\n" << "Count"
                                             << QVariant(qint32(-1));
    QTest::newRow("number") << "win64" << key + "\"Count\"=dword:0000002a\n" << "Count" << QVariant(qint32(42));
    QTest::newRow("number in bytes") << "win64" << key + "\"Count\"=hex(4):fe,ff,ff,7f\n" << "Count"
                                     << QVariant(qint32(0x7ffffffe));
    QTest::newRow("bytes") << "win64" << key + "\"Raw\"=hex:01,ff,00\n" << "Raw"
                           << QVariant(QByteArray("\x01\xff\x00", 3));
    QTest::newRow("bytes over lines") << "win64" << key + "\"Raw\"=hex:01,02,\\\n  03,\\\r\n  04\n\"Next\"=\"n\"\n"
                                      << "Raw" << QVariant(QByteArray("\x01\x02\x03\x04", 4));
    QTest::newRow("texts, zeros between kept") << "win64" << key + "\"Names\"=str(7):\"one\\0two\\0\"" "\n" << "Names"
                                               << QVariant(QStringLiteral("one") + nul + QStringLiteral("two"));
    QTest::newRow("texts in bytes over lines")
        << "win64" << key + "\"Names\"=hex(7):6f,00,6e,00,65,00,00,00,74,00,77,00,6f,00,00,00,\\\n  00,00\n"
        << "Names" << QVariant(QStringLiteral("one") + nul + QStringLiteral("two"));
    QTest::newRow("64-bit number: unsupported") << "win64" << key + "\"Big\"=hex(b):01,00,00,00,00,00,00,00\n"
                                                << "Big" << unsupported;
    QTest::newRow("no type: unsupported") << "win64" << key + "\"None\"=hex(0):\n" << "None" << unsupported;
    QTest::newRow("value Wine cannot read: unsupported") << "win64" << key + "\"Server Name\"=bogus:1\n"
                                                         << "Server Name" << unsupported;
    QTest::newRow("missing value") << "win64" << key + "\"Database Name\"=\"D\"\n" << "Server Name"
                                   << QVariant(QStringLiteral("default"));
    QTest::newRow("missing key") << "win64" << QByteArray("[Software\\\\Other] 1700000000\n\"Server Name\"=\"S\"\n")
                                 << "Server Name" << QVariant(QStringLiteral("default"));
    QTest::newRow("value of a subkey is not the key's")
        << "win64" << QByteArray("[Software\\\\Dorset Software\\\\Recorder 6\\\\Settings] 1700000000\n\"Server Name\"=\"S\"\n")
        << "Server Name" << QVariant(QStringLiteral("default"));
    QTest::newRow("key and value names in any letter case")
        << "win64" << QByteArray("[SOFTWARE\\\\dorset software\\\\RECORDER 6] 1700000000\n\"server NAME\"=\"S\"\n")
        << "Server Name" << QVariant(QStringLiteral("S"));
    QTest::newRow("the Wow6432Node twin") << "win64" << twin + "\"Server Name\"=\"T\"\n" << "Server Name"
                                          << QVariant(QStringLiteral("T"));
    QTest::newRow("both, 64-bit prefix: the twin")
        << "win64" << key + "\"Server Name\"=\"K\"\n\n" + twin + "\"Server Name\"=\"T\"\n" << "Server Name"
        << QVariant(QStringLiteral("T"));
    QTest::newRow("both, 32-bit prefix: the key")
        << "win32" << twin + "\"Server Name\"=\"T\"\n\n" + key + "\"Server Name\"=\"K\"\n" << "Server Name"
        << QVariant(QStringLiteral("K"));
    QTest::newRow("twin without the value: the key's")
        << "win64" << key + "\"Server Name\"=\"K\"\n\n" + twin + "\"Database Name\"=\"D\"\n" << "Server Name"
        << QVariant(QStringLiteral("K"));
    QTest::newRow("Windows line ends") << "win64" << key + "\"Server Name\"=\"S\"\r\n\"Count\"=dword:00000001\r\n"
                                       << "Server Name" << QVariant(QStringLiteral("S"));
  }

  void registryValues() {
    QFETCH(QString, arch);
    QFETCH(QByteArray, body);
    QFETCH(QString, name);
    QFETCH(QVariant, expected);
    QTemporaryDir prefix;
    WriteSystemReg(prefix.path(), body, arch);
    const QString file = prefix.filePath("system.reg");
    const QString key = QStringLiteral("SOFTWARE\\Dorset Software\\Recorder 6");
    if (!expected.isValid()) {
      try {
        GetRegistryValue(file, key, name, QStringLiteral("default"));
        QFAIL("no error for a value of an unsupported type");
      } catch (const RunError& e) {
        QCOMPARE(e.number(), 1001);
        QCOMPARE(e.message(), QStringLiteral("Unsupported value type"));
      }
      return;
    }
    const QVariant value = GetRegistryValue(file, key, name, QStringLiteral("default"));
    QCOMPARE(value.metaType(), expected.metaType());
    QCOMPARE(value, expected);
  }

  void registryFileMissingOrForeign() {
    QTemporaryDir prefix;
    const QString file = prefix.filePath("system.reg");
    const QString key = QStringLiteral("SOFTWARE\\Dorset Software\\Recorder 6");
    QCOMPARE(GetRegistryValue(file, key, "Server Name", 7), QVariant(7));
    QVERIFY(!GetRegistryValue(file, key, "Server Name").isValid());  // no default given: nothing
    // A file without Wine's first line is not read, as Wine does not read it.
    WriteBytes(file, "REGEDIT4\n[Software\\\\Dorset Software\\\\Recorder 6]\n\"Server Name\"=\"S\"\n");
    QCOMPARE(GetRegistryValue(file, key, "Server Name", "default"), QVariant("default"));
  }

  void registryTexts_data() {
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<char>("closing");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("read");  // -1: no closing mark
    QTest::newRow("plain, stops at the mark") << QByteArray("abc\"=rest") << '"' << "abc" << 4;
    QTest::newRow("escaped mark and backslash") << QByteArray("a\\\"b\\\\c\"x") << '"' << "a\"b\\c" << 8;
    QTest::newRow("key name with an escaped ]") << QByteArray("Key\\]One] 17") << ']' << "Key]One" << 9;
    QTest::newRow("hex: up to four digits") << QByteArray("\\x41\\x00e9x\\x263a2\"") << '"' << QStringLiteral("Aéx☺2")
                                            << 19;
    QTest::newRow("\\x without digits is x") << QByteArray("\\xq\"") << '"' << "xq" << 4;
    QTest::newRow("octal: up to three digits")
        << QByteArray("\\101\\0\\0101\"") << '"' << QStringLiteral("A") + QChar(0) + QChar(8) + QStringLiteral("1") << 12;
    QTest::newRow("C escapes") << QByteArray("\\a\\b\\e\\f\\n\\r\\t\\v\"") << '"'
                               << QStringLiteral("\a\b\x1b\f\n\r\t\v") << 17;
    QTest::newRow("no closing mark") << QByteArray("abc") << '"' << "" << -1;
    QTest::newRow("escaped closing mark only") << QByteArray("abc\\\"") << '"' << "" << -1;
  }

  void registryTexts() {
    QFETCH(QByteArray, input);
    QFETCH(char, closing);
    QFETCH(QString, text);
    QFETCH(int, read);
    const auto parsed = ParseRegistryText(input, closing);
    if (read < 0) {
      QVERIFY(!parsed);
      return;
    }
    QVERIFY(parsed);
    QCOMPARE(parsed->first, text);
    QCOMPARE(parsed->second, qsizetype(read));
  }

  void wowTwins_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("twin");
    QTest::newRow("under SOFTWARE") << "SOFTWARE\\Dorset Software\\Recorder 6"
                                    << "SOFTWARE\\Wow6432Node\\Dorset Software\\Recorder 6";
    QTest::newRow("extra backslashes") << "\\Software\\\\Dorset Software\\" << "Software\\Wow6432Node\\Dorset Software";
    QTest::newRow("already the twin") << "Software\\WOW6432NODE\\Dorset Software" << "";
    QTest::newRow("not under SOFTWARE") << "SYSTEM\\CurrentControlSet" << "";
    QTest::newRow("SOFTWARE itself") << "SOFTWARE" << "";
  }

  void wowTwins() {
    QFETCH(QString, key);
    QFETCH(QString, twin);
    QCOMPARE(Wow6432Twin(key), twin);
  }

  // --- TryAuto ---------------------------------------------------------------------------

  void tryAuto_data() {
    QTest::addColumn<QByteArray>("body");  // empty: no system.reg at all
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("tip");
    QTest::newRow("Recorder's key") << RecorderKeySection("HOST\\SQLEXPRESS", "NBNData2")
                                    << "Provider=SQLOLEDB.1;Data Source =HOST\\SQLEXPRESS;Initial Catalog=NBNData2;User ID=sa"
                                    << "NBNData2 On HOST\\SQLEXPRESS";
    QTest::newRow("no Recorder key") << QByteArray("[Software\\\\Other] 1\n\"Server Name\"=\"S\"\n")
                                     << "Provider=SQLOLEDB.1;Data Source =No Server;Initial Catalog=NBNData;User ID=sa"
                                     << "NBNData On No Server";
    QTest::newRow("no registry file") << QByteArray()
                                      << "Provider=SQLOLEDB.1;Data Source =No Server;Initial Catalog=NBNData;User ID=sa"
                                      << "NBNData On No Server";
    QTest::newRow("server name only")
        << QByteArray("[Software\\\\Dorset Software\\\\Recorder 6] 1\n\"Server Name\"=\"PC7\"\n")
        << "Provider=SQLOLEDB.1;Data Source =PC7;Initial Catalog=NBNData;User ID=sa" << "NBNData On PC7";
    QTest::newRow("server name of an unsupported type: left empty")
        << QByteArray("[Software\\\\Dorset Software\\\\Recorder 6] 1\n\"Server Name\"=hex(b):01,00,00,00,00,00,00,00\n"
                      "\"Database Name\"=\"D\"\n")
        << "Provider=SQLOLEDB.1;Data Source =;Initial Catalog=D;User ID=sa" << "D On ";
  }

  void tryAuto() {
    QFETCH(QByteArray, body);
    QFETCH(QString, text);
    QFETCH(QString, tip);
    QTemporaryDir prefix;
    if (!body.isEmpty()) WriteSystemReg(prefix.path(), body);
    QString shownTip;
    QCOMPARE(TryAuto(prefix.path(), &shownTip), text);
    QCOMPARE(shownTip, tip);
  }

  // A registry file that is not a regular file, or is far too large, is refused with a
  // message naming it: never waited on (a pipe with no writer) nor read without end (a
  // link to /dev/zero). "?" then shows the message and opens nothing.
  void registryFileNotRegular_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("expected");
    QTest::newRow("pipe") << "fifo" << "is not a regular file";
    QTest::newRow("link to /dev/zero") << "zero" << "is not a regular file";
    QTest::newRow("folder") << "folder" << "is not a regular file";
    QTest::newRow("larger than the limit") << "large" << "is larger than 64 MB";
  }

  void registryFileNotRegular() {
    QFETCH(QString, kind);
    QFETCH(QString, expected);
    QTemporaryDir prefix;
    const QString file = prefix.filePath("system.reg");
    if (kind == "fifo") QCOMPARE(mkfifo(QFile::encodeName(file).constData(), 0600), 0);
    if (kind == "zero") QVERIFY(QFile::link("/dev/zero", file));
    if (kind == "folder") QVERIFY(QDir(prefix.path()).mkdir("system.reg"));
    if (kind == "large") {
      // Wine's first line and a key, then a hole up to one byte past the limit.
      WriteSystemReg(prefix.path(), RecorderKeySection("PC1", "NBNData"));
      QFile large(file);
      QVERIFY(large.open(QIODevice::ReadWrite));
      QVERIFY(large.resize(kMaxRegistryFileBytes + 1));
    }
    const QString key = QStringLiteral("SOFTWARE\\Dorset Software\\Recorder 6");
    for (const auto& read : std::initializer_list<std::function<void()>>{
             [&] { GetRegistryValue(file, key, "Server Name", "default"); }, [&] { TryAuto(prefix.path()); }}) {
      try {
        read();
        QFAIL("the registry file was read");
      } catch (const RunError& e) {
        QCOMPARE(e.kind(), ErrorKind::FileAccess);
        QVERIFY2(e.message().contains(file) && e.message().contains(expected), qPrintable(e.message()));
      }
    }

    QTemporaryDir settings;
    SqlServerConnection connection(settings.path(), prefix.path());
    EngineLog log;
    connection.SetEngineMaker(NotingEngines(log));
    ScriptedHost host;
    FixedClock clock;
    QVERIFY(!connection.Connect("?", false, host, clock));
    QCOMPARE(host.messages.size(), 1);
    QVERIFY2(host.messages[0].startsWith(kCannotAccess + '\n') && host.messages[0].contains(expected),
             qPrintable(host.messages[0]));
    QCOMPARE(log.texts, QStringList());
    QVERIFY(!QFile::exists(SqlDataPath(settings.path())));
  }

  // A connection text longer than ODBC can carry is refused before any driver sees it,
  // whichever way it comes: typed, given (the command line, a settings file),
  // SQLDATA.INI or Recorder's registry values.
  void connectionTextTooLong_data() {
    QTest::addColumn<QString>("route");
    QTest::addColumn<int>("length");  // of the text the route gives
    QTest::addColumn<bool>("refused");
    QTest::newRow("typed") << "typed" << 40000 << true;
    QTest::newRow("given") << "given" << 32768 << true;
    QTest::newRow("given, at the limit") << "given" << 32767 << false;
    QTest::newRow("SQLDATA.INI") << "file" << 100000 << true;
    QTest::newRow("registry") << "registry" << 50000 << true;
  }

  void connectionTextTooLong() {
    QFETCH(QString, route);
    QFETCH(int, length);
    QFETCH(bool, refused);
    QTemporaryDir settings, prefix;
    // "Provider=…;Data Source =" and a server name that fills the text to its length.
    const QString head = QStringLiteral("Provider=SQLOLEDB.1;Data Source =");
    const QString tail = QStringLiteral(";Initial Catalog=NBNData;User ID=sa");
    const QString server = QString(length - head.size() - tail.size(), QLatin1Char('s'));
    const QString text = head + server + tail;
    QCOMPARE(text.size(), length);
    SqlServerConnection connection(settings.path(), prefix.path());
    EngineLog log;
    connection.SetEngineMaker(NotingEngines(log));
    ScriptedHost host;
    FixedClock clock;
    std::optional<QString> opened;
    QByteArray fileBefore;
    if (route == "typed") {
      host.texts = {text};
      opened = connection.ReadSqlServer(true, false, host, clock);
    } else if (route == "given") {
      opened = connection.Connect(text, false, host, clock);
    } else if (route == "file") {
      fileBefore = text.toUtf8() + "\r\n";
      WriteBytes(SqlDataPath(settings.path()), fileBefore);
      opened = connection.ReadSqlServer(false, false, host, clock);
    } else {
      WriteSystemReg(prefix.path(), RecorderKeySection(server, "NBNData"));
      opened = connection.Connect("?", false, host, clock);
    }
    if (!refused) {
      QCOMPARE(opened, text);
      QCOMPARE(log.texts, QStringList{text});
      return;
    }
    QVERIFY(!opened);
    QCOMPARE(log.texts, QStringList());  // no engine, no driver
    QCOMPARE(host.messages, QStringList{kCannotAccess + '\n' + TooLongMessage(length)});
    QVERIFY(!connection.database());
    if (fileBefore.isEmpty()) QVERIFY(!QFile::exists(SqlDataPath(settings.path())));
    else QCOMPARE(ReadBytes(SqlDataPath(settings.path())), fileBefore);
  }

  // The engine refuses an over-long text itself, before the driver (psqlODBC crashes on
  // one), also when the password given makes it too long.
  void engineRefusesTooLongText_data() {
    QTest::addColumn<int>("padding");
    QTest::addColumn<int>("passwordLength");
    QTest::newRow("the text") << 40000 << 0;
    QTest::newRow("the text with its password") << 32767 << 12;
  }

  void engineRefusesTooLongText() {
    QFETCH(int, padding);
    QFETCH(int, passwordLength);
    QVERIFY2(!server_.isEmpty(), qPrintable(serverError_));
    QString text = ConnectionText::Parse(server_).WithoutPassword() + QStringLiteral(";ApplicationName=");
    text += QString(padding - text.size(), QLatin1Char('a'));
    QCOMPARE(text.size(), padding);
    const QString password(passwordLength, QLatin1Char('p'));
    OdbcEngine engine(5);
    try {
      engine.Open(text, password);
      QFAIL("the text was opened");
    } catch (const RunError& e) {
      QCOMPARE(e.kind(), ErrorKind::ConnectFailed);
      QVERIFY2(e.message().startsWith(QStringLiteral("The connection text is ")) &&
                   e.message().endsWith(QStringLiteral("a connection text may hold at most 32767 characters.")),
               qPrintable(e.message()));
    }
  }

  // --- ReadSqlServer and SQLDATA.INI ---------------------------------------------------------

  void readSqlServer_data() {
    QTest::addColumn<QByteArray>("fileBefore");  // null: no SQLDATA.INI
    QTest::addColumn<bool>("askUser");
    QTest::addColumn<QStringList>("answers");  // the input box's answers; none: cancelled
    QTest::addColumn<QString>("offered");      // the input box's default text; empty: not asked
    QTest::addColumn<QString>("opened");       // the text the engine was given; empty: nothing opened
    QTest::addColumn<QString>("password");     // and the password
    QTest::addColumn<QByteArray>("fileAfter");
    QTest::addColumn<QString>("stored");  // the password kept for the text

    const QString auto6 = "Provider=SQLOLEDB.1;Data Source =R6HOST\\SQLEXPRESS;Initial Catalog=NBNData6;User ID=sa";
    const QString typed = "Provider=SQLOLEDB.1;Data Source =H;Initial Catalog=D;User ID=u";
    const QString oldText = "Provider=SQLOLEDB.1;Data Source =OLD;Initial Catalog=NBNDATA;User ID=sa";
    const QByteArray old = oldText.toUtf8() + "\r\n";

    QTest::newRow("no file: the default offered and opened")
        << QByteArray() << true << QStringList{kDefaultText} << kDefaultText << kDefaultText << ""
        << kDefaultText.toUtf8() + "\r\n" << "";
    QTest::newRow("no file, not asked: the default opened")
        << QByteArray() << false << QStringList() << "" << kDefaultText << "" << kDefaultText.toUtf8() + "\r\n" << "";
    QTest::newRow("empty answer: nothing opened or saved")
        << old << true << QStringList{""} << oldText << "" << "" << old << "";
    QTest::newRow("cancelled: nothing opened or saved")
        << old << true << QStringList() << oldText << "" << "" << old << "";
    QTest::newRow("? saved expanded") << old << true << QStringList{"?"} << oldText << auto6 << ""
                                      << auto6.toUtf8() + "\r\n" << "";
    QTest::newRow("? in the file, not asked") << QByteArray("?\r\n") << false << QStringList() << "" << auto6 << ""
                                              << auto6.toUtf8() + "\r\n" << "";
    QTest::newRow("the file's first line only")
        << QByteArray("Provider=SQLOLEDB.1;Data Source =A;User ID=sa\r\nsecond line\r\n") << false << QStringList()
        << "" << "Provider=SQLOLEDB.1;Data Source =A;User ID=sa" << ""
        << QByteArray("Provider=SQLOLEDB.1;Data Source =A;User ID=sa\r\n") << "";
    QTest::newRow("a typed password goes to the store, not the file")
        << old << true << QStringList{typed + ";pwd=Typed-Pw-9"} << oldText << typed << "Typed-Pw-9"
        << typed.toUtf8() + "\r\n" << "Typed-Pw-9";
    QTest::newRow("a password in an older file: not shown, used, taken out of the file")
        << typed.toUtf8() + ";pwd=Old-Pw-1\r\n" << true << QStringList{typed} << typed << typed << "Old-Pw-1"
        << typed.toUtf8() + "\r\n" << "Old-Pw-1";
    QTest::newRow("a password in an older file, another text typed: not used")
        << typed.toUtf8() + ";pwd=Old-Pw-1\r\n" << true << QStringList{typed + "X"} << typed << typed + "X" << ""
        << typed.toUtf8() + "X\r\n" << "";
    QTest::newRow("Windows-1252 text kept as it was")
        << QByteArray("Provider=SQLOLEDB.1;Data Source =Caf\xe9;User ID=sa\r\n") << false << QStringList() << ""
        << QStringLiteral("Provider=SQLOLEDB.1;Data Source =Café;User ID=sa") << ""
        << QByteArray("Provider=SQLOLEDB.1;Data Source =Caf\xe9;User ID=sa\r\n") << "";
    QTest::newRow("text beyond Windows-1252 saved as UTF-8")
        << QByteArray() << true << QStringList{QStringLiteral("Provider=SQLOLEDB.1;Data Source =Łódź;User ID=sa")}
        << kDefaultText << QStringLiteral("Provider=SQLOLEDB.1;Data Source =Łódź;User ID=sa") << ""
        << QStringLiteral("Provider=SQLOLEDB.1;Data Source =Łódź;User ID=sa\r\n").toUtf8() << "";
  }

  void readSqlServer() {
    QFETCH(QByteArray, fileBefore);
    QFETCH(bool, askUser);
    QFETCH(QStringList, answers);
    QFETCH(QString, offered);
    QFETCH(QString, opened);
    QFETCH(QString, password);
    QFETCH(QByteArray, fileAfter);
    QFETCH(QString, stored);

    QTemporaryDir settings, prefix;
    WriteSystemReg(prefix.path(), RecorderKeySection("R6HOST\\SQLEXPRESS", "NBNData6"));
    if (!fileBefore.isNull()) WriteBytes(SqlDataPath(settings.path()), fileBefore);
    MemoryStore store;
    SqlServerConnection connection(settings.path(), prefix.path(), &store);
    EngineLog log;
    connection.SetEngineMaker(NotingEngines(log));
    ScriptedHost host;
    host.texts = answers;
    FixedClock clock;

    const std::optional<QString> shown = connection.ReadSqlServer(askUser, false, host, clock);

    QCOMPARE(host.questions, offered.isEmpty() ? QStringList() : QStringList{OfferedQuestion(offered)});
    QCOMPARE(host.messages, QStringList());
    if (opened.isEmpty()) {
      QVERIFY(!shown);
      QCOMPARE(log.texts, QStringList());
      QVERIFY(!connection.database());
    } else {
      QVERIFY(shown);
      QCOMPARE(*shown, opened);
      QCOMPARE(connection.connectionText(), opened);
      QVERIFY(connection.database());
      QCOMPARE(log.texts, QStringList{opened});
      QCOMPARE(log.passwords, QStringList{password});
    }
    QCOMPARE(ReadBytes(SqlDataPath(settings.path())), fileAfter);
    QCOMPARE(store.kept.value(opened), stored);
    if (!stored.isEmpty()) QVERIFY(FilesHolding(settings.path(), stored).isEmpty());
  }

  void autoTipFollowsQuestionMark() {
    QTemporaryDir settings, prefix;
    WriteSystemReg(prefix.path(), RecorderKeySection("PC9", "NBNData9"));
    SqlServerConnection connection(settings.path(), prefix.path());
    EngineLog log;
    connection.SetEngineMaker(NotingEngines(log));
    ScriptedHost host;
    FixedClock clock;
    QCOMPARE(connection.autoTip(), QString());
    QVERIFY(connection.Connect("?", false, host, clock));
    QCOMPARE(connection.autoTip(), QStringLiteral("NBNData9 On PC9"));
    QCOMPARE(connection.connectionText(),
             QStringLiteral("Provider=SQLOLEDB.1;Data Source =PC9;Initial Catalog=NBNData9;User ID=sa"));
  }

  void loginTimeout_data() {
    QTest::addColumn<bool>("noTimeout");
    QTest::addColumn<int>("seconds");
    QTest::newRow("100 seconds") << false << 100;
    QTest::newRow("unlimited") << true << 0;
  }

  void loginTimeout() {
    QFETCH(bool, noTimeout);
    QFETCH(int, seconds);
    QTemporaryDir settings;
    SqlServerConnection connection(settings.path(), settings.path());
    EngineLog log;
    connection.SetEngineMaker(NotingEngines(log));
    ScriptedHost host;
    FixedClock clock;
    QVERIFY(connection.ReadSqlServer(false, noTimeout, host, clock));
    QCOMPARE(log.timeouts, QList<int>{seconds});
  }

  // A new text that is empty, cannot be opened or fails otherwise leaves the connection
  // and the file as they were.
  void failureKeepsPreviousConnection_data() {
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<int>("failure");  // -1: none; else a ErrorKind every open fails with
    QTest::addColumn<QStringList>("messages");
    QTest::newRow("empty answer") << QStringList{""} << -1 << QStringList();
    QTest::newRow("cancelled") << QStringList() << -1 << QStringList();
    QTest::newRow("server not reached") << QStringList{"Provider=SQLOLEDB.1;Data Source =NEW;User ID=sa"}
                                        << int(ErrorKind::ConnectFailed)
                                        << QStringList{kCannotAccess + "\nThe driver broke"};
    QTest::newRow("other failure: the error report")
        << QStringList{"Provider=SQLOLEDB.1;Data Source =NEW;User ID=sa"} << int(ErrorKind::Other)
        << QStringList{"Help: Unexpected Error In [- MainForm:ReadSqlServer, Error Number 5, The driver broke]"};
  }

  void failureKeepsPreviousConnection() {
    QFETCH(QStringList, answers);
    QFETCH(int, failure);
    QFETCH(QStringList, messages);
    QTemporaryDir settings;
    SqlServerConnection connection(settings.path(), settings.path());
    EngineLog log;
    connection.SetEngineMaker(NotingEngines(log));
    ScriptedHost host;
    FixedClock clock;
    const QString first = "Provider=SQLOLEDB.1;Data Source =FIRST;User ID=sa";
    QCOMPARE(connection.Connect(first, false, host, clock), first);
    Database* const before = connection.database();
    QVERIFY(before);
    const QByteArray file = ReadBytes(SqlDataPath(settings.path()));
    QCOMPARE(file, first.toUtf8() + "\r\n");

    if (failure >= 0) log.failure = RunError(ErrorKind(failure), "The driver broke", 5);
    host.texts = answers;
    QVERIFY(!connection.ReadSqlServer(true, false, host, clock));
    QCOMPARE(host.messages, messages);
    QCOMPARE(connection.database(), before);
    QCOMPARE(connection.connectionText(), first);
    QCOMPARE(ReadBytes(SqlDataPath(settings.path())), file);
  }

  // A program folder used for the first time is made, with SQLDATA.INI in it. One that
  // cannot be made (a file stands in its way): the connection opens all the same, the
  // text is not saved, and nothing says so.
  void settingsFolderMadeOrNotWritable() {
    QTemporaryDir settings;
    const QString fresh = settings.filePath("new/program folder");
    {
      SqlServerConnection connection(fresh, settings.path());
      EngineLog log;
      connection.SetEngineMaker(NotingEngines(log));
      ScriptedHost host;
      FixedClock clock;
      QCOMPARE(connection.Connect("DSN=x", false, host, clock), QStringLiteral("DSN=x"));
      QCOMPARE(ReadBytes(SqlDataPath(fresh)), QByteArray("DSN=x\r\n"));
      QCOMPARE(ReadSqlDataFile(fresh), std::optional<QString>(QStringLiteral("DSN=x")));
    }
    WriteBytes(settings.filePath("blocked"), "a file");
    const QString missing = settings.filePath("blocked/folder");
    SqlServerConnection connection(missing, settings.path());
    EngineLog log;
    connection.SetEngineMaker(NotingEngines(log));
    ScriptedHost host;
    FixedClock clock;
    QCOMPARE(connection.Connect("DSN=x", false, host, clock), QStringLiteral("DSN=x"));
    QVERIFY(connection.database());
    QCOMPARE(host.messages, QStringList());
    QVERIFY(!QFile::exists(SqlDataPath(missing)));
    QVERIFY(!WriteSqlDataFile(missing, "DSN=x"));
    QVERIFY(!ReadSqlDataFile(missing));
  }

  // --- The real FreeTDS driver -------------------------------------------------------------

  void freeTdsServerNotReached() {
    // Recorder's own text goes to FreeTDS, which finds nothing listening: the message,
    // no password question (the server never refused a login), nothing saved or kept.
    QTemporaryDir settings;
    MemoryStore store;
    SqlServerConnection connection(settings.path(), settings.path(), &store);
    QList<int> asked;
    connection.SetEngineMaker([&asked](int timeout) -> std::unique_ptr<DatabaseEngine> {
      asked << timeout;
      return std::make_unique<OdbcEngine>(5);  // the same driver, a shorter wait
    });
    ScriptedHost host;
    host.texts = {QStringLiteral("Provider=SQLOLEDB.1;Data Source =127.0.0.1,%1;Initial Catalog=NBNData;User ID=sa;"
                                 "pwd=Hidden-Pw-42")
                      .arg(ClosedPort())};
    FixedClock clock;
    QVERIFY(!connection.ReadSqlServer(true, false, host, clock));
    QCOMPARE(asked, QList<int>{100});
    QVERIFY2(CannotAccessWithReason(host.messages), qPrintable(host.messages.join('|')));
    QCOMPARE(host.questions.size(), 1);  // the input box only
    QVERIFY(!connection.database());
    QVERIFY(!QFile::exists(SqlDataPath(settings.path())));
    QVERIFY(store.kept.isEmpty());
  }

  // A server that accepts the connection and never answers: the login gives up after the
  // login timeout with every driver (FreeTDS, left to choose its protocol, waited for
  // ever). A short timeout keeps the test quick.
  void silentServerLoginTimesOut_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("reason");  // the driver's own words
    QTest::newRow("FreeTDS, Recorder's text")
        << "Provider=SQLOLEDB.1;Data Source =127.0.0.1,%1;Initial Catalog=NBNData;User ID=sa;pwd=Hidden-Pw-42"
        << "Timeout expired";
    // Given as an ODBC text, FreeTDS chooses its protocol and overruns its timeout: the
    // session gives it up itself.
    QTest::newRow("FreeTDS, ODBC text") << "Driver={FreeTDS};Server=127.0.0.1;Port=%1;Database=NBNData;UID=sa;PWD=Hidden-Pw-42"
                                        << "did not answer the login within 2 seconds";
    QTest::newRow("psqlODBC") << "Driver={PostgreSQL Unicode};Server=127.0.0.1;Port=%1;Database=nbn;UID=u;PWD=Hidden-Pw-42"
                              << "timeout expired";
  }

  void silentServerLoginTimesOut() {
    QFETCH(QString, text);
    QFETCH(QString, reason);
    SilentServer silent;
    OdbcEngine engine(2);
    try {
      engine.Open(text.arg(silent.port()), {});
      QFAIL("a server that never answered was opened");
    } catch (const RunError& e) {
      QCOMPARE(e.kind(), ErrorKind::ConnectFailed);
      QVERIFY2(e.message().startsWith(QStringLiteral("Cannot connect to ")) && e.message().contains(reason),
               qPrintable(e.message()));
      QVERIFY(!e.message().contains(QStringLiteral("Hidden-Pw-42")));
    }
  }

  // --- Passwords, against the PostgreSQL test server ------------------------------------------

  void passwords_data() {
    QTest::addColumn<QString>("way");    // "ask": typed in the input box; "connect": Connect with a password
    QTest::addColumn<QString>("typed");  // {text}: the server's text without its password
    QTest::addColumn<QString>("store");  // "none", "empty", "right", "wrong", "keychain"
    QTest::addColumn<QStringList>("answers");  // to the password box
    QTest::addColumn<bool>("opens");
    QTest::addColumn<int>("asked");
    QTest::addColumn<QString>("kept");  // the store's password afterwards ("none": no store)

    const QString w = QStringLiteral("Wrong-Pw-1");
    QTest::newRow("password in the text") << "ask" << "{text};Pwd={right}" << "empty" << QStringList() << true << 0
                                          << "{right}";
    QTest::newRow("asked, no store") << "ask" << "{text}" << "none" << QStringList{"{right}"} << true << 1 << "none";
    QTest::newRow("asked, then kept") << "ask" << "{text}" << "empty" << QStringList{"{right}"} << true << 1
                                      << "{right}";
    QTest::newRow("from the store") << "ask" << "{text}" << "right" << QStringList() << true << 0 << "{right}";
    QTest::newRow("stale in the store, then asked") << "ask" << "{text}" << "wrong" << QStringList{"{right}"} << true
                                                    << 1 << "{right}";
    QTest::newRow("wrong, then right") << "ask" << "{text}" << "empty" << QStringList{w, "{right}"} << true << 2
                                       << "{right}";
    QTest::newRow("wrong, then given up") << "ask" << "{text}" << "empty" << QStringList{w, ""} << false << 2 << "";
    QTest::newRow("wrong in the text, then asked")
        << "ask" << "{text};Pwd=" + w << "empty" << QStringList{"{right}"} << true << 1 << "{right}";
    QTest::newRow("given to Connect") << "connect" << "{text}" << "empty" << QStringList() << true << 0 << "{right}";
    QTest::newRow("no secret service: asked, nothing kept")
        << "ask" << "{text}" << "keychain" << QStringList{"{right}"} << true << 1 << "";
  }

  void passwords() {
    QVERIFY2(!server_.isEmpty(), qPrintable(serverError_));
    QFETCH(QString, way);
    QFETCH(QString, typed);
    QFETCH(QString, store);
    QFETCH(QStringList, answers);
    QFETCH(bool, opens);
    QFETCH(int, asked);
    QFETCH(QString, kept);

    const ConnectionText server = ConnectionText::Parse(server_);
    const QString right = server.password();
    const QString text = server.WithoutPassword();
    QVERIFY(!right.isEmpty() && !text.contains(right));
    const auto fill = [&](QString s) { return s.replace("{text}", text).replace("{right}", right); };

    QTemporaryDir settings;
    MemoryStore memory;
    KeychainStore keychain(QStringLiteral("Fenwright test"), 20000);
    SecretStore* secrets = nullptr;
    if (store == "keychain") secrets = &keychain;
    else if (store != "none") secrets = &memory;
    if (store == "right") memory.kept[text] = right;
    if (store == "wrong") memory.kept[text] = QStringLiteral("Stale-Pw-3");

    SqlServerConnection connection(settings.path(), settings.path(), secrets);
    connection.SetEngineMaker([](int) -> std::unique_ptr<DatabaseEngine> { return std::make_unique<OdbcEngine>(10); });
    ScriptedHost host;
    for (const QString& a : answers) host.passwords << fill(a);
    FixedClock clock;
    std::optional<QString> shown;
    if (way == "connect") {
      shown = connection.Connect(fill(typed), false, host, clock, right);
    } else {
      host.texts = {fill(typed)};
      shown = connection.ReadSqlServer(true, false, host, clock);
    }

    QCOMPARE(shown.has_value(), opens);
    QCOMPARE(host.questions.count(kPasswordQuestion), asked);
    if (opens) {
      QCOMPARE(*shown, text);
      QCOMPARE(connection.connectionText(), text);
      auto one = connection.database()->Query("Select 1 As one");
      QCOMPARE(one->Field("ONE").toInt(), 1);
      QCOMPARE(ReadBytes(SqlDataPath(settings.path())), text.toUtf8() + "\r\n");
      QCOMPARE(host.messages, QStringList());
    } else {
      QVERIFY(!connection.database());
      QVERIFY2(CannotAccessWithReason(host.messages), qPrintable(host.messages.join('|')));
      QVERIFY(!QFile::exists(SqlDataPath(settings.path())));
    }
    if (kept != "none") {
      const std::optional<QString> inStore = secrets->Password(text);
      QCOMPARE(inStore.value_or(QString()), fill(kept));
    }

    // No password, right or wrong, anywhere it could be seen or read.
    for (const QString& password : {right, QStringLiteral("Wrong-Pw-1"), QStringLiteral("Stale-Pw-3")}) {
      for (const QString& seen : host.messages + host.questions + host.statuses + QStringList{shown.value_or("")})
        QVERIFY2(!seen.contains(password), qPrintable(seen));
      QCOMPARE(FilesHolding(settings.path(), password), QStringList());
      QCOMPARE(FilesHolding(home_.path(), password), QStringList());
    }
  }

  void savedConnectionReopensWithStoredPassword() {
    // The next start of the program: SQLDATA.INI without the password, the store with it.
    QVERIFY2(!server_.isEmpty(), qPrintable(serverError_));
    const ConnectionText server = ConnectionText::Parse(server_);
    QTemporaryDir settings;
    MemoryStore store;
    FixedClock clock;
    {
      SqlServerConnection first(settings.path(), settings.path(), &store);
      ScriptedHost host;
      host.texts = {server.WithoutPassword()};
      host.passwords = {server.password()};
      QVERIFY(first.ReadSqlServer(true, false, host, clock));
    }
    const int readsBefore = store.reads;
    SqlServerConnection next(settings.path(), settings.path(), &store);
    ScriptedHost host;
    QCOMPARE(next.ReadSqlServer(false, false, host, clock), server.WithoutPassword());
    QCOMPARE(host.questions, QStringList());
    QCOMPARE(store.reads, readsBefore + 1);
    QVERIFY(next.database());

    // Without the store the password is asked for; given up, nothing is opened.
    SqlServerConnection without(settings.path(), settings.path());
    ScriptedHost asking;
    QVERIFY(!without.ReadSqlServer(false, false, asking, clock));
    QCOMPARE(asking.questions, QStringList{kPasswordQuestion});
    QVERIFY2(CannotAccessWithReason(asking.messages), qPrintable(asking.messages.join('|')));
    QVERIFY2(asking.messages.first().contains("password"), qPrintable(asking.messages.first()));  // the reason
  }

  // --- The desktop's secret store without a Secret Service -------------------------------------

  void keychainWithoutSecretService() {
    KeychainStore store(QStringLiteral("Fenwright test"), 20000);
    store.StorePassword(QStringLiteral("DSN=x;UID=u"), QStringLiteral("Kept-Pw-7"));
    QVERIFY(!store.lastError().isEmpty());
    QVERIFY(!store.Password(QStringLiteral("DSN=x;UID=u")));
    QVERIFY(!store.lastError().isEmpty());
    QVERIFY(!store.lastError().contains(QStringLiteral("Kept-Pw-7")));
    QCOMPARE(FilesHolding(home_.path(), QStringLiteral("Kept-Pw-7")), QStringList());
  }
};

QTEST_GUILESS_MAIN(TestSqlServer)
#include "tst_sql_server.moc"
