#pragma once
// A program folder with bills, receipts and purchase lines put in by column
// name, the forms layer in test mode, a stand-in for the sale register screen
// and the shown workbooks caught.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "data/connect.h"
#include "data/globals.h"
#include "platform/db/db.h"
#include "platform/forms/form.h"
#include "platform/forms/testing.h"
#include "support/fixture.h"

namespace tv::test {

struct SaleLine {
  float amount = 0;
  std::string place{};  // "OUTSIDE" or empty
};
struct FixtureBill {
  double no = 0;
  rt::Date date;
  std::string ref, name;
  std::vector<SaleLine> lines;
  db::Value discount = 0.0f, payment = 0;
  std::string remark = " ";
  std::string user = "MANAGER";
  db::Value age = "35", sex = "Yrs./M", salesPerson{};
  std::string mobile{}, doctor{}, uhid{};
};
struct FixtureReceipt {
  double billNo = 0;
  std::string ref;
  rt::Date date;
  std::string name;
  db::Value amount;
};
struct FixturePurchase {
  double billNo = 0;
  rt::Date date;
  std::string party, item;
  db::Value amount;
  int sl = 1;
};

// CSV rows of a workbook read back by LibreOffice; a cell past a row's end is empty.
struct ReadBack {
  std::vector<std::vector<std::string>> rows;
  std::string at(size_t row, size_t col) const {  // counted from 1
    if (row < 1 || row > rows.size()) return {};
    const auto& r = rows[row - 1];
    return col >= 1 && col <= r.size() ? r[col - 1] : std::string();
  }
};

class AccountsTest : public ::testing::Test {
 protected:
  AccountsTest();
  ~AccountsTest() override;

  void add(const FixtureBill& b) const;
  void add(const FixtureReceipt& r) const;
  void add(const FixturePurchase& p) const;
  // A bill-wise template of the laboratory's own: widths only, numbers general.
  void billWiseTemplate() const;
  ReadBack libreOffice(const std::string& workbook) const;
  // The files in the folder of shown workbooks.
  size_t savedCopies() const;

  ProgramFolder folder;
  forms::test::Session session;
  forms::Form screen;
  data::ScreenDb db;
  std::vector<std::string> launched;
  bool desktop = true;
};

}  // namespace tv::test
