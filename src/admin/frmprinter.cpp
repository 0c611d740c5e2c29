/*
 * Lets the user choose one printer for reports and one for bills and stores both names in the
 * settings row. The load lists the computer's printers and copies the stored names into the boxes
 * and SETTINGS_RECORD. Enter in the list makes the chosen printer current at once and puts its
 * name into the box the option buttons point to. SAVE then writes both boxes together, whether
 * their text was picked or typed, without touching the current printer.
 */
#include "admin/admin.h"
#include "data/globals.h"
#include "platform/printers/printers.h"
#include "screenkit/kit.h"

namespace tv::admin {

using namespace forms;

namespace {
constexpr Color kBlue = RGB(128, 128, 255);
constexpr Color kPink = RGB(255, 192, 255);
}  // namespace

FormSpec FRMPRINTER::design() {
  FormSpec f("PRINTER ", 600, 600, 7000, 7000);
  f.backColor = kBlue;
  f.window = WindowKind::TopLevel;
  // Controls placed in Frame1 count from the frame's corner, the others from the form's: Option1
  // at 240, 300 stands at 4200, 420 on the form.
  f.controls = {
      frame("Frame1", "CHOOSE", 3960, 120, 2760, 1200).back(kBlue).font("MS Sans Serif", 8.25, true),
      option("Option1", "REPORT", 240, 300, 2200, 330).in("Frame1").back(kBlue).font("MS Sans Serif", 8.25, true).tab(4),
      option("Option2", "BILL", 240, 720, 2200, 330).in("Frame1").back(kBlue).font("MS Sans Serif", 8.25, true).tab(5),
      label("Label2", "REPORT PRINTER", 240, 1560, 2000, 375).back(kBlue).font("MS Sans Serif", 8.25, true),
      textBox("TXT_KOT", 2400, 1500, 4320, 405).tab(3),
      label("Label1", "BILL PRINTER", 240, 2100, 2000, 375).back(kBlue).font("MS Sans Serif", 8.25, true),
      textBox("TXT_BILL", 2400, 2040, 4320, 405).tab(2),
      listBox("List2", 2400, 2640, 4320, 2940).back(kPink).font("MS Sans Serif", 12).tab(0),
      button("Command1", "SAVE", 2400, 5760, 1500, 495).font("MS Sans Serif", 8.25, true).tab(1),
      label("LBLNOPRINTER", "NO PRINTER IS SET UP ON THIS COMPUTER", 240, 2640, 2040, 1200)
          .back(kBlue)
          .fore(RGB(255, 255, 255))
          .font("MS Sans Serif", 8.25, true)
          .hidden(),
  };
  return f;
}

FRMPRINTER::FRMPRINTER() : Form(design()) {
  onKeyPress("List2", &FRMPRINTER::List2_KeyPress);
  onClick("Command1", &FRMPRINTER::Command1_Click);
}

void FRMPRINTER::Form_Load() {
  const int n = printers::count();
  for (int i = 0; i < n; ++i) lst("List2").AddItem(printers::deviceName(i));
  // The first entry is selected so that Enter has a printer to take straight away; an empty list
  // has no entry 0 to select.
  if (lst("List2").ListCount() > 0) lst("List2").setListIndex(0);
  // The notice starts hidden in the design and depends on the count alone, so stored names still
  // show in the boxes when no printer is found.
  lbl("LBLNOPRINTER").setVisible(n == 0);

  data::StatementGroup g(db_, data::DbKind::DataFile);
  db_.rs.Open("SELECT * FROM RPTSS", db_.cn);
  if (!db_.rs.Eof()) {
    db_.rs.MoveFirst();
    const db::Value kot = db_.rs["d_kot_printer"], bill = db_.rs["d_bill_printer"];
    // A Null shows as an empty box but goes into the record as " ", the same form the save gives
    // an empty box.
    txt("TXT_KOT").setText(kot.isNull() ? std::string() : kot.toText());
    SETTINGS_RECORD.d_kot_printer = kot.isNull() ? " " : kot.toText();
    txt("TXT_BILL").setText(bill.isNull() ? std::string() : bill.toText());
    SETTINGS_RECORD.d_bill_printer = bill.isNull() ? " " : bill.toText();
  }
  g.close();
  // With REPORT preset, the first Enter in the list fills TXT_KOT unless the user switches to
  // BILL.
  opt("Option1").setValue(true);
}

void FRMPRINTER::Form_Activate() {
  setTop(600);
  setLeft(600);
  setWidth(7000);
  setHeight(7000);
}

void FRMPRINTER::SelectPrinter(const std::string& deviceName) { printers::setCurrent(deviceName); }

// Acts on Enter (13) only; moving through the list changes neither the current printer nor the
// boxes.
void FRMPRINTER::List2_KeyPress(int& keyAscii) {
  if (keyAscii != 13) return;
  const std::string entry = lst("List2").Text();
  SelectPrinter(entry);
  if (opt("Option1").Value()) txt("TXT_KOT").setText(entry);
  else txt("TXT_BILL").setText(entry);
}

void FRMPRINTER::Command1_Click() {
  // An empty box becomes " ", so the table and the record hold the same text after a save as after
  // a load.
  const std::string kot = txt("TXT_KOT").Text().empty() ? " " : txt("TXT_KOT").Text();
  const std::string bill = txt("TXT_BILL").Text().empty() ? " " : txt("TXT_BILL").Text();
  if (!kit::writeGroup<db::DbError>(db_, {.failed = "PRINTER SETUP IS NOT UPDATED: "}, [&] {
        data::UpdateRows(db_.cn, "RPTSS", {{"d_kot_printer", kot}, {"d_bill_printer", bill}}, "", {});
      }))
    return;
  // The session prints with the names only once they are stored.
  SETTINGS_RECORD.d_kot_printer = kot;
  SETTINGS_RECORD.d_bill_printer = bill;
  MessageBox::show("PRINTER SETUP UPDATED");
}

}  // namespace tv::admin
