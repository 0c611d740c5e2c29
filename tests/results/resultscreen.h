/*
 * Gives result screen tests a common start: the fixture's constructor resets program-wide globals,
 * registers the screens and fills the tables before a test body runs. A test then calls open() for
 * the bare form, or loaded(), which builds on it by typing a date and a reference as a user would.
 * Stored rows can be changed through sql(), apart from the screen.
 */
#pragma once
// A result screen on a folder with three doctors, three specimens and one
// bill (reference 1 of 01/03/2024, doctor Dr. BOSE, one CBC line).
#include <gtest/gtest.h>

#include "bills.h"
#include "data/globals.h"
#include "platform/forms/testing.h"
#include "results/FRMRP.h"
#include "support/fixture.h"

namespace tv::test {

namespace ui = tv::forms::test;

inline const forms::Color kRed = forms::RGB(255, 100, 100);

inline data::Row doctorRow(const std::string& name, const db::Value& title, const db::Value& cut) {
  return {{"DR_NAME", name}, {"SN", title},         {"USER_NAME", "ADMIN"}, {"USER_PASS", std::string()},
          {"USER_TYPE", "SADM"}, {"TIME", "10:00:00"}, {"CPER", cut}};
}

class ResultScreenTest : public ::testing::Test {
 protected:
  ResultScreenTest() : f_(ProgramFolder::Options{.catalogue = true}) {
    // These globals outlive a single test, so values left by an earlier one would otherwise carry
    // over into the next screen.
    PRESET_TODAY_DATE = 0;
    REPORT_REF_NO.clear();
    REPORT_SECTION_TYPE.clear();
    OPENED_FROM_REPORT_LIST = 0;
    PATIENT_GLOBALS.reset();
    ADMIN_USER_TYPE.clear();
    SETTINGS_RECORD.D_H_CHW = 6000;
    SETTINGS_RECORD.D_NM_ED = 1;
    SETTINGS_RECORD.D_DR_ED = 0;
    results::RegisterResultScreens();
    db::Connection cn;
    f_.open(cn);
    for (auto [name, cut] : {std::pair<const char*, db::Value>{"ANAND", 5}, {"BHATIA", 20}, {"BOSE", 10}})
      data::InsertRow(cn, "DNMK", doctorRow(name, "Dr.", cut));
    for (const char* s : {"BLOOD", "SERUM", "URINE"}) data::InsertRow(cn, "DSPECIMAN", {{"DSP_NAME", s}});
    Bill b;
    b.doctor = "Dr. BOSE";
    b.lines = {Cbc()};
    InsertBill(cn, b);
    cn.Close();
  }
  // Uses a connection of its own and closes it, so a test holds none open while the screen works.
  void sql(const std::string& s) {
    db::Connection cn;
    f_.open(cn);
    cn.Execute(s);
    cn.Close();
  }
  results::FRMRP& open() {
    auto* s = forms::get<results::FRMRP>("FRMRP");
    s->Show();
    ui::focus(s->grid("mf2"));
    return *s;
  }
  // Loads bill reference 1 of 01/03/2024; the grid has the focus.
  results::FRMRP& loaded() {
    results::FRMRP& s = open();
    s.msk("TXTRDT").setText("01/03/2024");
    ui::focus(s.msk("TXTRDT"));
    ui::enter();
    ui::focus(s.txt("TXTREF"));
    s.txt("TXTREF").setText("1");
    ui::enter();
    // EXPECT rather than ASSERT, as a fatal assertion needs a function returning void; after a
    // mismatch the test still goes on.
    EXPECT_EQ(s.txt("txtname").Text(), "RAM");
    return s;
  }
  std::vector<std::string> entries(forms::ListBox& l) {
    std::vector<std::string> out;
    for (int i = 0; i < l.ListCount(); ++i) out.push_back(l.List(i));
    return out;
  }

  // Declared before f_, so it is constructed first and destroyed last.
  ui::Session session_;
  ProgramFolder f_;
};

}  // namespace tv::test
