/*
 * Checks sign-ins against USM, adds and changes its users, and keeps the footer and bill-edit
 * password in RPT. The functions share no state; each works on the connection it is given. Typed
 * passwords are tested in code through data::CheckPassword, and new ones are stored through
 * data::MakeStoredPassword.
 */
#include "app/userscore.h"

#include "data/password.h"
#include "data/rows.h"
#include "data/values.h"
#include "platform/runtime/vbrt.h"

namespace tv::app {

// The row is filled as soon as the name is found, so it holds stored values even after
// WrongPassword or NotAuthorised.
SignIn CheckSignIn(db::Connection& cn, const std::string& name, const std::string& typed, UserRow& row) {
  db::Recordset rs;
  rs.Open("SELECT USER_NAME, PASS, P_TYPE FROM USM WHERE USER_NAME = ?", cn, {db::Value(name)});
  if (rs.Eof()) return SignIn::NotFound;
  row = {rs["USER_NAME"].toText(), rs["PASS"].toText(), rs["P_TYPE"].toText()};
  rs.Close();
  if (!data::CheckPassword(typed, row.pass)) return SignIn::WrongPassword;
  if (!data::IsSaltedPassword(row.pass)) {
    const std::string stored = data::MakeStoredPassword(typed);
    try {
      // Matching the old PASS exactly keeps a password changed since the read from being
      // overwritten.
      cn.Execute("UPDATE USM SET PASS = ? WHERE USER_NAME = ? COLLATE BINARY AND PASS = ? COLLATE BINARY",
                 {db::Value(stored), db::Value(row.name), db::Value(row.pass)});
      row.pass = stored;
    } catch (const db::DbError&) {
    }
  }
  return row.type == "SADM" ? SignIn::Accepted : SignIn::NotAuthorised;
}

std::string RefuseUser(db::Connection& cn, const std::string& name, const std::string& password,
                       const std::optional<std::string>& except) {
  const std::string n = rt::Trim(name);
  if (std::string m = values::UserNameMessage(values::CheckUserName(n)); !m.empty()) return m;
  if (rt::Trim(password).empty()) return "THE PASSWORD IS BLANK";
  // Must come before the lookup, which would find the user's own row: renaming ANIL to Anil passes
  // here.
  if (except && rt::EqualsNoCase(n, rt::Trim(*except))) return {};
  db::Recordset rs;
  rs.Open("SELECT USER_NAME FROM USM WHERE USER_NAME = ?", cn, {db::Value(n)});
  if (!rs.Eof()) return "A USER NAMED " + n + " ALREADY EXISTS";
  return {};
}

void CreateUser(db::Connection& cn, const std::string& name, const std::string& password, const std::string& type) {
  data::InsertRow(cn, "USM",
                  {{"USER_NAME", rt::Trim(name)},
                   {"PASS", data::MakeStoredPassword(rt::Trim(password))},
                   {"P_TYPE", type}});
}

std::string ChangeUser(db::Connection& cn, const std::string& signName, const std::string& signPassword,
                       const std::string& newName, const std::string& newPassword) {
  // Salted values cannot be matched in SQL, so each row of the name is tested here and its stored
  // text then picks the row to update.
  std::vector<std::string> matching;
  {
    db::Recordset rs;
    rs.Open("SELECT PASS FROM USM WHERE USER_NAME = ?", cn, {db::Value(signName)});
    for (; !rs.Eof(); rs.MoveNext()) {
      const std::string pass = rs["PASS"].toText();
      if (data::CheckPassword(signPassword, pass)) matching.push_back(pass);
    }
  }
  if (matching.empty()) return {};
  const std::string stored = data::MakeStoredPassword(rt::Trim(newPassword));
  for (const auto& old : matching)
    data::UpdateRows(cn, "USM", {{"USER_NAME", rt::Trim(newName)}, {"PASS", stored}},
                     "USER_NAME = ? AND PASS = ? COLLATE BINARY", {db::Value(signName), db::Value(old)});
  return stored;
}

std::string ReadFooter(db::Connection& cn) {
  db::Recordset rs;
  rs.Open("SELECT RPTS_TY FROM RPT", cn);
  return rs.Eof() ? std::string() : rs["RPTS_TY"].toText();
}

int64_t SetBillEditPassword(db::Connection& cn, const std::string& password, const std::string& footer) {
  const std::string stored = data::MakeStoredPassword(rt::Trim(password));
  // The condition takes in every row of RPT; the footer is overwritten too, so pass ReadFooter's
  // text to keep it.
  return data::UpdateRows(cn, "RPT", {{"DPASS", stored}, {"RPTS_TY", footer}}, "1 = 1", {});
}

}  // namespace tv::app
