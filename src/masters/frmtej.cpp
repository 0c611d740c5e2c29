/*
 * Holds two small screens and a workbook export. One screen copies test details for a typed code
 * in a single write group; the other builds its buttons from the TransferButtons table, and a
 * click runs the template transfer its entry describes. The export fills and shows a character
 * sheet. The registration at the end ties the masters' screen names to their classes, so that the
 * form registry can find them.
 */
#include "data/config.h"
#include "data/globals.h"
#include "masters/masters.h"
#include "masters/workbooks.h"
#include "screenkit/kit.h"

namespace tv::masters {

using namespace forms;

FormSpec FRMTEJ::design() {
  return FormSpec("TEST DETAILS", 0, 0, 9000, 7000,
                  {label("Label1", "TEST NAME", 240, 300, 1500, 300),
                   textBox("TCODE", 1800, 240, 2400, 405).tab(1).tint(),
                   flexGrid("MF3", 105, 6, 240, 960, 8400, 4800).tab(2),
                   textBox("TEXT2", 0, 0, 1000, 300).hidden().tab(4),
                   button("Command1", "Command1", 4440, 240, 1800, 450).tab(5),
                   label("Label2", "F10 = SAVE", 240, 6000, 2400, 300)});
}

FRMTEJ::FRMTEJ() : Form(design()) { onClick("Command1", &FRMTEJ::Command1_Click); }

void FRMTEJ::Command1_Click() {
  kit::closeIfOpen(db_);
  data::StatementGroup g(db_, data::DbKind::DataFile, db::Begin::Immediate);
  CopyTestDetails(db_.cn, txt("TCODE").Text());
  g.close();
}

void FRMTEJ::Form_Unload(bool&) {
  data::skipFailure([&] { kit::closeIfOpen(db_); });
}

// ----------------------------------------------------------- FRMAUTOENT

FormSpec FRMAUTOENT::design() {
  std::vector<ControlSpec> c;
  int i = 0;
  for (const auto& b : TransferButtons()) {
    // Two buttons to a row, filled left to right: entry 3 gets column 1 and row 1, so left 2880
    // and top 960.
    c.push_back(button(b.control, b.caption, 240 + (i % 2) * 2640, 240 + (i / 2) * 720, 2400, 600).tab(i));
    ++i;
  }
  return FormSpec("AUTOENT", 0, 0, 5600, 4400, std::move(c));
}

FRMAUTOENT::FRMAUTOENT() : Form(design()) {
  // Each handler keeps a reference to its table entry, so the entries must outlive the form.
  for (const auto& b : TransferButtons()) onClick(b.control, [this, &b] { transfer(b); });
}

void FRMAUTOENT::transfer(const TransferButton& b) {
  // An entry without a table does nothing when clicked.
  if (!b.table) return;
  Transferred t;
  // A failure rolls the group back: the section keeps the rows it had.
  if (!kit::writeGroup(db_, {.kind = data::DbKind::ProgramFolderSecond,
                             .failed = std::string("DATA IS NOT TRANSFERED (") + b.table + "): "},
                       [&] { t = TransferTemplate(db_.cn, b); }))
    return;
  // The count of replaced rows is added only for entries that remove earlier rows first.
  if (b.message)
    MessageBox::show("DATA IS TRANSFERED\n" + std::to_string(t.written) + " ROWS OF " + b.table + " UNDER " +
                     b.section + (b.removeFirst ? ", " + std::to_string(t.removed) + " EARLIER ROWS REPLACED" : ""));
}

void FRMAUTOENT::Form_Unload(bool&) {
  // A failing close does not stop the form from unloading.
  data::skipFailure([&] { kit::closeIfOpen(db_); });
}

// ---------------------------------------------------------------- CHR_SHEET

sheet::Shown CHR_SHEET() {
  // Nothing is caught here: a failure to open, fill or show the workbook reaches the caller.
  auto wb = sheet::Workbook::Open(data::ProgramFile(kCharacterTemplate));
  WriteCharacterSheet(wb);
  return sheet::Show(wb, "AS35");
}

// ------------------------------------------------------------- registration

void RegisterMasterScreens() {
  registerForm<FRMDRE>(screens::FRMDRE);
  registerForm<FRMFIND>(screens::FRMFIND);
  registerForm<FRMDR>(screens::FRMDR);
  registerForm<FRMTEJ>(screens::FRMTEJ);
  registerForm<FRMTADD>(screens::FRMTADD);
  registerForm<FRMAUTOENT>(screens::FRMAUTOENT);
}

}  // namespace tv::masters
