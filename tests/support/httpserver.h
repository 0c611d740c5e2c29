#pragma once
// A small HTTP server on 127.0.0.1 for tests: records each request (method,
// path, headers, body) and answers as told, or never. It runs on the test's
// thread, so it answers while a synchronous call waits in its event loop.
#include <QByteArray>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <map>
#include <string>
#include <vector>

namespace tv::test {

class HttpServer {
 public:
  struct Request {
    std::string method, target, body;
    std::map<std::string, std::string> headers;  // names in lower case
  };
  enum class Mode { Answer, Silent, Close, HangUp, Stall, Cut, Raw };

  HttpServer() {
    server_.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&server_, &QTcpServer::newConnection, [this] {
      while (QTcpSocket* s = server_.nextPendingConnection()) {
        auto* buffer = new QByteArray;
        QObject::connect(s, &QTcpSocket::readyRead, s, [this, s, buffer] {
          *buffer += s->readAll();
          handle(s, *buffer);
        });
        QObject::connect(s, &QTcpSocket::disconnected, s, [s, buffer] {
          delete buffer;
          s->deleteLater();
        });
      }
    });
  }

  std::string url(const std::string& path = {}) const {
    return "http://127.0.0.1:" + std::to_string(server_.serverPort()) + path;
  }
  void answer(int status, std::string body) {
    mode_ = Mode::Answer;
    status_ = status;
    body_ = std::move(body);
  }
  void silent() { mode_ = Mode::Silent; }
  void closeAtOnce() { mode_ = Mode::Close; }       // reset the connection after reading a request
  void hangUp() { mode_ = Mode::HangUp; }           // close it in order, without an answer
  void stallAfterStatus(int status) {                // the status line and headers, then nothing more
    mode_ = Mode::Stall;
    status_ = status;
  }
  void cutAfterStatus(int status) {                  // the status line, headers and a part of the body, then closed
    mode_ = Mode::Cut;
    status_ = status;
  }
  void sendRaw(std::string bytes) {                  // these bytes, whatever they are, then closed
    mode_ = Mode::Raw;
    body_ = std::move(bytes);
  }
  const std::vector<Request>& requests() const { return requests_; }

 private:
  void handle(QTcpSocket* s, QByteArray& buf) {
    const int end = buf.indexOf("\r\n\r\n");
    if (end < 0) return;
    Request r;
    const QList<QByteArray> lines = buf.left(end).split('\n');
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    r.method = first.value(0).toStdString();
    r.target = first.value(1).toStdString();
    for (int i = 1; i < lines.size(); ++i) {
      const int colon = lines[i].indexOf(':');
      if (colon > 0)
        r.headers[lines[i].left(colon).trimmed().toLower().toStdString()] = lines[i].mid(colon + 1).trimmed().toStdString();
    }
    const size_t length = r.headers.count("content-length") ? std::stoul(r.headers["content-length"]) : 0;
    if (size_t(buf.size() - end - 4) < length) return;
    r.body = buf.mid(end + 4, int(length)).toStdString();
    buf.clear();
    requests_.push_back(r);
    if (mode_ == Mode::Silent) return;
    if (mode_ == Mode::Close) {
      s->abort();
      return;
    }
    if (mode_ == Mode::HangUp) {
      s->disconnectFromHost();
      return;
    }
    if (mode_ == Mode::Stall || mode_ == Mode::Cut) {
      s->write("HTTP/1.1 " + QByteArray::number(status_) + " X\r\nContent-Type: text/plain\r\nContent-Length: 100\r\n\r\nid-");
      s->flush();
      if (mode_ == Mode::Cut) s->disconnectFromHost();
      return;
    }
    if (mode_ == Mode::Raw) {
      s->write(QByteArray::fromStdString(body_));
      s->flush();
      s->disconnectFromHost();
      return;
    }
    QByteArray reply = "HTTP/1.1 " + QByteArray::number(status_) + " X\r\nContent-Type: text/plain\r\nContent-Length: " +
                       QByteArray::number(qsizetype(body_.size())) + "\r\nConnection: close\r\n\r\n" +
                       QByteArray::fromStdString(body_);
    s->write(reply);
    s->flush();
    s->disconnectFromHost();
  }

  QTcpServer server_;
  Mode mode_ = Mode::Answer;
  int status_ = 200;
  std::string body_ = "OK";
  std::vector<Request> requests_;
};

}  // namespace tv::test
