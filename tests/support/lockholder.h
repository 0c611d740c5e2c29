#pragma once
// Another program holding a database file's write lock: a handle of its own
// (not the process's pooled one) inside a write transaction until released.
#ifndef SQLITE_HAS_CODEC
#define SQLITE_HAS_CODEC 1
#endif
#include <sqlite3.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

#include "platform/db/db.h"
#include "platform/db/pool.h"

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

// Another program's write: it holds the write lock from the start; its
// commit, once asked for, waits for this program's readers to end (holding
// the lock that keeps new readers out) until let go.
class WaitingWriter {
 public:
  WaitingWriter(const std::string& path, const std::string& key) {
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
      throw std::runtime_error("cannot open " + path);
    sqlite3_key(db_, key.data(), int(key.size()));
    db::RegisterJetFunctions(db_);  // the tables' indexes use them
    exec("BEGIN IMMEDIATE");
  }
  ~WaitingWriter() {
    letGo();
    if (thread_.joinable()) thread_.join();
    sqlite3_close_v2(db_);
  }
  void exec(const std::string& sql) {
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
      throw std::runtime_error(sql + ": " + sqlite3_errmsg(db_));
  }
  // Returns once the commit waits for the readers.
  void commit() {
    sqlite3_busy_handler(db_, &WaitingWriter::busy, this);
    thread_ = std::thread([this] {
      const int rc = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
      std::lock_guard lock(m_);
      rc_ = rc;
      cv_.notify_all();
    });
    std::unique_lock lock(m_);
    cv_.wait(lock, [this] { return waiting_ || rc_ != -1; });
  }
  // Lets the commit go on once this program's readers are gone (asks for it
  // first when not asked yet); its result.
  int committed() {
    if (!thread_.joinable()) commit();
    letGo();
    thread_.join();
    return rc_;
  }

 private:
  void letGo() {
    std::lock_guard lock(m_);
    go_ = true;
    cv_.notify_all();
  }
  static int busy(void* self, int tries) {
    auto* w = static_cast<WaitingWriter*>(self);
    std::unique_lock lock(w->m_);
    w->waiting_ = true;
    w->cv_.notify_all();
    w->cv_.wait(lock, [w] { return w->go_; });
    return tries < 1000;
  }
  sqlite3* db_ = nullptr;
  std::thread thread_;
  std::mutex m_;
  std::condition_variable cv_;
  bool waiting_ = false, go_ = false;
  int rc_ = -1;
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
