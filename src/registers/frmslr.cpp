// FRMSLR: the design, the load, QUIT, the user list and the register grid.
#include "registers/FRMSLR.h"

#include "accounts/accounts.h"
#include "data/globals.h"
#include "data/settings.h"
#include "registers/rptitem.h"
#include "screenkit/kit.h"

namespace tv::registers {

using namespace forms;

namespace {
// These colours recur across the form: kBlue is the form's own back colour and that of its labels,
// frames and option buttons, so they blend into one surface. Changing one of the frames or options
// alone would leave a visible patch.
constexpr Color kBlue = RGB(128, 128, 255);
constexpr Color kButton = RGB(255, 192, 128);
constexpr Color kSlipButton = RGB(224, 224, 224);
constexpr const char* kSans = "MS Sans Serif";
// The count includes row 0 for the headings, so 6000 rows give 5999 numbered lines. SLRCAL adds
// rows when a register needs more.
constexpr int kGridRows = 6000;
}  // namespace

// Lists every control by name, place and tab number. The names are keys: the constructor,
// bindBoxes and the handlers look the controls up by these strings, so a renamed control must be
// renamed there too. The tab numbers do not follow the order of the list.
FormSpec FRMSLR::design() {
  std::vector<ControlSpec> c;
  // Returns a reference into the vector, which the next push_back may invalidate. It must be used
  // up in the same statement, as the chained .tab() and .in() calls do.
  auto lab = [&](const char* n, const char* t, int l, int tp, int w, int h) -> ControlSpec& {
    c.push_back(label(n, t, l, tp, w, h).back(kBlue).font(kSans, 9.75, true));
    return c.back();
  };
  auto btn = [&](const char* n, const char* t, int l, int tp, int w, int h, int tab, Color back) -> ControlSpec& {
    c.push_back(button(n, t, l, tp, w, h).back(back).font(kSans, 8.25).tab(tab));
    return c.back();
  };
  lab("Label5", "FROM", 480, 360, 855, 255).tab(4);
  c.push_back(maskBox("TXTDT1", "##/##/####", 1560, 240, 1575, 405).prompt(' ').maxLen(10).tint().font(kSans, 9.75).tab(0));
  lab("Label1", "TO", 3360, 360, 495, 255).tab(5);
  c.push_back(maskBox("TXTDT2", "##/##/####", 4080, 240, 1575, 405).prompt(' ').maxLen(10).tint().font(kSans, 9.75).tab(1));
  lab("Label24", "USER", 5880, 120, 1935, 300).fore(RGB(255, 0, 0)).tab(29);
  c.push_back(textBox("TXTUSER", 5880, 480, 2055, 360).font(kSans, 8.25, true).tab(27));
  c.push_back(listBox("list3", 5880, 960, 2055, 1470).back(RGB(255, 192, 255)).font(kSans, 9.75, true).tab(28));

  c.push_back(frame("Frame1", "", 8040, 120, 9735, 6255).back(kBlue).font(kSans, 8.25).hidden().tab(30));
  c.push_back(option("Option2", "DOCTOR WISE", 360, 480, 2175, 375).in("Frame1").back(kBlue).font(kSans, 9.75, true).tab(32));
  c.push_back(option("Option4", "SALES PERSON", 2760, 480, 2175, 375).in("Frame1").back(kBlue).font(kSans, 9.75, true).tab(31));
  lab("Label7", "Doctor/Company Name", 240, 1320, 2535, 375).in("Frame1").tab(37);
  c.push_back(textBox("TXTINV", 3120, 1200, 6375, 492).in("Frame1").back(colors::White).tint().font(kSans, 9.75, true).tab(35));
  lab("Label3", "Sales Person/Party", 240, 1920, 2535, 375).in("Frame1").tab(36);
  c.push_back(textBox("TXT_SALES_PER", 3120, 1800, 6375, 492).in("Frame1").back(colors::White).tint().font(kSans, 12, true).tab(33));
  // One list serves both the doctor box and the sales-person box above it. SALE_LIST_MODE, set
  // when Down moves into the list, tells DLIST_KeyPress which of the two gets the entry.
  c.push_back(listBox("DLIST", 3500, 2565, 6000, 3420).in("Frame1").sort().font(kSans, 9.75, true).hidden().tab(34));

  // Ten columns: column 0 carries the line number and columns 1 to 9 the headings that Form_Load
  // writes from an array of nine. Another column here needs another heading there.
  c.push_back(flexGrid("MF3", kGridRows, 10, 120, 2520, 11295, 5655).back(colors::White).font(kSans, 12).tab(3));

  c.push_back(frame("Frame2", "C", 4080, 2760, 8295, 5655).back(kBlue).font(kSans, 8.25).hidden().tab(16));
  lab("Label2", "TEST", 480, 600, 855, 495).in("Frame2").tab(19);
  c.push_back(textBox("TEXT2", 1560, 480, 6615, 492).in("Frame2").back(colors::White).tint().font(kSans, 9.75, true).tab(17));
  c.push_back(listBox("List1", 1560, 1005, 6615, 4140).in("Frame2").sort().font(kSans, 9.75, true).tab(18));

  c.push_back(frame("Frame3", "REPORT TYPE", 10800, 9120, 6855, 1215).back(kBlue).font(kSans, 8.25).hidden().tab(20));
  c.push_back(option("Option1", "DOCTOR/COMPANY ", 480, 360, 3015, 255).in("Frame3").back(kBlue).font(kSans, 8.25, true));
  c.push_back(option("Option3", "SALES PERSON/PARTY", 3600, 360, 3015, 255).in("Frame3").back(kBlue).font(kSans, 8.25, true));
  // A hidden box that the handlers set to a table name, such as DNMK or BNMK, just before they
  // look a name up.
  c.push_back(textBox("TEXTA", 720, 9600, 1215, 495).text("Text1").hidden().tab(2));
  c.push_back(textBox("TXTRDTW", 4680, 9600, 1215, 375).font(kSans, 12).hidden().tab(7));
  c.push_back(textBox("TXTRDTW2", 6000, 9600, 1215, 375).font(kSans, 12).hidden().tab(8));

  btn("Command2", "QUIT", 240, 8520, 735, 495, 6, kButton);
  btn("Command5", "BILL WISE IN EXCEL", 1080, 8520, 1815, 495, 10, kButton);
  btn("Command6", "DOCTOr/COMPANY", 3000, 8520, 1815, 495, 11, kButton);
  btn("Command7", "CLEAR EXCEL SHEET", 4920, 8520, 1815, 495, 12, kButton);
  btn("Command8", "ORDER SLIP SUMMERY", 6840, 8520, 2055, 495, 15, kSlipButton);
  btn("Command9", "ORDER SLIP DETAILS", 9000, 8520, 2055, 495, 14, kSlipButton);
  btn("Command10", "ITEM WISE ORDER SLIP", 11160, 8520, 2055, 495, 13, kSlipButton);
  btn("CMD_BL_IT", "BILL & ITEM IN  EXCEL", 13320, 8520, 1815, 495, 23, kButton);
  btn("Command1", "BILL WISE PURCHASE/EXPENSE", 12480, 6600, 2655, 495, 24, kButton);
  btn("Command3", "ITEM WISE PURCHASE/EXPENSE", 12480, 7200, 2655, 495, 25, kButton);
  btn("Command11", "PROFIT &    LOSS", 12480, 7800, 2655, 495, 26, kButton);
  // Clearing every bill line is left out: the button stays hidden and does nothing.
  btn("Command4", "CLEAR DATA", 240, 9240, 1455, 495, 9, kButton).hidden();

  // The place and size are repeated in Form_Activate, so both must be changed together.
  FormSpec f("SALE REGISTER", 1, 1, 19000, 12000, std::move(c));
  return f.back(kBlue).font(kSans, 8.25);
}

// The base class builds the controls from design() first, so the handlers bound in the body find
// them by name. doctor_ gets the addresses of fields in state_, which means its match position is
// the same LAST_MATCH_INDEX that the sales-person and test searches move.
FRMSLR::FRMSLR()
    : Form(design()),
      doctor_(*this, db_,
              {.box = "TXTINV",
               .list = "DLIST",
               .matchAt = &state_.LAST_MATCH_INDEX,
               .matched = &state_.DOCTOR_MATCHED_TEXT,
               .ownText = true}) {
  bindBoxes();
  onQuitFocus("Command2", [this] { quit(); });
  // Command6 runs one of two reports. In an edition with salesRegisterByLicMode the setting
  // D_LIC_MOD decides, with 1 or more meaning D_LIC_SALE; Form_Load hides both option buttons
  // there. In other editions Option4 decides.
  onClick("Command6", [this] {
    const bool company = data::CurrentEdition().salesRegisterByLicMode ? SETTINGS_RECORD.D_LIC_MOD >= 1
                                                                       : opt("Option4").Value();
    if (company) D_LIC_SALE();
    else DR_SALE();
  });
  onClick("Command8", [this] { ITCAL(); });
  onClick("Command9", [this] { ITCAL_D(); });
  // The search text is emptied before TEXT2 gets the focus, because the focus handler copies that
  // text into the box and would otherwise bring back the previous test.
  onClick("Command10", [this] {
    fra("Frame2").setVisible(true);
    state_.TEST_SEARCH_TEXT.clear();
    txt("TEXT2").SetFocus();
    showTest();
  });
  onClick("Command1", [this] { PURCHASES(); });
  onClick("CMD_BL_IT", [this] { BILL_ITEM(); });
  // The bill-wise sales workbook, the item-wise purchases, profit and loss
  // and the template clearing are the accounts' exports.
  onClick("Command5", [this] {
    // range() has already shown its message when it returns nothing, so a refused date simply ends
    // the click. The exports below use the same guard.
    if (const auto r = range()) accounts::BillWiseInExcel(*this, db_, r->from, r->to, txt("TXTUSER").Text(), SETTINGS_RECORD);
  });
  onClick("Command3", [this] {
    if (const auto r = range()) accounts::PurchaseExpenseInExcel(*this, db_, r->from, r->to, SETTINGS_RECORD);
  });
  onClick("Command11", [this] {
    if (const auto r = range()) accounts::ProfitAndLoss(*this, db_, r->from, r->to, SETTINGS_RECORD);
  });
  onClick("Command7", [this] { accounts::ClearExcelSheet(*this); });

  onClick("list3", [this] { listUser(); });
  onKeyPress("list3", [this](int& k) {
    if (k == keys::Return) listUser();
  });

  // Marks the current cell, and the leave handler paints it white again. Row 0 and column 0 are
  // passed over by both, so the headings and line numbers keep their own colour.
  onEnterCell("MF3", [this] {
    auto& g = grid("MF3");
    if (g.Row() > 0 && g.Col() > 0) g.setCellBackColor(kit::colors::Current);
  });
  onLeaveCell("MF3", [this] {
    auto& g = grid("MF3");
    if (g.Row() > 0 && g.Col() > 0) g.setCellBackColor(colors::White);
  });
  onKeyDown("MF3", [this](int& k, int) {
    if (k == keys::F10) forms::walkTo(cmd("Command2"));  // QUIT waits for Enter
  });
}

// Sets the dates, grid, lists and buttons for a newly loaded screen. The search texts in state_
// are not reset here, so they carry over from the last time the screen was open.
void FRMSLR::Form_Load() {
  // Both boxes start at today, so the first range is a single day until the user changes it.
  const std::string today = rt::ToDayFirst(rt::Today(), '/');
  msk("TXTDT1").setText(today);
  msk("TXTDT2").setText(today);

  auto& g = grid("MF3");
  for (int r = 1; r < g.Rows(); ++r) g.setTextMatrix(r, 0, " " + std::to_string(r));
  const char* heads[] = {"Ref No.", "Date", "Patient Name", "SL.", "Description", "Qty", "Rate", "Amount", ""};
  const int widths[] = {1000, 1500, 3000, 600, 3000, 600, 1500, 1500};
  // The loop runs to the last grid column, so heads must hold Cols() - 1 entries: with ten
  // columns, column 9 reads heads[8], the empty one. The widths stop at column 8.
  for (int col = 1; col < g.Cols(); ++col) g.setTextMatrix(0, col, heads[col - 1]);
  for (int col = 1; col <= 8; ++col) g.setColWidth(col, widths[col - 1]);

  state_.DATE_RANGE_FROM = RangeText(msk("TXTDT1").Text());
  state_.DATE_RANGE_TO = RangeText(msk("TXTDT2").Text());

  auto& doctors = lst("DLIST");
  auto& tests = lst("List1");
  auto& users = lst("list3");
  // These two entries are added by hand and do not come from DNMK. DLIST_KeyPress therefore has a
  // branch for an entry without a stored row.
  doctors.AddItem("");
  doctors.AddItem("SELF");
  // A failed read does not keep the screen from opening; the lists then hold what was added before
  // the failure.
  data::skipFailure([&] {
    data::StatementGroup grp(db_, data::DbKind::DataFile);
    kit::fillList(doctors, db_, "SELECT DR_NAME FROM DNMK WHERE DR_NAME IS NOT NULL ORDER BY DR_NAME", "DR_NAME",
                  kit::Trim::Right);
    kit::fillList(tests, db_, "SELECT TEST_NAME FROM BNMK WHERE TEST_NAME IS NOT NULL ORDER BY TEST_NAME",
                  "TEST_NAME");
    txt("TEXTA").setText("USM");
    grp.close();
  });
  // A read that broke off can leave the record set open. It is closed here because the next list
  // is read through the same db_.
  if (db_.rs.IsOpen()) db_.rs.Close();
  // The users are in the program's own file.
  data::skipFailure([&] {
    data::StatementGroup grp(db_, data::DbKind::ProgramFolder);
    kit::fillList(users, db_, "SELECT USER_NAME FROM USM WHERE USER_NAME IS NOT NULL ORDER BY USER_NAME",
                  "USER_NAME");
    grp.close();
  });
  if (db_.rs.IsOpen()) db_.rs.Close();

  fra("Frame1").setVisible(false);
  fra("Frame2").setVisible(false);
  const auto& s = SETTINGS_RECORD;
  // Each of these settings shows its button from 1 upwards, so 0 hides it. The bill-wise export
  // and the template clearing have no such switch and stay visible.
  cmd("CMD_BL_IT").setVisible(s.D_IT_BL >= 1);
  cmd("Command6").setVisible(s.D_SLREG_DR >= 1);
  if (data::CurrentEdition().salesRegisterByLicMode)
    for (const char* o : {"Option2", "Option4"}) opt(o).setVisible(false);
  cmd("Command8").setVisible(s.D_SLREG_OD_SU >= 1);
  cmd("Command9").setVisible(s.D_SLREG_OD_D >= 1);
  cmd("Command10").setVisible(s.D_SLREG_OD_IT >= 1);
  for (const char* b : {"Command1", "Command3", "Command11"}) cmd(b).setVisible(s.D_PP_SHOW >= 1);
  txt("TXTINV").setText("");
  txt("TXT_SALES_PER").setText("");
  doctors.setVisible(false);
  txt("TXTINV").setText("");
}

// Puts the window back to its designed place and size each time it is activated.
void FRMSLR::Form_Activate() { Move(1, 1, 19000, 12000); }

// A failure to close the database is passed over, so the user can leave the screen in that case
// too. The database is closed before the form is unloaded, and FRMUT is shown last.
void FRMSLR::quit() {
  data::skipFailure([&] { kit::closeIfOpen(db_); });
  Unload();
  forms::show(screens::FRMUT);
}

// TXTUSER is handed to the bill-wise export as its user. With no entry selected the box is
// emptied, which removes an earlier choice.
void FRMSLR::listUser() {
  auto& users = lst("list3");
  txt("TXTUSER").setText(users.ListIndex() >= 0 ? users.Text() : std::string());
}

// Fills the grid with the register of the doctor in TXTINV. The grid is cleared before the dates
// are checked, so a refused date or a failed read leaves it empty and not showing the old
// register.
void FRMSLR::SLRCAL() {
  auto& g = grid("MF3");
  g.Clear();
  state_.DATE_RANGE_FROM = RangeText(msk("TXTDT1").Text());
  state_.DATE_RANGE_TO = RangeText(msk("TXTDT2").Text());
  txt("TEXT2").setVisible(false);
  const auto r = range();
  if (!r) return;
  // The cells are collected while the statement group is open and written to the grid after it has
  // closed.
  std::vector<GridCell> cells;
  const std::string doctor = txt("TXTINV").Text();
  if (!read("THE DOCTOR REGISTER CANNOT BE READ: ", [&](db::Connection& cn) { cells = DoctorRegister(cn, *r, doctor); }))
    return;
  // The grid needs one row more than the highest row index: a cell in row 6000 needs 6001 rows.
  // The grid only grows here, so a short register keeps the rows it had.
  int need = 0;
  for (const auto& c : cells) need = std::max(need, c.row + 1);
  if (need > g.Rows()) g.setRows(need);
  for (const auto& c : cells) g.setTextMatrix(c.row, c.col, c.text);
  g.SetFocus();
}

// Makes the screen known under its name together with the two item layouts that ITCAL and ITCAL_D
// print on.
void RegisterRegisterScreens() {
  forms::registerForm<FRMSLR>(screens::FRMSLR);
  RegisterItemLayouts();
}

}  // namespace tv::registers
