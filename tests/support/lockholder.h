#pragma once
// Another program holding a database file's write lock: a handle of its own
// (not the process's pooled one) inside a write transaction until released.
#ifndef SQLITE_HAS_CODEC
#define SQLITE_HAS_CODEC 1
#endif
#include <sqlite3.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>

#include "platform/db/db.h"

namespace tv::test {

class LockHolder {
 public:
  // `begin` "BEGIN EXCLUSIVE" keeps readers out as well.
  LockHolder(const std::string& path, const std::string& key, const char* begin = "BEGIN IMMEDIATE") {
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
      throw std::runtime_error("cannot open " + path);
    if (!key.empty()) sqlite3_key(db_, key.data(), int(key.size()));
    if (sqlite3_exec(db_, begin, nullptr, nullptr, nullptr) != SQLITE_OK)
      throw std::runtime_error(std::string("cannot lock: ") + sqlite3_errmsg(db_));
    held_ = true;
  }
  ~LockHolder() {
    if (thread_.joinable()) thread_.join();
    release();
    sqlite3_close_v2(db_);
  }
  LockHolder(const LockHolder&) = delete;
  LockHolder& operator=(const LockHolder&) = delete;

  void release() {
    if (held_) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    held_ = false;
  }
  // Lets go after a while, from another thread (the holder's own program).
  void releaseAfter(std::chrono::milliseconds ms) {
    thread_ = std::thread([this, ms] {
      std::this_thread::sleep_for(ms);
      release();
    });
  }

 private:
  sqlite3* db_ = nullptr;
  bool held_ = false;
  std::thread thread_;
};

// The busy timeout for the length of a test.
class BusyTimeout {
 public:
  explicit BusyTimeout(int ms) : old_(db::pool::BusyTimeout()) { db::pool::SetBusyTimeout(ms); }
  ~BusyTimeout() { db::pool::SetBusyTimeout(old_); }
  BusyTimeout(const BusyTimeout&) = delete;
  BusyTimeout& operator=(const BusyTimeout&) = delete;

 private:
  int old_;
};

}  // namespace tv::test
