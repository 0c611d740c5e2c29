// FRMPUR: saving, reloading a stored bill by its number, deleting, reprinting.
#include <functional>

#include "stock/FRMPUR.h"
#include "screenkit/kit.h"

namespace tv::stock {

using namespace forms;

namespace {
inline constexpr const char* kNotSaved = "THE PURCHASE BILL IS NOT SAVED: ";
inline constexpr const char* kBusy =
    "THE DATA FILE IS BUSY ON ANOTHER COMPUTER. THE PURCHASE BILL IS NOT SAVED; TRY AGAIN";
}  // namespace

bool FRMPUR::SAVE() {
  // A reloaded bill's lines saved under a number that is not its own make a
  // second bill beside it: only when the user says so.
  if (linesFrom_ != 0) {
    const std::optional<int64_t> no = values::WholeIn(rt::Trim(txt("txtkot").Text()), 1, kMaxBillNo);
    if (no && *no != linesFrom_) {
      const std::string from = std::to_string(linesFrom_), to = std::to_string(*no);
      if (MessageBox::ask("THE LINES OF PURCHASE BILL NO " + from + " ARE SAVED AS A NEW BILL NO " + to + "; BILL NO " +
                              from + " STAYS AS STORED. SAVE BILL NO " + to + "?",
                          Icon::Question) != Answer::Yes)
        return false;
    }
  }
  BILL_TIME = rt::TimeText();
  txt("TXTTBL").setText("1");
  PurchaseBill b;
  std::string takenMeanwhile;  // the refusal of a number another desk saved since it was proposed
  bool emptied = false;        // a reloaded bill left without a line
  std::function<void()> mend;  // the focus to the box (or cell) refused, to mend it
  const bool saved = kit::saveReported<Refusal>({.busy = kBusy, .failed = kNotSaved}, [&] {
    try {
      b = readBill();
    } catch (const LineRefusal& e) {
      mend = [this, row = e.row, col = e.col] {
        auto& g = MF2();
        g.SetFocus();
        g.setRow(row);
        g.setCol(col);
        lines_.keepCursor();
      };
      throw;
    } catch (const Refusal&) {
      mend = [this] { refusedHeaderBox().SetFocus(); };
      throw;
    }
    // A stored number is replaced only by the bill reloaded from it.
    const bool replace = SAVED_BILL_LOADED && LOADED_BILL_NO == b.billNo;
    if (b.lines.empty()) {
      if (!replace) throw Refusal(kNoLine);
      emptied = true;
      return;
    }
    try {
      SavePurchase(db_, b, replace, replace ? std::optional<std::string>(loadedSeen_) : std::nullopt);
    } catch (const Refusal& e) {
      if (replace) throw;
      takenMeanwhile = e.what();
    }
  });
  if (!takenMeanwhile.empty()) {
    // The next free number is proposed; the lines stay for it.
    int32_t next = 0;
    {
      data::StatementGroup g(db_, data::DbKind::DataFile);
      data::skipFailure([&] {
        next = NextBillNo(db_.cn);
        g.close();
      });
    }
    std::string text = kNotSaved + takenMeanwhile;
    if (next > 0) {
      txt("txtkot").setText(std::to_string(next));
      text += ". BILL NO " + std::to_string(next) + " IS PROPOSED: ENTER IN GST % SAVES THE BILL UNDER IT";
    }
    MessageBox::show(text);
    return false;
  }
  if (!saved) {
    if (mend) mend();
    return false;
  }
  if (emptied) {
    // Taking every line off a stored bill deletes it, as DELETE does: asked first.
    if (!deleteBill(b.billNo)) return false;
    CLEAR_FIELDS();
    BILLGEON();
    txt("txtdt").SetFocus();
    return true;
  }
  PrintSet p;
  p.billNo = std::to_string(b.billNo);
  p.date = rt::ToDayFirst(b.date);
  p.time = BILL_TIME;
  p.party = b.party;
  p.totals = b.totals;
  int sl = 0;
  for (const PurchaseLine& l : b.lines) p.lines.push_back({++sl, l.item, l.qty, l.rate, l.amount});
  PRINT_SET = std::move(p);
  CLEAR_FIELDS();
  TBLREF();
  GROSS_TOTAL = 0;
  BILLGEON();
  txt("txtdt").SetFocus();
  return true;
}

forms::TextBox& FRMPUR::refusedHeaderBox() const {
  try {
    ReadBillNo(txt("txtkot").Text());
  } catch (const Refusal&) {
    return txt("txtkot");
  }
  try {
    ReadBillDate(txt("txtdt").Text());
  } catch (const Refusal&) {
    return txt("txtdt");
  }
  try {
    PercentOf(kDiscBox, txt("TXTDISP").Text());
  } catch (const Refusal&) {
    return txt("TXTDISP");
  }
  return txt("TXTTXP");
}

PurchaseBill FRMPUR::readBill() const {
  PurchaseBill b;
  // In the order of the refusals.
  b.billNo = ReadBillNo(txt("txtkot").Text());
  b.date = ReadBillDate(txt("txtdt").Text());
  b.time = BILL_TIME;
  b.party = ReadParty(txt("TXTNAME").Text());
  const std::vector<GridRow> rows = gridRows();
  b.lines = LinesOf(rows);
  b.totals = BillTotals(rows, txt("TXTDISP").Text(), txt("TXTTXP").Text());
  return b;
}

void FRMPUR::txtkot_LostFocus() {
  auto& box = txt("txtkot");
  box.setBackColor(colors::White);
  double lead = 0;
  try {
    lead = rt::Val(box.Text());
  } catch (const rt::ConversionError&) {
  }
  if (!(lead > 0)) return;
  std::optional<StoredPurchase> p;
  const std::optional<double> no = BillNoOf(box.Text());
  if (no) data::skipFailure([&] { p = LoadPurchase(db_, *no); });
  if (!p) {
    SAVED_BILL_LOADED = false;
    LOADED_BILL_NO = 0;
    return;
  }
  // Lines typed and not saved are not put aside without a word: No keeps
  // them, and the number the box held.
  if (!UnsavedWorkQuestion().empty() &&
      MessageBox::ask("PURCHASE BILL NO " + rt::Trim(box.Text()) +
                          " IS STORED. OPEN IT? THE LINES TYPED ARE NOT SAVED AND ARE LOST",
                      Icon::Question) != Answer::Yes) {
    box.setText(numberOnEntry_.empty() ? std::to_string(PROPOSED_BILL_NO) : numberOnEntry_);
    return;
  }
  SAVED_BILL_LOADED = true;
  LOADED_BILL_NO = int32_t(*no);
  loadedSeen_ = p->seen;
  txt("txtdt").setText(p->date);
  PARTY_NAME = p->party;
  COUNTER_NO = p->counter;
  txt("TXTNAME").setText(PARTY_NAME);
  txt("TXTTBL").setText(COUNTER_NO);
  BILL_TIME = p->time;
  auto& g = MF2();
  for (int r = 1; r <= kLastLine; ++r)
    for (int c = 1; c <= 5; ++c) g.setTextMatrix(r, c, "");
  PrintSet ps;
  ps.billNo = rt::Trim(box.Text());
  ps.date = p->date;
  ps.time = p->time;
  ps.party = p->party;
  int k = 0;
  for (const StoredLine& l : p->lines) {
    if (++k > kLastLine) break;
    g.setTextMatrix(k, 1, l.item);
    g.setTextMatrix(k, 2, l.qty);
    g.setTextMatrix(k, 3, l.rate);
    g.setTextMatrix(k, 4, l.amount);
    g.setTextMatrix(k, 5, l.unit);
    ps.lines.push_back({k, l.item, l.qtyValue, l.rateValue, l.amountValue});
  }
  // The bill's own percentages and totals, as stored; lines stored without
  // totals count no discount and no GST.
  Totals t = p->totals ? *p->totals : TotalsOf(p->gross, 0, 0);
  // Only the GST amount is stored: the rate the box holds, or the
  // laboratory's, stands when it gives that amount.
  if (p->totals) {
    std::vector<float> likely;
    for (const std::string& text : {txt("TXTTXP").Text(), DEFAULT_GST}) {
      try {
        if (const Percent g = PercentOf(kGstBox, text); !g.blank) likely.push_back(g.value);
      } catch (const Refusal&) {
      }
    }
    t.gstPer = GstPercentOf(t.gross, t.gstAmt, likely);
  }
  txt("TXTDISP").setText(PercentText(t.discPer));
  txt("TXTTXP").setText(PercentText(t.gstPer));
  takeTotals(t);
  ps.totals = t;
  PRINT_SET = std::move(ps);
  loadedRows_ = gridRows();
  linesFrom_ = LOADED_BILL_NO;
  toFirstLine();
}

void FRMPUR::Command5_Click() {
  const std::string text = rt::Trim(txt("txtkot").Text());
  double lead = 0;
  try {
    lead = rt::Val(text);
  } catch (const rt::ConversionError&) {
  }
  if (!(lead > 0)) return;
  const std::optional<int64_t> no = values::WholeIn(text, 1, kMaxBillNo);
  if (!no) {
    MessageBox::show("BILL NO SHOULD BE A WHOLE NUMBER FROM 1 TO " + std::to_string(kMaxBillNo));
    return;
  }
  const bool onScreen = SAVED_BILL_LOADED && LOADED_BILL_NO == *no;
  if (!deleteBill(int32_t(*no)) || !onScreen) return;
  // The bill deleted goes from the screen too, as when its lines are taken
  // off and saved: nothing left on it for Enter in GST % to store again.
  CLEAR_FIELDS();
  BILLGEON();
  txt("txtdt").SetFocus();
}

bool FRMPUR::deleteBill(int32_t n) {
  if (MessageBox::ask("DELETE PURCHASE BILL NO " + std::to_string(n) + "?", Icon::Question) != Answer::Yes) return false;
  Deleted d;
  if (!kit::saveReported<kit::NoRefusal>({.failed = "THE PURCHASE BILL IS NOT DELETED: "},
                                         [&] { d = DeletePurchase(db_, n); })) {
    return false;
  }
  if (LOADED_BILL_NO == n) {
    SAVED_BILL_LOADED = false;
    LOADED_BILL_NO = 0;
  }
  // REPRINT prints no bill that is no longer stored.
  if (PRINT_SET && PRINT_SET->billNo == std::to_string(n) && (d.lines > 0 || d.bills > 0)) PRINT_SET.reset();
  MessageBox::show(DeletedMessage(n, d));
  return true;
}

// REPRINT prints the bill last saved or reloaded; an edit left open on the
// screen goes into its line first, as for every click.
void FRMPUR::Command2_Click() {
  if (!takeOpenEdit()) return;
  PRT();
}

}  // namespace tv::stock
