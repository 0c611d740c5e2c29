// One bill changed step by step as the desks change it (a receipt, the bill
// edit lowering or raising the total, a test added or taken off, the
// discount and charge changed, a receipt taken while the bill edit holds the
// bill, a cancel), and after each step every screen, list and register that
// shows its money against the figures the step leaves.
#include <gtest/gtest.h>

#include <QApplication>

#include <cmath>
#include <functional>
#include <sstream>

#include "accounts/accountscore.h"
#include "billing/FRMBILL.h"
#include "billing/FRMBILLE.h"
#include "billing/FRMBILLed.h"
#include "billing/FRMDUECOL.h"
#include "billing/duescore.h"
#include "billing/print/billprint.h"
#include "data/globals.h"
#include "data/password.h"
#include "data/screens.h"
#include "duelist/duelistcore.h"
#include "platform/forms/testing.h"
#include "platform/report/report.h"
#include "registers/salescore.h"
#include "results/billload.h"
#include "stockreg/registers.h"
#include "support/fixture.h"

using namespace tv;
using namespace tv::billing;
using namespace tv::forms::test;
using forms::Answer;
namespace keys = tv::forms::keys;

namespace {

constexpr const char* kBillDate = "02/03/2026";
const rt::Date kFrom{2026, 3, 1}, kTo{2026, 3, 31};
constexpr int kBillNo = 1;
constexpr const char* kRef = "1";

// The bill's money as every reader is to show it after a step.
struct Money {
  double net = 0, due = 0, refund = 0;
  double paid = 0;      // at billing
  double received = 0;  // dues receipts
  bool cancelled = false;
};

// A test of the catalogue on a line at a rate.
struct Billed {
  const char* name;
  const char* rate;
};

const char* codeOf(const std::string& name) {
  return name == "COMPLETE BLOOD COUNT" ? "1" : name == "LIPID PROFILE" ? "2" : "3";
}

// The boxes a step types on the bill edit; empty: left as loaded.
struct Boxes {
  std::string discount{}, charge{}, paid{};
};

class MoneySteps : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterBillingScreens();
    RegisterBillEditScreens();
    RegisterDuesScreens();
    RegisterBillRevisionScreens();
    forms::FormRegistry::instance().add(screens::FRMUT,
                                        [] { return new forms::Form(forms::FormSpec("FRMUT", 0, 0, 100, 100, {})); });
    pf.exec("UPDATE RPT SET DPASS = ?", {db::Value(data::MakeStoredPassword("edit"))});
    CURRENT_USER_NAME = "ADMIN";
    CURRENT_USER_TYPE = "SADM";
    SETTINGS_RECORD.D_REQ_P = 0;
    SETTINGS_RECORD.D_EDFM = 1;
    SETTINGS_RECORD.D_BILL_PP = 0;
    print::testing::setPrinter([this](const report::ReportLayout& l) { printer = l.render(); });
  }
  void TearDown() override {
    print::testing::setPrinter({});
    report::unloadAll();
  }

  // The bill saved by the bill screen's save, its total added as the
  // screen's grid adds it.
  void bill(const std::vector<Billed>& tests, const std::string& discount, const std::string& charge,
            const std::string& paid, int no = kBillNo, const char* date = kBillDate) {
    std::vector<Line> lines;
    for (const Billed& t : tests) {
      Line l{};
      l[col::Name] = t.name;
      l[col::Qty] = "1";
      l[col::Rate] = t.rate;
      l[col::Amount] = t.rate;
      l[col::TsCode] = codeOf(t.name);
      l[col::GsCode] = " ";
      l[col::TsType] = "Single";
      l[col::TCode] = codeOf(t.name);
      l[col::Drcp] = "10";
      lines.push_back(l);
    }
    Bill b;
    b.billNo = no;
    b.billDate = ReadBillDate(date);
    b.medDate = b.billDate;
    b.ref = kRef;
    b.name = "SITA";
    b.mr = "Mrs. ";
    b.age = "40";
    b.sex = "Yrs./F";
    b.sample = "GENERAL";
    b.doctor = "Dr. ANCHOR";
    b.discountTyped = ReadDiscount(discount);
    b.paid = ReadPaid(paid);
    b.collection = ReadCollection(charge);
    b.percentMode = SETTINGS_RECORD.D_DIS_PER >= 1;
    b.userName = "ADMIN";
    b.userType = "SADM";
    b.lines = ReadLines(lines);
    b.total = Totcal([&](int r, int c) { return r <= int(lines.size()) ? lines[size_t(r - 1)][size_t(c)] : ""; },
                     int(lines.size()))
                  .billTotal;
    data::ScreenDb db;
    SaveOptions o;
    o.time = "10:00:00";
    o.today = *rt::ParseDayFirst(date);
    SaveBill(db, b, o);
  }

  // A payment at the dues desk, through its save; the refusal's text, or "".
  std::string receipt(int amount, const std::string& collected) {
    Receipt r;
    r.ref = ReadReceiptRef(kRef);
    r.refText = kRef;
    r.billNo = kBillNo;
    r.billDate = ReadReceiptBillDate(kBillDate);
    r.collectionDate = ReadCollectionDate(collected);
    r.name = "SITA";
    r.paid = amount;
    r.refByDate = SETTINGS_RECORD.D_REF_DT >= 1;
    data::ScreenDb db;
    try {
      SaveReceipt(db, r);
    } catch (const SaveRefusal& e) {
      return e.what();
    }
    return "";
  }

  // The bill loaded on the dues screen by its reference and date.
  FRMDUECOL* dues() {
    auto* d = forms::get<FRMDUECOL>(screens::FRMDUECOL);
    if (!d->Visible()) d->Show();
    focus(d->msk("TXTRDT"));
    d->msk("TXTRDT").setText(kBillDate);
    enter();
    d->txt("TXTREF").setText("");
    type(kRef);
    enter();
    return d;
  }
  FRMBILLed* edit() {
    auto* f = forms::get<FRMBILLed>(screens::FRMBILLed);
    if (!f->Visible()) f->Show();
    return f;
  }
  // The bill loaded on the bill edit by its reference.
  void load(FRMBILLed& f) {
    focus(f.msk("TXTRDT"));
    f.msk("TXTRDT").setText(kBillDate);
    enter();
    ASSERT_EQ(focusedName(), "TXTREF");
    f.txt("TXTREF").setText("");
    type(kRef);
    enter();
    ASSERT_EQ(f.txt("txtkot").Text(), std::to_string(kBillNo));
  }
  // The bill found on the bill modify screen by its reference and date.
  FRMBILLE* modify() {
    auto* f = forms::get<FRMBILLE>(screens::FRMBILLE);
    if (!f->Visible()) {
      f->Show();
      type("edit");
      enter();
      EXPECT_EQ(takeMessages(), std::vector<std::string>{});
    }
    f->msk("TXTRDT").setText(kBillDate);
    f->txt("TXTREF").SetFocus();
    f->txt("TXTREF").setText("");
    type(kRef);
    enter();
    EXPECT_EQ(takeMessages(), std::vector<std::string>{});
    EXPECT_EQ(f->loadedBill(), kBillNo);
    return f;
  }
  // Tests taken off (F7 on their line) and added (typed on the first free
  // line), then the boxes typed over, on the loaded bill.
  void change(FRMBILLed& f, const std::vector<std::string>& off, const std::vector<std::string>& on, const Boxes& b) {
    auto& g = f.grid("MF2");
    for (const std::string& name : off) {
      int row = 1;
      while (row < g.Rows() && g.TextMatrix(row, 1) != name) ++row;
      ASSERT_LT(row, g.Rows()) << name;
      clickCell(g, row, 1);
      press(keys::F7);
    }
    for (const std::string& typed : on) {
      int row = 1;
      while (!g.TextMatrix(row, 1).empty()) ++row;
      clickCell(g, row, 1);
      type(typed);
      enter();
    }
    for (const auto& [box, text] : {std::pair{"txtdisp", b.discount}, {"TXTCOL_CH", b.charge}, {"txtpay", b.paid}}) {
      if (text.empty()) continue;
      focus(f.txt(box));
      f.txt(box).setText("");
      type(text);
    }
  }
  // The bill loaded on the bill edit, changed and saved.
  void edited(const std::vector<std::string>& off, const std::vector<std::string>& on, const Boxes& b) {
    FRMBILLed* f = edit();
    load(*f);
    change(*f, off, on, b);
    save(*f);
  }
  // Saved by a click on PRINT, not printed.
  void save(FRMBILLed& f) {
    answers({Answer::No});  // PRINT BILL
    click(f.cmd("Command6"));
    EXPECT_EQ(takeMessages(), std::vector<std::string>{"PRINT BILL"});
  }
  // A caption of the bill print last previewed; the preview is closed.
  static std::string printed(const char* name) {
    if (!report::isLoaded("RPTBILL")) return "<no print>";
    auto* w = report::get("RPTBILL").previewWindow();
    const report::PageModel m = w ? w->model() : report::get("RPTBILL").render();
    const report::Item* it = m.pages.empty() ? nullptr : m.pages.front().first(name);
    const std::string text = it ? it->text : "<none>";
    report::unloadAll();
    return text;
  }
  void cancel(FRMBILLed& f) {
    answers({Answer::Yes});
    click(f.cmd("CMDDEL"));
    const auto said = takeMessages();
    ASSERT_GE(said.size(), 2u);
    EXPECT_EQ(said[1], kBillCancelledDone);
  }

  // Every reader's figure for the bill beside what it is to show.
  std::string readers(const Money& m) {
    std::ostringstream wrong;
    auto add = [&](const std::string& where, double shown, double expected) {
      if (std::fabs(shown - expected) >= 0.005) wrong << where << ": shows " << shown << ", is " << expected << "\n";
    };
    const double collected = m.paid + m.received;

    // The stored rows.
    const std::string no = std::to_string(kBillNo);
    add("stored SALES.DUE_AMT (every line)", pf.scalar("SELECT MAX(DUE_AMT) FROM SALES WHERE BILL_NO = " + no).toDouble(),
        m.due);
    add("stored SALES.DUE_AMT (lowest)", pf.scalar("SELECT MIN(DUE_AMT) FROM SALES WHERE BILL_NO = " + no).toDouble(),
        m.due);
    add("stored DSALE.DUES", pf.scalar("SELECT DUES FROM DSALE WHERE BILL_NO = " + no).toDouble(), m.due);
    add("stored DSALE.amt_refund",
        pf.scalar("SELECT COALESCE(amt_refund, 0) FROM DSALE WHERE BILL_NO = " + no).toDouble(), m.refund);
    add("stored PAYMENT", pf.scalar("SELECT MAX(PAYMENT) FROM SALES WHERE BILL_NO = " + no).toDouble(), m.paid);
    add("stored receipts",
        pf.scalar("SELECT COALESCE(SUM(DUES_RECE), 0) FROM RECEIVE WHERE DREC_NO = " + no).toDouble(), m.received);
    if (!m.cancelled)
      add("stored DSALE.NET_AMOUNT", pf.scalar("SELECT NET_AMOUNT FROM DSALE WHERE BILL_NO = " + no).toDouble(), m.net);

    // The bill edit, the bill loaded afresh.
    {
      FRMBILLed* f = edit();
      load(*f);
      add("bill edit: net", Num(f->lbl("LBLDISTOT").Caption()), m.net);
      add("bill edit: due", Num(f->lbl("lbldue").Caption()), m.due);
      add("bill edit: refund", Num(f->lbl("lblrefund").Caption()), m.refund);
      const std::string paid = f->lbl("LBL_TOT_AMT_PAID").Caption();
      add("bill edit: total amount paid", Num(paid.substr(paid.find("Rs.") + 3)), collected);
    }
    // The dues screen: a cancelled bill is refused.
    {
      FRMDUECOL* d = dues();
      const auto said = takeMessages();
      add("dues screen: refused as cancelled", said == std::vector<std::string>{kBillCancelled}, m.cancelled);
      if (!m.cancelled) {
        add("dues screen: net", Num(d->lbl("LBLDISTOT").Caption()), m.net);
        add("dues screen: due", Num(d->lbl("lbldue").Caption()), m.due);
        const std::string paid = d->lbl("LBL_TOT_AMT_PAID").Caption();
        add("dues screen: total amount paid", Num(paid.substr(paid.find("Rs.") + 3)), collected);
      }
    }

    db::Connection cn;
    pf.open(cn);
    // The result screen's load and its dues check before a print.
    {
      const results::LoadedBill l = results::LoadBill(
          cn, {.refText = kRef, .dateText = kBillDate, .billText = {}, .sectionType = {}, .rowBuffer = {}});
      add("result screen: refused as cancelled", l.status == results::LoadStatus::Cancelled, m.cancelled);
      if (!m.cancelled) add("result screen: due", l.due, m.due);
      const auto now = results::ReadBillNow(cn, kRef, db::Value(*rt::ParseDayFirst(kBillDate)));
      add("result print check: found", bool(now), 1);
      if (now) add("result print check: due", now->due, m.due);
    }
    // The dues list: a cancelled bill is not listed.
    {
      const duelist::DuesListing list = duelist::ListDues(cn, kFrom, kTo);
      add("dues list: bills", double(list.bills.size()), m.cancelled ? 0 : 1);
      for (const auto& b : list.bills) {
        add("dues list: net", double(b.netWhole), m.net);
        add("dues list: paid", double(b.paid), collected);
        add("dues list: dues", double(b.dues), m.due);
        add("dues list: refund", b.refund, m.refund);
      }
      for (const auto& r : list.receipts) add("dues list, receipt: dues", double(r.dues), m.due);
      add("dues list: total dues", double(list.dues), m.cancelled ? 0 : m.due);
    }
    // The accounts bill-wise read.
    {
      const accounts::BillWise bw = accounts::ReadBillWise(cn, kFrom, kTo, "", true);
      add("bill-wise: bills", double(bw.bills.size()), 1);
      for (const auto& b : bw.bills) {
        add("bill-wise: dues", b.dues, m.cancelled ? 0 : m.due);
        add("bill-wise: cash", b.cash(), m.cancelled ? 0 : m.paid);
        if (!m.cancelled) add("bill-wise: net", b.net.value_or(NAN), m.net);
      }
      add("bill-wise: total dues", bw.totals.dues, m.cancelled ? 0 : m.due);
      add("bill-wise: dues collection", bw.totals.collected, m.cancelled ? 0 : m.received);
    }
    // The sale register's bills.
    {
      const auto sold = registers::ReadSaleBills(cn, registers::ReadRange("01/03/2026", "31/03/2026"), {});
      add("sale register: bills", double(sold.size()), 1);
      const auto received = registers::ReceivedOnBills(cn, sold);
      for (const auto& b : sold) {
        add("sale register: cancelled", b.cancelled, m.cancelled);
        const auto it = received.find(b.billNo);
        add("sale register: due", b.due(it == received.end() ? 0 : it->second), m.cancelled ? 0 : m.due);
        if (!m.cancelled) add("sale register: net", b.net(), m.net);
      }
    }
    // The stock side's bill-wise sale register and profit and loss.
    {
      const auto lines = stockreg::BillWise(cn, {kFrom, kTo}, 100, stockreg::Bills::Sales);
      add("bill-wise sale register: bills", double(lines.size()), m.cancelled ? 0 : 1);
      for (const auto& l : lines) add("bill-wise sale register: net", l.net.isNull() ? NAN : l.net.toDouble(), m.net);
      add("profit and loss: sale", accounts::ReadProfitLoss(cn, kFrom, kTo).sale, m.cancelled ? 0 : m.net);
    }
    cn.Close();
    return wrong.str();
  }

  // A caption of what the printer printed last.
  std::string atPrinter(const char* name) const {
    const report::Item* it = printer.pages.empty() ? nullptr : printer.pages.front().first(name);
    return it ? it->text : "<none>";
  }

  test::ProgramFolder pf{test::ProgramFolder::Options{.catalogue = true}};
  Session session;
  report::PageModel printer;
};

// One step of a desk on the bill, and the money it leaves.
struct Step {
  std::string what;
  std::function<void()> act;
  Money after;
};

void run(MoneySteps& t, const std::vector<Step>& steps, const std::function<std::string(const Money&)>& readers) {
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    s.act();
    if (::testing::Test::HasFatalFailure()) return;
    EXPECT_EQ(readers(s.after), "") << "after: " << s.what;
  }
  (void)t;
}

}  // namespace

// Paid in part, a receipt, the total lowered below what was paid, a receipt
// refused, then the bill cancelled.
TEST_F(MoneySteps, LoweredBelowWhatWasPaidThenCancelled) {
  SETTINGS_RECORD.D_DIS_PER = 0;
  const std::vector<Step> steps = {
      {"billed 1650 less 50, 800 paid",
       [&] {
         bill({{"COMPLETE BLOOD COUNT", "350"}, {"LIPID PROFILE", "600"}, {"LIVER FUNCTION TEST", "700"}}, "50", "0",
              "800");
       },
       {.net = 1600, .due = 800, .paid = 800}},
      {"300 received on a later day", [&] { EXPECT_EQ(receipt(300, "04/03/2026"), ""); },
       {.net = 1600, .due = 500, .paid = 800, .received = 300}},
      {"LFT taken off on the bill edit: 200 to refund",
       [&] { edited({"LIVER FUNCTION TEST"}, {}, {}); },
       {.net = 900, .refund = 200, .paid = 800, .received = 300}},
      {"a receipt of 100 refused",
       [&] { EXPECT_EQ(receipt(100, "05/03/2026"), OverpaidMessage(0, 100)); },
       {.net = 900, .refund = 200, .paid = 800, .received = 300}},
      {"cancelled on the bill edit",
       [&] {
         FRMBILLed* f = edit();
         load(*f);
         cancel(*f);
       },
       {.net = 900, .refund = 1100, .paid = 800, .received = 300, .cancelled = true}},
      {"reprinted on the bill edit; a receipt refused",
       [&] {
         FRMBILLed* f = edit();
         load(*f);
         save(*f);
         EXPECT_EQ(receipt(100, "06/03/2026"), kBillCancelled);
       },
       {.net = 900, .refund = 1100, .paid = 800, .received = 300, .cancelled = true}},
      {"printed from the bill modify",
       [&] {
         FRMBILLE* f = modify();
         click(f->cmd("Command3"));
         EXPECT_EQ(takeMessages(), std::vector<std::string>{});
         EXPECT_EQ(atPrinter("lbldr"), "Amount to be Refund");
         EXPECT_EQ(atPrinter("lbldrm"), "1100");
       },
       {.net = 900, .refund = 1100, .paid = 800, .received = 300, .cancelled = true}},
  };
  run(*this, steps, [&](const Money& m) { return readers(m); });
}

// A receipt, then the bill edit adds a test, changes the percentage and the
// charge, a receipt clears the due, and the test is taken off again.
TEST_F(MoneySteps, RaisedAndLoweredAgainAfterReceiptsByPercent) {
  SETTINGS_RECORD.D_DIS_PER = 1;
  const std::vector<Step> steps = {
      {"billed 950 at 10 %, 300 paid",
       [&] { bill({{"COMPLETE BLOOD COUNT", "350"}, {"LIPID PROFILE", "600"}}, "10", "0", "300"); },
       {.net = 855, .due = 555, .paid = 300}},
      {"200 received", [&] { EXPECT_EQ(receipt(200, "03/03/2026"), ""); },
       {.net = 855, .due = 355, .paid = 300, .received = 200}},
      {"LFT added, taken off and added again on one visit of the bill edit",
       [&] {
         FRMBILLed* f = edit();
         load(*f);
         change(*f, {}, {"liv"}, {});
         change(*f, {"LIVER FUNCTION TEST"}, {"liv"}, {});
         save(*f);
       },
       {.net = 1485, .due = 985, .paid = 300, .received = 200}},
      {"20 % and a charge of 25 on the bill edit",
       [&] { edited({}, {}, {.discount = "20", .charge = "25"}); },
       {.net = 1345, .due = 845, .paid = 300, .received = 200}},
      {"the payment at billing raised to 400 on the bill modify",
       [&] {
         FRMBILLE* f = modify();
         change(*f, {}, {}, {.paid = "400"});
         click(f->cmd("Command3"));
         EXPECT_EQ(takeMessages(), std::vector<std::string>{});
         EXPECT_EQ(atPrinter("lbldr"), "Amount Due");
         EXPECT_EQ(atPrinter("lbldrm"), "745");
       },
       {.net = 1345, .due = 745, .paid = 400, .received = 200}},
      {"745 received", [&] { EXPECT_EQ(receipt(745, "06/03/2026"), ""); },
       {.net = 1345, .paid = 400, .received = 945}},
      {"LFT taken off again",
       [&] { edited({"LIVER FUNCTION TEST"}, {}, {}); },
       {.net = 785, .refund = 560, .paid = 400, .received = 945}},
  };
  run(*this, steps, [&](const Money& m) { return readers(m); });
}

// Three tests at 333.33 less 10 % (999 billed, 99.9 off), a receipt, then a
// charge of 12.50 and a payment at billing typed on the bill edit.
TEST_F(MoneySteps, PaiseAmountsAndAFractionalCharge) {
  SETTINGS_RECORD.D_DIS_PER = 1;
  const std::vector<Step> steps = {
      {"billed 3 x 333.33 at 10 %, nothing paid",
       [&] {
         bill({{"COMPLETE BLOOD COUNT", "333.33"}, {"LIPID PROFILE", "333.33"}, {"LIVER FUNCTION TEST", "333.33"}},
              "10", "0", "0");
       },
       {.net = 899, .due = 899}},
      {"400 received", [&] { EXPECT_EQ(receipt(400, "03/03/2026"), ""); },
       {.net = 899, .due = 499, .received = 400}},
      {"a charge of 12.50 on the bill edit",
       [&] { edited({}, {}, {.charge = "12.50"}); },
       {.net = 912, .due = 512, .received = 400}},
      {"100 paid at billing typed on the bill edit",
       [&] { edited({}, {}, {.paid = "100"}); },
       {.net = 912, .due = 412, .paid = 100, .received = 400}},
  };
  run(*this, steps, [&](const Money& m) { return readers(m); });
}

// Two desks: the dues desk takes a payment while the bill edit holds the
// bill, which then saves; the dues desk's next payment finds the due the save
// left.
TEST_F(MoneySteps, AReceiptTakenWhileTheBillEditHoldsTheBill) {
  SETTINGS_RECORD.D_DIS_PER = 0;
  const std::vector<Step> steps = {
      {"billed 950, 500 paid", [&] { bill({{"COMPLETE BLOOD COUNT", "350"}, {"LIPID PROFILE", "600"}}, "0", "0", "500"); },
       {.net = 950, .due = 450, .paid = 500}},
      {"50 off typed on the bill edit, 200 received meanwhile, then saved",
       [&] {
         FRMBILLed* f = edit();
         load(*f);
         change(*f, {}, {}, {.discount = "50"});
         EXPECT_EQ(receipt(200, "04/03/2026"), "");
         answers({Answer::Yes});  // PRINT BILL
         click(f->cmd("Command6"));
         EXPECT_EQ(takeMessages(), std::vector<std::string>{"PRINT BILL"});
         EXPECT_EQ(printed("lbldrm"), "200") << "the bill as printed by its save";
       },
       {.net = 900, .due = 200, .paid = 500, .received = 200}},
      {"the dues screen holds the bill; LFT added on the bill edit; then 300 paid on the dues screen",
       [&] {
         FRMDUECOL* d = dues();
         ASSERT_EQ(d->lbl("lbldue").Caption(), "200");
         edited({}, {"liv"}, {});
         focus(d->msk("TXTRDT1"));
         d->msk("TXTRDT1").setText("09/03/2026");
         click(d->txt("txtpay"));
         d->txt("txtpay").setText("");
         type("300");
         enter();
         EXPECT_EQ(takeMessages(), std::vector<std::string>{});
         EXPECT_EQ(d->lbl("lbldue").Caption(), "600") << "the balance shown before the save";
         EXPECT_EQ(focusedName(), "Command6");
         click(d->cmd("Command6"));
         EXPECT_EQ(takeMessages(), std::vector<std::string>{});
         EXPECT_EQ(printed("lbldrm"), "600") << "the receipt's print";
       },
       {.net = 1600, .due = 600, .paid = 500, .received = 500}},
      {"the dues screen holds the bill; LIPID and LFT taken off; its 100 refused by Enter and by a click",
       [&] {
         FRMDUECOL* d = dues();
         ASSERT_EQ(d->lbl("lbldue").Caption(), "600");
         edited({"LIPID PROFILE", "LIVER FUNCTION TEST"}, {}, {});
         focus(d->msk("TXTRDT1"));
         d->msk("TXTRDT1").setText("10/03/2026");
         click(d->txt("txtpay"));
         d->txt("txtpay").setText("");
         type("100");
         enter();
         EXPECT_EQ(takeMessages(), std::vector<std::string>{OverpaidMessage(0, 100)});
         click(d->cmd("Command6"));
         EXPECT_EQ(takeMessages(), std::vector<std::string>{OverpaidMessage(0, 100)});
         EXPECT_EQ(receipt(100, "05/03/2026"), OverpaidMessage(0, 100));
       },
       {.net = 300, .refund = 700, .paid = 500, .received = 500}},
  };
  run(*this, steps, [&](const Money& m) { return readers(m); });
}

// References restarting each day: another bill of the same reference on a
// later day stays as it was while this one is paid, changed and cancelled,
// and every reader finds this one by its date.
TEST_F(MoneySteps, ABillOfAReferenceAnotherDayAlsoHolds) {
  SETTINGS_RECORD.D_DIS_PER = 0;
  SETTINGS_RECORD.D_REF_DT = 1;
  auto other = [&] {
    EXPECT_EQ(pf.scalar("SELECT DUES FROM DSALE WHERE BILL_NO = 2").toDouble(), 350);
    EXPECT_EQ(pf.scalar("SELECT COUNT(*) FROM SALES WHERE BILL_NO = 2 AND DUE_AMT = 350 AND RPT_REM = ' '").toInt(), 1);
  };
  const std::vector<Step> steps = {
      {"bill 2 of reference 1 on 02/04/2026, then bill 1 of reference 1: 950, 500 paid",
       [&] {
         bill({{"COMPLETE BLOOD COUNT", "350"}}, "0", "0", "0", 2, "02/04/2026");
         bill({{"COMPLETE BLOOD COUNT", "350"}, {"LIPID PROFILE", "600"}}, "0", "0", "500");
       },
       {.net = 950, .due = 450, .paid = 500}},
      {"200 received", [&] { EXPECT_EQ(receipt(200, "04/03/2026"), ""); },
       {.net = 950, .due = 250, .paid = 500, .received = 200}},
      {"50 off on the bill edit",
       [&] {
         edited({}, {}, {.discount = "50"});
         other();
       },
       {.net = 900, .due = 200, .paid = 500, .received = 200}},
      {"cancelled on the bill edit",
       [&] {
         FRMBILLed* f = edit();
         load(*f);
         cancel(*f);
         other();
       },
       {.net = 900, .refund = 700, .paid = 500, .received = 200, .cancelled = true}},
  };
  run(*this, steps, [&](const Money& m) { return readers(m); });
}
