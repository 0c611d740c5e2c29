// Starting a program: the address stays one argument, whatever it holds.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include "platform/shell/shell.h"

using namespace tv;

TEST(Shell, ArgumentsReachTheProgramAsTheyStandWithoutAShell) {
  QTemporaryDir dir;
  const QString out = dir.filePath("args");
  const QString script = dir.filePath("record.sh");
  QFile f(script);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  // Written aside and renamed: the file is whole once it is there.
  f.write(("#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '" + out + ".part' && mv '" + out + ".part' '" + out + "'\n")
              .toUtf8());
  f.close();
  f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

  const std::string address = "https://chat.example/91987; touch " + dir.filePath("pwned").toStdString() + " $(id)";
  ASSERT_TRUE(shell::start(script.toStdString(), {address}));
  QDeadlineTimer deadline(15000);
  while (!QFile::exists(out) && !deadline.hasExpired()) QThread::msleep(20);
  QFile got(out);
  ASSERT_TRUE(got.open(QIODevice::ReadOnly)) << "the program did not run";
  EXPECT_EQ(got.readAll().toStdString(), "1\n" + address + "\n");
  EXPECT_FALSE(QFile::exists(dir.filePath("pwned")));
}

TEST(Shell, AProgramThatCannotStartIsAFailure) {
  EXPECT_FALSE(shell::start("", {"x"}));
  EXPECT_FALSE(shell::start("/nonexistent/browser", {"https://x"}));
}

TEST(Shell, TestsCaptureTheCall) {
  std::vector<std::pair<std::string, std::vector<std::string>>> calls;
  shell::testing::capture([&](const std::string& p, const std::vector<std::string>& a) {
    calls.emplace_back(p, a);
    return true;
  });
  EXPECT_TRUE(shell::start("/usr/bin/browser", {"https://mail"}));
  shell::testing::capture({});
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].first, "/usr/bin/browser");
  EXPECT_EQ(calls[0].second, std::vector<std::string>{"https://mail"});
}

// The program's settings in the environment, its secrets among them, stay
// with it: a program started from it gets the rest of the environment only.
TEST(Shell, AStartedProgramGetsNoSecretsFromTheEnvironment) {
  QTemporaryDir dir;
  const std::string fifo = dir.filePath("env").toStdString();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const QString script = dir.filePath("env.sh");
  QFile f(script);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(("#!/bin/sh\nenv > '" + QString::fromStdString(fifo) + "'\n").toUtf8());
  f.close();
  f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

  setenv("TORVAN_DATABASE_PASSWORD", "db-secret", 1);
  setenv("TORVAN_SMS_GATEWAY_KEY", "sms-secret", 1);
  setenv("SHELL_TEST_KEPT", "kept", 1);
  const bool started = shell::start(script.toStdString(), {});
  unsetenv("TORVAN_DATABASE_PASSWORD");
  unsetenv("TORVAN_SMS_GATEWAY_KEY");
  unsetenv("SHELL_TEST_KEPT");
  ASSERT_TRUE(started);
  // Read to its end once the program has opened the pipe to write.
  const int fd = open(fifo.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  std::string env;
  char buf[4096];
  for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;) env.append(buf, size_t(n));
  close(fd);
  EXPECT_NE(env.find("SHELL_TEST_KEPT=kept"), std::string::npos) << env;
  EXPECT_EQ(env.find("TORVAN_"), std::string::npos) << env;
  EXPECT_EQ(env.find("secret"), std::string::npos) << env;
}

// An opener that finds no program for a file ends at once with a failure
// code: started and checked, that is a failure; one that ends well, or runs
// on past the wait (it waits for the program it started), is not.
TEST(Shell, AProgramCheckedAtItsStartFailsOnlyWhenItEndsWithAFailure) {
  QTemporaryDir dir;
  struct Case {
    const char* name;
    const char* body;
    bool ok;
  } cases[] = {{"no-method", "echo \"xdg-open: no method available for opening '$1'\" >&2\nexit 3", false},
               {"opened", "exit 0", true},
               {"runs-on", "exec sleep 30", true},
               {"killed", "kill -9 $$", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString script = dir.filePath(c.name);
    QFile f(script);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write((QString("#!/bin/sh\n") + c.body + "\n").toUtf8());
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(shell::startChecked(script.toStdString(), {"/tmp/x y.xlsx"}, std::chrono::milliseconds(500)), c.ok);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10)) << "waited past its time";
  }
  EXPECT_FALSE(shell::startChecked("/nonexistent/xdg-open", {"x"}, std::chrono::milliseconds(500)));
}
