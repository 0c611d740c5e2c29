// FRMRP: storing the results (PER_DT) and the notes (DNOTE_PER).
#include "data/globals.h"
#include "results/FRMRP.h"

namespace tv::results {

using namespace forms;

ResultRecord FRMRP::readResults() {
  ResultRecord r;
  // In the order of the refusals.
  r.resultDate = ReadResultDate(msk("TXTRDT").Text(), txt("TXTREF").Text());
  r.name = ReadName(txt("txtname").Text());
  r.ref = ReadReference(txt("TXTREF").Text(), txt("TXTCARD").Text());
  r.billNo = ReadBillNumber(txt("TXTBILL").Text());
  r.age = ReadAge(txt("txtage").Text());
  r.specimen = txt("TXTSPECI").Text();
  r.investigation = txt("TXTINV").Text();
  r.doctor = txt("TXTDR").Text();
  r.title = txt("txtmr").Text();
  r.ageSex = txt("txtyfm").Text();
  r.card = txt("TXTCARD").Text();
  r.reportDate = txt("txtcdt").Text();
  r.sectionType = REPORT_SECTION_TYPE;
  r.doctorListText = DOCTOR_LIST_TEXT;
  r.userName = CURRENT_USER_NAME;
  r.userType = CURRENT_USER_TYPE;
  r.time = rt::TimeText();
  r.notes = REPORT_NOTE_LINES;
  FlexGrid& g = grid("MF3");
  r.grid.resize(size_t(g.Rows()));
  for (int row = 1; row < g.Rows(); ++row)
    for (int c = 1; c < kResultCols; ++c) r.grid[size_t(row)][size_t(c)] = g.TextMatrix(row, c);
  return r;
}

void FRMRP::showSaved(const ResultRecord& r) {
  txt("TXTCARD").setText(r.card);
  txt("txtage").setText(r.age);
  txt("TXTSPECI").setText(r.specimen);
  txt("TXTDR").setText(r.doctor);
}

bool FRMRP::savep() {
  ResultRecord r;
  try {
    r = readResults();
  } catch (const ResultRefused& e) {
    MessageBox::show(e.what());
    return false;
  }
  FillBlankHeader(r);
  showSaved(r);
  // One transaction: the bill's old rows go only when all its new rows are in.
  // Rows another desk stored since the load are refused, not replaced, and
  // so is a save for a loaded bill deleted since.
  const bool billed = loadedBill_ && !loadedBill_->billNo.isNull();
  std::optional<StoredResults> stored;
  const bool saved = kit::writeGroup(db_, {.failed = "RESULTS NOT SAVED: "},
                                     [&] { stored = StoreResults(db_.cn, r, seenResults_, billed); });
  if (saved) {
    seenResults_ = stored;
    restValues();
    if (headerAtRest_) restHeader();
  }
  return saved;
}

}  // namespace tv::results
