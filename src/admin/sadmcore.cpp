/*
 * Loads, normalises, checks and stores the administrator settings, all driven by one table that
 * ties a screen box to its columns and to its AdminSettings member. Texts travel as a vector whose
 * position i means AdminFields()[i], so the functions here must see the same field list. A save
 * runs from the boxes through FilledAdminTexts and ReadAdminSettings to SaveAdminSettings, which
 * can first compare the stored row with the texts loaded earlier. Failures of the checks and of
 * the save's statements leave as AdminSaveError.
 */
#include "admin/sadmcore.h"

#include <cmath>
#include <limits>

#include "data/edition.h"
#include "data/rows.h"
#include "data/settings.h"
#include "platform/db/share.h"
#include "platform/runtime/vbrt.h"

namespace tv::admin {

namespace {
// A field's number flag decides which member pointer is followed: entries with true give nullptr
// and then a whole, entries with false give a text and leave whole null. A flag that disagrees
// with its pointer would dereference a null member pointer.
const std::vector<AdminField>& allAdminFields() {
  static const std::vector<AdminField> fields = {
      {"TXT_PRINT_FL", "PRINT FILE LOCATION", false, 2040, false, {"D_PRINT_FL"}, 1, &AdminSettings::printFile},
      {"TXT_D_FL", "DATA FILE", false, 3480, false, {"D_DATA_FL"}, 3, &AdminSettings::dataFile},
      {"TXT_PP_SHOW", "PURCHASE BUTTONS", false, 3960, true, {"D_PP_SHOW"}, 4, nullptr, &AdminSettings::printPreview},
      {"TXT_OD_SLIP", "ORDER SLIP", false, 4440, true, {"D_SLREG_OD_SU", "D_SLREG_OD_D", "D_SLREG_OD_IT"}, 5, nullptr, &AdminSettings::orderSlip},
      {"TXT_BG", "BACKGROUND PICTURE", false, 4920, true, {"D_BG"}, 6, nullptr, &AdminSettings::background},
      {"TXT_REQ", "REQUISITION SLIP", false, 5400, true, {"D_REQ_P"}, 7, nullptr, &AdminSettings::requisition},
      {"TXT_IT_BL", "ITEM WISE SALE", false, 5880, true, {"D_IT_BL"}, 8, nullptr, &AdminSettings::itemWiseSale},
      {"TXT_BL_NT", "NETWORK BILLING", false, 6360, true, {"D_BILL_NETWORK"}, 9, nullptr, &AdminSettings::billNetwork},
      {"TXT_NM_ED", "NAME MODIFY", false, 6840, true, {"D_NM_ED"}, 10, nullptr, &AdminSettings::nameModify},
      {"TXT_DR_ED", "DOCTOR EDIT", false, 7320, true, {"D_DR_ED"}, 11, nullptr, &AdminSettings::doctorEdit},
      {"TXT_AMT_O", "OUTSIDE AMOUNTS", true, 2520, true, {"D_RPT_OUT"}, 12, nullptr, &AdminSettings::amountOut},
      {"TXT_RPT_DUE", "PRINT WITH DUES", true, 2040, true, {"D_DUE_RPT"}, 13, nullptr, &AdminSettings::dueOn},
      {"TXT_SENDER", "SMS SENDER", true, 4920, false, {"DMSDR"}, 14, &AdminSettings::sender},
      {"TXT_RADIO", "ASK DESCRIPTIVE", true, 5400, true, {"D_RPT_SINGLE"}, 15, nullptr, &AdminSettings::radiology},
      {"TXT_BL_CL", "COLOUR PRINT", true, 5880, true, {"D_BL_CL"}, 16, nullptr, &AdminSettings::billClose},
      {"TXT_RPT_DES", "DESCRIPTIVE PRINT", true, 6360, true, {"D_RPT_DES"}, 17, nullptr, &AdminSettings::reportDescription},
      {"TXT_EXF", "EXTRA FIELD", true, 1080, false, {"D_EXF"}, 18, &AdminSettings::extraField},
      {"TXT_UHID_MRJ", "CARD NO. ON REF", true, 1560, true, {"D_UHID_MRJ"}, 19, nullptr, &AdminSettings::uhidMargin},
      {"TXT_NM_CP", "NAME CAPITAL", true, 600, true, {"D_NM_CP"}, 20, nullptr, &AdminSettings::nameCapital},
      {"TXTEDFM", "BILL MODIFY", true, 8040, true, {"D_EDFM"}, 21, nullptr, &AdminSettings::edfm},
      {"TXT_CROM", "BROWSER PROGRAM", false, 1440, false, {"D_CROM_FL"}, 22, &AdminSettings::browser},
  };
  return fields;
}

// The data file and the print database: files the programs write.
bool isDatabasePath(const AdminField& f) {
  const std::string column = f.columns.front();
  return column == "D_DATA_FL" || column == "D_PRINT_FL";
}
}  // namespace

const std::vector<AdminField>& AdminFields() {
  // A settings row without the lab-only columns has no browser box.
  static const std::vector<AdminField> withoutLabColumns = [] {
    // Filtered once, on the first call, and kept for the program's life; the table's order is
    // preserved.
    std::vector<AdminField> v;
    for (const auto& f : allAdminFields())
      if (!data::IsLabOnlySetting(f.columns.front())) v.push_back(f);
    return v;
  }();
  // The edition is asked on each call. A vector of texts made under one edition does not line up
  // with the other's list, since positions after a dropped field shift.
  return data::CurrentEdition().labColumns ? allAdminFields() : withoutLabColumns;
}

std::vector<std::string> LoadAdminSettings(db::Connection& cn) {
  // Sized before the query, so the caller gets one text for each field even when there is no row.
  std::vector<std::string> texts(AdminFields().size());
  db::Recordset rs;
  rs.Open("SELECT * FROM RPTSS", cn);
  if (rs.Eof()) return texts;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    // Only the first column is read; a field with several columns shows that one's value for all
    // of them.
    const db::Value& v = rs.Field(AdminFields()[i].columns.front());
    texts[i] = v.isNull() ? std::string() : v.toText();
  }
  return texts;
}

std::vector<std::string> FilledAdminTexts(std::vector<std::string> texts) {
  for (std::size_t i = 0; i < texts.size() && i < AdminFields().size(); ++i) {
    // A file's path without the blanks around it, as the sign-in and the backup read it.
    if (isDatabasePath(AdminFields()[i])) texts[i] = rt::Trim(texts[i]);
    // Runs after the trim, so a path of blanks only becomes "" and then a single " ". A number box
    // holding blanks is not empty and stays as typed.
    if (texts[i].empty()) texts[i] = AdminFields()[i].number ? "0" : " ";
  }
  return texts;
}

AdminSettings ReadAdminSettings(const std::vector<std::string>& texts) {
  AdminSettings s;
  for (std::size_t i = 0; i < AdminFields().size(); ++i) {
    const AdminField& f = AdminFields()[i];
    // The conditional yields a temporary string, which the const reference keeps alive to the end
    // of the loop body. A vector that is too short gives empty texts instead of a read past its
    // end.
    const std::string& t = i < texts.size() ? texts[i] : std::string();
    if (!f.number) {
      s.*f.text = t;
      continue;
    }
    double d = 0;
    try {
      // Fractions are rounded, halves to the even neighbour: 2.5 is kept as 2 and 3.5 as 4.
      d = rt::RoundHalfEven(rt::CDbl(t));
    } catch (const rt::ConversionError&) {
      throw AdminSaveError(std::string(f.label) + " IS NOT A NUMBER");
    }
    // Tested after the rounding and before the cast, which would be undefined for a value that
    // does not fit. 32767.4 rounds to 32767 and passes; 32767.5 rounds to 32768 and is refused.
    if (d < std::numeric_limits<int16_t>::min() || d > std::numeric_limits<int16_t>::max())
      throw AdminSaveError(std::string(f.label) + " IS OUT OF RANGE");
    s.*f.whole = int16_t(d);
  }
  return s;
}

void SaveAdminSettings(db::Connection& cn, const AdminSettings& s, const std::optional<std::vector<std::string>>& seen,
                       std::vector<std::string>* after) {
  // The whole row is built and the paths are checked before the first statement on RPTSS, so a
  // refused path costs no database work.
  data::Row row;
  for (const AdminField& f : AdminFields()) {
    if (!f.number) {
      const std::string& t = s.*f.text;
      // A database file where the sign-in would refuse it locks everybody out.
      if (isDatabasePath(f) && !rt::Trim(t).empty())
        if (std::string why = db::UnsafeShareProblem(rt::Trim(t)); !why.empty()) throw AdminSaveError(why);
    }
    const db::Value v = f.number ? db::Value(int64_t(s.*f.whole)) : db::Value(s.*f.text);
    // A field's value goes to each of its columns: an order slip of 1 writes 1 to D_SLREG_OD_SU,
    // D_SLREG_OD_D and D_SLREG_OD_IT.
    for (const char* c : f.columns) row.push_back({c, v});
  }
  try {
    // A row gone meanwhile is told by the update below.
    if (seen) {
      db::Recordset rs;
      rs.Open("SELECT COUNT(*) FROM RPTSS", cn);
      // LoadAdminSettings returns empty texts both for no row and for a row of Nulls, so the count
      // is what tells them apart. Without it a missing row could be reported as another desk's
      // save.
      const bool hasRow = rs.Field(0).toInt() > 0;
      rs.Close();
      // Compares texts exactly, so seen must be the texts as loaded, not the filled ones: a Null
      // loads as "" and would differ from " ".
      if (hasRow && LoadAdminSettings(cn) != *seen) throw AdminSaveError(kSettingsSavedMeanwhile);
    }
    // This AdminSaveError passes the catch below untouched, since that one takes only db::DbError.
    if (data::UpdateRows(cn, "RPTSS", row, "", {}) == 0) throw AdminSaveError("THE SETTINGS ROW IS MISSING");
    // Read back through the same connection, so the caller can give it as seen to its next save.
    if (after) *after = LoadAdminSettings(cn);
  } catch (const db::DbError& e) {
    throw AdminSaveError(e.what());
  }
}

}  // namespace tv::admin
