// Starting a program: the address stays one argument, whatever it holds.
#include <gtest/gtest.h>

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
  f.write(("#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '" + out + "'\n").toUtf8());
  f.close();
  f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

  const std::string address = "https://chat.example/91987; touch " + dir.filePath("pwned").toStdString() + " $(id)";
  ASSERT_TRUE(shell::start(script.toStdString(), {address}));
  for (int i = 0; i < 100 && !QFile::exists(out); ++i) QThread::msleep(50);
  QThread::msleep(100);
  QFile got(out);
  ASSERT_TRUE(got.open(QIODevice::ReadOnly));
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
