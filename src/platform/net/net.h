#pragma once
// A synchronous HTTP POST of a form-encoded body, with a time-out. The call
// waits for the answer without handling the user's input meanwhile.
#include <chrono>
#include <string>

namespace tv::net {

// How long a POST waits for the whole answer unless told otherwise.
inline constexpr std::chrono::milliseconds kDefaultTimeout{20000};

struct Response {
  bool answered = false;  // an HTTP answer arrived (any status)
  int status = 0;         // its HTTP status, 0 without an answer
  std::string body;       // its body as sent
  std::string error;      // why there is no answer (or why the status is an error); no address in it
  bool timedOut = false;
  // The whole request went out before the answer failed (a dropped
  // connection, a time-out): the server may have acted on it.
  bool requestSent = false;
  // An HTTP success status (2xx).
  bool success() const { return answered && status >= 200 && status < 300; }
};

// POSTs `body` to `url` with "Content-Type: application/x-www-form-urlencoded"
// and waits up to `timeout` for the answer. The request is sent once, on a
// connection of its own: a connection dropped after sending is reported, never
// sent again.
Response postForm(const std::string& url, const std::string& body,
                  std::chrono::milliseconds timeout = kDefaultTimeout);

}  // namespace tv::net
