// One bill, one money: a handful of awkward bills saved through the bill's
// own saves (paise on the lines, a percentage discount, a collection charge
// in paise, tests sent outside, dues collected later, a bill modified after
// its receipts, two cancels, a refund, a reference used again on another
// day), and every report that lists them, over ranges that take each read's
// ways, showing each bill's net, paid, due, discount, outside amount and line
// amounts as the table below gives them; a cancelled bill in no total.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <optional>
#include <sstream>

#include "accounts/accountscore.h"
#include "billing/billedit.h"
#include "billing/dues_fixture.h"
#include "billing/duescore.h"
#include "duelist/duelistcore.h"
#include "registers/salescore.h"
#include "registers/workbooks.h"
#include "stockreg/registers.h"
#include "support/fixture.h"

using namespace tv;
namespace col = billing::col;

namespace {

constexpr const char* kDoctorP = "Dr. P. DAS";
constexpr const char* kDoctorQ = "Dr. Q. RAO";

struct Test {
  const char* name;
  const char* amount;
  bool outside = false;
};

// A bill as the laboratory typed it.
struct Typed {
  int no;
  const char* date;
  const char* doctor;
  std::vector<Test> tests;
  const char* paid;
  const char* discount = "0";
  bool percent = false;
  const char* charge = "0";
  const char* person = " ";
};

// What every report is to show of a bill. `lines` is the sum of its line
// amounts (paise kept); `total` the bill total the screen adds up (whole
// rupees, rounded line by line); `discount` the amount taken off (also where
// a percentage was typed); `net` the total less the discount with the charge
// added, rounded as the bill rounds it.
struct Expected {
  int no;
  bool cancelled;
  double lines, total, discount, net, payment, received, due, outside;
};

// The bills, in the order saved. Bill 45 is saved twice (the second its
// modify), 44 and 46 are cancelled after the receipts.
const std::vector<Typed> kTyped = {
    {39, "29/03/2026", kDoctorQ, {{"LFT", "700"}}, "200"},
    {40, "30/03/2026", kDoctorP, {{"CBC", "150.75"}}, "100"},
    {41, "01/04/2026", kDoctorP, {{"CBC", "120.25"}, {"LIPID", "249.50"}, {"TSH", "180.75"}}, "300", "20", false,
     "30.50", "RAVI"},
    {42, "02/04/2026", kDoctorQ, {{"VITD", "1484.50"}}, "1336", "10", true},
    {43, "03/04/2026", kDoctorP, {{"CBC", "200"}, {"GENETIC", "1450.50", true}, {"HISTO", "799.25", true}}, "0", "49",
     false, "0", "RAVI"},
    {44, "04/04/2026", kDoctorQ, {{"CBC", "350.50"}, {"LFT", "700"}}, "500"},
    {45, "05/04/2026", kDoctorP, {{"CBC", "350"}, {"LIPID", "600"}}, "500"},
    {46, "06/04/2026", kDoctorQ, {{"LFT", "700.75"}}, "701"},
    {47, "07/04/2026", kDoctorQ, {{"CBC", "350"}}, "200.50", "0", false, "0.50"},
    {48, "08/04/2026", kDoctorP, {{"LIPID", "600"}}, "650"},
    {49, "12/04/2026", kDoctorP, {{"CBC", "350"}}, "0"},
    {50, "09/04/2026", kDoctorQ, {{"CBC", "99.99"}}, "0", "100", true},
    {51, "09/04/2026", kDoctorP, {{"LFT", "1005"}}, "500.50", "7", true},
    {52, "07/04/2026", kDoctorQ, {{"CBC", "350"}}, "100"},
    // A line brought to 0 before others (not stored) and a concession line.
    {53, "08/04/2026", kDoctorP, {{"CBC", "0"}, {"LFT", "700"}, {"TSH", "-50.50"}}, "600"},
};
// The modifies, after the first receipts: 49 moves onto the range's last day;
// 46 is modified after its cancel.
const std::vector<Typed> kModified = {
    {45, "05/04/2026", kDoctorP, {{"CBC", "350.25"}, {"LIPID", "600"}, {"GENETIC", "1450.50", true}}, "500", "1"},
    {49, "10/04/2026", kDoctorP, {{"CBC", "350"}, {"TSH", "120.50"}}, "0"},
    // After its cancel: a line more, on a bill that stays cancelled.
    {46, "06/04/2026", kDoctorQ, {{"LFT", "700.75"}, {"CBC", "350"}}, "701"},
};

const std::vector<Expected> kExpected = {
    // no, cancelled, lines, total, discount, net, paid, received, due, outside
    // Before the range, cancelled after a receipt in the range.
    {39, true, 700, 700, 0, 0, 200, 300, 0, 0},
    {40, false, 150.75, 151, 0, 151, 100, 51, 0, 0},
    // 551 less 20 is 531; 30.50 more is 561.5, rounded to even 562.
    {41, false, 550.5, 551, 20, 562, 300, 150, 112, 0},
    // 1484.50 alone adds up to 1484; 10 % of it is 148.4: 1335.6, 1336.
    {42, false, 1484.5, 1484, 148.4, 1336, 1336, 0, 0, 0},
    {43, false, 2449.75, 2449, 49, 2400, 0, 400, 2000, 2249.75},
    {44, true, 0, 1050, 0, 0, 500, 100, 0, 0},
    // Modified after a receipt of 200: 350.25 + 600 + 1450.50 adds up to
    // 350, 950, then 2400.5 rounded to even, 2400; 1 off. Then 699 more.
    {45, false, 2400.75, 2400, 1, 2399, 500, 899, 1000, 1450.5},
    {46, true, 1050.75, 1051, 0, 0, 701, 0, 0, 0},
    // A charge of 0.50 on 350: 350.5 rounds to even, 350. Paid 200.50: 200.
    {47, false, 350, 350, 0, 350, 200, 0, 150, 0},
    // Paid beyond the net: nothing due (50 to refund).
    {48, false, 600, 600, 0, 600, 650, 0, 0, 0},
    // 350 + 120.50: 470.5, rounded to even 470; 70 received on the day.
    {49, false, 470.5, 470, 0, 470, 0, 70, 400, 0},
    // 99.99 adds up to 100, all of it off.
    {50, false, 99.99, 100, 100, 0, 0, 0, 0, 0},
    // 7 % of 1005 is 70.35 (as a single): 934.65, 935. Paid 500.50: 500.
    {51, false, 1005, 1005, 70.35, 935, 500, 0, 435, 0},
    // Bill 41's reference.
    {52, false, 350, 350, 0, 350, 100, 50, 200, 0},
    // 700 less 50.50 is 649.5, rounded to even 650.
    {53, false, 649.5, 650, 0, 650, 600, 0, 50, 0},
};

struct ReceiptIn {
  int no;
  const char* billDate;
  const char* on;
  int amount;
};
const std::vector<ReceiptIn> kReceipts = {
    {39, "29/03/2026", "01/04/2026", 300},
    {40, "30/03/2026", "02/04/2026", 51},  {41, "01/04/2026", "03/04/2026", 100},
    {41, "01/04/2026", "12/04/2026", 50},  {43, "03/04/2026", "05/04/2026", 400},
    {44, "04/04/2026", "05/04/2026", 100}, {45, "05/04/2026", "06/04/2026", 200},
};
// After the modify.
const std::vector<ReceiptIn> kLateReceipts = {{45, "05/04/2026", "09/04/2026", 699},
                                               {49, "10/04/2026", "10/04/2026", 70},
                                               {52, "07/04/2026", "08/04/2026", 50}};

// Bill 52 takes bill 41's reference on another day, as references that
// restart each day do.
std::string refOf(int no) { return no == 52 ? "11" : std::to_string(no - 30); }
// The bill of a patient's name ("PATIENT 41").
double noOf(const std::string& patient) { return patient.rfind("PATIENT ", 0) == 0 ? std::stod(patient.substr(8)) : NAN; }

billing::Line lineOf(const Test& t) {
  billing::Line l = test::dues::saleLine(t.name, t.amount);
  l[col::Short] = t.name;
  l[col::Place] = t.outside ? "OUTSIDE" : "IN SIDE";
  return l;
}

// The bill's boxes as the bill screen reads them, its total and outside
// amount added up from the grid as the screen adds them.
billing::Bill billOf(const Typed& t, billing::SuncalResult* printed) {
  std::vector<billing::Line> lines;
  for (const Test& x : t.tests) lines.push_back(lineOf(x));
  const billing::TotcalResult sum = billing::Totcal(
      [&](int row, int c) { return row <= int(lines.size()) ? lines[size_t(row - 1)][size_t(c)] : std::string(); });
  billing::Bill f;
  f.billNo = billing::ReadBillNo(std::to_string(t.no), true);
  f.billDate = billing::ReadBillDate(t.date);
  f.medDate = f.billDate;
  f.ref = refOf(t.no);
  f.name = "PATIENT " + std::to_string(t.no);
  f.mr = "Mr. ";
  f.age = "35";
  f.sex = "Yrs./M";
  f.sample = "GENERAL";
  f.doctor = t.doctor;
  f.salesPerson = t.person;
  f.paid = billing::ReadPaid(t.paid);
  f.discountTyped = billing::ReadDiscount(t.discount);
  f.collection = billing::ReadCollection(t.charge);
  f.total = billing::ReadTotal(rt::NumText(sum.billTotal));
  f.lines = billing::ReadLines(lines);
  f.percentMode = t.percent;
  f.outsideTotal = sum.outsideTotal;
  f.userName = "ADMIN";
  f.userType = "SADM";
  // The totals line the bill prints.
  if (printed) *printed = billing::Suncal({sum.billTotal, t.discount, t.charge, t.paid, t.percent});
  return f;
}

// A bill as last saved.
const Typed& typedOf(int no) {
  for (const Typed& t : kModified)
    if (t.no == no) return t;
  return *std::find_if(kTyped.begin(), kTyped.end(), [&](const Typed& x) { return x.no == no; });
}

const Expected& expected(double no) {
  for (const Expected& e : kExpected)
    if (e.no == no) return e;
  throw std::out_of_range("no bill " + std::to_string(no));
}

// A figure a report shows, of a bill or a total, and what it is to be.
struct Shown {
  std::string where;
  double shown, want;
};

double number(const std::string& text) {
  try {
    return text.empty() ? NAN : std::stod(text);
  } catch (...) {
    return NAN;
  }
}

int rowOf(const sheet::Workbook& wb, int col, const std::string& text, int from = 1) {
  for (int r = from; r < 200; ++r)
    if (wb.text(r, col) == text) return r;
  return 0;
}

// A range of bill and collection dates, both days included.
struct Span {
  const char* name;
  rt::Date from, to;
  bool holds(const char* dayFirst) const {
    const rt::Date d = *rt::ParseDayFirst(dayFirst);
    return d >= from && d <= to;
  }
};
void PrintTo(const Span& s, std::ostream* os) { *os << s.name; }

class Money : public ::testing::TestWithParam<Span> {
 protected:
  void SetUp() override {
    for (const Typed& t : kTyped) {
      billing::Bill b = billOf(t, &printed[t.no]);
      data::ScreenDb db;
      billing::SaveOptions o;
      o.time = "10:00:00";
      o.today = *rt::ParseDayFirst(t.date);
      o.replace = true;
      billing::SaveBill(db, b, o);
    }
    for (const ReceiptIn& r : kReceipts) receipt(r);
    for (const Typed& m : kModified)
      if (m.no != 46) modify(m);
    for (const ReceiptIn& r : kLateReceipts) receipt(r);
    {
      data::ScreenDb db;
      ASSERT_TRUE(billing::CancelBill(db, "44", refOf(44)).found());  // the bill edit's: amounts zeroed
      ASSERT_TRUE(billing::CancelBillNo(db, 46).found());             // the cancel screen's: amounts kept
      ASSERT_TRUE(billing::CancelBillNo(db, 39).found());
    }
    for (const Typed& m : kModified)
      if (m.no == 46) modify(m);
  }

  // The modify, through the bill edit's save.
  void modify(const Typed& m) {
    billing::Bill b = billOf(m, &printed[m.no]);
    data::ScreenDb db;
    billing::ResaveBill(db, b, "11:00:00", *rt::ParseDayFirst(m.date));
  }

  static void receipt(const ReceiptIn& r) {
    billing::Receipt x;
    x.ref = billing::ReadReceiptRef(refOf(r.no));
    x.refText = refOf(r.no);
    x.billNo = r.no;
    x.billDate = billing::ReadReceiptBillDate(r.billDate);
    x.collectionDate = billing::ReadCollectionDate(r.on);
    x.name = "PATIENT " + std::to_string(r.no);
    x.paid = billing::ReadAmountPaid(std::to_string(r.amount));
    data::ScreenDb db;
    billing::SaveReceipt(db, x);
  }

  static bool inRange(const Expected& e) { return GetParam().holds(typedOf(e.no).date); }
  static std::vector<const Expected*> live() {
    std::vector<const Expected*> v;
    for (const Expected& e : kExpected)
      if (inRange(e) && !e.cancelled) v.push_back(&e);
    return v;
  }
  static double cancelledInRange() {
    double n = 0;
    for (const Expected& e : kExpected) n += inRange(e) && e.cancelled;
    return n;
  }
  // The receipts collected in the range on bills not cancelled.
  static double collected() {
    double s = 0;
    for (const auto* list : {&kReceipts, &kLateReceipts})
      for (const ReceiptIn& r : *list)
        if (GetParam().holds(r.on) && !expected(r.no).cancelled) s += r.amount;
    return s;
  }
  static double sum(double Expected::*f) {
    double s = 0;
    for (const Expected* e : live()) s += e->*f;
    return s;
  }
  // The discounts added bill by bill (in reference order), each sum rounded.
  static double runningDiscount() {
    double s = 0;
    for (const Expected* e : live()) s = rt::RoundHalfEven(s + double(float(e->discount)));
    return s;
  }
  static std::vector<const Expected*> liveOf(const char* doctor) {
    std::vector<const Expected*> v;
    for (const Expected* e : live())
      if (std::string(typedOf(e->no).doctor) == doctor) v.push_back(e);
    return v;
  }

  void add(std::string where, double shown, double want) { t.push_back({std::move(where), shown, want}); }
  // A bill's figure: `where` names the report and the figure.
  void bill(const std::string& report, double no, const char* figure, double shown, double want) {
    add(report + ", bill " + rt::NumText(no) + ": " + figure, shown, want);
  }

  test::ProgramFolder pf;
  std::map<int, billing::SuncalResult> printed;
  std::vector<Shown> t;
};

}  // namespace

TEST_P(Money, EveryReportShowsEachBillsMoneyAlike) {
  const rt::Date kFrom = GetParam().from, kTo = GetParam().to;
  db::Connection cn;
  pf.open(cn);

  // The bill as printed at its save (the modified bill: at its modify).
  for (const Expected& e : kExpected) {
    if (e.cancelled) continue;
    const billing::SuncalResult& p = printed.at(e.no);
    bill("bill print", e.no, "net", number(p.LBLDISTOT), e.net);
    if (e.received == 0)
      bill("bill print", e.no, "due", p.lbldue.empty() ? 0 : number(p.lbldue), e.due);
  }

  // The dues screen and the bill edit's reload, bill by bill.
  for (const Expected& e : kExpected) {
    const Typed& typed = typedOf(e.no);
    const auto found = billing::FindDuesBill(cn, std::stod(refOf(e.no)), true, rt::ParseDayFirst(typed.date));
    ASSERT_TRUE(found) << e.no;
    bill("dues screen", e.no, "due", found->money.due, e.due);
    bill("dues screen", e.no, "received", found->received, e.received);
    bill("dues screen", e.no, "paid at billing", found->payment, e.payment);
    if (!e.cancelled) bill("dues screen", e.no, "net", billing::NetOf(found->money), e.net);
    if (!e.cancelled) bill("dues screen", e.no, "discount", found->money.discount, e.discount);

    const auto loaded = billing::LoadBillByNo(cn, e.no);
    ASSERT_TRUE(loaded) << e.no;
    // What the bill edit shows of it: the boxes it fills, worked out again.
    const billing::BillMoney m = billing::MoneyOf({.total = billing::Whole(loaded->totAmt).value_or(0),
                                                   .discount = billing::Num(loaded->DISCP),
                                                   .percentMode = typed.percent,
                                                   .charge = billing::Num(loaded->D_COL_CH.value_or("0")),
                                                   .paid = billing::Num(loaded->PAYMENT),
                                                   .received = double(loaded->received),
                                                   .cancelled = loaded->cancelled});
    bill("bill edit", e.no, "due", m.due, e.due);
    bill("bill edit", e.no, "paid", m.paid + loaded->received, e.payment + e.received);
    bill("bill edit", e.no, "total", loaded->totAmt, e.total);
    if (!e.cancelled) bill("bill edit", e.no, "net", m.net, e.net);
  }

  // The dues list: only the range's bills, none cancelled.
  {
    const duelist::DuesListing list = duelist::ListDues(cn, kFrom, kTo);
    for (const auto& l : list.bills) {
      const Expected& e = expected(*l.billNo);
      add("dues list, bill " + std::to_string(e.no) + ": listed", inRange(e) && !e.cancelled, 1);
      bill("dues list", e.no, "gross", l.gross.value_or(NAN), e.total);
      // The bill row's discount as typed: a percentage where one was typed.
      bill("dues list", e.no, "discount as typed", l.discount.value_or(NAN),
           rt::RoundHalfEven(billing::Num(typedOf(e.no).discount)));
      bill("dues list", e.no, "net", double(l.netWhole), e.net);
      bill("dues list", e.no, "paid", double(l.paid), e.payment + e.received);
      bill("dues list", e.no, "dues", double(l.dues), e.due);
    }
    add("dues list: bills", double(list.bills.size()), double(live().size()));
    // A receipt's row shows the bill's gross and net as they stood when it
    // was collected (BL_TOT, BL_NET): not compared; its paid and dues are the
    // bill's now.
    for (const auto& r : list.receipts) {
      const Expected& e = expected(*r.billNo);
      add("dues list, receipt on bill " + std::to_string(e.no) + ": of a cancelled bill", e.cancelled, 0);
      bill("dues list receipt", e.no, "dues", double(r.dues), e.due);
      bill("dues list receipt", e.no, "paid", double(r.paid), e.payment + e.received);
    }
    add("dues list: net", double(list.net), sum(&Expected::net));
    add("dues list: dues", double(list.dues), sum(&Expected::due));
    add("dues list: sale amount", double(list.saleTotal), sum(&Expected::payment));
    add("dues list: dues collected", double(list.receiptsTotal), collected());
  }

  // The dues list's bill-wise workbook: the amount is its lines', the net
  // what it was billed for.
  {
    accounts::WriteAccountTemplates(pf.path());
    auto wb = sheet::Workbook::Open(pf.file(duelist::kDuesTemplate));
    const bool any = duelist::WriteBillWise(wb, "LAB", kFrom, kTo, duelist::ReadSaleLines(cn, kFrom, kTo),
                                            duelist::SumOfAmounts(cn, kFrom, kTo));
    add("dues bill-wise workbook: written", any, !live().empty());
    int rows = 0;
    for (int r = 6; !wb.text(r, 4).empty() && r < 100; ++r, ++rows) {
      const double no = wb.number(r, 2).value_or(NAN);
      const Expected& e = expected(no);
      add("dues bill-wise workbook, bill " + rt::NumText(no) + ": listed", inRange(e) && !e.cancelled, 1);
      bill("dues bill-wise workbook", no, "amount", wb.number(r, 5).value_or(NAN), e.lines);
      bill("dues bill-wise workbook", no, "net", wb.number(r, 8).value_or(NAN), e.net);
    }
    add("dues bill-wise workbook: bills", rows, double(live().size()));
    const int g = any ? rowOf(wb, 4, "GRAND TOTAL") : 0;
    if (any) add("dues bill-wise workbook: amount", wb.number(g, 5).value_or(NAN), sum(&Expected::lines));
    if (any) add("dues bill-wise workbook: net", wb.number(g, 8).value_or(NAN), sum(&Expected::net));
  }

  // The dues list's doctor-wise workbook: each bill's amount (its lines)
  // under its doctor, each doctor's sub total, the grand total.
  {
    auto wb = sheet::Workbook::Open(pf.file(duelist::kDuesTemplate));
    duelist::WriteDoctorWise(wb, "LAB", kFrom, kTo, duelist::ReadSaleLinesByDoctor(cn, kFrom, kTo),
                             duelist::SumsByDoctor(cn, kFrom, kTo), duelist::SumOfAmounts(cn, kFrom, kTo));
    const int g = rowOf(wb, 4, "GRAND TOTAL");
    int rows = 0, subTotals = 0;
    std::string doctor;
    for (int r = 6; r < g; ++r) {
      if (wb.text(r, 4) == "Sub Total") {
        ++subTotals;
        double lines = 0;
        for (const Expected* e : liveOf(doctor.c_str())) lines += e->lines;
        add("dues doctor-wise workbook, " + doctor + ": sub total", wb.number(r, 5).value_or(NAN), lines);
        continue;
      }
      if (!wb.number(r, 2)) continue;
      ++rows;
      const double no = *wb.number(r, 2);
      const Expected& e = expected(no);
      doctor = wb.text(r, 6);
      add("dues doctor-wise workbook, bill " + rt::NumText(no) + ": listed", inRange(e) && !e.cancelled, 1);
      add("dues doctor-wise workbook, bill " + rt::NumText(no) + ": doctor", doctor == typedOf(e.no).doctor, 1);
      bill("dues doctor-wise workbook", no, "amount", wb.number(r, 5).value_or(NAN), e.lines);
    }
    double doctors = 0;
    for (const char* d : {kDoctorP, kDoctorQ}) doctors += !liveOf(d).empty();
    add("dues doctor-wise workbook: bills", rows, double(live().size()));
    add("dues doctor-wise workbook: sub totals", subTotals, doctors);
    add("dues doctor-wise workbook: grand total", wb.number(g, 5).value_or(NAN), sum(&Expected::lines));
  }

  // The sale register's doctor register: each line's amount (a cancelled
  // bill's as 0), the doctor's sub total of them.
  for (const char* doctor : {kDoctorP, kDoctorQ}) {
    const registers::DateRange range =
        registers::ReadRange(rt::ToDayFirst(kFrom, '/'), rt::ToDayFirst(kTo, '/'));
    std::map<double, double> lines;  // by bill
    std::optional<double> subTotal;
    for (const auto& c : registers::DoctorRegister(cn, range, doctor)) {
      if (c.col == 7 && c.text == "Sub Total") subTotal = c.row;
      if (c.col == 3 && !std::isnan(noOf(c.text))) lines[c.row] = noOf(c.text);
    }
    std::map<double, double> byBill;
    double sub = NAN;
    for (const auto& c : registers::DoctorRegister(cn, range, doctor)) {
      if (c.col != 8) continue;
      if (subTotal && c.row == *subTotal) sub = number(c.text);
      if (auto it = lines.find(c.row); it != lines.end()) byBill[it->second] += number(c.text);
    }
    const std::string where = std::string("doctor register (") + doctor + ")";
    double want = 0;
    for (const Expected* e : liveOf(doctor)) want += e->lines;
    for (const auto& [no, amount] : byBill) {
      const Expected& e = expected(no);
      add(where + ", bill " + rt::NumText(no) + ": in range", inRange(e), 1);
      bill(where, no, "amount", amount, e.cancelled ? 0 : e.lines);
    }
    size_t bills = 0;
    for (const Expected& e : kExpected) bills += inRange(e) && std::string(typedOf(e.no).doctor) == doctor;
    add(where + ": bills", double(byBill.size()), double(bills));
    if (want > 0) add(where + ": sub total", sub, want);
  }

  // The accounts' bill-wise read: its amount is the lines', a cancelled
  // bill's the total it was billed.
  {
    const accounts::BillWise bw = accounts::ReadBillWise(cn, kFrom, kTo, "", true);
    size_t listed = 0;
    for (const auto& s : bw.bills) {
      const Expected& e = expected(s.billNo);
      add("bill-wise, bill " + std::to_string(e.no) + ": in range", inRange(e), 1);
      add("bill-wise, bill " + std::to_string(e.no) + ": cancelled", s.cancelled(), e.cancelled);
      bill("bill-wise", e.no, "dues", s.dues, e.due);
      bill("bill-wise", e.no, "cash", s.cash(), e.cancelled ? 0 : e.payment);
      bill("bill-wise", e.no, "received", s.received, e.received);
      if (e.cancelled) continue;
      ++listed;
      bill("bill-wise", e.no, "amount", s.amount, e.lines);
      bill("bill-wise", e.no, "outside", s.outside, e.outside);
      bill("bill-wise", e.no, "net", s.net.value_or(NAN), e.net);
      bill("bill-wise", e.no, "discount", s.discount.value_or(NAN), e.discount);
    }
    add("bill-wise: bills not cancelled", double(listed), double(live().size()));
    add("bill-wise: amount", bw.totals.amount, sum(&Expected::lines));
    add("bill-wise: outside", bw.totals.outside, sum(&Expected::outside));
    add("bill-wise: net", bw.totals.net, sum(&Expected::net));
    add("bill-wise: discount", bw.totals.discount, runningDiscount());
    add("bill-wise: cash", bw.totals.payment, sum(&Expected::payment));
    add("bill-wise: dues", bw.totals.dues, sum(&Expected::due));
    add("bill-wise: dues collected", bw.totals.collected, collected());
  }

  // The bill-wise workbook written from that read, its rows written whole
  // or cell by cell: amount, outside, discount, net, cash and dues from
  // column 5 (a cancelled bill's row marked in column 8, its later cells two
  // columns on: left out here).
  registers::WriteRegisterTemplates(pf.path());
  for (const bool whole : {true, false}) {
    accounts::testing::writeRowsWhole(whole);
    accounts::BillWiseColumns c;
    c.outside = c.discount = c.cash = true;
    auto wb = sheet::Workbook::Open(pf.file(accounts::kBillWiseTemplate));
    accounts::WriteBillWise(wb, accounts::ReadBillWise(cn, kFrom, kTo, "", true), c, "LAB", kFrom, kTo, "");
    wb.SaveAs(pf.file("billwise.xlsx"));
    wb = sheet::Workbook::Open(pf.file("billwise.xlsx"));
    accounts::testing::writeRowsWhole(true);
    const std::string where = whole ? "bill-wise workbook" : "bill-wise workbook cell by cell";
    const int g = rowOf(wb, 4, "GRAND TOTAL");
    int rows = 0;
    for (int r = 6; r < g; ++r) {
      if (wb.text(r, 2).empty()) continue;
      const double no = noOf(wb.text(r, 4));
      const Expected& e = expected(no);
      add(where + ", bill " + std::to_string(e.no) + ": cancelled", wb.text(r, 8) == "CANCELLED", e.cancelled);
      if (e.cancelled) continue;
      ++rows;
      bill(where, no, "amount", wb.number(r, 5).value_or(NAN), e.lines);
      bill(where, no, "outside", wb.number(r, 6).value_or(NAN), e.outside);
      bill(where, no, "discount", wb.number(r, 7).value_or(NAN), e.discount);
      bill(where, no, "net", wb.number(r, 8).value_or(NAN), e.net);
      bill(where, no, "cash", wb.number(r, 9).value_or(NAN), e.payment);
      bill(where, no, "dues", wb.number(r, 10).value_or(NAN), e.due);
    }
    add(where + ": bills", rows, double(live().size()));
    add(where + ": amount", wb.number(g, 5).value_or(NAN), sum(&Expected::lines));
    add(where + ": outside", wb.number(g, 6).value_or(NAN), sum(&Expected::outside));
    add(where + ": discount", wb.number(g, 7).value_or(NAN), runningDiscount());
    add(where + ": net", wb.number(g, 8).value_or(NAN), sum(&Expected::net));
    add(where + ": cash", wb.number(g, 9).value_or(NAN), sum(&Expected::payment));
    add(where + ": dues", wb.number(g, 10).value_or(NAN), sum(&Expected::due));
    add(where + ": dues collected", wb.number(rowOf(wb, 6, "TOTAL DUES COLLECTION"), 9).value_or(NAN), collected());
  }

  add("profit and loss: sale", accounts::ReadProfitLoss(cn, kFrom, kTo).sale, sum(&Expected::net));
  {
    double net = 0;
    for (const auto& l : stockreg::BillWise(cn, {kFrom, kTo}, 100, stockreg::Bills::Sales)) {
      const Expected& e = expected(l.billNo.toDouble());
      add("stock bill-wise, bill " + std::to_string(e.no) + ": listed", inRange(e) && !e.cancelled, 1);
      bill("stock bill-wise", e.no, "net", l.net.toDouble(), e.net);
      net += l.net.toDouble();
    }
    add("stock bill-wise: net", net, sum(&Expected::net));
  }

  // The sale register's reads: line by line, and the sums the read or the
  // database makes, all of a bill's figures or the doctor sheet's.
  const registers::DateRange range = registers::ReadRange(rt::ToDayFirst(kFrom, '/'), rt::ToDayFirst(kTo, '/'));
  const registers::SaleFilter everyone;
  const auto sold = registers::ReadSaleBills(cn, range, everyone);
  const auto received = registers::ReceivedOnBills(cn, sold);
  for (const auto& [name, bills] :
       std::vector<std::pair<std::string, std::vector<registers::SaleBill>>>{
           {"sale bills", sold},
           {"sale totals", registers::ReadSaleTotals(cn, range, everyone)},
           {"doctor sheet totals",
            registers::ReadSaleTotals(cn, range, everyone, {}, registers::SaleFields::DoctorSheet)}}) {
    for (const auto& b : bills) {
      const Expected& e = expected(b.billNo);
      add(name + ", bill " + std::to_string(e.no) + ": in range", inRange(e), 1);
      add(name + ", bill " + std::to_string(e.no) + ": cancelled", b.cancelled, e.cancelled);
      if (name != "doctor sheet totals") {
        const auto got = received.find(b.billNo);
        bill(name, e.no, "received", got == received.end() ? 0 : got->second, e.received);
        bill(name, e.no, "paid at billing", b.payment, e.payment);
        bill(name, e.no, "due", b.due(got == received.end() ? 0 : got->second), e.due);
      }
      bill(name, e.no, "billed", b.billed(), e.total);
      if (e.cancelled) continue;
      bill(name, e.no, "amount", b.amount, e.lines);
      bill(name, e.no, "outside", b.outside, e.outside);
      bill(name, e.no, "net", b.net(), e.net);
      bill(name, e.no, "discount", b.discount, e.discount);
    }
    add(name + ": bills", double(bills.size()), double(live().size()) + cancelledInRange());
  }

  // The bill and item workbook, its TOTAL row per bill under the bill's
  // reference, and its grand total.
  {
    auto wb = sheet::Workbook::Open(pf.file(registers::kBillItemTemplate));
    registers::WriteBillItemSales(wb, "LAB", range, sold, received, registers::ReadReceipts(cn, range, everyone), true);
    const int g = rowOf(wb, 4, "GRAND TOTAL");
    std::string patient;
    int totals = 0;
    for (int r = 5; r < g; ++r) {
      if (!wb.text(r, 4).empty()) patient = wb.text(r, 4);
      if (wb.text(r, 5) != "TOTAL") continue;
      ++totals;
      const double no = noOf(patient);
      const Expected& e = expected(no);
      add("bill and item, bill " + std::to_string(e.no) + ": listed", inRange(e) && !e.cancelled, 1);
      bill("bill and item", no, "amount", wb.number(r, 6).value_or(NAN), e.lines);
      bill("bill and item", no, "discount", wb.number(r, 8).value_or(NAN), e.discount);
      bill("bill and item", no, "net", wb.number(r, 9).value_or(NAN), e.net);
      bill("bill and item", no, "outside", wb.number(r, 10).value_or(0), e.outside);
      bill("bill and item", no, "cash", wb.number(r, 11).value_or(NAN), e.payment);
      bill("bill and item", no, "dues", wb.number(r, 12).value_or(NAN), e.due);
    }
    add("bill and item: bills", totals, double(live().size()));
    add("bill and item: amount", wb.number(g, 6).value_or(NAN), sum(&Expected::lines));
    add("bill and item: discount", wb.number(g, 8).value_or(NAN), runningDiscount());
    add("bill and item: net", wb.number(g, 9).value_or(NAN), sum(&Expected::net));
    add("bill and item: outside", wb.number(g, 10).value_or(NAN), sum(&Expected::outside));
    add("bill and item: cash", wb.number(g, 11).value_or(NAN), sum(&Expected::payment));
    add("bill and item: dues", wb.number(g, 12).value_or(NAN), sum(&Expected::due));
    add("bill and item: dues collected", wb.number(rowOf(wb, 6, "TOTAL DUES COLLECTION"), 9).value_or(NAN),
        collected());
    const int cancelled = rowOf(wb, 4, "CANCELLED BILLS");
    int listedApart = 0;
    for (int r = cancelled + 1; cancelled && wb.text(r, 5) == "CANCELLED"; ++r, ++listedApart)
      add("bill and item: cancelled bill listed apart", expected(noOf(wb.text(r, 4))).cancelled, 1);
    add("bill and item: cancelled bills listed apart", listedApart, cancelledInRange());
  }

  // The doctor-wise workbooks, written from the read totals and made while
  // they are read: each bill's net and outside amount, the grand total.
  for (const char* doctor : {kDoctorP, kDoctorQ}) {
    registers::SaleFilter f;
    f.doctor = doctor;
    for (const bool streamed : {false, true})
      for (const auto columns : {registers::DoctorColumns::TestsThenOutside, registers::DoctorColumns::OutsideOnly}) {
        auto wb = sheet::Workbook::Open(pf.file(registers::kSalesTemplate));
        if (streamed) {
          // Its rows are written straight into the package: read back from the file.
          registers::ReadDoctorSales(cn, wb, "LAB", range, doctor, "", f, true, {}, columns);
          wb.SaveAs(pf.file("streamed.xlsx"));
          wb = sheet::Workbook::Open(pf.file("streamed.xlsx"));
        } else {
          registers::WriteDoctorSales(wb, "LAB", range, doctor, "",
                                      registers::ReadSaleTotals(cn, range, f, {}, registers::SaleFields::DoctorSheet),
                                      true, {}, columns);
        }
        const bool outsideOnly = columns == registers::DoctorColumns::OutsideOnly;
        const int outCol = outsideOnly ? 7 : 8;
        const std::string where = std::string(streamed ? "doctor-wise as read (" : "doctor-wise (") + doctor +
                                  (outsideOnly ? ", outside only)" : ")");
        const int g = rowOf(wb, 4, "GRAND TOTAL");
        int rows = 0;
        for (int r = 8; r < g; ++r) {
          if (wb.text(r, 2).empty()) continue;
          ++rows;
          const double no = noOf(wb.text(r, 4));
          const Expected& e = expected(no);
          add(where + ", bill " + std::to_string(e.no) + ": listed", inRange(e) && !e.cancelled, 1);
          bill(where, no, "net", wb.number(r, 6).value_or(NAN), e.net);
          bill(where, no, "outside", wb.number(r, outCol).value_or(NAN), e.outside);
        }
        double net = 0, outside = 0;
        for (const Expected* e : liveOf(doctor)) net += e->net, outside += e->outside;
        add(where + ": bills", rows, double(liveOf(doctor).size()));
        add(where + ": grand total", wb.number(g, 6).value_or(NAN), net);
        if (outsideOnly) add(where + ": outside total", wb.number(g, 7).value_or(NAN), outside);
      }
  }
  // The company-wise sheet of one doctor's bills: each bill's net under its
  // patient, the grand total.
  {
    registers::SaleFilter f;
    f.doctor = kDoctorQ;
    auto wb = sheet::Workbook::Open(pf.file(registers::kSalesTemplate));
    registers::WriteCompanySales(wb, "LAB", range, kDoctorQ, "", registers::ReadSaleTotals(cn, range, f));
    const int g = rowOf(wb, 4, "GRAND TOTAL");
    int rows = 0;
    for (int r = 8; r < g; ++r) {
      if (wb.text(r, 4).rfind("PATIENT ", 0) != 0) continue;
      ++rows;
      const double no = noOf(wb.text(r, 4));
      const Expected& e = expected(no);
      add("company-wise, bill " + std::to_string(e.no) + ": listed", inRange(e) && !e.cancelled, 1);
      bill("company-wise", no, "net", wb.number(r, 6).value_or(NAN), e.net);
    }
    double net = 0;
    for (const Expected* e : liveOf(kDoctorQ)) net += e->net;
    add("company-wise: bills", rows, double(liveOf(kDoctorQ).size()));
    add("company-wise: grand total", wb.number(g, 6).value_or(NAN), net);
  }
  cn.Close();

  std::ostringstream wrong;
  for (const Shown& s : t)
    if (!(std::fabs(s.shown - s.want) < 0.005)) wrong << s.where << ": shows " << s.shown << ", not " << s.want << "\n";
  EXPECT_EQ(wrong.str(), "");
}

INSTANTIATE_TEST_SUITE_P(Ranges, Money,
                         ::testing::Values(Span{"MostDays", {2026, 4, 1}, {2026, 4, 10}},
                                           Span{"TwoDays", {2026, 4, 5}, {2026, 4, 6}},
                                           Span{"EveryDay", {2026, 3, 29}, {2026, 4, 12}},
                                           Span{"DayWithout", {2026, 4, 11}, {2026, 4, 11}}),
                         [](const auto& i) { return std::string(i.param.name); });
