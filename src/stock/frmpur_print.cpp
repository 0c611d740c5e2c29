// FRMPUR: the purchase bill on the requisition slip layout, with its totals
// and the amount in words.
#include <memory>

#include "billing/print/billprint.h"
#include "stock/FRMPUR.h"
#include "screenkit/kit.h"

namespace tv::stock {

using namespace forms;

namespace {

// The slip's report footer takes the bill's totals and the amount in words.
void addTotals(report::ReportLayout& r) {
  using report::label;
  report::SectionRef foot = r.section(5);
  report::Band* band = foot.get();
  // Without this band the slip gets no totals labels at all.
  if (!band) return;
  const char* kFont = "Arial";
  band->add(report::hline("LinePur", 45, 30, 3600));
  band->add(label("LblPurTot", {45, 60, 1700, 225}, "Total").font(kFont, 9));
  // The amount labels start without a caption; PRT fills them by these names, so a name changed
  // here must change there too. Captions run from 45 to 1745 and amounts from 1800 to 3600, where
  // the rule above them ends.
  band->add(label("LBLTOt", {1800, 60, 1800, 225}).font(kFont, 9).right());
  band->add(label("LBLdisp", {45, 300, 1700, 225}).font(kFont, 9));
  band->add(label("LBLdisam", {1800, 300, 1800, 225}).font(kFont, 9).right());
  band->add(label("LBLTxp", {45, 540, 1700, 225}).font(kFont, 9));
  band->add(label("LBLsvm", {1800, 540, 1800, 225}).font(kFont, 9).right());
  band->add(label("LblPurNet", {45, 780, 1700, 225}, "Net Amount").font(kFont, 9).bold());
  band->add(label("LBLnet", {1800, 780, 1800, 225}).font(kFont, 9).bold().right());
  band->add(label("LBLnump", {45, 1060, 3555, 225}).font(kFont, 9).grow());
  // Leaves room below the words line, which starts at 1060 and is 225 high, so ends at 1285.
  foot.setHeight(1400);
}

}  // namespace

void FRMPUR::NTOWORD(int32_t net) {
  AMOUNT_WORDS.clear();
  NumberWords words;
  {
    // A failed read is passed over, so the print goes on with whatever words were read, perhaps
    // none.
    data::StatementGroup g(db_, data::DbKind::DataFile);
    data::skipFailure([&] {
      words = ReadNumberWords(db_.cn);
      g.close();
    });
  }
  AMOUNT_WORDS = AmountInWords(words, net);
}

void FRMPUR::PRT() {
  // Empty until a bill is saved or reloaded, and again once that bill is deleted.
  if (!PRINT_SET) {
    MessageBox::show("THERE IS NO PURCHASE BILL TO PRINT: SAVE A BILL, OR OPEN ONE BY ITS NUMBER, FIRST");
    return;
  }
  // The kept copy is printed, not the grid: SAVE has cleared the screen by then.
  const PrintSet& p = *PRINT_SET;
  NTOWORD(p.totals.net);
  // addTotals adds its labels on every print, so the layout is built anew; one kept from the last
  // print would hold them twice.
  report::unload("RPTSALES");
  report::ReportLayout& r = report::get("RPTSALES", billing::print::makeRPTSALES);
  auto rows = std::make_shared<report::MemoryRows>(std::vector<std::string>{"SL", "ICODE", "ITEM", "QTY", "RATE", "AMOUNT"});
  // The values follow the column order above; ICODE stays null because a PrintLine carries no item
  // code.
  for (const PrintLine& l : p.lines)
    rows->addRow({db::Value(l.sl), db::Value(), db::Value(l.item), db::Value(l.qty), db::Value(l.rate),
                  db::Value(l.amount)});
  r.setDataSource(rows);
  report::SectionRef head = r.section(2);
  head.label("lblkot").setCaption(p.billNo);
  head.label("lbldt").setCaption(p.date);
  head.label("lbltm").setCaption(p.time);
  head.label("lbln").setCaption(rt::Trim(p.party));  // the party, beside "Name"
  // Must come before the captions below, which look up the labels it adds.
  addTotals(r);
  report::SectionRef foot = r.section(5);
  const Totals& t = p.totals;
  foot.label("LBLTOt").setCaption(MoneyText(t.gross));
  foot.label("LBLdisp").setCaption("Disc. " + std::string(" ") + rt::NumTextSingle(t.discPer) + " %");
  foot.label("LBLdisam").setCaption(MoneyText(t.discAmt));
  // For a reloaded bill with stored totals this rate is worked back from the GST amount, as only
  // the amount is stored.
  foot.label("LBLTxp").setCaption(" Vat" + std::string(" ") + rt::NumTextSingle(t.gstPer) + " %");
  foot.label("LBLsvm").setCaption(MoneyText(t.gstAmt));
  foot.label("LBLnet").setCaption(MoneyText(t.net));
  foot.label("LBLnump").setCaption("Rupees " + rt::LTrim(AMOUNT_WORDS) + " only.");
  r.setCaption("Purchase bill " + p.billNo);
  try {
    forms::keepInFront(r.show());
  } catch (const report::Error& e) {
    MessageBox::show(std::string("THE PURCHASE BILL CANNOT BE SHOWN: ") + e.what());
  }
}

}  // namespace tv::stock
