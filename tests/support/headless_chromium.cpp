/*
 * Runs a headless Chromium as a child process and drives it over the DevTools remote-debugging
 * pipe. Commands go out as NUL-terminated JSON on the browser's descriptor 3, and answers and
 * events come back on descriptor 4. Start launches the browser and waits for a first answer. Open
 * makes a fresh page target, attaches a flat session and navigates, gathering script errors and
 * requested URLs from events. Evaluate runs JavaScript in that page. Every command goes through
 * Call, which reads until the answer with its id arrives. ReadMessage splits the incoming bytes
 * into inbox_, and Call hands any other message to NoteEvent.
 */
#include "support/headless_chromium.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace fenwright::test {
namespace {

// A pipe end moved above the standard descriptors and 3 and 4, closed on exec.
int HighDescriptor(int fd) {
  // F_DUPFD_CLOEXEC returns the lowest free descriptor at or above 10, so the child's dup2 onto 3
  // and 4 cannot overwrite any of these.
  const int high = fcntl(fd, F_DUPFD_CLOEXEC, 10);
  // The original is closed even when the dup fails, in which case -1 is returned.
  close(fd);
  return high;
}

}  // namespace

HeadlessChromium::HeadlessChromium() = default;

HeadlessChromium::~HeadlessChromium() {
  // The browser is first asked to close itself, with 5 s for the answer and 10 s to exit, and is
  // killed only if still running. The pipe ends are closed either way.
  if (process_.state() != QProcess::NotRunning) {
    QString ignored;
    Call(QStringLiteral("Browser.close"), {}, {}, &ignored, 5000);
    if (!process_.waitForFinished(10000)) {
      process_.kill();
      process_.waitForFinished(5000);
    }
  }
  if (toBrowser_ >= 0) close(toBrowser_);
  if (fromBrowser_ >= 0) close(fromBrowser_);
}

QString HeadlessChromium::Program() {
  const QString chosen = QProcessEnvironment::systemEnvironment().value(QStringLiteral("CHROMIUM"));
  // CHROMIUM may name another program or path. findExecutable returns an empty string when nothing
  // is found, and Start reports that.
  return QStandardPaths::findExecutable(chosen.isEmpty() ? QStringLiteral("chromium") : chosen);
}

QStringList HeadlessChromium::Flags(const QString& profileFolder) {
  return {QStringLiteral("--headless"),
          QStringLiteral("--no-sandbox"),
          QStringLiteral("--disable-gpu"),
          QStringLiteral("--disable-quic"),
          QStringLiteral("--no-first-run"),
          QStringLiteral("--disable-background-networking"),
          QStringLiteral("--disable-component-update"),
          QStringLiteral("--disable-sync"),
          QStringLiteral("--user-data-dir=") + profileFolder,
          // The network is cut: no host name resolves, and every connection would go
          // through a proxy that is not there.
          QStringLiteral("--host-resolver-rules=MAP * ~NOTFOUND"),
          QStringLiteral("--proxy-server=http://127.0.0.1:9"),
          QStringLiteral("--window-size=1200,850")};
}

bool HeadlessChromium::Start(QString* error) {
  const QString program = Program();
  if (program.isEmpty()) {
    // Read again with a default, so the message names the program that was looked for.
    const QString chosen = QProcessEnvironment::systemEnvironment().value(QStringLiteral("CHROMIUM"), QStringLiteral("chromium"));
    *error = QStringLiteral("Chromium is not installed: no \"%1\" on the PATH (CHROMIUM names another); scripts/setup installs it")
                 .arg(chosen);
    return false;
  }
  if (!profile_.isValid()) {
    *error = QStringLiteral("No temporary folder for the browser profile: ") + profile_.errorString();
    return false;
  }
  // commands carries JSON to the browser and answers carries its replies; [0] is each pipe's read
  // end and [1] its write end.
  int commands[2], answers[2];
  if (pipe(commands) != 0 || pipe(answers) != 0) {
    *error = QStringLiteral("Cannot make the DevTools pipes");
    return false;
  }
  // All four ends are moved high and closed on exec. Only the browser's two are put back at 3 and
  // 4 in the child, so the child holds no copy of this process's ends.
  const int browserReads = HighDescriptor(commands[0]), browserWrites = HighDescriptor(answers[1]);
  toBrowser_ = HighDescriptor(commands[1]);
  fromBrowser_ = HighDescriptor(answers[0]);
  std::signal(SIGPIPE, SIG_IGN);  // a browser that died must not end the test process

  process_.setProgram(program);
  process_.setArguments(Flags(profile_.path()) << QStringLiteral("--remote-debugging-pipe") << QStringLiteral("about:blank"));
  process_.setStandardOutputFile(QProcess::nullDevice());
  process_.setStandardErrorFile(profile_.filePath(QStringLiteral("browser.log")));
  // Runs in the child after fork and before exec.
  process_.setChildProcessModifier([browserReads, browserWrites] {
    // dup2 leaves the new descriptors open across exec.
    dup2(browserReads, 3);
    dup2(browserWrites, 4);
  });
  process_.start();
  const bool started = process_.waitForStarted(30000);
  // The parent's copies of the browser's ends are closed. Then, once the browser exits, reads on
  // fromBrowser_ see end of file and writes fail instead of hanging.
  close(browserReads);
  close(browserWrites);
  if (!started) {
    *error = QStringLiteral("Chromium (%1) did not start: %2").arg(program, process_.errorString());
    return false;
  }
  // The first answered command shows the pipe works; Call marks every answer, so even an empty
  // result is not empty here.
  const QJsonObject version = Call(QStringLiteral("Browser.getVersion"), {}, {}, error, 60000);
  return !version.isEmpty();
}

QString HeadlessChromium::browserLog() const {
  QFile log(profile_.filePath(QStringLiteral("browser.log")));
  if (!log.open(QIODevice::ReadOnly)) return {};
  // Only the last 4000 bytes are kept, so the error messages that include the log stay short.
  return QString::fromLocal8Bit(log.readAll().right(4000));
}

bool HeadlessChromium::ReadMessage(int timeoutMs) {
  QDeadlineTimer deadline(timeoutMs);
  while (true) {
    // Each message ends in a NUL byte. A complete one is parsed into inbox_, and any bytes after
    // it stay in buffer_ for the next call.
    const qsizetype end = buffer_.indexOf('\0');
    if (end >= 0) {
      // Bytes that do not form a JSON object give an empty QJsonObject.
      inbox_.append(QJsonDocument::fromJson(buffer_.left(end)).object());
      buffer_.remove(0, end + 1);
      return true;
    }
    pollfd p{fromBrowser_, POLLIN, 0};
    // The wait shrinks with the deadline, never below 0: 20 s into a 30 s deadline, poll waits at
    // most 10 s.
    const int ready = poll(&p, 1, static_cast<int>(std::max<qint64>(0, deadline.remainingTime())));
    // A timeout, a poll error, end of file and a read error all give false, and any partial bytes
    // stay in buffer_.
    if (ready <= 0) return false;
    char chunk[65536];
    const ssize_t n = read(fromBrowser_, chunk, sizeof chunk);
    if (n <= 0) return false;
    buffer_.append(chunk, n);
  }
}

void HeadlessChromium::NoteEvent(const QJsonObject& message) {
  // Only events of the current page session are noted; browser-level events and those of an
  // earlier page are dropped.
  if (sessionId_.isEmpty() || message.value(QStringLiteral("sessionId")).toString() != sessionId_) return;
  const QString method = message.value(QStringLiteral("method")).toString();
  const QJsonObject params = message.value(QStringLiteral("params")).toObject();
  if (method == QLatin1String("Runtime.exceptionThrown")) {
    const QJsonObject details = params.value(QStringLiteral("exceptionDetails")).toObject();
    const QString description = details.value(QStringLiteral("exception")).toObject().value(QStringLiteral("description")).toString();
    // The exception's description is preferred, and details.text is used when it is empty.
    scriptErrors_ << (description.isEmpty() ? details.value(QStringLiteral("text")).toString() : description);
  } else if (method == QLatin1String("Runtime.consoleAPICalled")) {
    const QString type = params.value(QStringLiteral("type")).toString();
    if (type == QLatin1String("error") || type == QLatin1String("assert")) {
      QStringList parts;
      for (const QJsonValue& arg : params.value(QStringLiteral("args")).toArray()) {
        const QJsonObject a = arg.toObject();
        // Plain arguments carry a value and objects only a description; they are joined by spaces,
        // so console.error("x", 2) gives "console.error: x 2".
        parts << (a.contains(QStringLiteral("value")) ? a.value(QStringLiteral("value")).toVariant().toString()
                                                      : a.value(QStringLiteral("description")).toString());
      }
      scriptErrors_ << QStringLiteral("console.%1: %2").arg(type, parts.join(QLatin1Char(' ')));
    }
  } else if (method == QLatin1String("Network.requestWillBeSent")) {
    requestedUrls_ << params.value(QStringLiteral("request")).toObject().value(QStringLiteral("url")).toString();
  } else if (method == QLatin1String("Inspector.targetCrashed")) {
    scriptErrors_ << QStringLiteral("the page crashed");
  } else if (method == QLatin1String("Page.loadEventFired")) {
    loaded_ = true;
  }
}

QJsonObject HeadlessChromium::Call(const QString& method, const QJsonObject& params, const QString& sessionId,
                                   QString* error, int timeoutMs) {
  // Ids rise with each call, so each answer can be matched to its own command.
  const int id = nextId_++;
  QJsonObject command{{"id", id}, {"method", method}, {"params", params}};
  if (!sessionId.isEmpty()) command.insert(QStringLiteral("sessionId"), sessionId);
  const QByteArray bytes = QJsonDocument(command).toJson(QJsonDocument::Compact) + '\0';
  // With SIGPIPE ignored, a write to a browser that has died returns -1 instead of ending the
  // process; a short write is treated the same way.
  if (write(toBrowser_, bytes.constData(), bytes.size()) != bytes.size()) {
    *error = QStringLiteral("%1: the browser is gone. %2").arg(method, browserLog());
    return {};
  }
  QDeadlineTimer deadline(timeoutMs);
  while (true) {
    // Messages read while an earlier call waited are already in inbox_, so they are checked before
    // reading more.
    while (!inbox_.isEmpty()) {
      const QJsonObject message = inbox_.takeFirst();
      // A message without this id, such as an event, goes to NoteEvent and leaves the inbox.
      if (message.value(QStringLiteral("id")).toInt() != id) {
        NoteEvent(message);
        continue;
      }
      if (message.contains(QStringLiteral("error"))) {
        *error = QStringLiteral("%1: %2").arg(method, message.value(QStringLiteral("error")).toObject().value(QStringLiteral("message")).toString());
        return {};
      }
      QJsonObject result = message.value(QStringLiteral("result")).toObject();
      result.insert(QStringLiteral("_answered"), true);  // an answer can be an empty object
      return result;
    }
    if (!ReadMessage(static_cast<int>(std::max<qint64>(0, deadline.remainingTime())))) {
      *error = QStringLiteral("%1: no answer from the browser within %2 ms. %3").arg(method).arg(timeoutMs).arg(browserLog());
      return {};
    }
  }
}

bool HeadlessChromium::Open(const QUrl& url, QString* error) {
  // Only one page is kept, so the previous target is closed first.
  if (!targetId_.isEmpty()) Call(QStringLiteral("Target.closeTarget"), {{"targetId", targetId_}}, {}, error);
  // Clearing the session now stops NoteEvent from noting late events of the old page.
  sessionId_.clear();
  const QJsonObject target = Call(QStringLiteral("Target.createTarget"), {{"url", "about:blank"}}, {}, error);
  if (target.isEmpty()) return false;
  targetId_ = target.value(QStringLiteral("targetId")).toString();
  const QJsonObject attached =
      Call(QStringLiteral("Target.attachToTarget"), {{"targetId", targetId_}, {"flatten", true}}, {}, error);
  if (attached.isEmpty()) return false;
  sessionId_ = attached.value(QStringLiteral("sessionId")).toString();
  // Errors and URLs are cleared before the domains are enabled, so they describe only the new
  // page.
  scriptErrors_.clear();
  requestedUrls_.clear();
  for (const char* domain : {"Runtime.enable", "Page.enable", "Network.enable"})
    if (Call(QString::fromLatin1(domain), {}, sessionId_, error).isEmpty()) return false;
  // loaded_ is reset just before navigating, so only a load event that arrives after the navigate
  // command ends the wait.
  loaded_ = false;
  if (Call(QStringLiteral("Page.navigate"), {{"url", url.toString()}}, sessionId_, error).isEmpty()) return false;

  // Wait for the page's load event; the events before it are noted on the way.
  QDeadlineTimer deadline(30000);
  while (true) {
    while (!inbox_.isEmpty()) NoteEvent(inbox_.takeFirst());
    if (loaded_) return true;
    if (!ReadMessage(static_cast<int>(std::max<qint64>(0, deadline.remainingTime())))) {
      *error = QStringLiteral("%1 did not finish loading within 30 s. %2").arg(url.toString(), browserLog());
      return false;
    }
  }
}

QJsonValue HeadlessChromium::Evaluate(const QString& expression, QString* error) {
  // returnByValue makes the result come back as JSON, and awaitPromise makes the settled value of
  // a promise the answer.
  const QJsonObject answer = Call(QStringLiteral("Runtime.evaluate"),
                                  {{"expression", expression}, {"returnByValue", true}, {"awaitPromise", true}},
                                  sessionId_, error);
  if (answer.isEmpty()) return {};
  // A script that throws still answers the call, so the failure is taken from exceptionDetails:
  // description first, then text.
  if (answer.contains(QStringLiteral("exceptionDetails"))) {
    const QJsonObject details = answer.value(QStringLiteral("exceptionDetails")).toObject();
    *error = details.value(QStringLiteral("exception")).toObject().value(QStringLiteral("description")).toString();
    if (error->isEmpty()) *error = details.value(QStringLiteral("text")).toString();
    return {};
  }
  // An expression that gives undefined has no value field, so an undefined QJsonValue is returned
  // and error is left untouched.
  return answer.value(QStringLiteral("result")).toObject().value(QStringLiteral("value"));
}

}  // namespace fenwright::test
