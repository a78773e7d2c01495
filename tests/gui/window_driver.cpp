/*
 * Lets GUI tests drive the real main window. WindowFixture builds it over a fresh temporary
 * program folder, with scripted dialogs and a chosen engine maker for SQL Server. The free
 * functions click, double-click and type through QTest as a user would, then read back list rows
 * and the dialogs that were asked. Each engine maker returns a lambda that builds a new engine per
 * call: one that refuses, one over an in-memory database, the ODBC engine, or a gated one whose
 * queries wait on a QueryGate the test releases. A lookup that finds nothing fails the test
 * through QTest::qFail and clicks nothing.
 */
#include "window_driver.h"

#include "base/paths.h"
#include "engines/odbc/odbc_engine.h"
#include "support/test_files.h"
#include "widgets.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QAbstractItemView>
#include <QListWidget>
#include <QtTest>

namespace fenwright::test {

namespace {

// Every Open throws ConnectFailed at once, so each connection attempt fails without waiting.
class RefusingEngine : public DatabaseEngine {
 public:
  std::unique_ptr<Database> Open(const QString&, const QString&) override {
    throw RunError(ErrorKind::ConnectFailed, QStringLiteral("[FreeTDS][SQL Server]Unable to connect to data source"));
  }
};

class GatedDatabase : public Database {
 public:
  // The answers are taken by value, while the gate is held by reference and must outlive this
  // database.
  GatedDatabase(MemoryDatabase answers, QueryGate& gate) : answers_(std::move(answers)), gate_(gate) {}
  std::unique_ptr<Recordset> Query(const QString& sql, const QVariantList& values) override {
    // started is posted rather than called, so it runs later on qApp's thread even when the query
    // runs on another. An empty started posts nothing.
    if (gate_.started) QMetaObject::invokeMethod(qApp, gate_.started, Qt::QueuedConnection);
    // Each query uses up one permit, so a test that releases 3 lets exactly 3 queries through.
    if (!gate_.released.tryAcquire(1, 20000))
      throw RunError(ErrorKind::Other, QStringLiteral("the window's thread never let the query go"));
    return answers_.Query(sql, values);
  }
  void Close() override {}

 private:
  MemoryDatabase answers_;
  QueryGate& gate_;
};

class GatedEngine : public DatabaseEngine {
 public:
  // The answers are held by reference, so the MemoryDatabase given to GatedServer must outlive the
  // engine; each Open hands it to a new GatedDatabase.
  GatedEngine(const MemoryDatabase& answers, QueryGate& gate) : answers_(answers), gate_(gate) {}
  std::unique_ptr<Database> Open(const QString&, const QString&) override {
    return std::make_unique<GatedDatabase>(answers_, gate_);
  }

 private:
  const MemoryDatabase& answers_;
  QueryGate& gate_;
};

}  // namespace

SqlServerConnection::EngineMaker GatedServer(const MemoryDatabase& database, QueryGate& gate) {
  // Both are captured by reference, so the database and the gate must outlive the maker and
  // everything it builds. The int argument is ignored.
  return [&database, &gate](int) -> std::unique_ptr<DatabaseEngine> {
    return std::make_unique<GatedEngine>(database, gate);
  };
}

SqlServerConnection::EngineMaker NoSqlServer() {
  return [](int) -> std::unique_ptr<DatabaseEngine> { return std::make_unique<RefusingEngine>(); };
}

SqlServerConnection::EngineMaker MemoryServer(const MemoryDatabase& database) {
  // Unlike GatedServer, the database is captured by value, so the caller's database may go away
  // once the maker exists.
  return [database](int) -> std::unique_ptr<DatabaseEngine> { return std::make_unique<MemoryEngine>(database); };
}

SqlServerConnection::EngineMaker OdbcServer() {
  return [](int) -> std::unique_ptr<DatabaseEngine> { return std::make_unique<OdbcEngine>(10); };
}

WindowFixture::WindowFixture(const QByteArray& defaultSettings, SqlServerConnection::EngineMaker sqlServer) {
  // Dialog state is reset and scripting is turned on before the window exists, so dialogs asked
  // while it starts are scripted too.
  gui::Dialogs::Reset();
  gui::Dialogs::SetScripted(true);
  // The program folder and the settings folder are the same temporary folder, given with a
  // trailing '/'.
  login.ProgramFolder = login.SettingsFolder = dir.path() + QLatin1Char('/');
  // With empty bytes, no default settings file is written.
  if (!defaultSettings.isEmpty()) WriteBytes(Path(DefaultSettingsFileName()), defaultSettings);
  auto engines = std::make_unique<ProgramEngines>(login.SettingsFolder, WinePrefix());
  // An empty EngineMaker, the default argument, falls back to NoSqlServer, so no test reaches a
  // real server unless it asks to.
  engines->sqlServer().SetEngineMaker(sqlServer ? std::move(sqlServer) : NoSqlServer());
  window = std::make_unique<gui::MainWindow>(login, std::move(engines));
  window->show();
  // The window is activated so that focus and key input land in it; if activation times out, only
  // a warning is logged and the test goes on.
  QApplication::setActiveWindow(window.get());
  if (!QTest::qWaitForWindowActive(window.get())) qWarning("the main window did not become active");
}

WindowFixture::~WindowFixture() {
  // The window is destroyed before the dialog state is reset; the temporary folder, declared
  // first, is removed after both.
  window.reset();
  gui::Dialogs::Reset();
}

void ClickEntry(QListWidget* list, const QString& text) {
  const QList<QListWidgetItem*> items = list->findItems(text, Qt::MatchExactly);
  // qFail records the failure but does not leave the test function, so the helper returns without
  // clicking.
  if (items.isEmpty()) {
    QTest::qFail(qPrintable(QStringLiteral("no entry \"%1\" in %2").arg(text, list->objectName())), __FILE__, __LINE__);
    return;
  }
  // Scrolling first puts the item on screen, so the centre of visualItemRect lies inside the
  // viewport where the click lands.
  list->scrollToItem(items.first());
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(items.first()).center());
}

void Click(QAbstractButton* button) {
  // The point is fixed at x 7 and half the height, so for a button 20 pixels high the click goes
  // to (7, 10).
  QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(7, button->height() / 2));
}

void DoubleClick(QWidget* widget, QPoint at) {
  // A null point, the default, means the widget's centre, so a click at (0, 0) exactly cannot be
  // asked for.
  if (at.isNull()) at = widget->rect().center();
  QTest::mousePress(widget, Qt::LeftButton, {}, at);
  QTest::mouseRelease(widget, Qt::LeftButton, {}, at);
  QTest::mouseDClick(widget, Qt::LeftButton, {}, at);
  QTest::mouseRelease(widget, Qt::LeftButton, {}, at);
}

void DoubleClickEntry(QListWidget* list, const QString& text) {
  const QList<QListWidgetItem*> items = list->findItems(text, Qt::MatchExactly);
  if (items.isEmpty()) {
    QTest::qFail(qPrintable(QStringLiteral("no entry \"%1\" in %2").arg(text, list->objectName())), __FILE__, __LINE__);
    return;
  }
  list->scrollToItem(items.first());
  DoubleClick(list->viewport(), list->visualItemRect(items.first()).center());
}

void TypeInto(QWidget* box, const QString& text) {
  box->setFocus();
  // Ctrl+A then Delete clears old text of any length. Tab then moves the focus away, which for a
  // QLineEdit emits editingFinished.
  QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(box, Qt::Key_Delete);
  QTest::keyClicks(box, text);
  QTest::keyClick(box, Qt::Key_Tab);
}

void ClickRow(QAbstractItemView* list, const QString& text) {
  // The search covers column 0 from row 0, without wrapping, and stops at the first exact match of
  // the display text.
  const QModelIndexList found =
      list->model()->match(list->model()->index(0, 0), Qt::DisplayRole, text, 1, Qt::MatchExactly);
  if (found.isEmpty()) {
    QTest::qFail(qPrintable(QStringLiteral("no row \"%1\" in %2").arg(text, list->objectName())), __FILE__, __LINE__);
    return;
  }
  list->scrollTo(found.first());
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(found.first()).center());
}

QStringList RowTexts(const QAbstractItemView* list) {
  QStringList texts;
  for (int row = 0; row < list->model()->rowCount(); ++row)
    texts << list->model()->index(row, 0).data().toString();
  return texts;
}

QStringList SelectedRowTexts(const QAbstractItemView* list) {
  QStringList texts;
  // SelectedRows gives one flag per row, indexed by row number, matching the rows read here.
  const QList<bool> selected = gui::SelectedRows(list);
  for (int row = 0; row < selected.size(); ++row)
    if (selected[row]) texts << list->model()->index(row, 0).data().toString();
  return texts;
}

namespace {
// Indexed by int(kind), so the order here must match the order of the dialog kinds.
const char* const kDialogKinds[] = {"Message", "Input", "OpenFile", "SaveFile"};
}  // namespace

QStringList AskedDialogs() {
  QStringList lines;
  for (const gui::DialogRequest& r : gui::Dialogs::TakeAsked())
    lines << QStringLiteral("%1|%2|%3").arg(QLatin1String(kDialogKinds[int(r.kind)]), r.title, r.text);
  return lines;
}

QString OneDialog(gui::DialogRequest* request) {
  // Every asked dialog is taken, so when the count is wrong they are all used up: 2 asked gives "2
  // dialogs asked" and neither is left.
  const QList<gui::DialogRequest> asked = gui::Dialogs::TakeAsked();
  if (asked.size() != 1) return QStringLiteral("%1 dialogs asked").arg(asked.size());
  if (request) *request = asked[0];
  // Unlike AskedDialogs, this shows the filter rather than the text.
  return QStringLiteral("%1|%2|%3").arg(QLatin1String(kDialogKinds[int(asked[0].kind)]), asked[0].title, asked[0].filter);
}

}  // namespace fenwright::test
