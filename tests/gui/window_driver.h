#pragma once
// Driving the real main window in tests: a window over a program folder of its own,
// clicks on list entries, and the dialogs it asked.
#include "app/startup.h"
#include "dialogs.h"
#include "main_window.h"
#include "sources/recorder/sql_server.h"
#include "support/memory_database.h"

#include <QPoint>
#include <QSemaphore>
#include <functional>
#include <QTemporaryDir>
#include <memory>

class QAbstractButton;
class QAbstractItemView;
class QListWidget;
class QPoint;
class QWidget;

namespace fenwright::test {

// Engines for the window's SQL Server connection. NoSqlServer refuses every connection
// at once, as a machine without a reachable server does ("The Program Cannot Access The
// Sql Server Database"); MemoryServer opens a copy of the database for any connection
// text; OdbcServer is the real ODBC engine (the PostgreSQL test server).
SqlServerConnection::EngineMaker NoSqlServer();
SqlServerConnection::EngineMaker MemoryServer(const MemoryDatabase& database);
SqlServerConnection::EngineMaker OdbcServer();

// A server whose queries wait for the window's thread: each query posts `started` to the
// window's thread and waits there until `released` is released (giving up with an error
// after twenty seconds, so that a read made on the window's own thread fails instead of
// hanging). The queries are answered from the database.
struct QueryGate {
  std::function<void()> started;
  QSemaphore released;
};
SqlServerConnection::EngineMaker GatedServer(const MemoryDatabase& database, QueryGate& gate);

// A main window whose program folder (with its Fenwright.ini, and SQLDATA.INI) is a
// fresh temporary folder, shown and active. Dialogs are scripted: one without an answer
// waiting is not shown and is recorded as unanswered. sqlServer: how the window's
// Recorder 6 connection opens (NoSqlServer when not given).
struct WindowFixture {
  explicit WindowFixture(const QByteArray& defaultSettings = {}, SqlServerConnection::EngineMaker sqlServer = {});
  ~WindowFixture();
  QString Path(const QString& name) const { return dir.filePath(name); }
  gui::MainWindow& operator*() { return *window; }
  gui::MainWindow* operator->() { return window.get(); }

  QTemporaryDir dir;
  SiteLogin login;
  std::unique_ptr<gui::MainWindow> window;
};

// Clicks the entry with that text, as the user does.
void ClickEntry(QListWidget* list, const QString& text);
// Clicks a check box or option button on its box, where the user clicks.
void Click(QAbstractButton* button);
// A double-click as the user makes it: press, release, double-click, release.
void DoubleClick(QWidget* widget, QPoint at = {});
// Double-clicks the entry with that text.
void DoubleClickEntry(QListWidget* list, const QString& text);
// Clicks the row of a list view (over a model) with that text.
void ClickRow(QAbstractItemView* list, const QString& text);
// The texts of a list view's rows, and of its selected rows, in row order.
QStringList RowTexts(const QAbstractItemView* list);
QStringList SelectedRowTexts(const QAbstractItemView* list);
// Selects the box's text and types a new one, then moves the focus on with Tab.
void TypeInto(QWidget* box, const QString& text);
// The dialogs asked since the last call, as "kind|title|text" lines for comparing.
QStringList AskedDialogs();
// The one dialog a step asked, as "kind|title|filter" ("N dialogs asked" when it was not
// one); `request` receives it for the checks that follow (folder, file name).
QString OneDialog(gui::DialogRequest* request = nullptr);

}  // namespace fenwright::test
