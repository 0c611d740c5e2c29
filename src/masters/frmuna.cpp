// frmuna, the collection centre master: numbered centres in SAMPS, saved,
// renamed, deleted and looked up by code.
#include <optional>

#include "data/globals.h"
#include "data/rows.h"
#include "masters/quickadd.h"
#include "screenkit/kit.h"

namespace tv::masters {

using namespace forms;

namespace {
// The largest code + 1; throws rt::ConversionError "Overflow" past 32767.
int16_t nextCode(db::Connection& cn) {
  // MAX over an empty table still returns one row, holding null, which counts as 0 and makes the
  // first code 1. With 41 as the highest code the result is 42; gaps lower down are not reused.
  db::Recordset rs;
  rs.Open("SELECT MAX(UN_NO) AS M FROM SAMPS", cn);
  const db::Value m = rs["M"];
  rs.Close();
  const int32_t last = m.isNull() ? 0 : rt::CInt(m.toDouble());
  // Tested in 32 bits before narrowing, because 32768 does not fit the int16_t result.
  if (last >= 32767) throw rt::ConversionError("Overflow");
  return static_cast<int16_t>(last + 1);
}

// nullopt means that no row has the code, which callers must keep apart from a row whose name is
// empty.
std::optional<std::string> nameOf(db::Connection& cn, int16_t code) {
  db::Recordset rs;
  rs.Open("SELECT UN_NAME FROM SAMPS WHERE UN_NO = ?", cn, {db::Value(code)});
  if (rs.Eof()) return std::nullopt;
  return rs["UN_NAME"].toText();
}
}  // namespace

FormSpec frmuna::design() {
  return FormSpec("COLLECTION CENTER MASTER", 1, 1, 6000, 4000,
                  {label("Label1", "CODE", 240, 360, 1800, 300),
                   textBox("TXTCODE", 2160, 300, 1200, 420).tab(0),
                   label("Label2", "COLLECTION CENTER", 240, 900, 1800, 300),
                   textBox("txtname", 2160, 840, 3500, 420).tab(1),
                   frame("Frame1", "", 120, 1560, 5640, 900).tab(2),
                   button("Command1", "SAVE", 120, 240, 1000, 500).in("Frame1").tab(3),
                   button("Command2", "UPDATE", 1200, 240, 1000, 500).in("Frame1").tab(4),
                   button("Command5", "FIND", 2280, 240, 1000, 500).in("Frame1").tab(7),
                   button("Command4", "EXIT", 3360, 240, 1000, 500).in("Frame1").tab(6),
                   button("Command3", "DELETE", 4440, 240, 1000, 500).in("Frame1").tab(5)});
}

frmuna::frmuna() : Form(design()) {
  onKeyPress("TXTCODE", [this](int& k) {
    // Moving the focus away also triggers TXTCODE_LostFocus, which looks the code up and fills the
    // name.
    if (k == keys::Return) txt("txtname").SetFocus();
  });
  onLostFocus("TXTCODE", &frmuna::TXTCODE_LostFocus);
  onKeyPress("txtname", [this](int& k) {
    if (k == keys::Return) cmd("Command1").SetFocus();
  });
  onClick("Command1", &frmuna::SAVE_Click);
  onClick("Command2", &frmuna::UPDATE_Click);
  onClick("Command3", &frmuna::DELETE_Click);
  onClick("Command4", [this] { Unload(); });
  onClick("Command5", &frmuna::FIND_Click);
}

void frmuna::Form_Load() {
  try {
    BILLGEON();
  } catch (const std::exception& e) {
    MessageBox::show(e.what());  // the code box stays empty
  }
}

void frmuna::Form_Activate() { Move(1, 1, 6000, 4000); }

void frmuna::Form_Unload(bool&) {
  // The recordset reads through the connection, so it is closed first.
  if (db_.rs.IsOpen()) db_.rs.Close();
  if (db_.cn.IsOpen()) db_.cn.Close();
}

template <class F>
void frmuna::reported(F&& f) {
  // Turns any standard exception from the body into a message box. A return inside the body leaves
  // only the body, so statements after the call still run, as the focus change in SAVE_Click does.
  try {
    f();
  } catch (const std::exception& e) {
    MessageBox::show(std::string("ERROR") + e.what());
  }
}

// Callers run this inside reported, so a conversion that throws ends as a message.
int16_t frmuna::code() const { return rt::CInt(rt::CDbl(txt("TXTCODE").Text())); }

void frmuna::BILLGEON() {
  data::StatementGroup g(db_, data::DbKind::DataFile);
  // The number is only proposed, not reserved. proposed_ keeps its text so that SAVE_Click can
  // tell an untouched proposal from a typed code.
  const int16_t next = nextCode(db_.cn);
  g.close();
  proposed_ = std::to_string(next);
  txt("TXTCODE").setText(proposed_);
}

void frmuna::CLEAR_FIELDS() {
  txt("TXTCODE").setText("");
  txt("txtname").setText("");
}

// Leaves the code in place, for a code that has no stored name.
void frmuna::CLEAR_FIELDS1() { txt("txtname").setText(""); }

bool frmuna::CHECK_FIELDS() {
  // Only the first empty box is named, the code before the name.
  const char* empty = txt("TXTCODE").Text().empty()   ? "Waiter Code is Empty"
                      : txt("txtname").Text().empty() ? "Waiter Name is Empty"
                                                      : nullptr;
  if (!empty) return true;
  MessageBox::show(empty);
  txt("TXTCODE").SetFocus();
  return false;
}

void frmuna::FILLFIELDS(const FindPick& pick) {
  // A value missing from the pick leaves its box as it was.
  if (pick.code) txt("TXTCODE").setText(*pick.code);
  if (pick.name) txt("txtname").setText(*pick.name);
}

void frmuna::SAVE_Click() {
  if (!CHECK_FIELDS()) return;
  reported([&] {
    const std::string name = txt("txtname").Text();
    int16_t no = code();
    bool exists = false;
    {
      // The name check, the code check and the insert share one write group, so no other desk can
      // save between them. The inner block ends the group before any message box waits for the
      // user.
      data::StatementGroup g(db_, data::DbKind::DataFile, db::Begin::Immediate);
      db_.rs.Open("SELECT UN_NAME FROM SAMPS WHERE UN_NAME = ?", db_.cn, {db::Value(name)});
      exists = !db_.rs.Eof();
      db_.rs.Close();
      if (!exists) {
        // The proposed code taken by another desk meanwhile gives way to the
        // next one; a code the user typed is stored as typed.
        if (txt("TXTCODE").Text() == proposed_ && nameOf(db_.cn, no)) no = nextCode(db_.cn);
        data::InsertRow(db_.cn, "SAMPS", {{"UN_NO", no}, {"UN_NAME", name}});
      }
      g.close();
    }
    if (exists) {
      MessageBox::show("UNIT NAME ALREADY EXSIST");
    } else {
      PATIENT_TYPE_TYPED = name;  // the bill's patient-type box shows it next
      CLEAR_FIELDS();
      BILLGEON();
    }
  });
  // Runs after a save, a duplicate name or a reported error alike, but not when a box was empty.
  txt("txtname").SetFocus();
}

void frmuna::UPDATE_Click() {
  if (!CHECK_FIELDS()) return;
  reported([&] {
    const int16_t no = code();
    data::StatementGroup g(db_, data::DbKind::DataFile, db::Begin::Immediate);
    // The number of changed rows shows whether the code exists, so no lookup is needed beforehand.
    const int64_t changed =
        data::UpdateRows(db_.cn, "SAMPS", {{"UN_NAME", txt("txtname").Text()}}, "UN_NO = ?", {db::Value(no)});
    g.close();
    if (changed == 0) {
      MessageBox::show("NO COLLECTION CENTER HAS CODE " + std::to_string(no) + ": NOTHING UPDATED");
      return;
    }
    MessageBox::show("DATA UPDATED");
    CLEAR_FIELDS();
    BILLGEON();
  });
}

void frmuna::DELETE_Click() {
  if (!CHECK_FIELDS()) return;
  reported([&] {
    const int16_t no = code();
    std::optional<std::string> stored;
    {
      // The name is read in a group of its own, closed before the question, so that the database
      // is not held while the user decides.
      data::StatementGroup g(db_, data::DbKind::DataFile);
      stored = nameOf(db_.cn, no);
      g.close();
    }
    if (!stored) {
      MessageBox::show("NO COLLECTION CENTER HAS CODE " + std::to_string(no) + ": NOTHING DELETED");
      return;
    }
    if (MessageBox::ask("DELETE COLLECTION CENTER " + std::to_string(no) + " " + *stored, Icon::Question) !=
        Answer::Yes)
      return;
    data::StatementGroup g(db_, data::DbKind::DataFile, db::Begin::Immediate);
    const int64_t deleted = db_.cn.Execute("DELETE FROM SAMPS WHERE UN_NO = ?", {db::Value(no)});
    g.close();
    // The centre was there before the question, but another desk may have deleted it while the box
    // was open, so the count is checked again.
    if (deleted == 0) {
      MessageBox::show("NO COLLECTION CENTER HAS CODE " + std::to_string(no) + ": NOTHING DELETED");
      return;
    }
    MessageBox::show("DATA DELETED");
    CLEAR_FIELDS();
    BILLGEON();
  });
}

void frmuna::TXTCODE_LostFocus() {
  reported([&] {
    const int16_t no = code();
    data::StatementGroup g(db_, data::DbKind::DataFile);
    const std::optional<std::string> stored = nameOf(db_.cn, no);
    g.close();
    // An unknown code blanks the name, so that the previous centre's name does not stay beside a
    // new code.
    if (stored) txt("txtname").setText(*stored);
    else CLEAR_FIELDS1();
  });
}

// The string selects the dialog's caller-table entry and is not this screen's registered name.
// That entry also names the screen the pick goes back to.
void frmuna::FIND_Click() { ShowFindFor(*this, "FRMSAMPS"); }

void RegisterQuickAddScreens() {
  registerForm<FRMDA>(screens::FRMDA);
  registerForm<frmuna>(screens::frmuna);
}

}  // namespace tv::masters
