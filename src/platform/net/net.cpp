/*
 * Sends one HTTP POST and waits for its outcome on a local event loop, turning what Qt reports
 * into a Response. The body is read from a one-pass device, the upload signal tells whether all of
 * it went out, and a single-shot timer aborts the reply when time is up. After the loop, the
 * timer's flag, the HTTP status and Qt's error together decide between a time-out, an answer and a
 * described failure. A QCoreApplication must exist, as Qt's networking needs one.
 */
#include "platform/net/net.h"

#include <algorithm>
#include <cstring>

#include <QCoreApplication>
#include <QIODevice>
#include <QEventLoop>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

namespace tv::net {

namespace {

// The reason without the address that Qt's own texts carry.
std::string describe(QNetworkReply::NetworkError e) {
  switch (e) {
    case QNetworkReply::ConnectionRefusedError: return "the connection was refused";
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::ContentReSendError: return "the server closed the connection";
    case QNetworkReply::HostNotFoundError: return "the host was not found";
    case QNetworkReply::TimeoutError: return "the connection timed out";
    case QNetworkReply::OperationCanceledError: return "the request was cancelled";
    case QNetworkReply::SslHandshakeFailedError: return "the secure connection failed";
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError: return "the network is not available";
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::ProxyAuthenticationRequiredError: return "the proxy failed";
    case QNetworkReply::ProtocolUnknownError: return "the address is not an http or https address";
    default: return "network error " + std::to_string(int(e));
  }
}

// The body as a device that cannot be rewound, so the network layer cannot
// send the request a second time on a fresh connection by itself.
class OnceDevice : public QIODevice {
 public:
  explicit OnceDevice(QByteArray data) : data_(std::move(data)) { open(QIODevice::ReadOnly); }
  bool isSequential() const override { return true; }
  bool reset() override { return false; }
  bool seek(qint64) override { return false; }
  // QIODevice may have read ahead into its own buffer, and those bytes are already counted in at_.
  // With a body of 10 bytes, at_ at 10 and 4 bytes still buffered, this gives 4 and atEnd() stays
  // false.
  qint64 bytesAvailable() const override { return qint64(data_.size()) - at_ + QIODevice::bytesAvailable(); }
  qint64 size() const override { return data_.size(); }
  bool atEnd() const override { return at_ >= data_.size() && QIODevice::bytesAvailable() == 0; }

 protected:
  qint64 readData(char* out, qint64 max) override {
    const qint64 n = std::min<qint64>(max, qint64(data_.size()) - at_);
    // For a sequential device -1 means the end, while 0 would mean that more may come later.
    if (n <= 0) return -1;
    std::memcpy(out, data_.constData() + at_, size_t(n));
    at_ += n;
    return n;
  }
  qint64 writeData(const char*, qint64) override { return -1; }

 private:
  QByteArray data_;
  qint64 at_ = 0;
};

}  // namespace

Response postForm(const std::string& url, const std::string& body, std::chrono::milliseconds timeout) {
  Response r;
  const QUrl u(QString::fromStdString(url), QUrl::StrictMode);
  if (!u.isValid() || u.host().isEmpty() || (u.scheme() != "http" && u.scheme() != "https")) {
    r.error = "the address is not a valid http or https address";
    return r;
  }
  // Declared before the manager so that it outlives both the manager and the reply that reads from
  // it.
  OnceDevice data(QByteArray::fromStdString(body));
  QNetworkAccessManager nam;
  // The loopback address never goes through a proxy.
  if (QHostAddress(u.host()).isLoopback() || u.host() == "localhost") nam.setProxy(QNetworkProxy::NoProxy);
  QNetworkRequest req(u);
  req.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
  // A redirect is not followed: a 302 comes back as an answer with status 302 and the error "HTTP
  // status 302".
  req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
  req.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
  // Otherwise Qt may copy a sequential body into a buffer of its own, which could be rewound.
  // Without that copy the length has to be given in the header below.
  req.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
  req.setHeader(QNetworkRequest::ContentLengthHeader, qulonglong(body.size()));
  QNetworkReply* reply = nam.post(req, &data);
  bool sent = false;
  QObject::connect(reply, &QNetworkReply::uploadProgress, [&](qint64 done, qint64 total) {
    if (total > 0 && done >= total) sent = true;
  });

  QEventLoop loop;
  QTimer timer;
  timer.setSingleShot(true);
  bool expired = false;
  QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
    // Set before abort(), which itself finishes the reply with a cancellation error; the flag is
    // what tells a time-out from that.
    expired = true;
    reply->abort();
  });
  QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
  timer.start(int(timeout.count()));
  // A reply that has already finished would not signal again to end the loop.
  if (!reply->isFinished()) loop.exec(QEventLoop::ExcludeUserInputEvents);
  timer.stop();

  const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  // A status that came without the rest of the answer, in time or before the
  // connection failed, counts as no answer.
  const QNetworkReply::NetworkError failed = reply->error();
  // The range covers connection errors only. A 404 also sets an error in Qt, but one above the
  // range, so it still counts as an answer with its status.
  const bool cut = (failed > QNetworkReply::NoError && failed < QNetworkReply::ProxyConnectionRefusedError) ||
                   failed == QNetworkReply::ProtocolFailure;
  // A complete answer, even a 500, leaves this false. It is true when the body went out and the
  // answer then failed or came too late.
  r.requestSent = sent && (expired || !status.isValid() || cut);
  if (expired) {
    r.timedOut = true;
    r.error = "no answer within " + QString::number(timeout.count() / 1000.0).toStdString() + " seconds";
  } else if (status.isValid() && !cut) {
    r.answered = true;
    r.status = status.toInt();
    r.body = reply->readAll().toStdString();
    if (!r.success()) r.error = "HTTP status " + std::to_string(r.status);
  } else {
    r.error = describe(failed);
  }
  delete reply;
  return r;
}

}  // namespace tv::net
