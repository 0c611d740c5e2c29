// The bill-revision screens driven through their widgets: a bill saved by the
// bill's own save is found, changed and written again under its number, or
// deleted with what belongs to it, or cancelled; nothing before the password.
#include <gtest/gtest.h>

#include <QApplication>

#include <functional>
#include <map>
#include <set>

#include "billing/FRMBILLE.h"
#include "billing/billedit.h"
#include "billing/duescore.h"
#include "billing/print/billprint.h"
#include "data/connect.h"
#include "data/globals.h"
#include "data/password.h"
#include "data/screens.h"
#include "platform/forms/testing.h"
#include "platform/report/report.h"
#include "results/billload.h"
#include "support/fixture.h"

using namespace tv;
using namespace tv::billing;
using namespace tv::forms::test;
using forms::Answer;
namespace keys = tv::forms::keys;

namespace {

using Row = std::map<std::string, std::string>;
using Rows = std::vector<Row>;

const rt::Date kDay{2026, 3, 7};

Line line(const std::string& name, const std::string& amount, const std::string& code) {
  Line l{};
  l[col::Name] = name;
  l[col::Qty] = "1";
  l[col::Rate] = amount;
  l[col::Amount] = amount;
  l[col::TsCode] = code;
  l[col::GsCode] = "G" + code;
  l[col::TsType] = "Single";
  l[col::TCode] = code;
  l[col::Drcp] = "10";
  l[col::Dline] = "3";
  l[col::Heading] = "HEAD " + code;
  l[col::Group] = "BIOCHEMISTRY";
  l[col::GroupCode] = "2";
  l[col::Short] = name.substr(0, 3);
  l[col::Place] = code == "3" ? "OUTSIDE" : "IN SIDE";
  return l;
}

class BillRevision : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterBillRevisionScreens();
    forms::FormRegistry::instance().add(screens::FRMUT, [] { return new forms::Form(forms::FormSpec("FRMUT", 0, 0, 100, 100, {})); });
    CURRENT_USER_NAME = "DESK2";
    CURRENT_USER_TYPE = "SADM";
    ADMIN_USER_NAME.clear();  // nobody signed in at the user master
    SETTINGS_RECORD.D_BILL_PP = 0;
    print::testing::setPrinter([this](const report::ReportLayout& l) { printed.push_back(l.name()); });
    db::Connection cn;
    pf.open(cn);
    cn.Execute("UPDATE RPT SET DPASS = ?", {db::Value(data::MakeStoredPassword("edit"))});
    cn.Close();
    // Bill 1, reference 15, with every column the bill save writes; bill 2,
    // reference 16, beside it.
    save(1, "15", {line("GLUCOSE", "150", "1"), line("UREA", "200", "2"), line("LIPID", "300", "3")});
    save(2, "16", {line("GLUCOSE", "150", "1")});
  }
  void TearDown() override {
    print::testing::setPrinter({});
    report::unloadAll();
  }
  void save(int no, const std::string& ref, std::vector<Line> lines) {
    Bill f;
    f.billNo = no;
    f.billDate = kDay;
    f.medDate = rt::Date{2026, 3, 5};
    f.ref = ref;
    f.name = "RAM";
    f.mr = "Mr. ";
    f.age = "40";
    f.sex = "Yrs./M";
    f.mobile = "9800000000";
    f.sample = "GENERAL";
    f.uhid = "UH-77";
    f.doctor = "Dr. A";
    f.doctorDetail = "GLU,URE,LIP,";
    f.paid = 300;
    f.collection = 40;
    f.salesPerson = "SUNIL";
    for (const Line& l : lines) f.total += Num(l[col::Amount]);
    f.outsideTotal = no == 1 ? 300 : 0;
    f.userName = "ADMIN";
    f.userType = "SADM";
    f.lines = ReadLines(lines);
    data::ScreenDb s;
    SaveOptions o;
    o.time = "10:00:00";
    o.today = kDay;
    SaveBill(s, f, o);
  }
  Rows rows(const std::string& sql) {
    db::Connection cn;
    pf.open(cn);
    db::Recordset rs;
    rs.Open(sql, cn);
    Rows out;
    for (; !rs.Eof(); rs.MoveNext()) {
      auto& r = out.emplace_back();
      for (int i = 0; i < rs.FieldCount(); ++i)
        r[rs.Fields()[size_t(i)].name] = rs.Field(i).isNull() ? "<null>" : rs.Field(i).toText();
    }
    rs.Close();
    cn.Close();
    return out;
  }
  long count(const std::string& sql) { return long(pf.scalar(sql).toInt()); }
  FRMBILLE* open(std::string_view name) {
    auto* f = forms::get<FRMBILLE>(name);
    f->Show();
    return f;
  }
  void unlock() {
    ASSERT_EQ(focusedName(), "TXTPASS");
    type("edit");
    enter();
    ASSERT_EQ(takeMessages(), std::vector<std::string>{});
  }
  void find(FRMBILLE& f, const std::string& ref) {
    f.msk("TXTRDT").setText("07/03/2026");
    f.txt("TXTREF").SetFocus();
    f.txt("TXTREF").setText("");
    type(ref);
    enter();
  }
  // A line's QTY typed through the grid and its cell editor.
  // Enter takes the quantity unless `leaveOpen`: it stays in the cell editor.
  void typeQty(FRMBILLE& f, int row, const std::string& qty, bool leaveOpen = false) {
    auto& g = f.grid("MF2");
    g.SetFocus();
    g.setRow(row);
    g.setCol(col::Qty);
    type(qty);
    if (!leaveOpen) enter();
  }

  test::ProgramFolder pf{test::ProgramFolder::Options{.catalogue = true}};
  Session session;
  std::vector<std::string> printed;
};

// Every column of the rewritten bill: the changed ones as the screen shows
// them, the stamp of the signed-in user, all else as it was stored.
TEST_F(BillRevision, ModifyRewritesTheFoundBillKeepingWhatTheScreenDoesNotShow) {
  const Rows before = rows("SELECT * FROM SALES WHERE BILL_NO = 1 ORDER BY SL");
  const Rows beforeBill = rows("SELECT * FROM DSALE WHERE BILL_NO = 1");
  const Rows other = rows("SELECT * FROM SALES WHERE BILL_NO = 2");
  pf.insert("RECEIVE", {{"BL_DT", kDay}, {"NAME", "RAM"}, {"BL_TOT", 690}, {"BL_DISC", 0}, {"BL_NET", 690},
                        {"DUES_RECE", 100}, {"BL_DUE", 290}, {"REC_DT", kDay}, {"DREC_NO", 1}, {"DREF", "15"}});

  FRMBILLE* f = open(screens::FRMBILLE);
  EXPECT_EQ(f->txt("txtkot").Text(), "");  // no number is proposed
  unlock();
  ASSERT_EQ(focusedName(), "TXTREF");
  find(*f, "15");
  ASSERT_EQ(takeMessages(), std::vector<std::string>{});
  EXPECT_EQ(focusedName(), "TXTSAMP");
  EXPECT_EQ(f->loadedBill(), 1);
  EXPECT_EQ(f->txt("txtname").Text(), "RAM");
  EXPECT_EQ(f->txt("TXTUHID").Text(), "UH-77");
  EXPECT_EQ(f->txt("LBLTOT").Text(), "650.00");
  EXPECT_EQ(f->grid("MF2").TextMatrix(2, col::Name), "UREA");
  // The due shown is the one stored: charge in, receipt out (690 - 300 - 100).
  EXPECT_EQ(Num(f->lbl("lbldue").Caption()), 290);
  EXPECT_FALSE(f->changed());

  typeQty(*f, 2, "2");
  EXPECT_EQ(f->grid("MF2").TextMatrix(2, col::Amount), "400");
  EXPECT_TRUE(f->changed());
  f->txt("txtname").setText("RAM KUMAR");
  // The number box plays no part: the found bill is the one written.
  f->txt("txtkot").setText("2");
  f->txt("txtpay").SetFocus();
  f->txt("txtpay").setText("");
  type("500");
  enter();
  ASSERT_EQ(focusedName(), "Command6");
  enter();  // PRINT PREVIEW
  EXPECT_EQ(takeMessages(), std::vector<std::string>{});
  ASSERT_TRUE(report::isLoaded("RPTBILL"));
  EXPECT_FALSE(f->loadedBill().has_value());  // cleared for the next bill
  EXPECT_EQ(focusedName(), "TXTREF");

  EXPECT_EQ(rows("SELECT * FROM SALES WHERE BILL_NO = 2"), other);
  const Rows after = rows("SELECT * FROM SALES WHERE BILL_NO = 1 ORDER BY SL");
  ASSERT_EQ(after.size(), before.size());
  const std::set<std::string> moved = {"WT_NAME", "USER_NAME", "USER_TYPE", "TIME", "PAYMENT", "TOT_AMT", "DUE_AMT"};
  for (size_t i = 0; i < after.size(); ++i) {
    for (const auto& [column, value] : before[i]) {
      if (moved.count(column) || (i == 1 && (column == "QTY" || column == "AMOUNT"))) continue;
      EXPECT_EQ(after[i].at(column), value) << "line " << i + 1 << " " << column;
    }
    EXPECT_EQ(after[i].at("WT_NAME"), "RAM KUMAR");
    EXPECT_EQ(after[i].at("USER_NAME"), "DESK2");
    EXPECT_EQ(after[i].at("USER_TYPE"), "SADM");
    EXPECT_EQ(Num(after[i].at("PAYMENT")), 500);
    EXPECT_EQ(Num(after[i].at("TOT_AMT")), 850);
    EXPECT_EQ(Num(after[i].at("DUE_AMT")), 290);  // 890 net, 500 paid, 100 received
  }
  EXPECT_EQ(Num(after[1].at("QTY")), 2);
  EXPECT_EQ(Num(after[1].at("AMOUNT")), 400);
  const Rows bill = rows("SELECT * FROM DSALE WHERE BILL_NO = 1");
  ASSERT_EQ(bill.size(), 1u);
  for (const char* c : {"DREF", "LAST_GROUP", "LAST_GROUP_CODE", "SALES_PER", "MED_DT", "OUTSIDE_AMT", "BILL_DT"})
    EXPECT_EQ(bill[0].at(c), beforeBill[0].at(c)) << c;
  EXPECT_EQ(Num(bill[0].at("GROSS")), 850);
  EXPECT_EQ(Num(bill[0].at("NET_AMOUNT")), 890);

  // Found again, the screen shows what was stored.
  find(*f, "15");
  EXPECT_EQ(f->txt("txtname").Text(), "RAM KUMAR");
  EXPECT_EQ(f->grid("MF2").TextMatrix(2, col::Qty), "2");
  EXPECT_EQ(f->txt("LBLTOT").Text(), "850.00");
  EXPECT_EQ(Num(f->lbl("lbldue").Caption()), 290);
}

TEST_F(BillRevision, ARefusedSaveWritesAndPrintsNothing) {
  const Rows before = rows("SELECT * FROM SALES WHERE BILL_NO = 1 ORDER BY SL");
  FRMBILLE* f = open(screens::FRMBILLE);
  unlock();
  find(*f, "15");
  f->txt("txtpay").setText("-5");
  click(f->cmd("Command3"));  // PRINT
  const auto m = takeMessages();
  ASSERT_EQ(m.size(), 1u);
  EXPECT_NE(m[0].find("AMOUNT PAID"), std::string::npos) << m[0];
  EXPECT_TRUE(printed.empty());
  EXPECT_FALSE(report::isLoaded("RPTBILL"));
  EXPECT_EQ(rows("SELECT * FROM SALES WHERE BILL_NO = 1 ORDER BY SL"), before);
  EXPECT_EQ(f->loadedBill(), 1);  // the bill stays on the screen

  // PRINT of a good save prints at once and keeps the bill.
  f->txt("txtpay").setText("300");
  click(f->cmd("Command3"));
  EXPECT_EQ(takeMessages(), std::vector<std::string>{});
  EXPECT_EQ(printed, std::vector<std::string>{"RPTBILL"});
  EXPECT_EQ(f->loadedBill(), 1);
  EXPECT_FALSE(f->changed());
}

// With several boxes that do not read, the refusal names the first in the
// order the screen reads them; each mended in turn brings up the next.
TEST_F(BillRevision, TheFirstBoxThatDoesNotReadIsRefused) {
  const Rows before = rows("SELECT * FROM SALES WHERE BILL_NO = 1 ORDER BY SL");
  FRMBILLE* f = open(screens::FRMBILLE);
  unlock();
  find(*f, "15");
  ASSERT_EQ(f->loadedBill(), 1);
  auto& g = f->grid("MF2");
  const std::string amount = g.TextMatrix(1, col::Amount), total = f->txt("LBLTOT").Text();
  const struct {
    std::function<void()> spoil, mend;
    const char* message;
  } boxes[] = {
      {[&] { f->txt("txtpay").setText("-5"); }, [&] { f->txt("txtpay").setText("300"); },
       "AMOUNT PAID SHOULD BE A NUMBER FROM 0 TO 2147483647"},
      {[&] { f->txt("txtdisp").setText("-1"); }, [&] { f->txt("txtdisp").setText("0"); },
       "DISCOUNT SHOULD BE A NUMBER FROM 0 TO 2147483647"},
      {[&] { f->txt("TXTCOL_CH").setText("1e39"); }, [&] { f->txt("TXTCOL_CH").setText("40"); },
       "COLLECTION CHARGE SHOULD BE A NUMBER FROM 0 TO 2147483647"},
      {[&] { f->txt("LBLTOT").setText("1e20"); }, [&] { f->txt("LBLTOT").setText(total); },
       "TOTAL SHOULD BE A NUMBER FROM 0 TO 2147483647"},
      {[&] { f->txt("txtage").setText("151"); }, [&] { f->txt("txtage").setText("40"); },
       "AGE SHOULD BE A WHOLE NUMBER FROM 0 TO 150"},
      {[&] { g.setTextMatrix(1, col::Amount, "1e39"); }, [&] { g.setTextMatrix(1, col::Amount, amount); },
       "LINE 1 AMOUNT SHOULD BE A NUMBER FROM -9999999 TO 9999999"},
  };
  for (const auto& b : boxes) b.spoil();
  for (const auto& b : boxes) {
    click(f->cmd("Command3"));  // PRINT
    const auto m = takeMessages();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_NE(m[0].find(b.message), std::string::npos) << m[0];
    EXPECT_EQ(rows("SELECT * FROM SALES WHERE BILL_NO = 1 ORDER BY SL"), before);
    b.mend();
  }
  EXPECT_TRUE(printed.empty());
}

TEST_F(BillRevision, NothingBeforeThePassword) {
  struct Case {
    std::string stored, typed;
    bool accepted;
    std::string refusal;
  };
  const std::string none = "NO BILL EDIT PASSWORD IS SET: THE USER MASTER SETS IT WHEN A PASSWORD IS CHANGED THERE";
  for (const Case& c : {Case{"", "", false, none}, Case{data::MakeStoredPassword("edit"), "EDIT", false, "YOUR ARE NOT AUTHORISED"},
                        Case{data::MakeStoredPassword("edit"), "edit", true, ""}}) {
    db::Connection cn;
    pf.open(cn);
    cn.Execute("UPDATE RPT SET DPASS = ?", {db::Value(c.stored)});
    cn.Close();
    FRMBILLE* f = open(screens::FRMBILLD);
    ASSERT_EQ(focusedName(), "TXTPASS");
    EXPECT_FALSE(f->cmd("Command3").Visible());
    EXPECT_EQ(f->cmd("Command6").Caption(), "DELETE");
    type(c.typed);
    enter();
    if (!c.accepted) {
      EXPECT_EQ(takeMessages(), std::vector<std::string>{c.refusal}) << c.typed;
      EXPECT_TRUE(f->txt("TXTPASS").Visible());
      // Finding waits for the password.
      find(*f, "15");
      EXPECT_EQ(takeMessages(), std::vector<std::string>{"YOUR ARE NOT AUTHORISED"});
      EXPECT_FALSE(f->loadedBill().has_value());
      EXPECT_EQ(focusedName(), "TXTPASS");
    } else {
      EXPECT_EQ(takeMessages(), std::vector<std::string>{});
      EXPECT_FALSE(f->txt("TXTPASS").Visible());
      find(*f, "15");
      EXPECT_EQ(f->loadedBill(), 1);
      EXPECT_EQ(focusedName(), "Command6");
    }
    f->Unload();
  }
}

TEST_F(BillRevision, DeleteTakesResultsNotesAndReceiptsOfTheFoundBillOnly) {
  db::Connection cn;
  pf.open(cn);
  for (int no : {1, 2}) {
    cn.Execute("INSERT INTO PER_DT (REF_NO, REC_DT, TEST_V, BILL_NO) VALUES (?, ?, '98', ?)",
               {db::Value(14 + no), db::Value(kDay), db::Value(no)});
    cn.Execute("INSERT INTO DNOTE_PER (DNT1, DREF, BILL_NO) VALUES ('NOTE', ?, ?)",
               {db::Value(std::to_string(14 + no)), db::Value(no)});
    pf.insert("RECEIVE", {{"BL_DT", kDay}, {"NAME", "RAM"}, {"BL_TOT", 690}, {"BL_DISC", 0}, {"BL_NET", 690},
                          {"DUES_RECE", 100}, {"BL_DUE", 290}, {"REC_DT", kDay}, {"DREC_NO", no}, {"DREF", "15"}});
  }
  cn.Close();
  FRMBILLE* f = open(screens::FRMBILLD);
  unlock();
  find(*f, "15");
  ASSERT_EQ(focusedName(), "Command6");
  EXPECT_FALSE(f->txt("txtname").Enabled());  // shown, not changed here
  // The reference box changed after finding does not change what goes.
  f->txt("TXTREF").setText("16");
  answers({Answer::No});
  enter();
  EXPECT_EQ(count("SELECT COUNT(*) FROM SALES WHERE BILL_NO = 1"), 3);
  answers({Answer::Yes});
  click(f->cmd("Command6"));
  EXPECT_EQ(takeMessages(), (std::vector<std::string>{
                                "DELETE BILL", "DELETE BILL",
                                "BILL DELETED: 3 TEST LINE(S), 1 RESULT LINE(S), 1 NOTE(S) AND 1 DUES RECEIPT(S)"}));
  for (const char* t : {"SALES WHERE BILL_NO", "DSALE WHERE BILL_NO", "PER_DT WHERE BILL_NO", "DNOTE_PER WHERE BILL_NO",
                        "RECEIVE WHERE DREC_NO"}) {
    EXPECT_EQ(count(std::string("SELECT COUNT(*) FROM ") + t + " = 1"), 0) << t;
    EXPECT_GT(count(std::string("SELECT COUNT(*) FROM ") + t + " = 2"), 0) << t;
  }
  EXPECT_FALSE(f->loadedBill().has_value());
  // DELETE again has no bill to act on.
  click(f->cmd("Command6"));
  EXPECT_EQ(takeMessages(), std::vector<std::string>{"NO BILL ON THE SCREEN: FIND THE BILL FIRST"});
}

TEST_F(BillRevision, CancelMarksTheFoundBillAndLeavesNoDue) {
  Rows lines = rows("SELECT * FROM SALES WHERE BILL_NO = 1 ORDER BY SL");
  Rows bill = rows("SELECT * FROM DSALE WHERE BILL_NO = 1");
  FRMBILLE* f = open(screens::rm);
  EXPECT_EQ(f->cmd("Command3").Caption(), "CANCEL");
  EXPECT_FALSE(f->txt("TXTREF").Visible());
  unlock();
  ASSERT_EQ(focusedName(), "txtkot");
  type("7");
  enter();
  EXPECT_EQ(takeMessages(), std::vector<std::string>{"BILL/REG. NO NOT FOUND"});
  EXPECT_FALSE(f->loadedBill().has_value());
  click(f->cmd("Command3"));
  EXPECT_EQ(takeMessages(), std::vector<std::string>{"NO BILL ON THE SCREEN: FIND THE BILL FIRST"});

  f->txt("txtkot").SetFocus();
  f->txt("txtkot").setText("");
  type("1");
  enter();
  EXPECT_EQ(takeMessages(), std::vector<std::string>{});
  ASSERT_EQ(focusedName(), "Command6");
  EXPECT_EQ(f->loadedBill(), 1);
  EXPECT_EQ(f->txt("txtname").Text(), "RAM");
  answers({Answer::Yes});
  click(f->cmd("Command3"));
  const auto m = takeMessages();
  ASSERT_GE(m.size(), 2u);
  EXPECT_EQ(m[0], "CANCELLATION CONFIRMED");
  EXPECT_EQ(m[1], "BILL IS CANCELLED SUCCESSFULY");
  // What was collected (300 at billing) is to be given back.
  ASSERT_EQ(m.size(), 3u);
  EXPECT_NE(m[2].find("IS TO BE REFUNDED"), std::string::npos) << m[2];
  EXPECT_EQ(count("SELECT COUNT(*) FROM SALES WHERE BILL_NO = 1 AND RPT_REM = 'CANCELLED'"), 3);
  EXPECT_EQ(count("SELECT COUNT(*) FROM SALES WHERE BILL_NO = 2 AND RPT_REM = 'CANCELLED'"), 0);
  // The amounts stay as billed: only the mark, nothing owed and the refund.
  for (Row& r : lines) r["RPT_REM"] = "CANCELLED", r["DUE_AMT"] = "0";
  bill[0]["DUES"] = "0";
  bill[0]["amt_refund"] = "300";
  EXPECT_EQ(rows("SELECT * FROM SALES WHERE BILL_NO = 1 ORDER BY SL"), lines);
  EXPECT_EQ(rows("SELECT * FROM DSALE WHERE BILL_NO = 1"), bill);
  EXPECT_EQ(f->txt("LBLTOT").Text(), "650.00");  // the bill as stored now
  EXPECT_EQ(f->lbl("lbldue").Caption(), "0");
  EXPECT_EQ(f->lbl("lblrefund").Caption(), "300");
  {
    // Refused by the result and dues screens.
    data::ScreenDb s;
    data::StatementGroup sg(s, data::DbKind::DataFile);
    results::BillLoadInput in;
    in.refText = "15";
    in.dateText = "07/03/2026";
    EXPECT_EQ(results::LoadBill(s.cn, in).status, results::LoadStatus::Cancelled);
    const auto dues = FindDuesBill(s.cn, 15, false, kDay);
    sg.close();
    ASSERT_TRUE(dues);
    EXPECT_TRUE(dues->cancelled);
  }
  click(f->cmd("Command6"));  // PRINT PREVIEW
  ASSERT_TRUE(report::isLoaded("RPTBILL"));
  auto* w = report::get("RPTBILL").previewWindow();
  ASSERT_NE(w, nullptr);
  const report::PageModel page = w->model();
  ASSERT_FALSE(page.pages.empty());
  const report::Item* remark = page.pages.front().first("BILLREM");
  ASSERT_NE(remark, nullptr);
  EXPECT_EQ(remark->text, "CANCELLED");
}

TEST_F(BillRevision, QuitAsksOnlyWhenTheBillWasChanged) {
  FRMBILLE* f = open(screens::FRMBILLE);
  unlock();
  find(*f, "15");
  f->txt("txtname").setText("SITA");
  answers({Answer::No});
  f->cmd("Command2").SetFocus();
  EXPECT_EQ(takeMessages(),
            std::vector<std::string>{"THE BILL ON THE SCREEN WAS CHANGED AND IS NOT SAVED. QUIT WITHOUT SAVING?"});
  EXPECT_TRUE(forms::isLoaded(screens::FRMBILLE));
  ASSERT_EQ(focusedName(), "Command2");
  f->txt("txtname").setText("RAM");  // back as stored
  enter();
  EXPECT_FALSE(forms::isLoaded(screens::FRMBILLE));
  EXPECT_TRUE(forms::isLoaded(screens::FRMUT));
}

}  // namespace

namespace {

// The keyboard route of a modification: the date, the reference, Enter
// through the patient's boxes and the doctor into the grid, a quantity, F2,
// the payment, PRINT PREVIEW.
TEST_F(BillRevision, KeyboardRouteChangesAQuantityAndThePayment) {
  FRMBILLE* f = open(screens::FRMBILLE);
  unlock();
  f->msk("TXTRDT").SetFocus();
  f->msk("TXTRDT").setText("07/03/2026");
  enter();
  ASSERT_EQ(focusedName(), "TXTREF");
  type("15");
  const std::vector<std::string> route = {"TXTSAMP", "txtmr", "txtname", "txtage", "List2", "txtyfm", "TXTINV", "MF2"};
  for (const std::string& next : route) {
    enter();
    ASSERT_EQ(focusedName(), next);
  }
  auto& g = f->grid("MF2");
  EXPECT_EQ(g.Row(), 1);
  press(keys::Down);
  enter();  // on to QTY
  type("2");
  enter();
  EXPECT_EQ(g.TextMatrix(2, col::Amount), "400");
  EXPECT_EQ(f->txt("LBLTOT").Text(), "850.00");
  enter();
  enter();  // AMOUNT ends the line
  EXPECT_EQ(g.Row(), 3);
  EXPECT_EQ(g.Col(), col::Name);
  // A test added from the list on the free line, the first line taken off.
  press(keys::Down);
  enter();
  enter();
  const std::string added = g.TextMatrix(4, col::Name);
  EXPECT_FALSE(added.empty());
  for (int i = 0; i < 4; ++i) press(keys::Up);
  EXPECT_EQ(g.Row(), 1);
  press(keys::F7);
  EXPECT_EQ(g.TextMatrix(1, col::Name), "UREA");
  EXPECT_EQ(g.TextMatrix(3, col::Name), added);
  press(keys::F2);
  ASSERT_EQ(focusedName(), "txtdisp");
  enter();
  enter();
  ASSERT_EQ(focusedName(), "txtpay");
  f->txt("txtpay").setText("");
  type("500");
  enter();
  ASSERT_EQ(focusedName(), "Command6");
  const double total = Num(f->txt("LBLTOT").Text());
  EXPECT_EQ(Num(f->lbl("lbldue").Caption()), total + 40 - 500);
  enter();
  EXPECT_EQ(takeMessages(), std::vector<std::string>{});
  const Rows after = rows("SELECT * FROM SALES WHERE BILL_NO = 1 ORDER BY SL");
  ASSERT_EQ(after.size(), 3u);
  EXPECT_EQ(after[0].at("ITEM"), "UREA");
  EXPECT_EQ(after[0].at("QTY"), "2");
  EXPECT_EQ(after[0].at("AMOUNT"), "400");
  EXPECT_EQ(after[2].at("ITEM"), added);
  for (const auto& r : after) {
    EXPECT_EQ(r.at("PAYMENT"), "500");
    EXPECT_EQ(Num(r.at("TOT_AMT")), total);
    EXPECT_EQ(Num(r.at("DUE_AMT")), total + 40 - 500);
  }
  EXPECT_EQ(Num(rows("SELECT * FROM DSALE WHERE BILL_NO = 1").at(0).at("DUES")), total + 40 - 500);

  // The result screen loads the bill's tests as they now stand.
  data::ScreenDb s;
  data::StatementGroup sg(s, data::DbKind::DataFile);
  results::BillLoadInput in;
  in.refText = "15";
  in.dateText = "07/03/2026";
  const results::LoadedBill lb = results::LoadBill(s.cn, in);
  sg.close();
  EXPECT_EQ(lb.status, results::LoadStatus::Loaded);
  ASSERT_TRUE(lb.header.investigation);
  EXPECT_NE(lb.header.investigation->find(added), std::string::npos) << *lb.header.investigation;
  EXPECT_EQ(lb.header.investigation->find("GLUCOSE"), std::string::npos) << *lb.header.investigation;
}

}  // namespace

namespace {

// F2 in the editor opened on the free line below the found bill's lines, or
// in its list reached by Down, goes to the discount box as F2 in the grid
// does; the lines stay as they were.
TEST_F(BillRevision, F2InTheEditorOfAnEmptyLineLeavesTheLines) {
  FRMBILLE* f = open(screens::FRMBILLE);
  unlock();
  find(*f, "15");
  ASSERT_EQ(f->loadedBill(), 1);
  auto& g = f->grid("MF2");
  for (const bool inList : {false, true}) {
    SCOPED_TRACE(inList);
    clickCell(g, 4, col::Name);
    enter();
    ASSERT_EQ(focusedName(), "TEXT2");
    ASSERT_TRUE(f->lst("List1").Visible());
    if (inList) {
      press(keys::Down);
      ASSERT_EQ(focusedName(), "List1");
    }
    press(keys::F2);
    EXPECT_EQ(focusedName(), "txtdisp");
    EXPECT_FALSE(f->txt("TEXT2").Visible());
    EXPECT_FALSE(f->lst("List1").Visible());
    EXPECT_EQ(g.TextMatrix(3, col::Name), "LIPID");
    EXPECT_EQ(g.TextMatrix(4, col::Name), "");
    EXPECT_EQ(f->txt("LBLTOT").Text(), "650.00");
  }
}

// Another desk deletes the bill after it was found here: the rewrite is
// refused and writes nothing back, and nothing is printed.
TEST_F(BillRevision, ABillDeletedElsewhereIsNotWrittenBack) {
  FRMBILLE* f = open(screens::FRMBILLE);
  unlock();
  find(*f, "15");
  ASSERT_EQ(f->loadedBill(), 1);
  {
    data::ScreenDb other;
    ASSERT_TRUE(DeleteBill(other, 1).found());
  }
  click(f->cmd("Command6"));
  EXPECT_EQ(takeMessages(), std::vector<std::string>{kNoBillToResave});
  EXPECT_EQ(count("SELECT COUNT(*) FROM SALES WHERE BILL_NO = 1"), 0);
  EXPECT_EQ(count("SELECT COUNT(*) FROM DSALE WHERE BILL_NO = 1"), 0);
  EXPECT_FALSE(report::isLoaded("RPTBILL"));
  EXPECT_EQ(f->loadedBill(), 1);
}

// A line changed or taken off, then PRINT or PRINT PREVIEW clicked without
// Enter through the discount and payment boxes (or with the quantity still in
// the cell editor): the net, due and refund stored and printed are the lines'
// own, with the receipt taken since counted.
TEST_F(BillRevision, AClickedPrintStoresTheFiguresOfTheLines) {
  struct Case {
    const char* what;
    std::function<void(FRMBILLE&)> change;
    const char* button;
    double gross, net, due, refund;
    double shownGross = 0;  // the total shown before the click, when not `gross`
  };
  const Case cases[] = {
      {"LIPID's QTY to 2", [this](FRMBILLE& f) { typeQty(f, 2, "2"); }, "Command6", 2250, 2200, 1000, 0},
      {"LIPID's QTY 2 left in the editor", [this](FRMBILLE& f) { typeQty(f, 2, "2", true); }, "Command3", 2250, 2200,
       1000, 0, 1650},
      {"LFT taken off",
       [](FRMBILLE& f) {
         auto& g = f.grid("MF2");
         g.SetFocus();
         g.setRow(3);
         g.setCol(col::Name);
         press(keys::F7);
       },
       "Command3", 950, 900, 0, 300},
  };
  int ref = 40;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // CBC 350 + LIPID 600 + LFT 700, discount 50, paid 1000, then 200 received.
    const std::string refText = std::to_string(++ref);
    Bill b;
    b.billNo = ref;
    b.billDate = kDay;
    b.ref = refText;
    b.name = "RAM";
    b.sample = "GENERAL";
    b.discountTyped = 50;
    b.paid = 1000;
    b.total = 1650;
    b.lines = ReadLines({line("CBC", "350", "4"), line("LIPID", "600", "5"), line("LFT", "700", "6")});
    {
      data::ScreenDb s;
      SaveOptions o;
      o.time = "10:00:00";
      o.today = kDay;
      SaveBill(s, b, o);
      Receipt r;
      r.billDate = r.collectionDate = {2026, 3, 7};
      r.ref = ReadReceiptRef(refText);
      r.refText = refText;
      r.billNo = ref;
      r.paid = 200;
      SaveReceipt(s, r);
    }

    FRMBILLE* f = open(screens::FRMBILLE);
    if (!f->unlocked()) unlock();
    find(*f, refText);
    ASSERT_EQ(f->loadedBill(), ref);
    EXPECT_EQ(Num(f->lbl("lbldue").Caption()), 400);
    c.change(*f);
    EXPECT_EQ(Num(f->txt("LBLTOT").Text()), c.shownGross ? c.shownGross : c.gross);
    EXPECT_EQ(Num(f->lbl("lbldue").Caption()), 400);  // the totals line waits for Enter
    click(f->cmd(c.button));
    EXPECT_EQ(takeMessages(), std::vector<std::string>{});

    const std::string where = " WHERE BILL_NO = " + std::to_string(ref);
    const Rows bill = rows("SELECT * FROM DSALE" + where);
    ASSERT_EQ(bill.size(), 1u);
    EXPECT_EQ(Num(bill[0].at("GROSS")), c.gross);
    EXPECT_EQ(Num(bill[0].at("NET_AMOUNT")), c.net);
    EXPECT_EQ(Num(bill[0].at("DUES")), c.due);
    EXPECT_EQ(Num(bill[0].at("amt_refund")), c.refund);
    for (const Row& l : rows("SELECT * FROM SALES" + where)) {
      EXPECT_EQ(Num(l.at("TOT_AMT")), c.gross);
      EXPECT_EQ(Num(l.at("DUE_AMT")), c.due);
      EXPECT_EQ(Num(l.at("DISCOUNT")), 50);
    }
    // Printed as stored.
    ASSERT_TRUE(report::isLoaded("RPTBILL"));
    const report::PageModel m = report::get("RPTBILL").render();
    auto text = [&](const char* name) {
      const report::Item* it = m.pages.empty() ? nullptr : m.pages.front().first(name);
      return it ? it->text : std::string("<none>");
    };
    EXPECT_EQ(Num(text("lbldistot")), c.net);
    EXPECT_EQ(text("lbldr"), c.due > 0 ? "Amount Due" : "Amount to be Refund");
    EXPECT_EQ(Num(text("lbldrm")), c.due > 0 ? c.due : c.refund);
    f->Unload();
    report::unloadAll();
  }
}

// A bill stored with most columns Null (as an older program left it): a
// modify that changes nothing writes nothing, and one that changes the name
// changes the name and the stamp of the save, every Null column staying Null
// and the medical date unset.
TEST_F(BillRevision, AModifyChangesOnlyWhatWasChanged) {
  pf.exec("INSERT INTO SALES (BILL_NO, BILL_DT, WT_NAME, SL, ITEM, QTY, RATE, AMOUNT, TS_CODE, DREF, TOT_AMT, "
          "PAYMENT, DISCP, DISCOUNT, DUE_AMT, USER_NAME, TIME) VALUES (30, ?, 'OLD', 1, 'GLUCOSE', 1, 150, 150, '1', "
          "'30', 150, 100, 0, 0, 50, 'ADMIN', '09:00:00')",
          {db::Value(kDay)});
  pf.exec("INSERT INTO DSALE (BILL_NO, BILL_DT, NAME, GROSS, DISCOUNT, NET_AMOUNT, PAYMENT, DUES, DREF) "
          "VALUES (30, ?, 'OLD', 150, 0, 150, 100, 50, '30')",
          {db::Value(kDay)});
  const Rows lines = rows("SELECT * FROM SALES WHERE BILL_NO = 30");
  const Rows bill = rows("SELECT * FROM DSALE WHERE BILL_NO = 30");
  const long nulls = count("SELECT COUNT(*) FROM SALES WHERE BILL_NO = 30 AND M_DT IS NULL AND DSAMP IS NULL "
                           "AND DMBN IS NULL AND D_COL_CH IS NULL AND TEST_PLACE IS NULL AND CPER IS NULL");
  ASSERT_EQ(nulls, 1);

  FRMBILLE* f = open(screens::FRMBILLE);
  unlock();
  find(*f, "30");
  ASSERT_EQ(f->loadedBill(), 30);
  ASSERT_EQ(focusedName(), "TXTSAMP");
  enter();  // the empty patient type walked over
  EXPECT_EQ(focusedName(), "txtmr");
  click(f->cmd("Command3"));  // PRINT
  EXPECT_EQ(takeMessages(), std::vector<std::string>{});
  EXPECT_EQ(printed, std::vector<std::string>{"RPTBILL"});
  EXPECT_EQ(rows("SELECT * FROM SALES WHERE BILL_NO = 30"), lines);
  EXPECT_EQ(rows("SELECT * FROM DSALE WHERE BILL_NO = 30"), bill);

  f->txt("txtname").setText("NEW");
  click(f->cmd("Command3"));
  EXPECT_EQ(takeMessages(), std::vector<std::string>{});
  Rows after = rows("SELECT * FROM SALES WHERE BILL_NO = 30");
  ASSERT_EQ(after.size(), 1u);
  EXPECT_EQ(after[0].at("WT_NAME"), "NEW");
  EXPECT_EQ(after[0].at("USER_NAME"), "DESK2");
  for (const char* c : {"WT_NAME", "USER_NAME", "USER_TYPE", "TIME"}) after[0][c] = lines[0].at(c);
  EXPECT_EQ(after, lines);
  Rows afterBill = rows("SELECT * FROM DSALE WHERE BILL_NO = 30");
  ASSERT_EQ(afterBill.size(), 1u);
  EXPECT_EQ(afterBill[0].at("NAME"), "NEW");
  for (const char* c : {"NAME", "BILL_TIME"}) afterBill[0][c] = bill[0].at(c);
  EXPECT_EQ(afterBill, bill);
  EXPECT_EQ(count("SELECT COUNT(*) FROM SALES WHERE BILL_NO = 30 AND M_DT IS NULL AND DSAMP IS NULL "
                  "AND DMBN IS NULL AND D_COL_CH IS NULL AND TEST_PLACE IS NULL AND CPER IS NULL"),
            1);
}

// The header walked with Enter from the patient type to the doctor keeps
// every box as the bill holds it; a change elsewhere is stored with the
// bill's patient type on every line.
TEST_F(BillRevision, WalkingTheHeaderKeepsThePatientType) {
  FRMBILLE* f = open(screens::FRMBILLE);
  unlock();
  find(*f, "15");
  const Rows before = rows("SELECT * FROM SALES WHERE BILL_NO = 1 ORDER BY SL");
  ASSERT_EQ(focusedName(), "TXTSAMP");
  for (int i = 0; i < 10 && focusedName() != "TXTINV"; ++i) enter();
  ASSERT_EQ(focusedName(), "TXTINV");
  EXPECT_EQ(f->txt("TXTSAMP").Text(), "GENERAL");
  EXPECT_EQ(f->txt("txtyfm").Text(), "Yrs./M");
  EXPECT_FALSE(f->changed());
  f->txt("txtname").setText("RAM K");
  click(f->cmd("Command3"));  // PRINT
  EXPECT_EQ(takeMessages(), std::vector<std::string>{});
  const Rows after = rows("SELECT * FROM SALES WHERE BILL_NO = 1 ORDER BY SL");
  ASSERT_EQ(after.size(), before.size());
  for (size_t i = 0; i < after.size(); ++i) {
    EXPECT_EQ(after[i].at("WT_NAME"), "RAM K");
    for (const char* c : {"DSAMP", "AGE", "SEX", "S_NAME", "DUHID"}) EXPECT_EQ(after[i].at(c), before[i].at(c)) << c;
  }
}

// Another desk takes a dues payment of 100 while bill 1 (650 with a charge
// of 40, paid 300: due 390) is on a revision screen. What the screen then
// shows and prints of the bill's money is what the bill stores, whether the
// bill was changed here or not.
TEST_F(BillRevision, AReceiptTakenMeanwhileIsCountedInWhatIsShownAndPrinted) {
  struct Case {
    const char* what;
    std::string_view screen;
    bool changeUrea;     // UREA's QTY to 2 (total 850)
    const char* button;  // clicked after the receipt
    double due;
  };
  const Case cases[] = {
      {"modify, nothing changed, PRINT", screens::FRMBILLE, false, "Command3", 290},
      {"modify, nothing changed, PRINT PREVIEW", screens::FRMBILLE, false, "Command6", 290},
      {"modify, UREA twice, PRINT", screens::FRMBILLE, true, "Command3", 490},
      {"cancel screen, PRINT PREVIEW", screens::rm, false, "Command6", 290},
  };
  int ref = 50;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string refText = std::to_string(++ref);
    save(ref, refText, {line("GLUCOSE", "150", "1"), line("UREA", "200", "2"), line("LIPID", "300", "3")});
    FRMBILLE* f = open(c.screen);
    if (!f->unlocked()) unlock();
    if (c.screen == screens::rm) {
      f->txt("txtkot").SetFocus();
      f->txt("txtkot").setText("");
      type(std::to_string(ref));
      enter();
    } else {
      find(*f, refText);
    }
    ASSERT_EQ(f->loadedBill(), ref);
    ASSERT_EQ(f->lbl("lbldue").Caption(), "390");
    if (c.changeUrea) typeQty(*f, 2, "2");
    {
      data::ScreenDb s;
      Receipt r;
      r.billDate = r.collectionDate = kDay;
      r.ref = ReadReceiptRef(refText);
      r.refText = refText;
      r.billNo = ref;
      r.paid = 100;
      SaveReceipt(s, r);
    }
    click(f->cmd(c.button));
    EXPECT_EQ(takeMessages(), std::vector<std::string>{});
    const std::string where = " WHERE BILL_NO = " + std::to_string(ref);
    ASSERT_EQ(Num(pf.scalar("SELECT DUES FROM DSALE" + where).toText()), c.due);
    EXPECT_EQ(Num(pf.scalar("SELECT MAX(DUE_AMT) FROM SALES" + where).toText()), c.due);

    ASSERT_TRUE(report::isLoaded("RPTBILL"));
    const report::PageModel m = report::get("RPTBILL").render();
    auto text = [&](const char* name) {
      const report::Item* it = m.pages.empty() ? nullptr : m.pages.front().first(name);
      return it ? it->text : std::string("<none>");
    };
    EXPECT_EQ(text("lbldr"), "Amount Due");
    EXPECT_EQ(Num(text("lbldrm")), c.due);
    if (f->loadedBill()) {  // still on the screen
      EXPECT_EQ(Num(f->lbl("lbldue").Caption()), c.due);
      EXPECT_EQ(f->lbl("LBL_TOT_AMT_PAID").Caption(), "TOTAL AMOUNT PAID  Rs.400/=");
    }
    f->Unload();
    report::unloadAll();
  }
}

}  // namespace
