#include "busy_work.h"

#include "app/report_error.h"
#include "base/run_error.h"
#include "engines/database.h"

#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QThread>
#include <QWidget>
#include <exception>

namespace fenwright::gui {
namespace {

int activeReads = 0;  // window's thread only

// The user's input to the windows open when a read began waits while it runs: the
// events are dropped, as a window of one thread would not have seen them until the
// read was done. Windows opened later (a question of the read) take input.
class InputHold : public QObject {
 public:
  InputHold() {
    for (QWidget* window : QApplication::topLevelWidgets())
      if (window->isVisible()) held_.append(window);
    qApp->installEventFilter(this);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ++activeReads;
  }
  ~InputHold() override {
    --activeReads;
    QApplication::restoreOverrideCursor();
    qApp->removeEventFilter(this);
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
      case QEvent::Wheel:
      case QEvent::ContextMenu:
      case QEvent::Shortcut:
        return Held(watched);
      case QEvent::ShortcutOverride:
        // Claimed by the widget, so that no shortcut fires; the key press that follows
        // is dropped above.
        if (!Held(watched)) return false;
        event->accept();
        return true;
      default:
        return false;
    }
  }

 private:
  bool Held(QObject* target) const {
    // A shortcut's target is no widget: its parent is.
    while (target && !target->isWidgetType()) target = target->parent();
    if (!target) return false;
    const QWidget* window = static_cast<QWidget*>(target)->window();
    for (const QPointer<QWidget>& held : held_)
      if (held == window) return true;
    return false;
  }

  QList<QPointer<QWidget>> held_;
};

// The normal pointer while a question is open over a busy window.
class NormalPointer {
 public:
  NormalPointer() { QApplication::setOverrideCursor(Qt::ArrowCursor); }
  ~NormalPointer() { QApplication::restoreOverrideCursor(); }
};

}  // namespace

template <typename F>
auto ThreadPrompts::OnWindowThread(F question) -> decltype(question()) {
  using Answer = decltype(question());
  if (QThread::currentThread() == qApp->thread()) return question();
  Answer answer{};
  QMetaObject::invokeMethod(
      qApp,
      [&] {
        const NormalPointer normal;
        answer = question();
      },
      Qt::BlockingQueuedConnection);
  return answer;
}

void ThreadPrompts::ShowMessage(const QString& text, const QString& title) {
  OnWindowThread([&] {
    target_.ShowMessage(text, title);
    return true;
  });
}

bool ThreadPrompts::AskRetry(const QString& text) {
  return OnWindowThread([&] { return target_.AskRetry(text); });
}

std::optional<QString> ThreadPrompts::AskPassword(const QString& prompt, const QString& title, const QString& current) {
  return OnWindowThread([&] { return target_.AskPassword(prompt, title, current); });
}

StructureAnswer ThreadPrompts::AskStructure(const QString& title, const QString& text) {
  return OnWindowThread([&] { return target_.AskStructure(title, text); });
}

std::optional<QString> ThreadPrompts::AskText(const QString& prompt, const QString& title, const QString& current) {
  return OnWindowThread([&] { return target_.AskText(prompt, title, current); });
}

void BusyWork::RunOnThread(Prompts& prompts, const QString& label, const std::function<void(Prompts&)>& work) {
  const InputHold hold;
  ThreadPrompts threadPrompts(prompts);
  std::optional<QString> failure;
  QThread* thread = QThread::create([&] {
    try {
      work(threadPrompts);
    } catch (const RunError& e) {
      failure = UnexpectedErrorText(label, e.number(), e.message());
    } catch (const std::exception& e) {
      failure = UnexpectedErrorText(label, 0, QString::fromLocal8Bit(e.what()));
    }
  });
  thread->setObjectName(QStringLiteral("source read"));
  QEventLoop loop;
  QObject::connect(thread, &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
  thread->start();
  loop.exec();
  thread->wait();
  delete thread;
  if (failure) prompts.ShowMessage(*failure, QStringLiteral("Help"));
}

bool BusyWork::Active() { return activeReads > 0; }

}  // namespace fenwright::gui
