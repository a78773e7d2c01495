/*
 * Turns QtKeychain's asynchronous jobs into blocking calls. Password and StorePassword each build
 * a job for service_ and the account, then hand it to Run. Run waits for the job's finished signal
 * in a private event loop, or for waitMilliseconds_ to pass, and returns an Outcome. The caller
 * sets lastError_ from that Outcome, and clears it on success.
 */
#include "sources/recorder/keychain_store.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <qt6keychain/keychain.h>

namespace fenwright {
namespace {

// finished stays false when the wait timed out or there was no application instance. error starts
// as OtherError so that a job that never answered can never pass as NoError.
struct Outcome {
  bool finished = false;
  QKeychain::Error error = QKeychain::OtherError;
  QString errorText;
  QString text;
};

// Runs a job and waits for it in an event loop of its own. A job still running when the
// wait ends is left to finish and delete itself; its answer is then dropped.
Outcome Run(QKeychain::Job* job, int waitMilliseconds) {
  Outcome outcome;
  if (!QCoreApplication::instance()) {
    delete job;
    outcome.errorText = QStringLiteral("no application to wait for the secret store in");
    return outcome;
  }
  // The job deletes itself once it finishes, so a job abandoned after a timeout is still freed
  // without Run keeping hold of it.
  job->setAutoDelete(true);
  job->setInsecureFallback(false);  // never a settings file in the clear
  QEventLoop loop;
  // The lambda writes into the locals outcome and loop by reference. This is why the connection is
  // cut before Run returns if the job has not finished.
  QObject::connect(job, &QKeychain::Job::finished, &loop, [&outcome, &loop](QKeychain::Job* done) {
    outcome.finished = true;
    outcome.error = done->error();
    outcome.errorText = done->errorString();
    // Only a read job carries text; after a write, text stays empty.
    if (auto* read = qobject_cast<QKeychain::ReadPasswordJob*>(done)) outcome.text = read->textData();
    loop.quit();
  });
  QTimer::singleShot(waitMilliseconds, &loop, &QEventLoop::quit);
  job->start();
  // The loop is entered only if finished has not already been set while the job started. User
  // input is held back while the wait lasts.
  if (!outcome.finished) loop.exec(QEventLoop::ExcludeUserInputEvents);
  if (!outcome.finished) {
    QObject::disconnect(job, nullptr, &loop, nullptr);
    outcome.errorText = QStringLiteral("the secret store did not answer in time");
  }
  return outcome;
}

}  // namespace

KeychainStore::KeychainStore(QString service, int waitMilliseconds)
    : service_(std::move(service)), waitMilliseconds_(waitMilliseconds) {}

std::optional<QString> KeychainStore::Password(const QString& account) {
  auto* job = new QKeychain::ReadPasswordJob(service_);
  job->setKey(account);
  const Outcome outcome = Run(job, waitMilliseconds_);
  // An empty error string is replaced by a fixed message, so lastError() is never "" after a
  // failed read.
  if (!outcome.finished || outcome.error != QKeychain::NoError) {
    lastError_ = outcome.errorText.isEmpty() ? QStringLiteral("the secret store gave no password") : outcome.errorText;
    return std::nullopt;
  }
  lastError_.clear();
  return outcome.text;
}

void KeychainStore::StorePassword(const QString& account, const QString& password) {
  auto* job = new QKeychain::WritePasswordJob(service_);
  job->setKey(account);
  job->setTextData(password);
  const Outcome outcome = Run(job, waitMilliseconds_);
  if (!outcome.finished || outcome.error != QKeychain::NoError)
    lastError_ = outcome.errorText.isEmpty() ? QStringLiteral("the secret store kept nothing") : outcome.errorText;
  else
    lastError_.clear();
}

}  // namespace fenwright
