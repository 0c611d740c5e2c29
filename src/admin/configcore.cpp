/*
 * Moves settings between the database, the settings record and the texts of the configuration
 * screen. One table ties a box to its column and to the rules for reading, saving and keeping it,
 * and the loops below follow that table. Loading fills the record from COMPD and RPTSS and turns
 * it into box texts; reading converts edited texts over a copy of the current record; writing
 * stores the result. A snapshot string of the stored columns, handed back to the next write, shows
 * whether another save came in between.
 */
#include "admin/configcore.h"

#include <cmath>
#include <limits>

#include "data/edition.h"

#include "platform/runtime/vbrt.h"

namespace tv::admin {

namespace {
// The order of rows matters where two boxes share a column. TXT_PRINT_PLAIN and TXT_RPT both set
// D_RPT_TY, and the later TXT_RPT wins when both texts convert. The first is kept in memory alone,
// so the column enters the update once. A row's read and save rules must fit the type of its
// settings field, and a row kept in the table alone needs a place in heldOf.
const std::vector<ConfigBox>& allConfigBoxes() {
  static const std::vector<ConfigBox> boxes = {
    {"TXT_LOGO_TOP", "TOP", 720, 1385, 1215, 48, "D_LOGO_TOP", Read::Int16, Save::LeadingNotNegative, Kept::Both},
    {"TXT_LOGO_H", "HEIGHT", 720, 2135, 1215, 47, "D_LOGO_HT", Read::Int16, Save::LeadingNotNegative, Kept::Both},
    {"TXT_LOGO_W", "WIDTH", 720, 2880, 1215, 46, "D_LOGO_WD", Read::Int16, Save::LeadingNotNegative, Kept::Both},
    {"TXT_LOGO_L", "LEFT", 720, 3720, 1215, 45, "D_LOGO_LEFT", Read::Int16, Save::LeadingNotNegative, Kept::Both},
    {"TXT_BILL_IMG", "BILL HEADING IMAGE", 720, 5295, 1215, 73, "D_BILL_IMG", Read::Int16, Save::Leading, Kept::Both},
    {"TXT_DG_TOP", "TOP", 720, 7005, 1215, 41, "D_DG_TOP", Read::Int16, Save::LeadingNotNegative, Kept::Both},
    {"TXT_DG_H", "HEIGHT", 720, 7755, 1215, 42, "D_DG_HT", Read::Int16, Save::LeadingNotNegative, Kept::Both},
    {"TXT_DG_W", "WIDTH", 720, 8505, 1215, 43, "D_DG_WD", Read::Int16, Save::LeadingNotNegative, Kept::Both},
    {"TXT_DG_L", "LEFT", 720, 9345, 1215, 44, "D_DG_LEFT", Read::Int16, Save::LeadingNotNegative, Kept::Both},
    {"TXT_TP_M", "TOP MARGINE", 6840, 240, 615, 15, "DTPM", Read::Int16, Save::Leading, Kept::Both},
    {"TXT_BT_M", "BOTTOM MARGINE", 6840, 720, 615, 14, "DftM", Read::Int16, Save::Leading, Kept::Both},
    {"TXT_LF_M", "LEFT MARGINE", 6840, 1200, 615, 13, "DlFM", Read::Int16, Save::Leading, Kept::Both},
    {"TXT_RT_M", "RIGHT MARGINE", 6840, 1680, 615, 11, "DrTM", Read::Int16, Save::Leading, Kept::Both},
    {"TXT_LN_PG", "LINES PER PAGE", 6840, 2160, 615, 12, "DBDL", Read::Screen, Save::Held, Kept::Table},
    {"TXT_RPT_I_LN", "PRINT TIME IN REPORT", 6840, 2760, 615, 10, "D_TM_SHOW", Read::Int16, Save::Leading, Kept::Both},
    {"TXT_RPT_US_LN", "PRINT PATHOLOGIST DETAILS", 6840, 3240, 615, 9, "D_PATH_DET", Read::Int16, Save::Leading, Kept::Memory},
    {"TXT_RPT_LIP_LN", "DPP MODE", 6840, 3720, 615, 8, "D_P_P", Read::Int16, Save::Leading, Kept::Both},
    {"TXT_RPT_CU_LN", "LIC MODE", 6840, 4200, 615, 7, "D_LIC_MOD", Read::Int16, Save::Leading, Kept::Both},
    {"TXT_RPT_BIO_LN", "REQUISITION MOD", 6840, 4680, 615, 6, "D_REQ_P", Read::Int16, Save::Leading, Kept::Both},
    {"TXT_LINE_1", "HEADER LINE1 ", 6840, 5160, 615, 4, "D_LN1_SHOW", Read::Int16, Save::Leading, Kept::Both},
    {"TXT_LINE_2", "HEADER LINE2", 6840, 5640, 615, 3, "D_LN2_SHOW", Read::Int16, Save::Leading, Kept::Both},
    {"TXT_LINE_3", "HEADER LINE3", 6840, 6120, 615, 2, "D_LN3_SHOW", Read::Int16, Save::Leading, Kept::Both},
    {"TXT_LINE_4", "HEADER LINE4", 6840, 6600, 615, 1, "D_LN4_SHOW", Read::Int16, Save::Leading, Kept::Both},
    {"TXT_FRM_CL", "DC", 6840, 7080, 615, 18, "D_FRM_CL_SHOW", Read::Text, Save::NumberAsText, Kept::Both},
    {"TXT_FRM_LOGIN", "LOGIN", 6840, 7560, 615, 16, "D_FRM_LOGIN", Read::Screen, Save::Held, Kept::Table},
    {"TXT_MED_DT", "MEDICAL DATE IN BILL", 6840, 8040, 615, 17, "D_MED_DT", Read::Int16, Save::Leading, Kept::Both},
    {"TXT_FT_ST1", "FOOTER STATEMENT", 6000, 8970, 3255, 39, "D_FT_ST1", Read::TextSpace, Save::Trimmed, Kept::Both},
    {"TXT_FT_ST2", "FOOTER STATEMENT", 6000, 9390, 3255, 38, "D_FT_ST2", Read::TextSpace, Save::Trimmed, Kept::Both},
    {"TXT_FT_ST3", "FOOTER STATEMENT", 6000, 9810, 3255, 37, "D_FT_ST3", Read::TextSpace, Save::Trimmed, Kept::Both},
    {"TXT_GP", "TEST GROUP IN BILL", 11400, 240, 615, 20, "D_TEST_GP", Read::Int16, Save::None, Kept::None},
    {"TXT_PRINT_PLAIN", "PRINTED LETTER HEAD", 11400, 700, 615, 21, "D_RPT_TY", Read::Paper, Save::Leading, Kept::Memory},
    {"TXT_COMP_NAME", "COMP NAME", 9840, 1150, 3975, 22, "D_COMP_NAME", Read::Text, Save::AsTyped, Kept::Both},
    {"TXT_COMP_AD1", "COMP AD1", 9840, 1575, 3975, 23, "D_COMP_AD1", Read::TextSpace, Save::AsTyped, Kept::Both},
    {"TXT_COMP_AD2", "COMP AD2", 9840, 1975, 3975, 24, "D_COMP_AD2", Read::TextSpace, Save::AsTyped, Kept::Both},
    {"TXT_COMP_AD3", "COMP AD3", 9840, 2400, 3975, 25, "D_COMP_AD3", Read::TextSpace, Save::AsTyped, Kept::Both},
    {"TXT_COMP_AD4", "COMP AD4", 9840, 2825, 3975, 26, "D_COMP_AD4", Read::TextSpace, Save::AsTyped, Kept::Both},
    {"TXT_RPT", "REPORT TYPE", 10440, 3240, 615, 27, "D_RPT_TY", Read::Paper, Save::Leading, Kept::Both},
    {"TXT_RPT_GN_LN", "DISCOUNT %", 10440, 3700, 615, 28, "D_DIS_PER", Read::Int16, Save::Leading, Kept::Both},
    {"TXT_SIG_CHECK", "FOOTER SIGNATURE", 10440, 4125, 615, 33, "D_RPT_CHECK", Read::Screen, Save::Held, Kept::Table},
    {"TXT_DIGIT_SIG", "DIGITAL SIGNATURE", 10440, 4540, 615, 30, "D_DIGT_SIG", Read::Int16, Save::Leading, Kept::Both},
    {"TXT_LOGO", "LOGO ", 10440, 4950, 615, 29, "D_LOGO_PRINT", Read::Int16, Save::Leading, Kept::Both},
    {"TXT_LOGO_FL", "LOGO1 FILE NAME", 10440, 5350, 3975, 32, "D_LOGO_FL", Read::TextSpace, Save::Trimmed, Kept::Both},
    {"TXT_DIGIT_SIG_FL", "LOGO2 FILE NAME", 10440, 5750, 3975, 31, "D_DIGIT_SIG_FL", Read::TextSpace, Save::Trimmed, Kept::Both},
    {"TXT_FT_PRINT", "FOOTER PRINT", 13080, 6150, 615, 34, "D_FOOTER_PRINT", Read::Int16, Save::Leading, Kept::Both},
    {"TXT_FONT", "FONT SIZE", 9960, 6550, 615, 35, "D_FT_SZ", Read::Int16, Save::Leading, Kept::Both},
    {"TXT_MTHD", "METHOD", 13080, 6550, 615, 36, "D_MTHD_SHOW", Read::Int16, Save::Leading, Kept::Both},
    {"TXT_REF_DT", "REF DATE WISE", 9960, 7080, 615, 49, "D_REF_DT", Read::Int16, Save::LeadingNotNegative, Kept::Both},
    {"TXT_E_RPT", "END OF REPORT", 13080, 6960, 615, 51, "D_END_RPT", Read::Int16, Save::WholeText, Kept::Both},
    {"TXT_PRINT_MOD", "PRINT MODE", 9960, 7560, 615, 50, "D_PRINT_MOD", Read::Text, Save::TrimmedBlankCheck, Kept::Both},
    {"TXT_UN", "VALUE WITH  UNIT", 13080, 7560, 615, 52, "D_VL_UN", Read::Int16, Save::WholeText, Kept::Both},
    {"TXT_CBC", "RED CELL CALC (1 = ON)", 10920, 8040, 615, 53, "D_CBC_CAL_YN", Read::Int16, Save::WholeText, Kept::Both},
    {"TXT_CBC_LN", "CBC ROWS UP", 13080, 8040, 615, 54, "D_HEAMTA_CAL", Read::Int16, Save::WholeText, Kept::Both},
    {"TXT_OTH_FLD", "OTHER FIELDS", 10440, 8520, 3615, 64, "D_OTH_FLD", Read::Text, Save::AsTyped, Kept::Both},
    {"TXT_RPT_SINGLE", "SINGLE REPORT", 14760, 120, 735, 65, "D_RPT_SINGLE", Read::Int16, Save::Leading, Kept::Both},
    {"TXT_HD_ALIN", "HEADER CENTRE", 14760, 600, 735, 40, "D_HD_ALIN", Read::Int16, Save::LeadingNotNegative, Kept::Both},
    {"TXT_NETWORK_KOT", "REPORT ON NETWORK PRINTER", 15000, 3480, 630, 61, "d_kot_print_network", Read::Int16, Save::Leading, Kept::Both},
    {"TXT_NETWORK_BILL", "BILL ON NETWORK PRINTER", 15000, 3960, 630, 60, "d_bill_print_network", Read::Int16, Save::Leading, Kept::Both},
    {"TXT_SEX", "AGE &  SEX IN SALE REPORT", 15000, 4440, 630, 62, "D_AGE_SEX_SALE", Read::Int16, Save::Leading, Kept::Both},
    {"TXT_OTH_FLD_RPT", "OTHER FIELDS IN SALE REPORT", 15000, 4920, 630, 63, "D_OTH_FLD_RPT", Read::Int16, Save::Leading, Kept::Both},
    {"TXT_BILIRU", "BILIRUBIN ROWS UP", 16440, 6120, 615, 55, "D_BILRU_CAL", Read::Int16, Save::WholeText, Kept::Both},
    {"TXT_GLAB", "GLOBULIN ROWS UP", 16440, 6600, 615, 56, "D_GLALR_CAL", Read::Int16, Save::WholeText, Kept::Both},
    {"TXT_LIPID", "LIPID ROWS UP", 16440, 7080, 615, 57, "D_LIPID_CAL", Read::Int16, Save::WholeText, Kept::Both},
    {"TXT_AGE", "AGE SHOW IN BILL", 16440, 7560, 615, 58, "D_AGE_BL", Read::Int16, Save::WholeText, Kept::Both},
    {"TXT_BILL_PP", "BILL PRINT PREVIEW", 16440, 8280, 615, 59, "D_BILL_PP", Read::Int16, Save::WholeText, Kept::Both},
    {"TXT_BILL_LEFT", "BILL  LEFT MARGIN", 18120, 120, 615, 71, "D_BILL_LEFTM", Read::Int16, Save::Leading, Kept::Both},
    {"TXT_BILL_LINE", "BILL  NO  OF TEST", 18120, 600, 615, 72, nullptr, Read::Empty, Save::None, Kept::None},
    {"TXT_DISCOUNT_RPT", "DISCOUNT IN SALE REPORT", 18120, 1080, 630, 67, "D_DISCOUNT_RPT", Read::Int16, Save::Leading, Kept::Both},
    {"TXT_CASH_RPT", "CASH DUES IN SALE REPORT", 18120, 1560, 630, 68, "D_CASH_RPT", Read::Int16, Save::Leading, Kept::Both},
    {"TXT_SALES_PER_RPT", "SALES PERSON IN SALE REPORT", 18120, 2040, 630, 66, "D_SALES_PER_RPT", Read::Int16, Save::Leading, Kept::Both},
    {"TXT_DR_SALES_RPT", "DOCTOR IN SALES REPORT", 18120, 2520, 630, 69, "D_DR_SALES_RPT", Read::Int16, Save::Leading, Kept::Both},
    {"TXT_MOB_RPT", "MOBILE NO SALE REPORT", 18120, 3000, 630, 70, "D_MOB_RPT", Read::Int16, Save::Leading, Kept::Both},
    {"TXT_TOP_MRJ_WHD", "TOP MARJIN WITH  HEADER", 18120, 3480, 615, 77, "D_TOP_MRJ_WHD", Read::Int16, Save::Leading, Kept::Both},
    {"TXT_BOTT_MRJ_WHD", "BOTT MARJIN WITH HEADER", 18120, 3960, 615, 76, "D_BOTT_MRJ_WHD", Read::Int16, Save::Leading, Kept::Both},
    {"TXT_LEFT_MRJ_WHD", "LEFT MARJIN WITH HEADER", 18120, 4680, 615, 75, "D_LEFT_MRJ_WHD", Read::Int16, Save::Leading, Kept::Both},
    {"TXT_RPT_RNTM", "PRINT MODE  AT RUN TIME", 18120, 5280, 615, 74, "D_RPT_TY_RNTM", Read::Int16, Save::Leading, Kept::Both},
    {"TXT_HD_FNT_SZ", "BL HD1 FONT SZ", 18120, 6120, 615, 82, "D_HD_FNT_SZ", Read::Int16, Save::Leading, Kept::Both},
    {"TXT_HD2_FNT_SZ", "BL HD2 FONT SZ", 18120, 6600, 615, 81, "D_HD2_FNT_SZ", Read::Int16, Save::Leading, Kept::Both},
    {"TXT_HD3_FNT_SZ", "BL HD3 FONT SZ", 18120, 7080, 615, 83, "D_HD3_FNT_SZ", Read::Int16, Save::Leading, Kept::Both},
    {"TXT_HD4_FNT_SZ", "BL HD4 FONT SZ", 18120, 7560, 615, 84, "D_HD4_FNT_SZ", Read::Int16, Save::Leading, Kept::Both},
    {"TXT_HD5_FNT_SZ", "BL HD5 FONT SZ", 18120, 8040, 615, 85, "D_HD5_FNT_SZ", Read::Int16, Save::Leading, Kept::Both},
    {"TXT_HD_TOP", "HEADING TOP", 18120, 8760, 615, 79, "D_BL_HD_TOP", Read::Int16, Save::Leading, Kept::Both},
    {"TXT_HD_H", "HEADING HEIGHT", 18120, 9480, 615, 80, "D_BL_HD_H", Read::Int16, Save::Leading, Kept::Both},
    {"TXT_LEFT_CHW", "LEFT  CHOOSE WINDOW", 11160, 9000, 855, 78, "D_LEFT_CHW", Read::Int32, Save::Leading32, Kept::Both},
    {"TXT_TOP_CHW", "TOP  CHOOSE WINDOW", 11160, 9600, 855, 86, "D_TOP_CHW", Read::Int16, Save::Leading, Kept::Both},
    {"TXT_H_CHW", "HEIGHT  CHOOSE WINDOW", 13200, 9000, 855, 87, "D_H_CHW", Read::Int16, Save::Leading, Kept::Both},
    {"TXT_HB_P", "HB %", 12840, 9600, 615, 88, "D_HB_P", Read::Single, Save::LeadingDecimal, Kept::Both},
    {"TXT_HB_CNVF", "HB CNV", 14400, 9600, 615, 89, "D_HB_CNVF", Read::Single, Save::WholeTextDecimal, Kept::Both},
    {"TXT_EGFR", "CR CLEAR ROWS UP", 16440, 9000, 615, 90, "D_EGFR", Read::Int16, Save::WholeTextDecimalRounded, Kept::Both},
    {"TXT_BLD_SCH", "NBLSCH ROWS UP", 16920, 9600, 615, 91, "D_BLD_SCH", Read::Int16, Save::WholeTextDecimalRounded, Kept::Both},
  };
  return boxes;
}
}  // namespace

const std::vector<ConfigBox>& ConfigBoxes() {
  // A settings row without the lab-only columns has no boxes for them.
  static const std::vector<ConfigBox> withoutLabColumns = [] {
    std::vector<ConfigBox> v;
    // A box without a column is kept: there is no column to ask about, and the null name must not
    // reach the lookup.
    for (const auto& b : allConfigBoxes())
      if (!b.column || !data::IsLabOnlySetting(b.column)) v.push_back(b);
    return v;
  }();
  // The filtered list is built once, but the edition is asked on each call, so the loops that
  // load, read, compare and write all leave out the same columns.
  return data::CurrentEdition().labColumns ? allConfigBoxes() : withoutLabColumns;
}

namespace {

const data::SettingField& fieldOf(const char* column) {
  const data::SettingField* f = data::FindSettingField(column);
  // A table row naming an unknown column is a programming error, so it raises logic_error, which
  // the database error handlers here do not catch. Columns kept in the table alone are not looked
  // up here and need no settings field.
  if (!f) throw std::logic_error(std::string("no settings field ") + column);
  return *f;
}

// A stored value as a number: numbers, and texts that read whole as one.
std::optional<double> numberOf(const db::Value& v) {
  if (v.isNumber()) return v.toDouble();
  if (v.kind() == db::Kind::Text && rt::IsNumeric(*v.textPtr())) {
    try {
      return rt::CDbl(*v.textPtr());
    } catch (const rt::ConversionError&) {
    }
  }
  return std::nullopt;
}

// Rounds first and checks the range afterwards, because converting a double that does not fit the
// integer type is undefined. For int16_t, 2.5 gives 2 and 3.5 gives 4; 32767.4 becomes 32767,
// while 32767.5 rounds to 32768 and gives nothing.
template <class T>
std::optional<T> whole(std::optional<double> d) {
  if (!d || !std::isfinite(*d)) return std::nullopt;
  const double r = rt::RoundHalfEven(*d);
  if (r < double(std::numeric_limits<T>::min()) || r > double(std::numeric_limits<T>::max())) return std::nullopt;
  return T(r);
}

std::optional<float> single(std::optional<double> d) {
  // The size is compared as a double before narrowing, since a value beyond the range of float has
  // no defined conversion.
  if (!d || !std::isfinite(*d) || std::fabs(*d) > double(std::numeric_limits<float>::max())) return std::nullopt;
  return float(*d);
}

// Val, as in Visual Basic, takes the number at the start of a text, where CDbl needs the whole
// text to be one. So "12 mm" reads as 12 here and as nothing in wholeText.
std::optional<double> leading(const std::string& t) {
  try {
    return rt::Val(t);
  } catch (const rt::ConversionError&) {
    return std::nullopt;
  }
}

std::optional<double> wholeText(const std::string& t) {
  try {
    return rt::CDbl(t);
  } catch (const rt::ConversionError&) {
    return std::nullopt;
  }
}

bool blank(const std::string& t) { return rt::Trim(t).empty(); }

// Puts a number into the record's variable of the box's column.
void assignNumber(const data::SettingField& f, double v, data::SettingsRecord& rec) {
  // The casts check nothing: the value must already fit the field. ConvertText sees to that by its
  // save rule, so a 16-bit column needs a rule that ends in whole<int16_t>, as the 32-bit
  // D_LEFT_CHW has Leading32.
  switch (f.type) {
    case data::SettingType::I16: rec.*f.i16 = int16_t(v); return;
    case data::SettingType::I32: rec.*f.i32 = int32_t(v); return;
    case data::SettingType::F32: rec.*f.f32 = float(v); return;
    case data::SettingType::TXT: rec.*f.txt = rt::NumText(v); return;
    case data::SettingType::SKIP: return;
  }
}

db::Value recordValue(const data::SettingField& f, const data::SettingsRecord& rec) {
  switch (f.type) {
    case data::SettingType::I16: return db::Value(int64_t(rec.*f.i16));
    case data::SettingType::I32: return db::Value(int64_t(rec.*f.i32));
    case data::SettingType::F32: return db::Value(rec.*f.f32);
    case data::SettingType::TXT: return db::Value(rec.*f.txt);
    case data::SettingType::SKIP: break;
  }
  return db::Value();
}

std::string shown(const data::SettingField& f, const data::SettingsRecord& rec) {
  switch (f.type) {
    case data::SettingType::I16: return std::to_string(rec.*f.i16);
    case data::SettingType::I32: return std::to_string(rec.*f.i32);
    // A float has its own text conversion because widening would show its error: 0.1 held as a
    // float is about 0.100000001490 as a double.
    case data::SettingType::F32: return rt::NumTextSingle(rec.*f.f32);
    case data::SettingType::TXT: return rec.*f.txt;
    case data::SettingType::SKIP: break;
  }
  return {};
}

// Reads one stored value into the record by a read rule.
void readInto(const data::SettingField& f, Read rule, const db::Value* v, data::SettingsRecord& rec) {
  // A missing column and a stored null are treated alike. Under the number rules and Text the
  // record then keeps the value it had, as it does for a number that does not fit; TextSpace puts
  // one space there instead.
  const bool none = !v || v->isNull();
  // The rule, not the field's type, picks the member that is written, so a box with an Int16 rule
  // must name a 16-bit field.
  switch (rule) {
    case Read::Int16:
    case Read::Paper:
      if (!none)
        if (auto n = whole<int16_t>(numberOf(*v))) rec.*f.i16 = *n;
      return;
    case Read::Int32:
      if (!none)
        if (auto n = whole<int32_t>(numberOf(*v))) rec.*f.i32 = *n;
      return;
    case Read::Single:
      if (!none)
        if (auto n = single(numberOf(*v))) rec.*f.f32 = *n;
      return;
    case Read::Text:
      if (!none) rec.*f.txt = v->toText();
      return;
    case Read::TextSpace: rec.*f.txt = none ? " " : v->toText(); return;
    case Read::Screen:
    case Read::Empty: return;
  }
}

}  // namespace

BoxTexts LoadConfiguration(db::Connection& cn, data::SettingsRecord& rec) {
  BoxTexts screenValues;
  // Each of the two reads is wrapped on its own, so a failure in COMPD does not stop RPTSS from
  // loading. Values read before an error stay in the record, the others keep what the caller
  // passed in, and the boxes are filled either way.
  auto quietly = [](auto&& f) {
    try {
      f();
    } catch (const db::DbError&) {
    }
  };
  quietly([&] {
    db::Recordset rs;
    rs.Open("SELECT * FROM COMPD", cn);
    // The report type shown on the screen comes from COMPD, although the record holds it under the
    // RPTSS column name.
    if (!rs.Eof() && rs.HasField("RPT_TYPE"))
      readInto(fieldOf("D_RPT_TY"), Read::Paper, &rs.Field("RPT_TYPE"), rec);
  });
  quietly([&] {
    db::Recordset rs;
    rs.Open("SELECT * FROM RPTSS ", cn);
    if (rs.Eof()) return;
    auto value = [&rs](const char* col) -> const db::Value* { return rs.HasField(col) ? &rs.Field(col) : nullptr; };
    for (const auto& b : ConfigBoxes()) {
      // Paper boxes are skipped so that the D_RPT_TY of this row does not replace the value just
      // read from COMPD.
      if (!b.column || b.read == Read::Paper || b.read == Read::Empty) continue;
      const db::Value* v = value(b.column);
      // These columns are not put into the settings record, so their texts are set aside for the
      // boxes; a null or absent column shows as an empty box.
      if (b.read == Read::Screen) {
        screenValues[b.box] = v && !v->isNull() ? v->toText() : std::string();
        continue;
      }
      readInto(fieldOf(b.column), b.read, v, rec);
    }
    // This address line has no box in the table, so the loop above does not reach it and it is
    // loaded by name.
    readInto(fieldOf("D_COMP_AD5"), Read::TextSpace, value("D_COMP_AD5"), rec);
  });
  BoxTexts texts;
  // The texts are made from the record after both reads, not from the rows. The two boxes that
  // share D_RPT_TY therefore show the same value, and a column that did not read shows what the
  // record already held.
  for (const auto& b : ConfigBoxes()) {
    if (b.read == Read::Empty) texts[b.box] = "";
    else if (b.read == Read::Screen) texts[b.box] = screenValues[b.box];
    else texts[b.box] = shown(fieldOf(b.column), rec);
  }
  return texts;
}

// Sets a number or a text according to the rule. When the text does not read or does not fit, both
// stay unset, and the caller decides whether that is a refusal. Save::None also sets neither, so
// ReadConfiguration skips such boxes before it calls this.
Converted ConvertText(Save rule, const std::string& t) {
  Converted c;
  auto num = [&c](std::optional<double> d) {
    c.number = d;
    return c;
  };
  auto txt = [&c](std::string s) {
    c.text = std::move(s);
    return c;
  };
  switch (rule) {
    case Save::None: return c;
    case Save::Leading: {
      auto w = whole<int16_t>(leading(t));
      return num(w ? std::optional<double>(*w) : std::nullopt);
    }
    case Save::LeadingNotNegative: {
      auto d = leading(t);
      // The sign is tested before the range, so -40000 becomes 0 here, while under Leading it lies
      // below the 16-bit range and gives no number.
      if (d && *d < 0) return num(0.0);
      auto w = whole<int16_t>(d);
      return num(w ? std::optional<double>(*w) : std::nullopt);
    }
    case Save::Leading32: {
      auto w = whole<int32_t>(leading(t));
      return num(w ? std::optional<double>(*w) : std::nullopt);
    }
    case Save::WholeText: {
      // A box left blank means 0; it has to be caught before the conversion, which needs a number
      // in the text. The test trims, so a box of spaces counts as blank too.
      if (blank(t)) return num(0.0);
      auto w = whole<int16_t>(wholeText(t));
      return num(w ? std::optional<double>(*w) : std::nullopt);
    }
    case Save::LeadingDecimal: {
      // Only a text of no length is taken as 0 here; one made of spaces goes on to the conversion.
      if (t.empty()) return num(0.0);
      auto f = single(leading(t));
      return num(f ? std::optional<double>(*f) : std::nullopt);
    }
    case Save::WholeTextDecimal:
    case Save::WholeTextDecimalRounded: {
      // Both rules narrow to float first, which can change the rounding that follows. "2.5000001"
      // becomes 2.5 as a float and is then rounded to 2, where WholeText, working in double, gives
      // 3.
      std::optional<float> f = t.empty() ? std::optional<float>(0.0f) : single(wholeText(t));
      if (rule == Save::WholeTextDecimal) return num(f ? std::optional<double>(*f) : std::nullopt);
      auto w = whole<int16_t>(f ? std::optional<double>(*f) : std::nullopt);
      return num(w ? std::optional<double>(*w) : std::nullopt);
    }
    // The three text rules differ on blanks. Three typed spaces stay three under AsTyped, shrink
    // to an empty text under Trimmed and become one space under TrimmedBlankCheck. A text of no
    // length becomes one space under all three.
    case Save::AsTyped: return txt(t.empty() ? " " : t);
    case Save::Trimmed: return txt(t.empty() ? " " : rt::Trim(t));
    case Save::TrimmedBlankCheck: return txt(blank(t) ? " " : rt::Trim(t));
    case Save::NumberAsText: {
      if (t.empty()) return txt("0");
      auto d = leading(t);
      if (!d) return c;
      // The number is read and written out again, so whatever follows it in the box is dropped: "1
      // x" is stored as the text "1".
      return txt(rt::NumText(*d));
    }
    // No range or rounding applies here, because the result goes into a double of Configuration
    // and not into a 16-bit field.
    case Save::Held: return num(t.empty() ? std::optional<double>(0.0) : leading(t));
  }
  return c;
}

namespace {
// Where the record keeps a number that only the table holds.
double Configuration::*heldOf(const std::string& column) {
  if (column == "DBDL") return &Configuration::linesPerPage;
  if (column == "D_FRM_LOGIN") return &Configuration::loginScreen;
  if (column == "D_RPT_CHECK") return &Configuration::footerSignature;
  throw std::logic_error("no kept number for " + column);
}
}  // namespace

namespace {
// Why a box's changed text is refused: no number in it, or one its setting cannot hold.
ConfigRefusal refusal(const ConfigBox& b, const std::string& text) {
  const bool wholeRule = b.save == Save::WholeText || b.save == Save::WholeTextDecimal ||
                         b.save == Save::WholeTextDecimalRounded;
  // Reads the text again with the parser its rule uses. If a number comes out, the range was the
  // reason: "40000" in a 16-bit box is out of range, while "4x" under WholeText is not a number.
  const bool number = (wholeRule ? wholeText(text) : leading(text)).has_value();
  const std::string name = b.caption ? rt::Trim(b.caption) : std::string(b.box);
  return ConfigRefusal(name + (number ? " IS OUT OF RANGE" : " IS NOT A NUMBER"), b.box);
}
}  // namespace

Configuration ReadConfiguration(const BoxTexts& texts, const data::SettingsRecord& current, const BoxTexts& loaded) {
  // Starts from the current record, so settings without a box, and boxes whose text does not
  // convert, keep their present value.
  Configuration c{current};
  for (const auto& b : ConfigBoxes()) {
    if (b.save == Save::None) continue;
    auto it = texts.find(b.box);
    // A box absent from the texts is handled like an emptied one, which most rules turn into 0 or
    // a space, so pass the texts of all the boxes.
    const std::string text = it == texts.end() ? std::string() : it->second;
    const Converted v = ConvertText(b.save, text);
    if (!v.ok()) {
      const auto was = loaded.find(b.box);
      // A text that does not convert is refused when it differs from the loaded one. An unreadable
      // value that was already there does not block saving the other boxes, and neither does a box
      // without a loaded text.
      if (was != loaded.end() && was->second != text) throw refusal(b, text);
    }
    if (b.kept == Kept::Table) {
      // Held by the save alone; a text that does not read keeps 0.
      c.*heldOf(b.column) = v.number.value_or(0.0);
      continue;
    }
    if (!v.ok()) continue;
    const data::SettingField& f = fieldOf(b.column);
    // A converted text goes straight into the text member; a number goes by the field's type, so a
    // number rule on a text column is stored as its written form.
    if (v.text) c.settings.*f.txt = *v.text;
    else assignNumber(f, *v.number, c.settings);
  }
  return c;
}

std::string StoredConfiguration(db::Connection& cn) {
  std::string out;
  auto add = [&out](const db::Value& v) {
    // A marker stands for null so that it differs from an empty text, and the separator after each
    // value keeps neighbours apart: "1" then "23" does not look like "12" then "3".
    out += v.isNull() ? std::string("\x01") : v.toText();
    out += '\x1f';
  };
  db::Recordset rs;
  rs.Open("SELECT * FROM RPTSS", cn);
  // An empty result means that the settings row is missing; WriteConfiguration relies on this to
  // tell a lost row from a changed one.
  if (rs.Eof()) return {};
  for (const auto& b : ConfigBoxes())
    if ((b.kept == Kept::Table || b.kept == Kept::Both) && rs.HasField(b.column)) add(rs.Field(b.column));
  rs.Close();
  rs.Open("SELECT RPT_TYPE FROM COMPD", cn);
  // The report type lives in COMPD, so it joins the snapshot; otherwise a change made there alone
  // would go unnoticed.
  for (; !rs.Eof(); rs.MoveNext()) add(rs.Field(0));
  rs.Close();
  return out;
}

void WriteConfiguration(db::Connection& cn, const Configuration& c, const std::optional<std::string>& seen,
                        std::string* after) {
  data::Row settings;
  // Boxes kept in memory alone or not at all add no column, so their stored values are left out of
  // the update.
  for (const auto& b : ConfigBoxes()) {
    if (b.kept == Kept::Table) settings.push_back({b.column, db::Value(c.*heldOf(b.column))});
    else if (b.kept == Kept::Both) settings.push_back({b.column, recordValue(fieldOf(b.column), c.settings)});
  }
  try {
    // A row gone meanwhile is told by the update below.
    if (seen) {
      const std::string now = StoredConfiguration(cn);
      if (!now.empty() && now != *seen) throw SaveError(kSettingsSavedMeanwhile);
    }
    if (data::UpdateRows(cn, "RPTSS", settings, "", {}) == 0) throw SaveError("THE SETTINGS ROW IS MISSING");
    // The report type is written to COMPD as well, because loading takes it from there; without
    // this the next load would bring back the old one.
    if (data::UpdateRows(cn, "COMPD", {{"RPT_TYPE", db::Value(int64_t(c.settings.D_RPT_TY))}}, "", {}) == 0)
      throw SaveError("THE REPORT TYPE ROW IS MISSING");
    // Read back after both updates, so the caller gets the values as stored and can pass them as
    // seen with its next save. Keeping the older snapshot would make that save look like a clash
    // with this one.
    if (after) *after = StoredConfiguration(cn);
  } catch (const db::DbError& e) {
    // Database errors leave as SaveError, so a caller handles a failed statement and a refused
    // save in the same way.
    throw SaveError(e.what());
  }
}

}  // namespace tv::admin
