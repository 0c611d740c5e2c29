// The form POST: what the server receives, its answers, and a server that
// never answers.
#include <gtest/gtest.h>

#include <QElapsedTimer>

#include "platform/net/net.h"
#include "support/httpserver.h"

using namespace tv;
using namespace std::chrono_literals;

// The parameters are encoded by the caller and go in the body, so the test compares what the
// server got with what postForm() was given, byte for byte.
TEST(NetPost, SendsTheBodyWithTheFormContentType) {
  test::HttpServer server;
  server.answer(200, "batch 42 accepted");
  const net::Response r = net::postForm(server.url("/api/sendhttp.php?"), "a=1&b=x+y%2C", 5s);
  EXPECT_TRUE(r.success());
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.body, "batch 42 accepted");
  // An ASSERT, because the next line takes the first request by index and must not run on an empty
  // list.
  ASSERT_EQ(server.requests().size(), 1u);
  const auto& req = server.requests()[0];
  EXPECT_EQ(req.method, "POST");
  // The bare question mark at the end of the URL must reach the server, even with no query after
  // it.
  EXPECT_EQ(req.target, "/api/sendhttp.php?");
  EXPECT_EQ(req.headers.at("content-type"), "application/x-www-form-urlencoded");
  // The body goes out as given: encoding it again would turn %2C into %252C.
  EXPECT_EQ(req.body, "a=1&b=x+y%2C");
}

TEST(NetPost, AnswersAndFailuresAreTold) {
  struct Case {
    const char* what;
    int status;
    std::string body;
    bool success;
  } cases[] = {
      {"success with text", 200, "ok", true},
      {"success without text", 200, "", true},
      {"server error with text", 500, "internal error", false},
      {"not found", 404, "", false},
      {"redirect is not followed", 302, "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::HttpServer server;
    server.answer(c.status, c.body);
    const net::Response r = net::postForm(server.url("/p"), "x=1", 5s);
    // An error status is still an answer: 404 and 500 leave answered true, and success() alone
    // turns false.
    EXPECT_TRUE(r.answered);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.body, c.body);
    EXPECT_EQ(r.success(), c.success);
    // The error text is empty exactly when success() is true, so a caller can show it without
    // looking at the status.
    EXPECT_EQ(r.error.empty(), c.success) << r.error;
  }
}

TEST(NetPost, AServerThatNeverAnswersEndsAtTheTimeOut) {
  test::HttpServer server;
  server.silent();
  QElapsedTimer clock;
  clock.start();
  const net::Response r = net::postForm(server.url("/p"), "x=1", 400ms);
  EXPECT_FALSE(r.answered);
  EXPECT_TRUE(r.timedOut);
  EXPECT_EQ(r.error, "no answer within 0.4 seconds");
  // Ten times the 400 ms wait: room for a slow machine, yet a call that ignored its time-out would
  // still fail here.
  EXPECT_LT(clock.elapsed(), 4000);
  EXPECT_EQ(server.requests().size(), 1u) << "the request went out before the wait";
  EXPECT_TRUE(r.requestSent);
}

TEST(NetPost, NoServerOrABadAddressIsAFailureWithoutTheAddress) {
  // The URL outlives its server: gone is destroyed at the end of the block, and the first case
  // expects a refusal at that port.
  std::string refusedUrl;
  {
    test::HttpServer gone;
    refusedUrl = gone.url("/secret-path");
  }
  struct Case {
    std::string url;
    const char* error;
  } cases[] = {
      {refusedUrl, "the connection was refused"},
      {"", "the address is not a valid http or https address"},
      {"ftp://127.0.0.1/x", "the address is not a valid http or https address"},
      {"not an address", "the address is not a valid http or https address"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    const net::Response r = net::postForm(c.url, "x=1", 2s);
    EXPECT_FALSE(r.answered);
    EXPECT_FALSE(r.success());
    // Comparing the whole text also proves that no part of the URL, such as /secret-path, gets
    // into the message.
    EXPECT_EQ(r.error, c.error);
  }
}

// A connection dropped before the answer, or after its status but before the
// rest of it: no answer, and the request went out.
TEST(NetPost, ADroppedConnectionIsAFailure) {
  const struct {
    const char* what;
    // A null pointer stands for closeAtOnce(), which is called without a status; another way of
    // cutting that takes a status needs just a new row.
    void (test::HttpServer::*set)(int);
  } cases[] = {
      {"before the answer", nullptr},
      {"after the status", &test::HttpServer::cutAfterStatus},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::HttpServer server;
    if (c.set) (server.*c.set)(200);
    else server.closeAtOnce();
    const net::Response r = net::postForm(server.url("/p"), "x=1", 5s);
    // Even a status of 200 that arrived does not count as an answer when the rest of it is cut
    // off.
    EXPECT_FALSE(r.answered);
    EXPECT_FALSE(r.success());
    EXPECT_FALSE(r.error.empty());
    // Sent once, never again by itself; the caller learns it went out.
    EXPECT_TRUE(r.requestSent);
    EXPECT_EQ(server.requests().size(), 1u);
  }
}
