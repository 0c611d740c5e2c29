/*
 * Runs the boxes, lists and quit question that billing screens have in common, working on the form
 * and connection handed to the constructor. Both are held by reference and must outlive this
 * object. Reads go through the one shared recordset, so it has to be closed again after use. Typed
 * totals pass through takeTotal, while totals set by code are formatted by the change handler.
 */
#include "billing/billboxes.h"

#include "billing/billcore.h"
#include "data/globals.h"
#include "screenkit/doctorpick.h"
#include "screenkit/kit.h"

namespace tv::billing {

using namespace forms;

BillBoxes::BillBoxes(Form& form, data::ScreenDb& db, Setup setup) : form_(form), db_(db), setup_(setup) {
  // While the box has the focus its text stays as typed, since formatting would rewrite it under
  // the user's cursor.
  form_.onChange("LBLTOT", [this] {
    if (!form_.txt("LBLTOT").hasFocus()) showTotal();
  });
}

void BillBoxes::clear() {
  Form& f = form_;
  f.txt("txtkot").setText("0");
  // Cleared before TXTINV is filled from it below; the text is static, so it outlasts one screen.
  kit::DoctorPick::sharedText().clear();
  f.txt("txtname").setText("");
  f.txt("TXTSAMP").setText("");
  f.txt("TXTINV").setText(kit::DoctorPick::sharedText());
  BILL_TOTAL = 0;
  f.txt("LBLTOT").setText("0");
  f.txt("txtdisp").setText("0");
  f.lbl("lbldisamt").setCaption("");
  f.txt("txtpay").setText("0");
  for (const char* l : {"LBLDISTOT", "lbldue", "lblrefund"}) f.lbl(l).setCaption("");
}

void BillBoxes::fillAgeLists() {
  auto& units = form_.lst("List2");
  units.Clear();
  for (const char* u : {"Yrs.", "Months", "Day", "Hours"}) units.AddItem(u);
  auto& sexes = form_.lst("List3");
  sexes.Clear();
  sexes.AddItem("/M");
  sexes.AddItem("/F");
}

void BillBoxes::readEditPassword(const char* passBox) {
  data::skipFailure([&] {
    db_.rs.Open("SELECT DPASS FROM RPT", db_.cn);
    if (!db_.rs.Eof()) BILL_EDIT_PASSWORD = db_.rs["DPASS"].toText();
    db_.rs.Close();
  });
  // A failure above skips the inner Close, so the recordset is closed here for the next reader.
  if (db_.rs.IsOpen()) db_.rs.Close();
  form_.txt(passBox).setVisible(false);
  form_.fra("Frame1").setVisible(false);
}

void BillBoxes::fillTestLists() {
  kit::fillList(form_.lst("List1"), db_, "SELECT TEST_NAME FROM BNMK ORDER BY TEST_NAME", "TEST_NAME");
  form_.txt("TEXT2").setVisible(false);
  kit::fillList(form_.lst("List5"), db_, "SELECT TEST_NAME FROM TNMK ORDER BY T_CODE", "TEST_NAME");
}

void BillBoxes::showMoney(const Money& m) {
  if (m.resetDiscount) form_.txt("txtdisp").setText("0");
  if (m.resetPaid) form_.txt("txtpay").setText("0");
  form_.lbl("lbldisamt").setCaption(m.lbldisamt);
  form_.lbl("LBLDISTOT").setCaption(m.LBLDISTOT);
  form_.lbl("lbldue").setCaption(m.lbldue);
}

// Hides only the first visible list, in the order given, and it stays hidden when the answer is
// No.
bool BillBoxes::askQuit(std::initializer_list<const char*> lists) {
  for (const char* l : lists) {
    if (form_.lst(l).Visible()) {
      form_.lst(l).setVisible(false);
      break;
    }
  }
  if (MessageBox::ask("DO WANT TO QUIT ", Icon::Question) != Answer::Yes) return false;
  kit::closeIfOpen(db_);
  form_.Unload();
  forms::show(screens::FRMI);
  return true;
}

void BillBoxes::showTotal() {
  TextBox& box = form_.txt("LBLTOT");
  if (setup_.numbersOnly && !rt::IsNumeric(box.Text())) return;
  const std::string shown = rt::Format(Num(box.Text()), "#######.00");
  // Setting the text fires the change handler again; the comparison ends that loop. Thus 1250
  // becomes 1250.00 once.
  if (shown != box.Text()) box.setText(shown);
}

std::optional<int32_t> BillBoxes::takeTotal() {
  // Read before showTotal rewrites the box. With numbersOnly, text such as abc gives no value and
  // is left standing.
  const std::string typed = form_.txt("LBLTOT").Text();
  std::optional<int32_t> t;
  if (!setup_.numbersOnly || rt::IsNumeric(typed)) t = Whole(Num(typed));
  showTotal();
  return t;
}

}  // namespace tv::billing
