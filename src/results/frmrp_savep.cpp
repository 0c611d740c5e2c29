// FRMRP: storing the results (PER_DT) and the notes (DNOTE_PER).
#include "data/globals.h"
#include "results/FRMRP.h"

namespace tv::results {

using namespace forms;

ReadResult FRMRP::readResults() {
  ResultSave s;
  s.TXTREF = txt("TXTREF").Text();
  s.TXTRDT = msk("TXTRDT").Text();
  s.txtname = txt("txtname").Text();
  s.TXTSPECI = txt("TXTSPECI").Text();
  s.TXTINV = txt("TXTINV").Text();
  s.TXTDR = txt("TXTDR").Text();
  s.txtage = txt("txtage").Text();
  s.txtmr = txt("txtmr").Text();
  s.txtyfm = txt("txtyfm").Text();
  s.TXTCARD = txt("TXTCARD").Text();
  s.txtcdt = txt("txtcdt").Text();
  s.TXTBILL = txt("TXTBILL").Text();
  s.sectionType = REPORT_SECTION_TYPE;
  s.doctorListText = DOCTOR_LIST_TEXT;
  s.userName = CURRENT_USER_NAME;
  s.userType = CURRENT_USER_TYPE;
  s.time = rt::TimeText();
  s.notes = REPORT_NOTE_LINES;
  FlexGrid& g = grid("MF3");
  s.grid.resize(size_t(g.Rows()));
  for (int r = 1; r < g.Rows(); ++r)
    for (int c = 1; c < kResultCols; ++c) s.grid[size_t(r)][size_t(c)] = g.TextMatrix(r, c);
  return ReadResults(s);
}

void FRMRP::showSaved(const ResultRecord& r) {
  txt("TXTCARD").setText(r.card);
  txt("txtage").setText(r.age);
  txt("TXTSPECI").setText(r.specimen);
  txt("TXTDR").setText(r.doctor);
}

bool FRMRP::savep() {
  ReadResult in = readResults();
  if (in.refusal != SaveRefusal::None) {
    MessageBox::show(RefusalMessage(in.refusal));
    return false;
  }
  ResultRecord& r = in.record;
  FillBlankHeader(r);
  showSaved(r);
  // One transaction: the bill's old rows go only when all its new rows are in.
  const bool saved = kit::writeGroup(db_, {.failed = "RESULTS NOT SAVED: "}, [&] { StoreResults(db_.cn, r); });
  if (saved) restValues();
  return saved;
}

}  // namespace tv::results
