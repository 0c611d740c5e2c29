// The dues receipt on the bill layout.
#include "billing/print/receipt.h"

#include "billing/print/billprint.h"
#include "billing/print/printparts.h"
#include "data/globals.h"
#include "platform/runtime/vbrt.h"

namespace tv::billing::print {

namespace {

// The number at the start of a text; 0 when there is none or it is out of range.
double num(const std::string& text) {
  try {
    return rt::Val(text);
  } catch (const rt::ConversionError&) {
    return 0;
  }
}

}  // namespace

bool PrintReceipt(const ReceiptPrintRequest& b, bool preview) {
  auto rows = detail::readLines(b.txtkot);
  if (!rows) return false;
  const data::SettingsRecord& s = SETTINGS_RECORD;
  // A fresh instance: nothing of another bill's or receipt's print stays on it.
  report::ReportLayout& r = report::fresh("RPTBILL", makeRPTBILL);
  r.setDataSource(rows);
  report::SectionRef head = r.section(2);
  report::SectionRef foot = r.section(5);

  detail::placePicture(head, "IMG1", s.D_LOGO_PRINT > 0 ? s.D_LOGO_FL : std::string(), s.D_LOGO_TOP,
                       s.D_LOGO_LEFT, s.D_LOGO_WD, s.D_LOGO_HT);
  head.label("LBLHD1").setCaption(s.D_COMP_NAME).setFontSize(s.D_HD_FNT_SZ).setTop(s.D_BL_HD_TOP).setHeight(s.D_BL_HD_H);
  head.label("LBLHD2").setCaption(s.D_COMP_AD1).setFontSize(s.D_HD2_FNT_SZ);
  head.label("LBLHD3").setCaption(s.D_COMP_AD2).setFontSize(s.D_HD3_FNT_SZ);
  head.label("LBLHD4").setCaption(s.D_COMP_AD3).setFontSize(s.D_HD4_FNT_SZ);
  head.label("LBLHD5").setCaption(s.D_COMP_AD4).setFontSize(s.D_HD5_FNT_SZ);

  if (num(b.txtkot) >= 0)
    head.label("lblref").setCaption(preview ? rt::Trim(b.txtkot) + "/" + rt::Trim(b.TXTREF) : b.txtkot);
  head.label("lbldt").setCaption(b.TXTRDT.empty() ? rt::ToDayFirst(rt::Today()) : b.TXTRDT);
  head.label("lbln").setCaption(b.txtname);
  head.label("lblinv").setCaption(b.TXTINV);

  foot.label("LBLAMT").setCaption(b.LBLTOT);
  detail::discountLines(foot, b.lbldisamt, b.LBLDISTOT, num);
  if (b.charge > 0) foot.label("LBL_COL_CH_AMT").setCaption(rt::NumText(b.charge));
  foot.label("lblpay").setCaption(preview ? rt::NumText(num(b.txtpay)) : b.txtpay);
  detail::dueLine(foot, b.lbldue, b.lblrefund, num);

  r.setCaption("Receipt " + rt::Trim(b.txtkot));  // the preview's title and file name
  detail::output(r, preview);
  if (preview) BILL_PRINT_FLAG = -1;
  return true;
}

}  // namespace tv::billing::print
