#include "window_driver.h"

#include "support/test_files.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QtTest>

namespace fenwright::test {

WindowFixture::WindowFixture(const QByteArray& defaultSettings) {
  gui::Dialogs::Reset();
  gui::Dialogs::SetScripted(true);
  login.ProgramFolder = login.SettingsFolder = dir.path() + QLatin1Char('/');
  if (!defaultSettings.isEmpty()) WriteBytes(Path(DefaultSettingsFileName()), defaultSettings);
  window = std::make_unique<gui::MainWindow>(login);
  window->show();
  QApplication::setActiveWindow(window.get());
  if (!QTest::qWaitForWindowActive(window.get())) qWarning("the main window did not become active");
}

WindowFixture::~WindowFixture() {
  window.reset();
  gui::Dialogs::Reset();
}

void ClickEntry(QListWidget* list, const QString& text) {
  const QList<QListWidgetItem*> items = list->findItems(text, Qt::MatchExactly);
  if (items.isEmpty()) {
    QTest::qFail(qPrintable(QStringLiteral("no entry \"%1\" in %2").arg(text, list->objectName())), __FILE__, __LINE__);
    return;
  }
  list->scrollToItem(items.first());
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(items.first()).center());
}

void Click(QAbstractButton* button) {
  QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(7, button->height() / 2));
}

void DoubleClick(QWidget* widget, QPoint at) {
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
  QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(box, Qt::Key_Delete);
  QTest::keyClicks(box, text);
  QTest::keyClick(box, Qt::Key_Tab);
}

QStringList AskedDialogs() {
  static const char* kinds[] = {"Message", "Input", "OpenFile", "SaveFile"};
  QStringList lines;
  for (const gui::DialogRequest& r : gui::Dialogs::TakeAsked())
    lines << QStringLiteral("%1|%2|%3").arg(QLatin1String(kinds[int(r.kind)]), r.title, r.text);
  return lines;
}

}  // namespace fenwright::test
