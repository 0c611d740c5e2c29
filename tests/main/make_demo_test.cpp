// scripts/make-demo.sh: passwords of the length asked, and a demonstration
// folder whose sign-in sheet names users that can sign in.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "data/connect.h"
#include "data/password.h"
#include "platform/db/db.h"

using namespace tv;

namespace {

const QString kScript = QStringLiteral(TORVAN_SCRIPTS_DIR "/make-demo.sh");

struct Outcome {
  int rc = -1;
  QString out, err;
};

Outcome run(const QStringList& args, const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment()) {
  QProcess p;
  p.setProcessEnvironment(env);
  p.start("bash", QStringList{kScript} + args);
  Outcome r;
  if (!p.waitForFinished(60000)) return r;
  r.rc = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  r.out = QString::fromUtf8(p.readAllStandardOutput());
  r.err = QString::fromUtf8(p.readAllStandardError());
  return r;
}

TEST(MakeDemo, PasswordsHaveTheLengthAsked) {
  // 64 random bytes hold about 15 letters and digits: a single draw falls
  // short of 10 now and then and of 40 always.
  const QRegularExpression plain("^[A-Za-z0-9]*$");
  for (int length : {1, 10, 40, 100})
    for (int i = 0; i < 5; ++i) {
      const Outcome r = run({"--password", QString::number(length)});
      ASSERT_EQ(r.rc, 0) << r.err.toStdString();
      EXPECT_EQ(r.out.size(), length) << r.out.toStdString();
      EXPECT_TRUE(plain.match(r.out).hasMatch()) << r.out.toStdString();
    }
}

// The script's environment: its own settings file, no key or folder given.
QProcessEnvironment demoEnvironment(const QTemporaryDir& dir) {
  auto env = QProcessEnvironment::systemEnvironment();
  env.insert("TORVAN_CONFIG", dir.filePath("config"));
  env.remove("TORVAN_DATABASE_PASSWORD");
  env.remove("TORVAN_HOME");
  return env;
}

// The demonstration folder's templates, and a sign-in sheet whose users and
// bill-edit password open the folder's file.
void expectSignInSheetWorks(const QTemporaryDir& dir, const QString& home) {
  // The workbook templates the exports open.
  EXPECT_TRUE(std::filesystem::exists((home + "/AS21.xlsx").toStdString()));

  const std::string sheet = (home + "/SIGN-IN.txt").toStdString();
  struct stat sb {};
  ASSERT_EQ(stat(sheet.c_str(), &sb), 0);
  EXPECT_EQ(sb.st_mode & 0777, 0600u);
  std::ifstream in(sheet);
  std::stringstream text;
  text << in.rdbuf();

  // The key --init generated went to the configuration file.
  std::ifstream cfg(dir.filePath("config").toStdString());
  std::string line, key;
  while (std::getline(cfg, line))
    if (line.rfind("DATABASE_PASSWORD=", 0) == 0) key = line.substr(18);
  ASSERT_FALSE(key.empty());
  db::Connection cn;
  cn.Open(data::ConnectionStringFor((home + "/TORVANB.mdb").toStdString(), key));
  for (const char* type : {"SADM", "ADM", "SUADM"}) {
    const QRegularExpression user(QString(R"(^\s+(\S+)\s+(\S+)\s+%1$)").arg(type),
                                  QRegularExpression::MultilineOption);
    const auto m = user.match(QString::fromStdString(text.str()));
    ASSERT_TRUE(m.hasMatch()) << type << " in\n" << text.str();
    EXPECT_EQ(m.captured(2).size(), 10) << type;
    db::Recordset rs;
    rs.Open("SELECT PASS, P_TYPE FROM USM WHERE USER_NAME = ?", cn, {db::Value(m.captured(1).toStdString())});
    ASSERT_FALSE(rs.Eof()) << m.captured(1).toStdString();
    EXPECT_TRUE(data::CheckPassword(m.captured(2).toStdString(), rs["PASS"].toText())) << type;
    EXPECT_EQ(rs["P_TYPE"].toText(), type);
    rs.Close();
  }
  // The bill-edit password the sheet gives opens bill modify and delete.
  const auto bill = QRegularExpression(R"(^Bill edit password[^:]*:\s+(\S+)$)", QRegularExpression::MultilineOption)
                        .match(QString::fromStdString(text.str()));
  ASSERT_TRUE(bill.hasMatch()) << text.str();
  db::Recordset rs;
  rs.Open("SELECT DPASS FROM RPT", cn);
  ASSERT_FALSE(rs.Eof());
  EXPECT_TRUE(data::CheckPassword(bill.captured(1).toStdString(), rs["DPASS"].toText()));
  rs.Close();
  cn.Close();
}

TEST(MakeDemo, SignInSheetNamesUsersThatSignIn) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString home = dir.filePath("demo");
  const Outcome r = run({TORVANLAB_BIN, home}, demoEnvironment(dir));
  ASSERT_EQ(r.rc, 0) << r.err.toStdString();
  expectSignInSheetWorks(dir, home);
}

// The set-up killed part way: the folder then holds a file
// whose users' passwords were never written down. The next start (which
// asks --needed) makes it again and ends with a folder whose sign-in sheet
// works; a folder it finished is left alone.
TEST(MakeDemo, ASetUpKilledPartWayIsMadeAgainByTheNextRun) {
  const char* step = "--demo-catalogue";  // the users are made, the sheet is not written yet
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString home = dir.filePath("demo");
  // The program as the script runs it, but the script is killed once the step is done.
  const QString killer = dir.filePath("torvanlab");
  {
    std::ofstream w(killer.toStdString());
    w << "#!/usr/bin/env bash\n\"" << TORVANLAB_BIN << "\" \"$@\"\nrc=$?\n"
      << "for a in \"$@\"; do [ \"$a\" = \"" << step << "\" ] && kill -KILL \"$PPID\" && exit 9; done\nexit $rc\n";
  }
  ASSERT_EQ(chmod(killer.toStdString().c_str(), 0700), 0);
  EXPECT_EQ(run({"--needed", home}).rc, 0);
  const Outcome cut = run({killer, home}, demoEnvironment(dir));
  ASSERT_EQ(cut.rc, -1) << "the set-up was not killed: " << cut.err.toStdString();
  ASSERT_TRUE(std::filesystem::exists((home + "/TORVANB.mdb").toStdString()));
  ASSERT_FALSE(std::filesystem::exists((home + "/SIGN-IN.txt").toStdString()));
  EXPECT_EQ(run({"--needed", home}).rc, 0) << "a set-up cut short is taken for a finished one";
  const Outcome again = run({TORVANLAB_BIN, home}, demoEnvironment(dir));
  ASSERT_EQ(again.rc, 0) << again.err.toStdString();
  expectSignInSheetWorks(dir, home);
  if (HasFatalFailure()) return;
  EXPECT_EQ(run({"--needed", home}).rc, 1);
  const auto made = std::filesystem::last_write_time((home + "/TORVANB.mdb").toStdString());
  const Outcome later = run({TORVANLAB_BIN, home}, demoEnvironment(dir));
  EXPECT_NE(later.rc, 0);
  EXPECT_TRUE(later.err.contains("already exists")) << later.err.toStdString();
  EXPECT_EQ(std::filesystem::last_write_time((home + "/TORVANB.mdb").toStdString()), made);
  expectSignInSheetWorks(dir, home);
}

}  // namespace
