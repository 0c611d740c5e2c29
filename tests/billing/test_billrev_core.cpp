// Finding a bill by its reference as typed and its date, by its number, and
// deleting or cancelling one bill with what belongs to it.
#include <gtest/gtest.h>

#include "billing/billedit.h"
#include "data/connect.h"
#include "data/globals.h"
#include "support/fixture.h"

using namespace tv;
using namespace tv::billing;

namespace {

// The same day as the text "07/03/2026" used in SetUp, which is read day first; read month first
// it would be 3 July, and the look-ups by kDay would find nothing.
const rt::Date kDay{2026, 3, 7};

// Stores a bill of one line through SaveBill: total 150 with 100 paid at billing. The 100 comes
// back in the refund message of the cancel test, so the two must change together.
void save(int no, const std::string& ref, const std::string& date, const std::string& name) {
  BillLine l;
  l.name = "GLUCOSE";
  l.qty = 1;
  l.rate = 150;
  l.amount = 150;
  l.tsCode = "1";
  Bill f;
  f.billNo = no;
  f.billDate = ReadBillDate(date);
  f.ref = ref;
  f.name = name;
  f.paid = 100;
  f.total = 150;
  f.lines = {l};
  data::ScreenDb s;
  SaveOptions o;
  o.time = "10:00:00";
  o.today = kDay;
  SaveBill(s, f, o);
}

class BillRevisionCore : public ::testing::Test {
 protected:
  void SetUp() override {
    // Bills 1 and 4 share reference and day, bills 2 and 3 the reference only. Each look-up case
    // and each "only their bill" check below rests on these overlaps.
    save(1, "A15", "07/03/2026", "FIRST");
    save(2, "15", "07/03/2026", "SECOND");
    save(3, "15", "08/03/2026", "OTHER DAY");
    save(4, "A15", "07/03/2026", "SAME REF AND DAY");
  }
  std::optional<EditBill> byRef(const std::string& ref, rt::Date d) {
    data::ScreenDb s;
    data::StatementGroup g(s, data::DbKind::DataFile);
    auto b = LoadBillByRef(s.cn, ref, d);
    g.close();
    return b;
  }
  long count(const std::string& sql) { return long(pf.scalar(sql).toInt()); }
  test::ProgramFolder pf;
};

TEST_F(BillRevisionCore, ReferenceIsMatchedAsTypedOnTheBillDate) {
  const struct {
    const char* ref;
    rt::Date day;
    double bill;  // 0: none
  } cases[] = {
      {"15", kDay, 2},           {"15", {2026, 3, 8}, 3}, {"15", {2026, 3, 9}, 0},
      {"015", kDay, 0},          {"15 ", kDay, 0},        {" 15", kDay, 0},
      {"a15", kDay, 1},          // letter case does not count
      {"A15", kDay, 1},          // two bills share it: the smaller number, alone
      {"", kDay, 0},
  };
  for (const auto& c : cases) {
    const auto b = byRef(c.ref, c.day);
    // No saved bill has number 0, so 0 can stand for "nothing found" in the table.
    EXPECT_EQ(b ? b->billNo : 0, c.bill) << "'" << c.ref << "'";
    if (b) {
      // For "A15" this shows that the line of bill 4, with the same reference and day, is not
      // mixed into bill 1.
      EXPECT_EQ(b->lines.size(), 1u) << c.ref;
    }
  }
  data::ScreenDb s;
  data::StatementGroup g(s, data::DbKind::DataFile);
  EXPECT_EQ(LoadBillByNo(s.cn, 3)->WT_NAME, "OTHER DAY");
  EXPECT_FALSE(LoadBillByNo(s.cn, 9).has_value());
  g.close();
}

TEST_F(BillRevisionCore, DeleteAndCancelTouchOnlyTheirBill) {
  db::Connection cn;
  pf.open(cn);
  // Both bills have reference 15 and get the same three side rows, so only the bill number tells
  // them apart. A delete that went by reference would take the rows of bill 3 too.
  for (int no : {2, 3}) {
    cn.Execute("INSERT INTO PER_DT (REF_NO, REC_DT, BILL_NO) VALUES (15, ?, ?)", {db::Value(kDay), db::Value(no)});
    cn.Execute("INSERT INTO DNOTE_PER (DREF, BILL_NO) VALUES ('15', ?)", {db::Value(no)});
    cn.Execute("INSERT INTO RECEIVE (DREC_NO, DUES_RECE) VALUES (?, 20)", {db::Value(no)});
  }
  cn.Close();
  data::ScreenDb s;
  const DeleteResult d = DeleteBill(s, 2);
  EXPECT_EQ(DeletedMessage(d),
            "BILL DELETED: 1 TEST LINE(S), 1 RESULT LINE(S), 1 NOTE(S) AND 1 DUES RECEIPT(S)");
  EXPECT_EQ(d.bills, 1);
  // Counts cannot be negative, so a sum of 0 means that each table is empty of bill 2.
  EXPECT_EQ(count("SELECT COUNT(*) FROM SALES WHERE BILL_NO = 2") + count("SELECT COUNT(*) FROM DSALE WHERE BILL_NO = 2") +
                count("SELECT COUNT(*) FROM PER_DT WHERE BILL_NO = 2") +
                count("SELECT COUNT(*) FROM DNOTE_PER WHERE BILL_NO = 2") +
                count("SELECT COUNT(*) FROM RECEIVE WHERE DREC_NO = 2"),
            0);
  // Three side rows of bill 3, plus one SALES line each for the remaining bills 1, 3 and 4.
  EXPECT_EQ(count("SELECT COUNT(*) FROM PER_DT WHERE BILL_NO = 3") + count("SELECT COUNT(*) FROM RECEIVE WHERE DREC_NO = 3") +
                count("SELECT COUNT(*) FROM DNOTE_PER WHERE BILL_NO = 3") + count("SELECT COUNT(*) FROM SALES"),
            3 + 3);
  EXPECT_EQ(DeletedMessage(DeleteBill(s, 2)), kNoBillToDelete);

  // Cancelled by number whatever the reference; what was collected is to go back.
  const CancelResult c = CancelBillNo(s, 3);
  // Bill 3 had 100 paid when saved and 20 in the RECEIVE row inserted above, which gives the 120
  // to be refunded.
  EXPECT_EQ(c.lines, 1);
  EXPECT_EQ(c.received, 20);
  EXPECT_EQ(RefundMessage(c), "RS. 120 WAS COLLECTED ON THIS BILL (100 AT BILLING, 20 AS DUES): RS. 120 IS TO BE REFUNDED");
  EXPECT_EQ(pf.scalar("SELECT RPT_REM FROM SALES WHERE BILL_NO = 3").toText(), "CANCELLED");
  EXPECT_EQ(pf.scalar("SELECT DUES FROM DSALE WHERE BILL_NO = 3").toInt(), 0);
  // Counted over the whole table, so bills 1 and 4 are shown to be left uncancelled.
  EXPECT_EQ(count("SELECT COUNT(*) FROM SALES WHERE RPT_REM = 'CANCELLED'"), 1);
  EXPECT_FALSE(CancelBillNo(s, 2).found());
}

}  // namespace
