// The desktop's secret store against a real Secret Service: GNOME Keyring's daemon on a
// private session bus of this test, its login keyring unlocked with a password of the
// test. Passwords go in and come back by account, and none lands in a file in the
// clear. (Without any Secret Service the store is tested with the SQL Server connection.)
#include "sources/recorder/keychain_store.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

using namespace fenwright;

namespace {

// A session bus that starts no services of its own.
const char kBusConfig[] =
    "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
    " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
    "<busconfig>\n"
    "  <type>session</type>\n"
    "  <listen>unix:dir=%1</listen>\n"
    "  <auth>EXTERNAL</auth>\n"
    "  <policy context=\"default\">\n"
    "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
    "    <allow eavesdrop=\"true\"/>\n"
    "    <allow own=\"*\"/>\n"
    "  </policy>\n"
    "</busconfig>\n";

QStringList FilesHolding(const QString& folder, const QString& text) {
  QStringList found;
  QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) continue;
    const QByteArray bytes = file.readAll();
    const QByteArray utf16(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    if (bytes.contains(text.toUtf8()) || bytes.contains(utf16)) found << path;
  }
  return found;
}

void Stop(QProcess& process) {
  if (process.state() == QProcess::NotRunning) return;
  process.terminate();
  if (!process.waitForFinished(5000)) {
    process.kill();
    process.waitForFinished(5000);
  }
}

}  // namespace

class TestKeychainStore : public QObject {
  Q_OBJECT

  QTemporaryDir home_;
  QProcess bus_;
  QProcess keyring_;

 private slots:
  void initTestCase() {
    QVERIFY(home_.isValid());
    const QString daemon = QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon"));
    const QString busDaemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    QVERIFY2(!daemon.isEmpty() && !busDaemon.isEmpty(),
             "gnome-keyring-daemon and dbus-daemon are needed: install gnome-keyring and dbus (scripts/setup)");
    // Everything the daemons and the store write stays in the test's own folder.
    QDir(home_.path()).mkpath(QStringLiteral("run"));
    QFile::setPermissions(home_.filePath("run"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("HOME", QFile::encodeName(home_.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home_.filePath("config")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home_.filePath("data")));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(home_.filePath("run")));
    qunsetenv("DISPLAY");
    qunsetenv("XDG_CURRENT_DESKTOP");
    qunsetenv("DESKTOP_SESSION");
    qunsetenv("KDE_FULL_SESSION");

    QFile config(home_.filePath("bus.conf"));
    QVERIFY(config.open(QIODevice::WriteOnly));
    config.write(QString::fromLatin1(kBusConfig).arg(home_.filePath("run")).toUtf8());
    config.close();
    bus_.start(busDaemon, {"--config-file=" + config.fileName(), "--nofork", "--print-address"});
    QVERIFY2(bus_.waitForStarted(10000), qPrintable(bus_.errorString()));
    QDeadlineTimer deadline(20000);
    while (!bus_.canReadLine() && !deadline.hasExpired()) bus_.waitForReadyRead(200);
    const QByteArray address = bus_.readLine().trimmed();
    QVERIFY2(!address.isEmpty(), "the session bus gave no address");
    qputenv("DBUS_SESSION_BUS_ADDRESS", address);

    // The login keyring, made and unlocked with the password read from standard input.
    keyring_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    keyring_.start(daemon, {"--foreground", "--unlock", "--components=secrets"});
    QVERIFY2(keyring_.waitForStarted(10000), qPrintable(keyring_.errorString()));
    keyring_.write("keyring-of-the-test");
    keyring_.waitForBytesWritten(10000);
    keyring_.closeWriteChannel();

    QDBusConnection watch = QDBusConnection::connectToBus(QString::fromUtf8(address), QStringLiteral("watch"));
    QVERIFY(watch.isConnected());
    deadline.setRemainingTime(20000);
    while (!watch.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.secrets")) && !deadline.hasExpired())
      QThread::msleep(100);
    QVERIFY2(watch.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.secrets")),
             "GNOME Keyring did not come up on the test's bus");
    QDBusConnection::disconnectFromBus(QStringLiteral("watch"));
  }

  void cleanupTestCase() {
    Stop(keyring_);
    Stop(bus_);
  }

  void keepsPasswordsByAccount_data() {
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("password");
    QTest::newRow("Recorder's text") << "Provider=SQLOLEDB.1;Data Source =HOST\\SQLEXPRESS;Initial Catalog=NBNData;User ID=sa"
                                     << "Kept-Pw-1";
    QTest::newRow("ODBC text, password with ; and quotes")
        << "Driver={FreeTDS};Server=h;UID=u" << "p;w=\"ü'1";
  }

  void keepsPasswordsByAccount() {
    QFETCH(QString, account);
    QFETCH(QString, password);
    KeychainStore store(QStringLiteral("Fenwright test"), 30000);
    QVERIFY(!store.Password(account));  // nothing kept yet
    store.StorePassword(account, password);
    QVERIFY2(store.lastError().isEmpty(), qPrintable(store.lastError()));
    QCOMPARE(store.Password(account), std::optional<QString>(password));

    // Another store of the program finds it; another account does not.
    KeychainStore later(QStringLiteral("Fenwright test"), 30000);
    QCOMPARE(later.Password(account), std::optional<QString>(password));
    QVERIFY(!later.Password(account + QStringLiteral(";Other=1")));
    // A new password takes the old one's place.
    later.StorePassword(account, password + QStringLiteral("-2"));
    QCOMPARE(store.Password(account), std::optional<QString>(password + QStringLiteral("-2")));

    QCOMPARE(FilesHolding(home_.path(), password), QStringList());
  }
};

QTEST_GUILESS_MAIN(TestKeychainStore)
#include "tst_keychain_store.moc"
