#pragma once
// Headless Chromium for page tests, driven through the DevTools protocol on a pipe
// (--remote-debugging-pipe: commands on the browser's fd 3, answers on its fd 4), with
// the network cut: every host name fails to resolve and every connection goes to a
// proxy that is not there. A fresh, empty profile per browser.
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>

namespace fenwright::test {

class HeadlessChromium {
 public:
  HeadlessChromium();
  ~HeadlessChromium();  // closes the browser and waits for it
  HeadlessChromium(const HeadlessChromium&) = delete;
  HeadlessChromium& operator=(const HeadlessChromium&) = delete;

  // The browser program (CHROMIUM, else chromium on the PATH) and the flags it runs with.
  static QString Program();
  static QStringList Flags(const QString& profileFolder);

  // Starts the browser; false with the reason in error when it cannot.
  bool Start(QString* error);
  // Opens a page in a new tab and waits for its load event; forgets the last page's
  // errors and requests.
  bool Open(const QUrl& url, QString* error);
  // The value of an expression evaluated in the page (promises awaited); an error text
  // when the expression threw.
  QJsonValue Evaluate(const QString& expression, QString* error);

  // Uncaught script errors and console errors of the page since it was opened.
  const QStringList& scriptErrors() const { return scriptErrors_; }
  // Every URL the page asked for since it was opened.
  const QStringList& requestedUrls() const { return requestedUrls_; }
  // What the browser wrote to its standard error (for failure messages).
  QString browserLog() const;

 private:
  // Sends one command and waits for its answer (the "result" object), collecting the
  // events that arrive meanwhile; an empty object with error set on failure.
  QJsonObject Call(const QString& method, const QJsonObject& params, const QString& sessionId, QString* error,
                   int timeoutMs = 30000);
  bool ReadMessage(int timeoutMs);  // one more message into inbox_; false on time-out or end
  void NoteEvent(const QJsonObject& message);

  QTemporaryDir profile_;
  QProcess process_;
  int toBrowser_ = -1, fromBrowser_ = -1;
  int nextId_ = 1;
  QByteArray buffer_;
  QList<QJsonObject> inbox_;
  QString targetId_, sessionId_;
  bool loaded_ = false;
  QStringList scriptErrors_;
  QStringList requestedUrls_;
};

}  // namespace fenwright::test
