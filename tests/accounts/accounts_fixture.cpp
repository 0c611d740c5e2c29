#include "accounts_fixture.h"

#include <filesystem>

#include "data/schema.h"
#include "platform/sheet/sheet.h"
#include "support/libreoffice.h"

namespace tv::test {

namespace fs = std::filesystem;

namespace {
// Every column of a table Null, then the given ones.
data::Row rowOf(std::string_view table, const data::Row& set) {
  data::Row r;
  for (const auto& c : data::FindTable(table)->columns) {
    db::Value v;
    // A name in `set` that matches no column is dropped without a word, and a name given twice
    // keeps its last value.
    for (const auto& [k, x] : set)
      if (k == c.name) v = x;
    r.emplace_back(c.name, v);
  }
  return r;
}
}  // namespace

AccountsTest::AccountsTest() : screen(forms::FormSpec("SALE REGISTER", 0, 0, 9000, 6000)) {
  sheet::setOutputFolder(folder.file("shown"));
  // The result is read at each launch, so a test that sets `desktop` to false acts as a machine
  // where no spreadsheet program starts.
  sheet::setLauncher([this](const std::string& p) {
    launched.push_back(p);
    return desktop;
  });
  SETTINGS_RECORD.D_COMP_NAME = "CITY LAB";
}

AccountsTest::~AccountsTest() {
  // The launcher holds a pointer to this fixture and must not outlive it.
  sheet::setLauncher({});
  sheet::setOutputFolder({});
}

void AccountsTest::add(const FixtureBill& b) const {
  db::Connection cn;
  folder.open(cn);
  int sl = 0;
  // Braced lists are evaluated left to right, so ++sl takes effect before ITEM is built: the first
  // line gets SL 1 and "TEST 1". A bill without lines stores nothing.
  for (const SaleLine& l : b.lines)
    data::InsertRow(cn, "SALES",
                    rowOf("SALES", {{"BILL_NO", b.no},
                                    {"BILL_DT", b.date},
                                    {"WT_NAME", b.name},
                                    {"SL", ++sl},
                                    {"ITEM", "TEST " + std::to_string(sl)},
                                    {"AMOUNT", l.amount},
                                    {"DR_NAME", b.doctor},
                                    {"RPT_REM", b.remark},
                                    {"USER_NAME", b.user},
                                    {"PAYMENT", b.payment},
                                    {"DISCOUNT", b.discount},
                                    {"DREF", b.ref},
                                    {"AGE", b.age},
                                    {"SEX", b.sex},
                                    {"DUHID", b.uhid},
                                    {"DMBN", b.mobile},
                                    {"D_SALES_PER", b.salesPerson},
                                    {"TEST_PLACE", l.place.empty() ? db::Value(" ") : db::Value(l.place)}}));
  cn.Close();
}

void AccountsTest::add(const FixtureReceipt& r) const {
  folder.insert("RECEIVE", rowOf("RECEIVE", {{"NAME", r.name},
                                             {"DUES_RECE", r.amount},
                                             {"REC_DT", r.date},
                                             {"DREC_NO", r.billNo},
                                             {"DREF", r.ref}}));
}

// Stores one purchase line per call; the caller numbers the lines through `sl`.
void AccountsTest::add(const FixturePurchase& p) const {
  folder.insert("PUR", rowOf("PUR", {{"BILL_NO", p.billNo},
                                     {"BILL_DT", p.date},
                                     {"WT_NAME", p.party},
                                     {"SL", p.sl},
                                     {"ITEM", p.item},
                                     {"AMOUNT", p.amount}}));
}

void AccountsTest::billWiseTemplate() const {
  sheet::NewSheet s;
  s.sheetName = "BILLS";
  s.columns = {{2, 10, "", false}, {4, 30, "", false}};
  sheet::WriteNewWorkbook(folder.file("AS29.xlsx"), s);
}

ReadBack AccountsTest::libreOffice(const std::string& workbook) const {
  ReadBack r;
  std::string error;
  // A failed read does not end the test here; it goes on with whatever rows were read.
  EXPECT_TRUE(ReadWithLibreOffice(workbook, r.rows, error)) << error;
  return r;
}

size_t AccountsTest::savedCopies() const {
  std::error_code ec;
  // Iterating a folder that does not exist would throw, so a missing one counts as no copies.
  if (!fs::exists(folder.file("shown"), ec)) return 0;
  size_t n = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(folder.file("shown"))) ++n;
  return n;
}

}  // namespace tv::test
