#pragma once
// The user master without widgets: the sign-in check, creating and changing
// users in USM (the program-folder file, where the login reads them) and the
// bill-edit password in RPT (the data file, where the bill screens read it).
#include <cstdint>
#include <optional>
#include <string>

#include "platform/db/db.h"

namespace tv::app {

struct UserRow {
  std::string name, pass, type;  // USER_NAME, PASS (stored form), P_TYPE
};

enum class SignIn { NotFound, WrongPassword, NotAuthorised, Accepted };

// Looks the name up (the first row; names compare without regard to case)
// and checks the typed password, exactly as typed, against its stored value.
// A plain stored value that matches is rewritten in the salted form; a
// failure of that rewrite is left for a later sign-in. Only "SADM" is
// accepted. Throws db::DbError when USM cannot be read.
SignIn CheckSignIn(db::Connection& cn, const std::string& name, const std::string& typed, UserRow& row);

// Why a new name or password cannot be saved ("" when it can): a name or a
// password that is blank, a name longer than 40 characters or holding a
// control character, or a name another user already has (`except` is the
// user's own present name when renaming).
std::string RefuseUser(db::Connection& cn, const std::string& name, const std::string& password,
                       const std::optional<std::string>& except = std::nullopt);

// Adds a user (name and password trimmed; the password in the salted form).
void CreateUser(db::Connection& cn, const std::string& name, const std::string& password, const std::string& type);

// Renames the rows of `signName` whose stored password matches `signPassword`
// and gives them `newPassword`; returns the stored form written ("" when no
// row matched).
std::string ChangeUser(db::Connection& cn, const std::string& signName, const std::string& signPassword,
                       const std::string& newName, const std::string& newPassword);

// RPT's footer text RPTS_TY ("" without a row).
std::string ReadFooter(db::Connection& cn);
// Writes the bill-edit password (in its own salted form) and the footer back
// to RPT's row; the number of rows changed.
int64_t SetBillEditPassword(db::Connection& cn, const std::string& password, const std::string& footer);

}  // namespace tv::app
