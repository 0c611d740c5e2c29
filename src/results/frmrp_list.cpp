// FRMRP: the day's bill list and the two date boxes.
#include "data/globals.h"
#include "results/FRMRP.h"
#include "labcore/daylist.h"

namespace tv::results {

using namespace forms;

namespace {
const Color kHighlight = kit::colors::Current;
}  // namespace

void FRMRP::datamf2() {
  FlexGrid& l = grid("mf2");
  l.setVisible(true);
  const std::string dateText = msk("TXTRDT").Text();
  data::StatementGroup g(db_, data::DbKind::DataFile);
  l.Clear();
  data::skipFailure([&] {
    auto day = rt::ParseDayFirst(dateText);
    if (!day) return;
    writeBillList(BillsOfDay(db_.cn, *day));
  });
  g.close();
}

// Headings, then each entry's cells written through the current cell, so the
// list ends on the name of its last entry. No bills: nothing is written.
void FRMRP::writeBillList(const std::vector<DayBill>& bills) {
  if (bills.empty()) return;
  FlexGrid& l = grid("mf2");
  const char* heads[] = {"REF. NO", "DATE", "NAME"};
  for (int i = 0; i < 3; ++i) l.setTextMatrix(0, i + 1, heads[i]);
  int row = 0;
  for (const auto& b : bills) {
    if (++row >= l.Rows()) break;
    const std::string* cells[] = {&b.ref, &b.date, &b.name};
    for (int c = 1; c <= 3; ++c) {
      l.setRow(row);
      l.setCol(c);
      l.setText(*cells[c - 1]);
    }
  }
}

void FRMRP::mf2_EnterCell() {
  FlexGrid& l = grid("mf2");
  if (l.Row() >= 1 && l.Col() >= 1) l.setCellBackColor(kHighlight);
}

void FRMRP::mf2_LeaveCell() {
  FlexGrid& l = grid("mf2");
  if (l.Row() >= 1 && l.Col() >= 1) {
    l.setCellBackColor(colors::White);
    l.setCellAlignment(0);
  }
}

void FRMRP::mf2_KeyPress(int& k) {
  if (k == keys::Escape) {
    ES_CALL2();
  } else if (k == keys::Return) {
    FlexGrid& l = grid("mf2");
    l.setCol(1);
    REPORT_REF_NO = l.Text();
    txt("TXTREF").setText(REPORT_REF_NO);
    txt("TXTREF").SetFocus();
  }
}

// The date box's keys go where they say; the LostFocus redirect to the bill
// list is for the other ways out (Tab, a click).
void FRMRP::leaveDateBoxBy(const std::function<void()>& key) {
  dateBoxKey_ = true;
  key();
  dateBoxKey_ = false;
}

void FRMRP::TXTRDT_KeyPress(int& k) {
  if (k == keys::Escape) {
    leaveDateBoxBy([this] { ES_CALL2(); });
  } else if (k == keys::Return) {
    // The list is hidden while a bill is loaded; leaving the box refreshes it.
    FlexGrid& l = grid("mf2");
    l.setVisible(true);
    l.SetFocus();
  }
}

void FRMRP::TXTRDT_KeyDown(int& k, int) {
  Control* to = nullptr;
  switch (k) {
    case keys::Up: to = &txt("TXTREF"); break;
    case keys::Down: to = &txt("txtname"); break;
    case keys::F7:
      PRESET_TODAY_DATE = 0;
      msk("TXTRDT").setText("");
      break;
    case keys::F10: to = &cmd("Command1"); break;
    case keys::F11: to = &cmd("Command6"); break;
    default: break;
  }
  if (to) leaveDateBoxBy([to] { to->SetFocus(); });
}

void FRMRP::TXTRDT_LostFocus() {
  msk("TXTRDT").setBackColor(colors::White);
  datamf2();
  if (!dateBoxKey_) grid("mf2").SetFocus();
}

// The plain date box: the first key opens the overlay in its place.
void FRMRP::txtcdt_KeyPress(int& k) {
  if (k == keys::Return) {
    txt("TXTINV").SetFocus();
    return;
  }
  TextBox& box = txt("txtcdt");
  TextBox& over = txt("TXTRDTW");
  box.setVisible(false);
  over.Move(box.Left(), box.Top(), box.Width(), box.Height());
  over.setVisible(true);
  over.setText("");
  if (k >= 32) over.setText(std::string(1, char(k)));
  over.setSelStart(int(over.Text().size()));
  over.SetFocus();
  k = 0;
}

void FRMRP::TXTRDTW_KeyPress(int& k) {
  if (k != keys::Return) return;
  TextBox& over = txt("TXTRDTW");
  const std::string t = over.Text();
  const size_t n = t.size();
  const rt::Date today = rt::Today();
  auto refuse = [&] {
    MessageBox::show("DATE IS NOT CORRECT");
    over.SetFocus();
  };
  const std::string day = rt::ZeroPad(int(rt::Val(rt::Left(t, 2))));
  std::string month, year;
  if (n >= 3 && n <= 5) {
    month = n == 3 ? rt::Mid(t, 3, 1) : n == 4 ? rt::Mid(t, 4, 1) : rt::Mid(t, 4, 2);
    if (!rt::IsNumeric(month)) return refuse();
    month = rt::ZeroPad(int(rt::Val(month)));
  } else if (n <= 2) {
    month = rt::ZeroPad(today.month);
  } else if (n >= 7) {
    month = rt::Mid(t, 4, 2);
  } else {
    return refuse();  // six characters read as no common date form
  }
  year = n >= 7 ? rt::NumText(rt::Val(rt::Mid(t, 7, 4))) : std::to_string(today.year);
  auto date = rt::ParseDayFirst(day + "/" + month + "/" + year);
  if (!date) return refuse();
  txt("txtcdt").setText(DateBoxText({date->day, date->month, date->year}));
  over.setVisible(false);
  txt("txtcdt").setVisible(true);
  txt("txtcdt").SetFocus();
  k = 0;
}

}  // namespace tv::results
