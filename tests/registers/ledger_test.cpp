// One ledger, every money figure of every screen, print and workbook that
// shows one, against sums worked out here from the stored rows: the bill's
// stored net and due, what it took at billing, its receipts by date, and a
// cancelled bill counting as no sale, no cash, no due and no stock use.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <sstream>

#include "accounts/accountscore.h"
#include "billing/duescore.h"
#include "duelist/duelistcore.h"
#include "duelist/duesprint.h"
#include "ledger_fixture.h"
#include "registers/salescore.h"
#include "registers/workbooks.h"
#include "results/billload.h"
#include "stockreg/layouts.h"
#include "stockreg/registers.h"

using namespace tv;
namespace lg = test::ledger;

namespace {

// A bill as its rows hold it.
struct Stored {
  int no = 0;
  rt::Date date;
  std::string ref, doctor, person, patient;
  bool cancelled = false;
  double net = 0;      // DSALE.NET_AMOUNT: what the save stored
  double due = 0;      // SALES.DUE_AMT (worked out where the lines hold none)
  double storedDue = 0;
  double billDue = 0;  // DSALE.DUES
  double payment = 0;  // PAYMENT
  double gross = 0;    // TOT_AMT
  double received = 0; // every receipt, whatever its date
  double refund = 0;   // DSALE.amt_refund
  double cut = 0;      // CPER: the doctor's cut in percent
  struct Line {
    std::string item;
    double qty, amount;
  };
  std::vector<Line> lines;
};
struct Receipt {
  int billNo;
  rt::Date date;
  double amount;
};

// A bill the selection takes: its doctor and sales person when given.
struct Pick {
  std::string doctor, person;
  bool takes(const Stored& b) const {
    return (doctor.empty() || b.doctor == doctor) && (person.empty() || b.person == person);
  }
};

// How the cancelled bill is stored: as cancelled with its amounts zeroed (an
// older cancel), or with the amounts it was billed kept.
enum class Cancel { Zeroed, Kept };
// Whether the lines keep the due their save stored, or hold none (DUE_AMT
// Null, rows of an older program) so that every reader works it out; some of
// those hold no total either (TOT_AMT Null), and every reader bills their sum.
enum class Due { Stored, Null };
struct Rows {
  Cancel cancel;
  Due due;
};

// Whether the stock registers count a cancelled bill's lines (its quantity,
// and its amounts where they are kept): they do not, so those rows are plain.
constexpr bool kStockCountsCancelled = false;

class Ledger : public ::testing::TestWithParam<Rows> {
 protected:
  void SetUp() override {
    lg::save(pf);
    // Each doctor's cut on the bills he sends.
    pf.exec("UPDATE SALES SET CPER = CASE DR_NAME WHEN ? THEN 10 WHEN ? THEN 20 ELSE 0 END",
            {db::Value(lg::kDoctorA), db::Value(lg::kDoctorB)});
    if (GetParam().cancel == Cancel::Kept) lg::keepCancelledAmounts(pf);
    else lg::zeroCancelledAmounts(pf);
    db::Connection cn;
    pf.open(cn);
    {
      db::Cursor rs(cn,
                    "SELECT BILL_NO, BILL_DT, DREF, DR_NAME, D_SALES_PER, WT_NAME, RPT_REM, DUE_AMT, PAYMENT, TOT_AMT, "
                    "ITEM, QTY, AMOUNT, CPER FROM SALES ORDER BY BILL_NO, SL");
      while (rs.Next()) {
        Stored& b = bills[int(*rs.Number(0))];
        b.no = int(*rs.Number(0));
        b.date = *rs.Day(1);
        b.ref = rs.Text(2);
        b.doctor = rs.Text(3);
        b.person = rs.Text(4);
        b.patient = rs.Text(5);
        b.cancelled = b.cancelled || rt::Trim(rs.Text(6)) == "CANCELLED";
        b.due = b.storedDue = rs.Number(7).value_or(0);
        b.payment = rs.Number(8).value_or(0);
        b.gross = rs.Number(9).value_or(0);
        b.lines.push_back({rs.Text(10), rs.Number(11).value_or(0), rs.Number(12).value_or(0)});
        b.cut = rs.Number(13).value_or(0);
      }
    }
    {
      db::Cursor rs(cn, "SELECT BILL_NO, NET_AMOUNT, DUES, amt_refund FROM DSALE");
      while (rs.Next()) {
        bills[int(*rs.Number(0))].net = rs.Number(1).value_or(0);
        bills[int(*rs.Number(0))].billDue = rs.Number(2).value_or(0);
        bills[int(*rs.Number(0))].refund = rs.Number(3).value_or(0);
      }
    }
    {
      db::Cursor rs(cn, "SELECT DREC_NO, REC_DT, DUES_RECE FROM RECEIVE");
      while (rs.Next()) {
        receipts.push_back({int(*rs.Number(0)), *rs.Day(1), *rs.Number(2)});
        bills[int(*rs.Number(0))].received += *rs.Number(2);
      }
    }
    cn.Close();
    // Worked out, every reader gives the net less what was paid at billing
    // and received since: the stored due, but on a bill with cash to refund.
    if (GetParam().due == Due::Null) {
      pf.exec("UPDATE SALES SET DUE_AMT = NULL");
      pf.exec("UPDATE SALES SET TOT_AMT = NULL WHERE BILL_NO IN (22, 24, 25, ?)", {db::Value(lg::kCancelledBill)});
      for (auto& [no, b] : bills)
        if (!b.cancelled) b.due = b.net - b.payment - b.received;
    }
  }

  static bool inRange(const rt::Date& d) { return d >= lg::kFrom && d <= lg::kTo; }
  // The live bills of the range the selection takes.
  std::vector<const Stored*> live(const Pick& p = {}) const {
    std::vector<const Stored*> v;
    for (const auto& [no, b] : bills)
      if (!b.cancelled && inRange(b.date) && p.takes(b)) v.push_back(&b);
    return v;
  }
  double sum(double Stored::*f, const Pick& p = {}) const {
    double s = 0;
    for (const Stored* b : live(p)) s += b->*f;
    return s;
  }
  // Receipts dated in the range on live bills the selection takes, whatever
  // the bill's date.
  double collected(const Pick& p = {}) const {
    double s = 0;
    for (const auto& r : receipts) {
      const Stored& b = bills.at(r.billNo);
      if (inRange(r.date) && !b.cancelled && p.takes(b)) s += r.amount;
    }
    return s;
  }
  double cash(const Pick& p = {}) const { return sum(&Stored::payment, p) + collected(p); }
  // Quantity and amount of an item on live bills of the range.
  std::pair<double, double> sold(const std::string& item, const std::string& patient = {}) const {
    std::pair<double, double> s{0, 0};
    for (const Stored* b : live())
      for (const auto& l : b->lines)
        if (l.item == item && (patient.empty() || b->patient == patient)) s.first += l.qty, s.second += l.amount;
    return s;
  }

  // The bill of a patient's name ("PATIENT 22"), none for other text.
  const Stored* ofPatient(const std::string& name) const {
    for (const auto& [no, b] : bills)
      if (b.patient == name) return &b;
    return nullptr;
  }

  test::ProgramFolder pf;
  std::map<int, Stored> bills;
  std::vector<Receipt> receipts;
};

// A figure a report shows beside the one the stored rows give. A row marked
// `pending` is known to differ on this branch (another change mends it):
// it must still differ, so that the mend flips it.
struct Figure {
  std::string where;
  double shown, stored;
  bool pending = false;
};

std::string caption(const report::PageModel& m, const char* name) {
  for (auto it = m.pages.rbegin(); it != m.pages.rend(); ++it)
    if (const auto* item = it->first(name)) return item->text;
  return "(none)";
}

double number(const std::string& text) {
  try {
    return std::stod(text);
  } catch (...) {
    return NAN;
  }
}

// The row of a workbook's column that holds `text`, 0 when none.
int rowOf(const sheet::Workbook& wb, int col, const std::string& text) {
  for (int r = 1; r < 200; ++r)
    if (wb.text(r, col) == text) return r;
  return 0;
}

}  // namespace

// The fixture is what it says: the stored rows agree with each other and
// with the bills as the laboratory typed them.
TEST_P(Ledger, StoredRowsHoldOneFigurePerBill) {
  const Stored& modified = bills.at(25);
  EXPECT_EQ(modified.gross, 2250);
  EXPECT_EQ(modified.net, 2200);
  EXPECT_EQ(modified.storedDue, 1000);
  EXPECT_EQ(bills.at(23).net, 340);
  EXPECT_EQ(bills.at(23).storedDue, 0) << "315 to refund";
  EXPECT_EQ(bills.at(24).net, 320) << "355 less 10 % is 319.5, rounded as the bill rounds it";
  EXPECT_EQ(bills.at(22).net, 950) << "the collection charge is billed";
  EXPECT_TRUE(bills.at(lg::kCancelledBill).cancelled);
  EXPECT_EQ(bills.at(lg::kCancelledBill).storedDue, 0);
  for (const auto& [no, b] : bills) {
    SCOPED_TRACE("bill " + std::to_string(no));
    EXPECT_EQ(b.billDue, b.storedDue) << "the bill row's due is its lines'";
    if (b.cancelled) continue;
    EXPECT_EQ(b.storedDue, std::max(0.0, b.net - b.payment - b.received));
  }
  EXPECT_EQ(live().size(), 5u);
  EXPECT_EQ(collected(), 500) << "100 on a bill before the range, 200 and 200; not the cancelled bill's 100";
}

TEST_P(Ledger, EveryReportShowsTheStoredFigures) {
  std::vector<Figure> t;
  auto add = [&](std::string where, double shown, double stored, bool pending = false) {
    t.push_back({std::move(where), shown, stored, pending});
  };
  const Pick doctorA{lg::kDoctorA, ""}, doctorB{lg::kDoctorB, ""}, company{lg::kCompany, ""},
      person{"", lg::kSalesPerson};
  db::Connection cn;
  pf.open(cn);

  // The dues screen, bill by bill.
  for (const auto& [no, b] : bills) {
    const auto found = billing::FindDuesBill(cn, std::stod(b.ref), false, b.date);
    ASSERT_TRUE(found) << no;
    const std::string at = "dues screen, bill " + std::to_string(no) + ": ";
    add(at + "due", found->money.due, b.cancelled ? 0 : b.due);
    add(at + "received", found->received, b.received);
    if (b.cancelled) continue;
    add(at + "net", billing::NetOf(found->money), b.net);
    add(at + "paid at billing", found->payment, b.payment);
  }

  // The result screen's load, bill by bill: a cancelled bill is refused.
  for (const auto& [no, b] : bills) {
    const results::LoadedBill loaded = results::LoadBill(cn, {.refText = b.ref,
                                                                     .dateText = rt::ToDayFirst(b.date, '/'),
                                                                     .billText = {},
                                                                     .sectionType = {},
                                                                     .rowBuffer = {}});
    const std::string at = "result screen, bill " + std::to_string(no) + ": ";
    add(at + "refused as cancelled", loaded.status == results::LoadStatus::Cancelled, b.cancelled);
    if (!b.cancelled) add(at + "due", loaded.due, b.due);
  }

  // The dues list, its grid's totals and its two prints.
  const duelist::DuesListing list = duelist::ListDues(cn, lg::kFrom, lg::kTo);
  for (const auto& l : list.bills) {
    const Stored& b = bills.at(int(*l.billNo));
    const std::string at = "dues list, bill " + std::to_string(b.no) + ": ";
    add(at + "listed though cancelled", b.cancelled, 0);
    add(at + "net", double(l.netWhole), b.net);
    add(at + "paid", double(l.paid), b.payment + b.received);
    add(at + "dues", double(l.dues), b.due);
  }
  add("dues list: bills listed", double(list.bills.size()), double(live().size()));
  for (const auto& r : list.receipts) {
    const Stored& b = bills.at(int(*r.billNo));
    add("dues list, receipt of bill " + std::to_string(b.no) + ": of a cancelled bill", b.cancelled, 0);
    add("dues list, receipt of bill " + std::to_string(b.no) + ": dues", double(r.dues), b.due);
  }
  add("dues list: gross", double(list.gross), sum(&Stored::gross));
  add("dues list: net", double(list.net), sum(&Stored::net));
  add("dues list: dues", double(list.dues), sum(&Stored::due));
  add("dues list: SALE AMOUNT", double(list.saleTotal), sum(&Stored::payment));
  add("dues list: DUES REC", double(list.receiptsTotal), collected());
  for (const auto& [row, cells] : list.gridRows())
    if (row == list.closingRow()) {
      add("dues list grid: closing dues", number(cells[8]), sum(&Stored::due));
      add("dues list grid: closing DUES REC", number(cells[10]), collected());
      add("dues list grid: cash", number(cells[11]), cash());
    } else if (row == list.billsTotalRow()) {
      add("dues list grid: SALE AMOUNT", number(cells[9]), sum(&Stored::payment));
    }
  {
    const report::PageModel m = duelist::FillDuesList(list, "01-03-2026", "10-03-2026").render();
    add("dues list print: gross", number(caption(m, "LBLGROSS")), sum(&Stored::gross));
    add("dues list print: net", number(caption(m, "LBLNET")), sum(&Stored::net));
    add("dues list print: paid", number(caption(m, "LBLPAYMENT")), sum(&Stored::payment) + sum(&Stored::received));
    add("dues list print: dues", number(caption(m, "LBLDUE")), sum(&Stored::due));
    add("dues list print: refund", number(caption(m, "LBLAMTR")), sum(&Stored::refund));
    const report::PageModel s = duelist::FillSaleRegister(list, "01-03-2026", "10-03-2026").render();
    add("sale register print: sale", number(caption(s, "LBLSALE")), sum(&Stored::payment));
    add("sale register print: dues collected", number(caption(s, "LBLREC")), collected());
    add("sale register print: cash", number(caption(s, "LBLCASH")), cash());
  }

  // The dues list's two workbooks.
  {
    accounts::WriteAccountTemplates(pf.path());
    const double amount = duelist::SumOfAmounts(cn, lg::kFrom, lg::kTo);
    add("dues list workbooks: amount", amount, sum(&Stored::gross));
    auto wb = sheet::Workbook::Open(pf.file(duelist::kDuesTemplate));
    duelist::WriteBillWise(wb, "LAB", lg::kFrom, lg::kTo, duelist::ReadSaleLines(cn, lg::kFrom, lg::kTo), amount);
    const int g = rowOf(wb, 4, "GRAND TOTAL");
    add("dues list bill-wise workbook: net", wb.number(g, 8).value_or(NAN), sum(&Stored::net));
    auto dw = sheet::Workbook::Open(pf.file(duelist::kDuesTemplate));
    duelist::WriteDoctorWise(dw, "LAB", lg::kFrom, lg::kTo, duelist::ReadSaleLinesByDoctor(cn, lg::kFrom, lg::kTo),
                             duelist::SumsByDoctor(cn, lg::kFrom, lg::kTo), amount);
    double grossB = 0;
    for (const Stored* b : live(doctorB)) grossB += b->gross;
    int sub = 0;  // doctor B's sub total: the third name (the company, A, B)
    for (int r = 1; r < 200; ++r)
      if (dw.text(r, 4) == "Sub Total" && ++sub == 3)
        add("dues list doctor-wise workbook: doctor B", dw.number(r, 5).value_or(NAN), grossB);
    add("dues list doctor-wise workbook: sub totals", sub, 3);
  }

  // The bill-wise workbook's rows and totals.
  const accounts::BillWise bw = accounts::ReadBillWise(cn, lg::kFrom, lg::kTo, "", true);
  for (const auto& s : bw.bills) {
    const Stored& b = bills.at(int(s.billNo));
    const std::string at = "bill-wise, bill " + std::to_string(b.no) + ": ";
    add(at + "dues", s.dues, b.cancelled ? 0 : b.due);
    add(at + "cash", s.cash(), b.cancelled ? 0 : b.payment);
    if (!b.cancelled) add(at + "net", s.net.value_or(NAN), b.net);
  }
  add("bill-wise: amount", bw.totals.amount, sum(&Stored::gross));
  add("bill-wise: net", bw.totals.net, sum(&Stored::net));
  add("bill-wise: cash rec.", bw.totals.payment, sum(&Stored::payment));
  add("bill-wise: dues", bw.totals.dues, sum(&Stored::due));
  add("bill-wise: dues collection", bw.totals.collected, collected());
  add("bill-wise: total cash", bw.totals.cash(), cash());

  // Profit and loss.
  add("profit and loss: sale", accounts::ReadProfitLoss(cn, lg::kFrom, lg::kTo).sale, sum(&Stored::net));

  // The sale register's workbooks.
  registers::WriteRegisterTemplates(pf.path());
  const registers::DateRange range = registers::ReadRange("01/03/2026", "10/03/2026");
  for (const auto& [name, pick] : std::vector<std::pair<std::string, Pick>>{
           {"everyone", {}}, {"doctor A", doctorA}, {"doctor B", doctorB}, {"sales person", person}}) {
    registers::SaleFilter f;
    if (!pick.doctor.empty()) f.doctor = pick.doctor;
    if (!pick.person.empty()) f.salesPerson = pick.person;
    const auto sold = registers::ReadSaleBills(cn, range, f);
    auto wb = sheet::Workbook::Open(pf.file(registers::kBillItemTemplate));
    registers::WriteBillItemSales(wb, "LAB", range, sold, registers::ReceivedOnBills(cn, sold),
                                  registers::ReadReceipts(cn, range, f), false);
    const int g = rowOf(wb, 4, "GRAND TOTAL"), c = rowOf(wb, 6, "TOTAL DUES COLLECTION"),
              k = rowOf(wb, 6, "TOTAL CASH(SALE+DUE COLLECTION)");
    const std::string at = "bill and item (" + name + "): ";
    add(at + "amount", wb.number(g, 6).value_or(NAN), sum(&Stored::gross, pick));
    add(at + "net", wb.number(g, 9).value_or(NAN), sum(&Stored::net, pick));
    add(at + "cash rec.", wb.number(g, 10).value_or(NAN), sum(&Stored::payment, pick));
    add(at + "dues", wb.number(g, 11).value_or(NAN), sum(&Stored::due, pick));
    add(at + "dues collection", wb.number(c, 9).value_or(NAN), collected(pick));
    add(at + "total cash", wb.number(k, 9).value_or(NAN), cash(pick));
    // Each bill's TOTAL row, under its first line's reference.
    std::string ref;
    for (int r = 5; r < g; ++r) {
      if (!wb.text(r, 2).empty()) ref = wb.text(r, 2);
      if (wb.text(r, 5) != "TOTAL") continue;
      const auto it =
          std::find_if(bills.begin(), bills.end(), [&](const auto& e) { return e.second.ref == ref; });
      ASSERT_NE(it, bills.end()) << ref;
      add(at + "bill " + std::to_string(it->first) + " dues", wb.number(r, 11).value_or(NAN), it->second.due);
      add(at + "bill " + std::to_string(it->first) + " net", wb.number(r, 9).value_or(NAN), it->second.net);
    }
  }
  for (const auto& [name, pick] :
       std::vector<std::pair<std::string, Pick>>{{"doctor A", doctorA}, {"doctor B", doctorB}, {"company", company}}) {
    registers::SaleFilter f;
    f.doctor = pick.doctor;
    auto wb = sheet::Workbook::Open(pf.file(registers::kSalesTemplate));
    if (name == "company")
      registers::WriteCompanySales(wb, "LAB", range, pick.doctor, "", registers::ReadSaleTotals(cn, range, f));
    else
      registers::WriteDoctorSales(wb, "LAB", range, pick.doctor, "", registers::ReadSaleTotals(cn, range, f), false);
    add(name + " wise: grand total", wb.number(rowOf(wb, 4, "GRAND TOTAL"), 6).value_or(NAN), sum(&Stored::net, pick));
  }
  {
    double lines = 0;
    for (const Stored* b : live(doctorA))
      for (const auto& l : b->lines) lines += l.amount;
    double shown = NAN;
    const auto cells = registers::DoctorRegister(cn, range, lg::kDoctorA);
    for (size_t i = 0; i < cells.size(); ++i)
      if (cells[i].text == "Sub Total")
        for (const auto& v : cells)
          if (v.row == cells[i].row && v.col == 8) shown = number(v.text);
    add("doctor register grid (doctor A): sub total", shown, lines);
  }
  {
    bool noTests = false;
    const registers::ItemReport page = registers::ItemSummary(cn, range, "LAB", noTests);
    double total = 0;
    for (const auto& [item, price] : std::vector<std::pair<const char*, double>>{{"CBC", 350}, {"LIPID", 600}, {"LFT", 700}})
      total += price * rt::RoundHalfEven(sold(item).first);
    add("item-wise sale summary: total", number(page.total), total);
  }

  // The doctor-wise workbook as the register's screen makes it (its rows
  // written while the bills are read), with the laboratory's columns and the
  // hub's: each bill's net under its patient, the grand total, and the cut of
  // each doctor on his bills' net.
  for (const auto& [name, pick] : std::vector<std::pair<std::string, Pick>>{
           {"doctor A", doctorA}, {"doctor B", doctorB}, {"sales person", person}}) {
    registers::SaleFilter f;
    if (!pick.doctor.empty()) f.doctor = pick.doctor;
    if (!pick.person.empty()) f.salesPerson = pick.person;
    for (const auto columns : {registers::DoctorColumns::TestsThenOutside, registers::DoctorColumns::OutsideOnly}) {
      auto wb = sheet::Workbook::Open(pf.file(registers::kSalesTemplate));
      registers::ReadDoctorSales(cn, wb, "LAB", range, pick.doctor, pick.person, f, true, {}, columns);
      wb.SaveAs(pf.file("doctorwise.xlsx"));
      wb = sheet::Workbook::Open(pf.file("doctorwise.xlsx"));
      const std::string at = "doctor-wise as made (" + name +
                             (columns == registers::DoctorColumns::OutsideOnly ? ", hub): " : "): ");
      const int g = rowOf(wb, 4, "GRAND TOTAL");
      int rows = 0;
      for (int r = 8; r < g; ++r)
        if (const Stored* b = ofPatient(wb.text(r, 4)); b && ++rows)
          add(at + "bill " + std::to_string(b->no) + " net", wb.number(r, 6).value_or(NAN), b->net);
      add(at + "bills", rows, double(live(pick).size()));
      add(at + "grand total", wb.number(g, 6).value_or(NAN), sum(&Stored::net, pick));
      double cut = 0, cuts = 0;
      for (const Stored* b : live(pick)) cut += b->cut * b->net / 100;
      for (int r = g + 1; r < g + 8; ++r)
        if (wb.text(r, 4) == "CUT @ ") cuts += wb.number(r, 6).value_or(NAN);
      add(at + "cut", cuts, cut);
    }
  }
  // The company-wise workbook: each bill's net under its patient.
  {
    registers::SaleFilter f;
    f.doctor = lg::kCompany;
    auto wb = sheet::Workbook::Open(pf.file(registers::kSalesTemplate));
    registers::WriteCompanySales(wb, "LAB", range, lg::kCompany, "", registers::ReadSaleTotals(cn, range, f));
    const int g = rowOf(wb, 4, "GRAND TOTAL");
    for (int r = 8; r < g; ++r)
      if (const Stored* b = ofPatient(wb.text(r, 4)))
        add("company wise: bill " + std::to_string(b->no) + " net", wb.number(r, 6).value_or(NAN), b->net);
  }
  // The bill-wise workbook as written: each bill's net, cash and dues, and
  // its totals.
  {
    accounts::BillWiseColumns c;
    c.outside = c.discount = c.cash = true;
    auto wb = sheet::Workbook::Open(pf.file(accounts::kBillWiseTemplate));
    accounts::WriteBillWise(wb, bw, c, "LAB", lg::kFrom, lg::kTo, "");
    wb.SaveAs(pf.file("billwise.xlsx"));
    wb = sheet::Workbook::Open(pf.file("billwise.xlsx"));
    const int g = rowOf(wb, 4, "GRAND TOTAL");
    int rows = 0;
    for (int r = 6; r < g; ++r) {
      const Stored* b = ofPatient(wb.text(r, 4));
      if (!b || b->cancelled) continue;
      ++rows;
      const std::string at = "bill-wise workbook, bill " + std::to_string(b->no) + ": ";
      add(at + "net", wb.number(r, 8).value_or(NAN), b->net);
      add(at + "cash", wb.number(r, 9).value_or(NAN), b->payment);
      add(at + "dues", wb.number(r, 10).value_or(NAN), b->due);
    }
    add("bill-wise workbook: bills", rows, double(live().size()));
    add("bill-wise workbook: net", wb.number(g, 8).value_or(NAN), sum(&Stored::net));
    add("bill-wise workbook: dues", wb.number(g, 10).value_or(NAN), sum(&Stored::due));
    add("bill-wise workbook: total cash", wb.number(rowOf(wb, 6, "TOTAL CASH(SALE+DUE COLLECTION)"), 9).value_or(NAN),
        cash());
  }

  // The stock and sale registers.
  {
    const stockreg::Range r{lg::kFrom, lg::kTo};
    const stockreg::ItemRegister items = stockreg::ItemWiseSale(cn, r, 100, stockreg::SaleLines::Sales);
    std::map<std::string, std::pair<double, double>> shown;
    for (const auto& l : items.lines)
      if (l.kind == stockreg::ItemLine::Item) shown[l.item] = {l.qty.toDouble(), l.amount.toDouble()};
    // The cancelled bill's lines are CBC and LFT.
    const bool kept = GetParam().cancel == Cancel::Kept;
    for (const char* item : {"CBC", "LIPID", "LFT"}) {
      const bool cancelledLine = kStockCountsCancelled && std::string(item) != "LIPID";
      add(std::string("item-wise sale: ") + item + " quantity", shown[item].first, sold(item).first, cancelledLine);
      add(std::string("item-wise sale: ") + item + " amount", shown[item].second, sold(item).second,
          cancelledLine && kept);
    }
    const stockreg::ItemRegister ofName = stockreg::ItemSaleOfName(cn, r, 100, lg::kCancelledPatient);
    add("name register (cancelled bill's patient): total", double(ofName.total), 0, kStockCountsCancelled && kept);
    const stockreg::StockRegister st = stockreg::StockThroughFormulation(cn, r, 100);
    ASSERT_EQ(st.lines.size(), 1u);
    add("stock through formulation: reagent used", st.lines[0].sale, sold("CBC").first, kStockCountsCancelled);
    double net = 0;
    int rows = 0;
    const std::vector<stockreg::BillLine> billWise = stockreg::BillWise(cn, r, 100, stockreg::Bills::Sales);
    const report::PageModel printed = stockreg::FillBillRegister(billWise, {"LAB", "BILL WISE", ""}).render();
    std::string printedNet = caption(printed, "LBLTOT");
    std::erase(printedNet, ',');  // grouped in thousands
    add("bill-wise sale register print: net", number(printedNet), sum(&Stored::net));
    for (const auto& l : billWise) {
      net += l.net.isNull() ? 0 : l.net.toDouble();
      if (const Stored* b = ofPatient(l.name); b && ++rows)
        add("bill-wise sale register: bill " + std::to_string(b->no) + " net", l.net.isNull() ? NAN : l.net.toDouble(),
            b->net);
    }
    add("bill-wise sale register: net", net, sum(&Stored::net));
    add("bill-wise sale register: bills", rows, double(live().size()));
  }
  cn.Close();

  std::ostringstream wrong;
  for (const Figure& f : t) {
    const bool same = std::fabs(f.shown - f.stored) < 0.005;
    if (same == f.pending)
      wrong << (f.pending ? "now agrees (flip it to a plain row): " : "") << f.where << ": shows " << f.shown
            << ", stored rows give " << f.stored << "\n";
  }
  EXPECT_EQ(wrong.str(), "");
}

INSTANTIATE_TEST_SUITE_P(Rows, Ledger,
                         ::testing::Values(Rows{Cancel::Zeroed, Due::Stored}, Rows{Cancel::Kept, Due::Stored},
                                           Rows{Cancel::Zeroed, Due::Null}, Rows{Cancel::Kept, Due::Null}),
                         [](const auto& i) {
                           return std::string(i.param.cancel == Cancel::Zeroed ? "AmountsZeroed" : "AmountsKept") +
                                  (i.param.due == Due::Null ? "DueNull" : "DueStored");
                         });

// A bill whose lines hold no discount (DISCOUNT Null, rows of an older
// program): what it still owes is its due, on every reader that shows one,
// whether its lines store the due or it is worked out (a missing discount
// taking nothing off, as the registers count it).
TEST(LedgerOlderRows, ABillWithoutADiscountOwesItsDueEverywhere) {
  for (const bool dueStored : {true, false}) {
    SCOPED_TRACE(dueStored ? "due stored" : "due Null");
    test::ProgramFolder pf;
    lg::bill(31, "04/03/2026", {lg::line("CBC", 1, 350), lg::line("LIPID", 1, 600)}, "300");
    lg::receipt(31, "04/03/2026", "05/03/2026", 100);
    pf.exec("UPDATE SALES SET DISCOUNT = NULL");
    if (!dueStored) pf.exec("UPDATE SALES SET DUE_AMT = NULL");
    const double due = 550;
    db::Connection cn;
    pf.open(cn);
    std::vector<Figure> t;
    auto add = [&](std::string where, double shown) { t.push_back({std::move(where), shown, due}); };
    const auto dues = billing::FindDuesBill(cn, 11, false, rt::Date{2026, 3, 4});
    ASSERT_TRUE(dues);
    add("dues screen", double(dues->money.due));
    const duelist::DuesListing list = duelist::ListDues(cn, lg::kFrom, lg::kTo);
    ASSERT_EQ(list.bills.size(), 1u);
    add("dues list", double(list.bills[0].dues));
    const auto range = registers::ReadRange("01/03/2026", "10/03/2026");
    const auto sold = registers::ReadSaleBills(cn, range, {});
    ASSERT_EQ(sold.size(), 1u);
    add("bill and item", double(sold[0].due(registers::ReceivedOnBills(cn, sold).at(31))));
    const accounts::BillWise bw = accounts::ReadBillWise(cn, lg::kFrom, lg::kTo, "", true);
    ASSERT_EQ(bw.bills.size(), 1u);
    add("bill-wise", double(bw.bills[0].dues));
    add("bill-wise: dues", bw.totals.dues);
    const results::LoadedBill loaded = results::LoadBill(
        cn, {.refText = "11", .dateText = "04/03/2026", .billText = {}, .sectionType = {}, .rowBuffer = {}});
    add("result screen", double(loaded.due));
    cn.Close();
    std::ostringstream wrong;
    for (const Figure& f : t)
      if (std::fabs(f.shown - f.stored) >= 0.005) wrong << f.where << ": shows " << f.shown << ", owes " << f.stored << "\n";
    EXPECT_EQ(wrong.str(), "");
  }
}
