// FRMRP: storing the results (PER_DT) and the notes (DNOTE_PER).
#include "data/globals.h"
#include "results/FRMRP.h"

namespace tv::results {

using namespace forms;

ResultSave FRMRP::readSave() {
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
  return s;
}

bool FRMRP::savep() {
  ResultSave s = readSave();
  if (SaveRefusal why = CheckResultSave(s); why != SaveRefusal::None) {
    MessageBox::show(RefusalMessage(why));
    return false;
  }
  FillBlankHeader(s);
  txt("TXTCARD").setText(s.TXTCARD);
  txt("txtage").setText(s.txtage);
  txt("TXTSPECI").setText(s.TXTSPECI);
  txt("TXTDR").setText(s.TXTDR);
  // One transaction: the bill's old rows go only when all its new rows are in.
  const bool saved = kit::writeGroup(db_, {.failed = "RESULTS NOT SAVED: "}, [&] { StoreResults(db_.cn, s); });
  if (saved) restValues();
  return saved;
}

}  // namespace tv::results
