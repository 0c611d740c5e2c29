// Dues collection apart from the screen: the balance line, the line total,
// finding a saved bill, and the one-transaction receipt save, also with two
// programs collecting on one bill.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "billing/duescore.h"
#include "data/config.h"
#include "data/globals.h"
#include "dues_fixture.h"
#include "support/secondprocess.h"

using namespace tv;
using namespace tv::billing;
using namespace tv::test::dues;

namespace {

// Without stored money the balance is worked out from the boxes: total less discount gives the
// net, then what was paid before and the payment typed now come off. The usual row: 1000 - 100 =
// 900, then 900 - 500 - 200 - 150 = 50. An overpayment shows here as a negative balance.
TEST(DuesSuncal, BalanceFromTotalDiscountAndWhatWasPaid) {
  struct Case {
    const char* what;
    int32_t total;
    const char* disc;
    const char* paid;
    // Their sum is the first figure of the caption: 500 + 200 gives "Rs.700+150" when 150 is
    // typed.
    int32_t atBilling, earlier;
    int32_t net, balance;
    const char* caption;  // the end of the paid-so-far caption
    const char* lbldisamt;
    // Set for a negative figure only. Letters and an empty box count as 0 too, but ask for no
    // reset.
    bool resetDisc, resetPaid;
  };
  const Case cases[] = {
      {"usual", 1000, "100", "150", 500, 200, 900, 50, "Rs.700+150", "100.00", false, false},
      {"overpaid", 1000, "100", "250", 500, 200, 900, -50, "Rs.700+250", "100.00", false, false},
      {"empty discount", 1000, "", "0", 0, 0, 1000, 1000, "Rs.0+0", ".00", false, false},
      {"negative discount", 1000, "-5", "0", 0, 0, 1000, 1000, "Rs.0+0", "", true, false},
      {"half payment", 1000, "0", "100.5", 500, 0, 1000, 400, "Rs.500+100.5", ".00", false, false},
      {"letters", 1000, "0", "abc", 500, 0, 1000, 500, "Rs.500+0", ".00", false, false},
      {"negative payment", 1000, "0", "-100", 500, 0, 1000, 500, "Rs.500+0", ".00", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const DuesTotals t = DuesSuncal({c.total, c.disc, c.paid, c.atBilling, c.earlier});
    EXPECT_EQ(t.net, c.net);
    EXPECT_EQ(t.balance, c.balance);
    EXPECT_EQ(t.lbldue, std::to_string(c.balance));
    EXPECT_EQ(t.paidCaption, std::string("TOTAL AMOUNT PAID  ") + c.caption);
    EXPECT_EQ(t.lbldisamt, c.lbldisamt);
    EXPECT_EQ(t.resetDiscount, c.resetDisc);
    EXPECT_EQ(t.resetPaid, c.resetPaid);
  }
  // This label carries two decimals, while lbldue above is the plain whole number.
  EXPECT_EQ(DuesSuncal({1000, "100", "0", 0, 0}).LBLDISTOT, "900.00");
}

// A loaded bill: the net holds the charge and the stored discount amount, and
// the balance is the stored due less the payment as a receipt stores it,
// whatever the discount box shows.
TEST(DuesSuncal, LoadedBillBalanceIsItsStoredDueLessThePayment) {
  struct Case {
    const char* what;
    // In the order total, discount, charge, due. The net is total less discount plus charge, so
    // {430, 0, 50, 480} gives 430 - 0 + 50 = 480.
    StoredMoney stored;
    const char *disc, *paid;
    int32_t net, balance;
    const char* lbldisamt;
  };
  // In the half payment row 100.5 becomes 100 before it is taken off: 501 - 100 = 401. Rounding
  // after the subtraction would make 400.5 into 400. In the percentage row the stored 98 is used
  // and not the "10" in the box: 980 - 98 = 882, and 382 - 300 = 82.
  const Case cases[] = {
      {"charge", {430, 0, 50, 480}, "0", "0", 480, 480, ".00"},
      {"charge, earlier receipt", {430, 0, 50, 180}, "0", "180", 480, 0, ".00"},
      {"percentage in the box", {980, 98, 0, 382}, "10", "300", 882, 82, "98.00"},
      {"half payment stored to even", {1000, 0, 0, 501}, "0", "100.5", 1000, 401, ".00"},
      {"negative payment", {1000, 0, 0, 500}, "0", "-100", 1000, 500, ".00"},
      {"overpaid", {430, 0, 50, 50}, "0", "60", 480, 50, ".00"},  // not taken
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The 100 and 200 paid before only reach paidBefore. They must not come off the balance again,
    // since the stored due already allows for them: the first row stays at 480, not 180.
    const DuesTotals t = DuesSuncal({c.stored.total, c.disc, c.paid, 100, 200, c.stored});
    EXPECT_EQ(t.net, c.net);
    EXPECT_EQ(NetOf(c.stored), c.net);
    EXPECT_EQ(t.balance, c.balance);
    EXPECT_EQ(t.lbldue, std::to_string(c.balance));
    EXPECT_EQ(t.lbldisamt, c.lbldisamt);
    EXPECT_EQ(t.paidBefore, 300);
    // The row's name decides what is expected, so renaming "overpaid" changes the check. Unlike
    // the case without stored money, the balance stays at the due of 50 and does not go below 0.
    EXPECT_EQ(t.overpaid, std::string_view(c.what) == "overpaid");
  }
}

TEST(DuesTotcal, PositiveAmountsCountOthersAreSkipped) {
  const std::vector<std::string> amounts{"", "100", "", "-20", "50.5"};
  // DuesTotcal is given no row count, so a row past the end must answer with an empty string,
  // which is skipped.
  auto at = [&](int r) { return r < int(amounts.size()) ? amounts[size_t(r)] : std::string(); };
  const DuesLineTotal t = DuesTotcal(at);
  EXPECT_TRUE(t.counted);
  EXPECT_EQ(t.total, 150);  // 150.5 rounds to even
  // With no positive amount in any row nothing is counted, which the caller can tell from a total
  // by this flag.
  EXPECT_FALSE(DuesTotcal([](int) { return std::string("-3"); }).counted);
}

// The dues screen's boxes as typed.
struct Boxes {
  // TXTRDT is the bill date and TXTRDT1 the collection date. The designated initializers below
  // need the fields named in this order, so reordering them breaks the build.
  std::string TXTRDT, TXTRDT1, TXTREF, txtkot, txtname, txtpay;
  bool refByDate = false;
};

// The boxes read as the screen reads them, in the order of its refusals.
Receipt readBoxes(const Boxes& b) {
  Receipt r;
  r.ref = ReadReceiptRef(b.TXTREF);
  r.collectionDate = ReadCollectionDate(b.TXTRDT1);
  r.billNo = ReadReceiptBillNo(b.txtkot);
  r.billDate = ReadReceiptBillDate(b.TXTRDT);
  r.paid = ReadAmountPaid(b.txtpay);
  // The text is kept beside the number read from it: "7" is held as 7.0 in ref and as "7" here.
  r.refText = b.TXTREF;
  r.name = b.txtname;
  r.refByDate = b.refByDate;
  return r;
}

class DuesStore : public ::testing::Test {
 protected:
  // The boxes after loading bill 12 and typing a payment.
  Boxes form(const std::string& paid, const std::string& ref = "7", const std::string& billNo = "12") {
    // The bill date is that of bill 12, and the collection date is two days later, so a receipt
    // that mixed up the two would show.
    return {.TXTRDT = "07/03/2026", .TXTRDT1 = "09/03/2026", .TXTREF = ref, .txtkot = billNo,
            .txtname = "RAVI KUMAR", .txtpay = paid};
  }
  // The date counts only with byDate. The default of 7 March does not stop a plain find("7") from
  // returning a bill dated 5 March further down.
  std::optional<DuesBill> find(const std::string& ref, bool byDate = false,
                               std::optional<rt::Date> d = rt::Date{2026, 3, 7}) {
    db::Connection cn;
    pf.open(cn);
    // The reference must be one that DuesRef accepts, since its result is dereferenced unchecked;
    // "" or "abc" must be tested on DuesRef itself.
    auto b = FindDuesBill(cn, *DuesRef(ref), byDate, d);
    cn.Close();
    return b;
  }
  StoredReceipt save(const Boxes& f) {
    data::ScreenDb db;
    return SaveReceipt(db, readBoxes(f));
  }

  test::ProgramFolder pf;
};

TEST_F(DuesStore, FindsTheSavedBillWithItsLinesAndReceipts) {
  saveBill({});
  saveBill({.billNo = "13", .ref = "8", .name = "OTHER"});
  auto b = find("007");  // the reference is compared as a number
  ASSERT_TRUE(b);
  EXPECT_EQ(b->billNo, "12");
  EXPECT_EQ(b->wtName, "RAVI KUMAR");
  EXPECT_EQ(b->billDt, (rt::Date{2026, 3, 7}));
  EXPECT_EQ(b->money.total, 980);
  // 980 less the 500 paid at billing. Later receipts are summed apart in received, while payment
  // stays the amount paid at billing.
  EXPECT_EQ(b->money.due, 480);
  EXPECT_EQ(b->payment, 500);
  EXPECT_EQ(b->received, 0);
  EXPECT_FALSE(b->cancelled);
  ASSERT_EQ(b->lines.size(), 2u);
  EXPECT_EQ(b->lines[1][1], "LIVER FUNCTION TEST");
  EXPECT_EQ(b->lines[1][4], "630");
  EXPECT_EQ(b->lines[1][9], "10");

  save(form("300"));
  save(form("100"));
  // 300 + 100, together still within the due of 480.
  EXPECT_EQ(find("7")->received, 400);
  EXPECT_FALSE(DuesRef(""));
  EXPECT_FALSE(DuesRef("abc"));
  EXPECT_FALSE(DuesRef("0"));
}

TEST_F(DuesStore, ReferencesByDateFindOnlyThatDaysBill) {
  saveBill({});
  saveBill({.billNo = "20", .ref = "7", .date = "08/03/2026", .name = "NEXT DAY"});
  EXPECT_EQ(find("7", true, rt::Date{2026, 3, 8})->wtName, "NEXT DAY");
  EXPECT_EQ(find("7", true, rt::Date{2026, 3, 7})->wtName, "RAVI KUMAR");
  // By date but with no date given, nothing is found; the search does not fall back to the highest
  // bill number.
  EXPECT_FALSE(find("7", true, std::nullopt));
  EXPECT_FALSE(find("7", true, rt::Date{2026, 3, 9}));
  // Collected on the second day's bill only.
  Boxes f = form("100", "7", "20");
  f.TXTRDT = "08/03/2026";
  f.refByDate = true;
  save(f);
  // 480 - 100, while bill 12 with the same reference keeps its 480.
  EXPECT_EQ(dueOf(pf, 20), "380");
  EXPECT_EQ(dueOf(pf, 12), "480");
}

TEST_F(DuesStore, WithoutADateTheHighestBillNumberOfTheReferenceIsFound) {
  // Bill 30 is dated before bill 12 and stored first; the number decides.
  saveBill({.billNo = "30", .ref = "07", .date = "05/03/2026", .name = "HIGHEST",
            .lines = {saleLine("A FIRST", "100"), saleLine("B SECOND", "200"), saleLine("C THIRD", "300")}});
  saveBill({});
  saveBill({.billNo = "40", .ref = "8", .name = "OTHER REFERENCE"});
  // Turns line numbers 1, 2, 3 into 3, 2, 1, so the line stored last must now come first.
  pf.exec("UPDATE SALES SET SL = 4 - SL WHERE BILL_NO = 30");  // stored out of line order
  auto b = find("7");
  ASSERT_TRUE(b);
  EXPECT_EQ(b->billNo, "30");
  EXPECT_EQ(b->wtName, "HIGHEST");
  ASSERT_EQ(b->lines.size(), 3u);
  EXPECT_EQ(b->lines[0][1], "C THIRD");
  EXPECT_EQ(b->lines[2][1], "A FIRST");
  EXPECT_FALSE(find("9"));

  // A reference whose bills carry no number: its lines as before, by line number.
  pf.exec("UPDATE SALES SET BILL_NO = NULL WHERE BILL_NO = 40");
  b = find("8");
  ASSERT_TRUE(b);
  EXPECT_EQ(b->wtName, "OTHER REFERENCE");
  EXPECT_EQ(b->lines.size(), 2u);
}

TEST_F(DuesStore, TheLookUpsReadThroughIndexes) {
  const db::Value ref(7.0), day(rt::Date{2026, 3, 7});
  // In SQLite the unary plus in ORDER BY +BILL_NO keeps that term from being served by an index,
  // so the WHERE terms decide which index is used.
  const struct {
    std::string sql;
    std::vector<db::Value> params;
    const char* index;
  } cases[] = {
      {"SELECT MAX(BILL_NO) AS M FROM SALES WHERE VAL(DREF) = ?", {ref}, "IX_SALES_VALDREF_BILL_NO"},
      {"SELECT * FROM SALES WHERE VAL(DREF) = ? AND BILL_NO = ? ORDER BY +BILL_NO DESC, SL", {ref, db::Value(12)},
       "IX_SALES_VALDREF_BILL_NO"},
      {"SELECT * FROM SALES WHERE VAL(DREF) = ? AND BILL_DT = ? ORDER BY +BILL_NO DESC, SL", {ref, day},
       "IX_SALES_BILL_DT_VALDREF"},
  };
  for (const auto& c : cases) {
    const std::string plan = pf.plan(c.sql, c.params);
    // A search of the index, never a scan of the table or of a whole index.
    EXPECT_NE(plan.find("SEARCH"), std::string::npos) << c.sql << "\n" << plan;
    // SQLite lists the columns it searches by in brackets after the index name. Asking for " ("
    // also keeps a longer index name with the same beginning from matching.
    EXPECT_NE(plan.find(std::string("INDEX ") + c.index + " ("), std::string::npos) << c.sql << "\n" << plan;
    EXPECT_EQ(plan.find("SCAN"), std::string::npos) << c.sql << "\n" << plan;
  }
}

TEST_F(DuesStore, EachPaymentIsARowAndTheDueGoesDownFromWhatIsStored) {
  saveBill({});
  ASSERT_EQ(dueOf(pf, 12), "480");
  StoredReceipt r = save(form("300"));
  EXPECT_EQ(r.dueBefore, 480);
  EXPECT_EQ(r.due, 180);
  EXPECT_EQ(dueOf(pf, 12), "180");
  auto rs = rows(pf, "SELECT * FROM RECEIVE");
  ASSERT_EQ(rs.size(), 1u);
  const std::map<std::string, std::string> want{
      {"BL_DT", "07-03-2026"}, {"NAME", "RAVI KUMAR"}, {"BL_TOT", "980"},      {"BL_DISC", "0"},
      {"BL_NET", "980"},       {"DUES_RECE", "300"},   {"BL_DUE", "180"},      {"REC_DT", "09-03-2026"},
      {"DREC_NO", "12"},       {"DREF", "7"}};
  // The whole row is compared, so a column added to RECEIVE must be added above as well. BL_DUE is
  // the due after this payment: 480 - 300 = 180.
  EXPECT_EQ(rs[0], want);
  // A form still showing the due of before (another desk took 300 meanwhile)
  // does not put it back: 180 less 180.
  r = save(form("180.5"));
  EXPECT_EQ(r.paid, 180);  // halves to even
  EXPECT_EQ(dueOf(pf, 12), "0");
  EXPECT_EQ(receipts(pf), 2);
  // Nothing is taken beyond the due: no row, no negative due.
  try {
    save(form("50"));
    // Does not end the test, so the due and the receipt count below are checked even if the
    // payment was taken.
    ADD_FAILURE() << "a payment beyond the due was taken";
  } catch (const SaveRefusal& e) {
    EXPECT_EQ(e.what(), OverpaidMessage(0, 50));
    // Spelled out in full because the line above builds its expectation with the same function and
    // would not notice a changed wording.
    EXPECT_EQ(e.what(), std::string("AMOUNT PAID RS. 50 IS MORE THAN THE DUE OF RS. 0. THE PAYMENT IS NOT SAVED"));
  }
  EXPECT_EQ(dueOf(pf, 12), "0");
  EXPECT_EQ(receipts(pf), 2);
}

TEST_F(DuesStore, RefusedPaymentsWriteNothing) {
  saveBill({});
  saveBill({.billNo = "14", .ref = "9"});
  pf.exec("UPDATE SALES SET RPT_REM = 'CANCELLED', AMOUNT = 0 WHERE BILL_NO = 14");
  struct Case {
    const char* what;
    Boxes f;
    std::string message;
  };
  Boxes noDate = form("300");
  // What the masked date box holds when nothing has been typed.
  noDate.TXTRDT1 = "  /  /    ";
  Boxes badBillDate = form("300");
  badBillDate.TXTRDT = "31/02/2026";
  Boxes impossibleDate = form("300");
  impossibleDate.TXTRDT1 = "31/02/2026";
  // The save refuses what DuesSuncal only counts as 0 while typing: letters and a negative amount
  // are errors here. The upper limit is the largest 32-bit signed integer.
  const std::string paidRange = std::string("AMOUNT PAID SHOULD BE A NUMBER FROM 0 TO 2147483647") + kPaymentNotSaved;
  const Case cases[] = {
      {"no bill of that reference", form("300", "55"), kNoBillForPayment},
      {"reference of another bill", form("300", "9", "12"), kNoBillForPayment},
      {"cancelled bill", form("300", "9", "14"), kBillCancelled},
      {"reference 0", form("300", "0"), kInvalidRef},
      {"reference with letters", form("300", "7abc"), kInvalidRef},
      {"no collection date", noDate, kBadCollectionDate},
      {"impossible collection date", impossibleDate, kBadCollectionDate},
      {"bill date", badBillDate, kBadBillDate},
      {"amount past the range", form("99999999999"), paidRange},
      {"amount 1e39", form("1e39"), paidRange},
      {"amount -3", form("-3"), paidRange},
      {"amount as SQL", form("0; DELETE FROM RECEIVE"), paidRange},
      {"amount in Devanagari", form("\xE0\xA5\xA7\xE0\xA5\xA6\xE0\xA5\xA6"), paidRange},
      {"amount in full-width digits", form("\xEF\xBC\x91\xEF\xBC\x90\xEF\xBC\x90"), paidRange},
      {"a date as the amount", form("31/02/2026"), paidRange},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      save(c.f);
      ADD_FAILURE() << "stored";
    } catch (const SaveRefusal& e) {
      EXPECT_EQ(e.what(), c.message);
    }
    EXPECT_EQ(receipts(pf), 0);
    EXPECT_EQ(dueOf(pf, 12), "480");
    // A refusal must also leave no statement group open, or the next row would start inside it.
    EXPECT_FALSE(db::pool::GroupOpen());
  }
}

TEST_F(DuesStore, AFailedDueUpdateTakesTheReceiptBack) {
  saveBill({});
  // ABORT in SQLite undoes only the failing statement and leaves the transaction open. A receipt
  // inserted before it is gone only if the save rolls back the whole transaction.
  pf.exec("CREATE TRIGGER NO_DUE BEFORE UPDATE OF DUE_AMT ON SALES BEGIN SELECT RAISE(ABORT, 'refused'); END");
  EXPECT_THROW(save(form("300")), db::DbError);
  EXPECT_EQ(receipts(pf), 0);
  EXPECT_EQ(dueOf(pf, 12), "480");
}

// Two programs on one data file, each loading bill 12 and collecting 10 on it
// in every round, both having loaded before either saved.
const char* kDuesHelperEnv = "TV_DUES_HELPER";
// Both programs together collect 2 * 15 * 10 = 300, which must stay below the due of 980 or
// payments would be refused as overpaid.
constexpr int kRounds = 15;

// Neither side returns before the other has arrived: each sends a byte, then waits for the
// other's. Writing first matters, as two sides that both read first would wait for ever. False
// means that the other end is gone or the pipe failed.
bool meet(int in, int out) {
  char c = 'x';
  return write(out, &c, 1) == 1 && read(in, &c, 1) == 1;
}

// One program's half of the test, run by both at once; returns how many rounds failed. Both must
// make the same number of meet calls, or one would pair up with the wrong step of the other.
int collectInRounds(int in, int out) {
  int failed = 0;
  for (int i = 0; i < kRounds; ++i) {
    try {
      data::ScreenDb db;
      std::optional<DuesBill> b;
      {
        data::StatementGroup g(db, data::DbKind::DataFile);
        b = FindDuesBill(db.cn, 7, false, std::nullopt);
        // The bill is held in b by now, and the group is closed before the meeting so that it is
        // not kept open while the other program saves.
        g.close();
      }
      if (!b) return failed + 1;
      const Boxes f{.TXTRDT = "07/03/2026", .TXTRDT1 = "09/03/2026", .TXTREF = "7", .txtkot = b->billNo,
                    .txtname = b->wtName, .txtpay = "10"};
      // Past this point both have loaded the same due, so whichever saves second works from an
      // outdated bill unless SaveReceipt reads the stored due again.
      if (!meet(in, out)) return failed + 1;
      SaveReceipt(db, readBoxes(f));
    } catch (const std::exception& e) {
      // A failed save is counted and the round still goes on to the meeting below, which keeps the
      // other program in step.
      ++failed;
      std::fprintf(stderr, "round %d: %s\n", i, e.what());
    }
    // Waits until both saves are over, so that the next round's load sees both payments.
    if (!meet(in, out)) return failed + 1;
  }
  return failed;
}

TEST(DuesHelper, CollectsInASecondProcess) {
  const char* spec = std::getenv(kDuesHelperEnv);
  // In an ordinary run the variable is not set and this test is skipped; it does its work only in
  // the process started by the test below.
  if (!spec) GTEST_SKIP() << "run by TwoProgramsCollectingOnOneBillEndWithTheRightDue";
  std::string s(spec);
  // The value is the database path, a bar and the password. The first bar splits it, so the
  // password may hold a bar but the path may not.
  const auto bar = s.find('|');
  SETTINGS_RECORD.D_DATA_FL = s.substr(0, bar);
  data::Secrets::instance().set(data::kDatabasePassword, s.substr(bar + 1));
  // The child reads the other program's bytes on descriptor 3 and writes its own on 4.
  EXPECT_EQ(collectInRounds(3, 4), 0);
}

TEST(DuesTwoPrograms, TwoProgramsCollectingOnOneBillEndWithTheRightDue) {
  test::ProgramFolder pf;
  saveBill({.paid = "0"});  // due 980
  // The filter runs only the helper test in the child, so it has to follow any renaming of
  // DuesHelper.
  test::SecondProcess child(std::string(kDuesHelperEnv) + "=" + pf.database() + "|" + pf.dbPassword(), "DuesHelper.*");
  ASSERT_TRUE(child.started());
  // This program's rounds run before finish, as the child cannot end its own without a partner to
  // meet.
  EXPECT_EQ(collectInRounds(child.in(), child.out()), 0);
  EXPECT_TRUE(child.finish()) << "the second program's payments failed";

  EXPECT_EQ(receipts(pf), 2 * kRounds);
  EXPECT_EQ(pf.scalar("SELECT SUM(DUES_RECE) FROM RECEIVE").toInt(), 2 * kRounds * 10);
  // 980 - 300 = 680. Had one payment overwritten the other's due, more than this would be left.
  EXPECT_EQ(dueOf(pf, 12), std::to_string(980 - 2 * kRounds * 10));
  // Each receipt holds the due after its own payment: all different.
  EXPECT_EQ(pf.scalar("SELECT COUNT(DISTINCT BL_DUE) FROM RECEIVE").toInt(), 2 * kRounds);
  EXPECT_EQ(pf.scalar("SELECT MIN(BL_DUE) FROM RECEIVE").toInt(), 980 - 2 * kRounds * 10);
}

}  // namespace

// The screen's boxes are read once into the payment the save stores.
TEST_F(DuesStore, BoxesAreReadOnceAsAPayment) {
  // No bill is saved in this test, so what is read can come only from the boxes.
  Boxes f = form("250", "7", "12");
  f.refByDate = true;
  const Receipt r = readBoxes(f);
  EXPECT_EQ(r.paid, 250);
  EXPECT_EQ(r.ref, 7.0);
  EXPECT_EQ(r.refText, "7");
  EXPECT_EQ(r.billNo, 12.0);
  EXPECT_EQ(r.billDate, (rt::Date{2026, 3, 7}));
  EXPECT_EQ(r.collectionDate, (rt::Date{2026, 3, 9}));
  EXPECT_EQ(r.name, "RAVI KUMAR");
  EXPECT_TRUE(r.refByDate);
}
