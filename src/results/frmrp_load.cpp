// FRMRP: the reference box, loading a bill into the result grid, and the
// grid procedures FCLEAN and NE.
#include <utility>

#include "data/globals.h"
#include "labcore/ranges.h"
#include "results/FRMRP.h"

namespace tv::results {

using namespace forms;

namespace {
const Color kHighlight = kit::colors::Current;
const Color kEmphasis = kit::colors::Current;

// The reference as the bill holds it: a save may have joined the UHID to the box's.
std::string billReference(const std::string& box, const std::string& cardBox) {
  const std::string r = rt::Trim(box), card = rt::Trim(cardBox);
  const std::string suffix = "/" + card;
  if (card.empty() || r.size() <= suffix.size() || r.compare(r.size() - suffix.size(), suffix.size(), suffix) != 0)
    return box;
  return r.substr(0, r.size() - suffix.size());
}
}  // namespace

void FRMRP::TXTREF_Change() {
  txt("TXTREF").setBackColor(colors::White);
  REPORT_REF_NO = txt("TXTREF").Text();
}

// Enter and Down stay in an empty reference box on a histopathology report.
bool FRMRP::holdEmptyReference() {
  if (txt("TXTSPECI").Text() == "HISTROPATH" && txt("TXTREF").Text().empty()) {
    txt("TXTREF").SetFocus();
    return true;
  }
  return false;
}

void FRMRP::TXTREF_KeyPress(int& k) {
  TextBox& box = txt("TXTREF");
  if (k == keys::Escape) {
    ES_CALL2();
  } else if (k == keys::Return) {
    if (holdEmptyReference()) return;
    refEnter_ = true;
    FlexGrid& g = grid("MF3");
    g.setRow(1);
    g.setCol(3);
    g.SetFocus();
  } else if (OVERTYPE_MODE == -1 && box.SelLength() == 0 && k > 32) {
    const std::string text = box.Text();
    const int at = box.SelStart();
    if (at < int(text.size()) && text[size_t(at)] != '\r') box.setSelLength(1);
  }
}

void FRMRP::TXTREF_KeyDown(int& k, int) {
  if (k == keys::Down) {
    if (!holdEmptyReference()) msk("TXTRDT").SetFocus();
  } else if (k == keys::F10) {
    cmd("Command1").SetFocus();
  } else if (k == keys::F11) {
    cmd("Command6").SetFocus();
  }
}

void FRMRP::writeNoteBoxes() {
  if (auto* nt = forms::get<FRMNT>(screens::FRMNT))
    for (int i = 1; i <= 10; ++i) nt->line(i).setText(REPORT_NOTE_LINES[size_t(i - 1)]);
}

bool FRMRP::reloadAllowed() {
  commitPending();
  if (!unsavedWork()) return true;
  return MessageBox::ask("THE RESULTS ARE NOT SAVED. LOAD THE BILL OF REF NO " + rt::Trim(txt("TXTREF").Text()) + "?",
                         Icon::Question) == Answer::Yes;
}

void FRMRP::TXTREF_LostFocus() {
  txt("TXTREF").setBackColor(colors::White);
  const bool entered = std::exchange(refEnter_, false);
  if (!(rt::Val(txt("TXTREF").Text()) > 0)) return;
  // A pass through the box, with it and the date as the grid's load read them,
  // keeps the grid; the day list stays hidden over it, as after the load.
  if (!entered && boxesAtLoad_ && boxesAtLoad_->ref == txt("TXTREF").Text() &&
      boxesAtLoad_->date == msk("TXTRDT").Text()) {
    grid("mf2").setVisible(false);
    // A reference of no bill typed meanwhile emptied the print list: it goes with the grid.
    if (!loadedBill_ && boxesAtLoad_->bill) {
      ListBox& l = lst("RLIST");
      l.Clear();
      for (const auto& e : boxesAtLoad_->printList) l.AddItem(e);
      loadedBill_ = boxesAtLoad_->bill;
    }
    return;
  }

  BillLoadInput in;
  in.refText = billReference(txt("TXTREF").Text(), txt("TXTCARD").Text());
  in.dateText = msk("TXTRDT").Text();
  in.billText = txt("TXTBILL").Text();
  in.sectionType = REPORT_SECTION_TYPE;
  in.rowBuffer = ROW_BUFFER;
  LoadedBill r;
  std::optional<StoredResults> seen;
  {
    // The load reads in one group and leaves nothing open behind it.
    data::StatementGroup g(db_, data::DbKind::DataFile);
    REPORT_SECTION_TYPE = rt::Trim(REPORT_SECTION_TYPE);
    grid("mf2").setVisible(false);
    r = LoadBill(db_.cn, in);
    // The stored rows the grid now shows, under the key the save replaces.
    if (r.status == LoadStatus::Loaded) {
      const std::optional<int64_t> ref =
          referenceOf(in.refText, r.header.card ? *r.header.card : txt("TXTCARD").Text());
      std::optional<int64_t> bill;
      try {
        bill = ReadBillNumber(r.header.billNo ? *r.header.billNo : in.billText);
      } catch (const ResultRefused&) {
      }
      if (ref && bill) seen = ReadStoredResults(db_.cn, *ref, *bill);
    }
    g.close();
  }
  if (r.status == LoadStatus::Loaded && !reloadAllowed()) {
    txt("TXTREF").SetFocus();
    return;
  }
  applyLoad(r, in.refText);
  if (r.status != LoadStatus::Loaded) return;
  seenResults_ = seen;
  boxesAtLoad_ = LoadedBoxes{txt("TXTREF").Text(), msk("TXTRDT").Text(), r.printList, loadedBill_};
}

void FRMRP::applyLoad(const LoadedBill& r, const std::string& ref) {
  lst("RLIST").Clear();
  loadedBill_.reset();
  // A reference that finds no bill, or a cancelled one, keeps the grid, and the notes typed for it.
  if (r.status == LoadStatus::NoReference || r.status == LoadStatus::NotFound) return;
  if (r.status == LoadStatus::Cancelled) {
    MessageBox::show("THIS BILL IS CANCELLED , YOU CAN NOT PRINT REPORT");
    return;
  }
  if (auto* nt = forms::get<FRMNT>(screens::FRMNT))
    for (int i = 1; i <= 10; ++i) nt->line(i).setText("");
  REPORT_NOTE_LINES.fill(std::string());

  // Header from the bill's first line.
  loadedBillDue_ = r.due;
  loadedBill_ = LoadedBillKey{ref, r.billNo, r.billDate};
  if (r.time) LOADED_BILL_TIME = *r.time;
  msk("TXTRDT").setText(r.dateText);
  auto put = [&](const char* box, const std::optional<std::string>& v) {
    if (v) txt(box).setText(*v);
  };
  put("txtmr", r.header.title);
  put("txtname", r.header.name);
  put("txtage", r.header.age);
  put("txtyfm", r.header.ageSex);
  if (r.doctorName) doctor_.text() = *r.doctorName;
  put("TXTDR", r.header.doctor);
  put("TXTINV", r.header.investigation);
  put("TXTCARD", r.header.card);
  put("txtmob", r.header.mobile);
  put("TXTBILL", r.header.billNo);
  txt("txtdue").setText(std::to_string(r.due));
  txt("TXT_MSG").setText("Hi " + txt("txtname").Text() + " Your Final Pathology Report with Lab No./Ref. No. " +
                         txt("TXTREF").Text() + "  is Ready Please Collect Your Report");
  ASC_SEX_CALL();
  txt("TXTBILL").setEnabled(false);
  dropOpenEdit();
  FCLEAN();
  calc_.reset();  // nothing the calculators kept belongs to this patient

  // Notes, print list and the grid rows.
  REPORT_NOTE_LINES = r.notes;
  writeNoteBoxes();
  for (const auto& e : r.printList) lst("RLIST").AddItem(e);
  REPORT_SECTION_TYPE = r.sectionType;
  ROW_BUFFER = r.rowBuffer;
  FlexGrid& g = grid("MF3");
  for (const auto& [row, w] : r.rows) {
    if (row >= g.Rows()) continue;  // beyond the grid's rows: not written
    for (int c = 1; c < kResultCols; ++c)
      if (w.cells[size_t(c)]) {
        // A written cell is left as the current-cell walk leaves it: white, left-top.
        g.setTextMatrix(row, c, *w.cells[size_t(c)]);
        g.setCellBackColor(row, c, colors::White);
        g.setCellAlignment(row, c, 0);
      }
    if (w.emphasis) {
      g.setCellForeColor(row, col::Value, *w.emphasis ? kEmphasis : colors::Black);
      g.setCellFontBold(row, col::Value, *w.emphasis);
    }
  }
  restValues();

  // Header values saved with the results.
  msk("TXTRDT").setText(r.dateText);
  if (r.stored.specimen) txt("TXTSPECI").setText(*r.stored.specimen);
  if (r.stored.investigation) txt("TXTINV").setText(*r.stored.investigation);
  if (r.stored.title) {
    txt("txtmr").setText(*r.stored.title);
    LAST_PATIENT_TITLE = *r.stored.title;
  }
  if (r.stored.age) {
    txt("txtage").setText(*r.stored.age);
    LAST_PATIENT_AGE = *r.stored.age;
  }
  if (r.stored.ageSex) {
    txt("txtyfm").setText(*r.stored.ageSex);
    LAST_AGE_UNIT_SEX = *r.stored.ageSex;
  }
  if (r.stored.card) txt("TXTCARD").setText(*r.stored.card);

  g.setRow(1);
  g.setCol(col::Value);
  doctor_.matched().clear();
  txt("txtname").setEnabled(SETTINGS_RECORD.D_NM_ED >= 1);
  // The derived rows the bill came with follow their inputs from here.
  derived_.rest(calcRows(), calcSettings(), calcPatient(), calc_, data::CurrentEdition().labColumns);
  gridBillRef_ = lastBillRef_ = referenceOf(txt("TXTREF").Text(), txt("TXTCARD").Text());
  gridBillDate_ = r.dateText;
  restHeader();
}

void FRMRP::MF3_EnterCell() {
  FlexGrid& g = grid("MF3");
  if (g.Row() >= 1 && g.Col() >= 1) g.setCellBackColor(kHighlight);
}

void FRMRP::MF3_LeaveCell() {
  FlexGrid& g = grid("MF3");
  if (g.Row() >= 1 && g.Col() >= 1) {
    g.setCellBackColor(colors::White);
    g.setCellAlignment(0);
  }
}

void FRMRP::FCLEAN() {
  // Columns 1-10 of every data row are emptied; each cleared cell is left
  // white and left-top, and the walk ends on column 10 of the last row.
  FlexGrid& g = grid("MF3");
  const int last = g.Rows() - 1;
  for (int r = 1; r <= last; ++r)
    for (int c = 1; c <= 10; ++c) {
      g.setTextMatrix(r, c, "");
      g.setCellBackColor(r, c, colors::White);
      g.setCellAlignment(r, c, 0);
    }
  if (last >= 1) {
    g.setRow(last);
    g.setCol(10);
  }
  derived_.clear();
  restValues();
}

void FRMRP::ASC_SEX_CALL() { female_ = isFemale(txt("txtyfm").Text()); }

void FRMRP::NE() {
  data::StatementGroup g(db_, data::DbKind::DataFile);
  FlexGrid& grid3 = grid("MF3");
  data::skipFailure([&] {
    db_.rs.Open("SELECT * FROM TSDT WHERE TEST_NAME = ? ORDER BY T_CODE", db_.cn, {db::Value(REPORT_SECTION_TYPE)});
    int row = 1;
    for (; !db_.rs.Eof() && row < grid3.Rows(); db_.rs.MoveNext(), ++row) {
      ROW_BUFFER[1] = db_.rs["DESCRIPTION"].textOr(" ");
      ROW_BUFFER[2] = db_.rs["TEST_V"].textOr(" ");
      ROW_BUFFER[3] = db_.rs["NORMAL_R"].textOr(" ");
      ROW_BUFFER[4] = db_.rs["T_TYPE"].textOr(" ");
      const db::Value& f = db_.rs["F_TYPE"];
      ROW_BUFFER[5] = f.isNull() ? std::string(" ") : rt::LTrim(f.toText());
      ROW_BUFFER[6] = db_.rs["S_TYPE"].textOr(" ");
      const int cols[] = {1, 3, 4, 5, 6, 7};
      for (int i = 0; i < 6; ++i) {
        grid3.setRow(row);
        grid3.setCol(cols[i]);
        grid3.setText(ROW_BUFFER[size_t(i + 1)]);
      }
    }
    db_.rs.Close();
  });
  ListBox& dl = lst("DLIST");
  dl.Clear();
  dl.AddItem(" ");
  kit::fillList(dl, db_, "SELECT DR_NAME FROM DNMK ORDER BY DR_NAME", "DR_NAME");
  doctor_.matched().clear();
  g.close();
  doctor_.searchActive = 0;
  dl.setVisible(false);
  txt("TEXT2").setVisible(false);
}

}  // namespace tv::results
