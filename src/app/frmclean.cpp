/*
 * Clears chosen groups of data from the data file after a confirmation that spells out what will
 * go. Command2_Click turns the ticks and dates into a ClearChoice, asks, runs ClearData in one
 * transaction and lists the rows deleted from each table. The two options only switch between all
 * rows and a day range, showing or hiding the date boxes.
 */
#include "app/cleancore.h"
#include "app/screens.h"
#include "app/utilities.h"
#include "data/globals.h"
#include "screenkit/kit.h"

namespace tv::app {

using namespace forms;

namespace {
constexpr Color kBlue = RGB(128, 128, 255);
}  // namespace

FormSpec FRMCLEAN::design() {
  FormSpec f("DATA CLEAR", 0, 0, 6000, 6900,
             {frame("Frame1", "OPTION", 240, 120, 5400, 6100).back(kBlue).tab(0),
              button("Command2", "CLEAR DATA", 240, 360, 2400, 500).in("Frame1").tab(1),
              checkBox("Check3", "PREVIOUS REPORT", 240, 1080, 3000, 375).in("Frame1").back(kBlue).tab(2),
              checkBox("Check2", "BILL", 240, 1560, 3000, 375).in("Frame1").back(kBlue).tab(3),
              checkBox("Check1", "DOCTOR DETAILS", 240, 2040, 3000, 375).in("Frame1").back(kBlue).tab(4),
              frame("Frame2", "Privious Report", 240, 2640, 4900, 3200).in("Frame1").back(kBlue).tab(5),
              option("Option1", "TOTAL", 240, 360, 2000, 375).in("Frame2").back(kBlue).tab(6),
              option("Option2", "DATE WISE", 2400, 360, 2000, 375).in("Frame2").back(kBlue).tab(7),
              label("lbld1", "FROM", 240, 1140, 1000, 300).in("Frame2").back(kBlue),
              maskBox("TXTDT1", "##/##/####", 1320, 1080, 1800, 375).in("Frame2").tab(8),
              label("lbld2", "TO", 240, 1740, 1000, 300).in("Frame2").back(kBlue),
              maskBox("TXTDT2", "##/##/####", 1320, 1680, 1800, 375).in("Frame2").tab(9)});
  return f.back(kBlue);
}

FRMCLEAN::FRMCLEAN() : Form(design()) {
  onClick("Option1", [this] { showDates(false); });
  onClick("Option2", [this] { showDates(true); });
  onClick("Command2", &FRMCLEAN::Command2_Click);
}

void FRMCLEAN::Form_Load() {
  // Both dates start as today, day first with slashes to fit the ##/##/#### mask, so an untouched
  // date-wise clear covers a single day.
  const std::string today = rt::ToDayFirst(rt::Today(), '/');
  msk("TXTDT1").setText(today);
  msk("TXTDT2").setText(today);
  opt("Option1").setValue(true);
  // Called directly as well, so the date boxes start hidden even if setting the option raises no
  // click.
  showDates(false);
}

void FRMCLEAN::Form_Activate() {
  setWidth(6000);
  setHeight(6900);
}

void FRMCLEAN::showDates(bool on) {
  for (const char* c : {"lbld1", "lbld2", "TXTDT1", "TXTDT2"}) ctl(c).setVisible(on);
}

void FRMCLEAN::Command2_Click() {
  ClearChoice c;
  c.reports = chk("Check3").Value() == 1;
  c.bills = chk("Check2").Value() == 1;
  c.doctors = chk("Check1").Value() == 1;
  c.dateWise = opt("Option2").Value();
  if (!c.any()) {
    MessageBox::show("NOTHING IS TICKED: NO DATA IS CLEARED");
    return;
  }
  std::vector<std::string> what;
  if (c.reports) what.push_back("PREVIOUS REPORT");
  if (c.bills) what.push_back("BILL");
  if (c.doctors) what.push_back("DOCTOR DETAILS");
  std::string question = "DELETE";
  // Reports and doctors ticked give "DELETE PREVIOUS REPORT, DOCTOR DETAILS".
  for (size_t i = 0; i < what.size(); ++i) question += (i ? ", " : " ") + what[i];
  if (c.dateWise) {
    const auto from = rt::ParseDayFirst(msk("TXTDT1").Text()), to = rt::ParseDayFirst(msk("TXTDT2").Text());
    // The dates are parsed only for a date-wise clear. If both are invalid, the focus goes to the
    // first.
    if (!from || !to) {
      MessageBox::show("THE DATE IS NOT VALID: NO DATA IS CLEARED");
      (from ? msk("TXTDT2") : msk("TXTDT1")).SetFocus();
      return;
    }
    c.from = *from;
    c.to = *to;
    // Doctors are deleted whole even in a date-wise clear, and the question must say so: "DELETE
    // BILL, DOCTOR DETAILS (ALL DOCTORS) FROM 01 March 2024 TO 05 March 2024?".
    question += c.doctors ? " (ALL DOCTORS)" : "";
    question += " FROM " + LongDate(c.from) + " TO " + LongDate(c.to);
  } else {
    question += " - ALL ROWS";
  }
  // Nothing has been deleted up to here, and the database is opened only after a Yes, so a waiting
  // question blocks no other desk.
  if (MessageBox::ask(question + "?", Icon::Question) != Answer::Yes) return;

  std::vector<Cleared> done;
  try {
    // One transaction covers all the tables. If a later one fails, the earlier deletions are not
    // kept, which is what lets the message below say that no data is cleared.
    data::StatementGroup g(db_, data::DbKind::DataFile, db::Begin::Immediate);
    done = ClearData(db_.cn, c);
    g.close();
  } catch (const std::exception& e) {
    MessageBox::show(std::string("NO DATA IS CLEARED: ") + e.what());
    return;
  }
  std::string report = "DATA IS CLEANED";
  // Follows ClearData's order. A table the file lacks is named as such, so it is not mistaken for
  // one with 0 rows deleted.
  for (const auto& d : done)
    report += "\n" + d.table + ": " + (d.missing ? std::string("no such table") : std::to_string(d.rows) + " rows");
  MessageBox::show(report);
}

void FRMCLEAN::Form_Unload(bool&) {
  data::skipFailure([&] { kit::closeIfOpen(db_); });
}

}  // namespace tv::app
