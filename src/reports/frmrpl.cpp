// The report chooser FRMRP_D and the finder FRMRPL.
#include <QCoreApplication>

#include "data/globals.h"
#include "reports/generalscreens.h"

namespace tv::reports {

using namespace forms;

namespace {
const Color kScreen = RGB(128, 128, 255);
const Color kButton = RGB(255, 192, 128);
const Color kHighlight = kit::colors::Current;
// Row 0 holds the headings, leaving rows 1 to 999 for listed lines. The same figure sizes rows_,
// so a grid row number is also a valid index there.
constexpr int kFinderRows = 1000;
constexpr int kFinderCols = 9;
}  // namespace

// ================================================================ FRMRP_D

FormSpec FRMRP_D::design() {
  FormSpec f;
  f.caption = "";
  f.width = 7000;
  f.height = 10000;
  auto& c = f.controls;
  c.push_back(label("Label1", "TEST NAME", 120, 420, 3000, 300));
  c.push_back(textBox("Text1", 120, 720, 6500, 405).tab(0).tint());
  c.push_back(listBox("List1", 120, 1320, 6500, 5400).tab(1));
  c.push_back(frame("Frame1", "Signature", 120, 6840, 3300, 2400));
  const char* signs[] = {" ( Technologist )", " ( Pathologist )", " ( Lab Incharge )", " ( Authorised Signatory )",
                         " None", "( Consultant Pathologist )"};
  // The boxes sit 340 apart inside Frame1: the sixth starts at 240 + 5 * 340 = 1940 and ends at
  // 2240, within the frame's 2400. Tab numbers run from 2 to 7, so Option1 follows at 8.
  for (int i = 0; i < 6; ++i)
    c.push_back(checkBox("Check" + std::to_string(i + 1), signs[i], 120, 240 + i * 340, 3000, 300).in("Frame1").tab(
        2 + i));
  c.push_back(frame("Frame2", "Report Type", 3600, 6840, 3000, 1200));
  c.push_back(option("Option1", "On Printed Paper", 120, 300, 2700, 300).in("Frame2").tab(8));
  c.push_back(option("Option2", "On Plain Paper", 120, 700, 2700, 300).in("Frame2").tab(9));
  return f;
}

FRMRP_D::FRMRP_D() : Form(design()) {
  onKeyPress("Text1", &FRMRP_D::Text1_KeyPress);
  onKeyDown("Text1", &FRMRP_D::Text1_KeyDown);
  // typed_ is the real search text and the box only mirrors it, so a change made by other means,
  // such as a paste, is put back. Writing only when the two differ keeps the handler from setting
  // itself off without end.
  onChange("Text1", [this] {
    TextBox& t = txt("Text1");
    if (t.Text() != typed_) t.setText(typed_);
    REPORT_SECTION_TYPE = typed_;
    t.setSelStart(int(rt::RTrim(typed_).size()));
  });
  onKeyPress("List1", &FRMRP_D::List1_KeyPress);
  // Check1 to Check4 exclude one another; Check5 and Check6 stay outside the rule. A box being
  // cleared returns at once, so clearing the others from here cannot start a further round.
  for (int i = 1; i <= 4; ++i)
    onClick("Check" + std::to_string(i), [this, i] {
      if (chk("Check" + std::to_string(i)).Value() != 1) return;
      for (int j = 1; j <= 4; ++j)
        if (j != i) chk("Check" + std::to_string(j)).setValue(0);
    });
  onClick("Option2", [this] { lst("List1").SetFocus(); });
}

void FRMRP_D::Form_Load() {
  setCaption("");
  fillList();
}

// Rebuilds entries_ and the list box together, because AccessKeyEntry returns a position in
// entries_ that is then used in the list. The earlier choice is found again by its text, since
// positions may have shifted; if it is gone, the first entry is chosen.
void FRMRP_D::fillList() {
  ListBox& l = lst("List1");
  const std::string selected = l.ListIndex() >= 0 ? l.List(l.ListIndex()) : std::string();
  entries_.clear();
  {
    data::StatementGroup g(db_, data::DbKind::DataFile);
    data::skipFailure([&] { entries_ = ChooserEntries(db_.cn); });
    g.close();
  }
  // The exit entry is added here when the reading did not end with it, so even an empty result
  // leaves a way out in the list.
  if (entries_.empty() || entries_.back() != " -EXIT") entries_.push_back(" -EXIT");
  l.Clear();
  for (const auto& e : entries_) l.AddItem(e);
  // The entry chosen before stays chosen while it is listed.
  int at = 0;
  for (size_t i = 0; i < entries_.size(); ++i)
    if (!selected.empty() && entries_[i] == selected) at = int(i);
  l.setListIndex(at);
  // A shorter list could leave the remembered match beyond its end.
  if (lastMatch_ >= l.ListCount()) lastMatch_ = 0;
}

// Sets the window's size and position again on each activation, then rereads the entries.
void FRMRP_D::Form_Activate() {
  Move(100, 1, 7000, 10000);
  txt("Text1").setTop(720);
  lst("List1").setTop(1320);
  // A test added while the chooser stayed open is listed when it is shown again.
  fillList();
}

// The utilities menu's search over this list.
void FRMRP_D::Text1_KeyPress(int& k) {
  const int key = k;
  // The key is swallowed before it is looked at, so the box does not insert it itself; the text
  // shown comes from typed_ alone.
  k = 0;
  ListBox& l = lst("List1");
  // Return selects the first entry without searching; opening an entry is left to the list's own
  // key handler.
  if (key == keys::Return) {
    l.setListIndex(0);
    return;
  }
  if (key == keys::Back) {
    if (!typed_.empty()) typed_.pop_back();
  } else if (key >= 32) {
    typed_ += char(key);
  } else {
    return;
  }
  const std::string want = rt::LCase(typed_);
  bool found = false;
  // Finds the first entry that begins with the typed text, ignoring case. The scan starts at 1, so
  // the first entry is reached with Return and not by typing. An empty text skips the loop.
  for (int i = 1; i < l.ListCount() && !want.empty(); ++i)
    if (rt::LCase(rt::Left(l.List(i), want.size())) == want) {
      l.setListIndex(i);
      lastMatch_ = int16_t(i);
      matched_ = typed_;
      found = true;
      break;
    }
  // A key that leads to no entry is taken back. With "CB" matched and no entry starting with
  // "CBX", typing X returns the text to "CB" and the selection to the entry last matched.
  if (!found && !typed_.empty()) {
    typed_ = matched_;
    if (lastMatch_ < l.ListCount()) l.setListIndex(lastMatch_);
  }
  txt("Text1").setText(typed_);
  REPORT_SECTION_TYPE = typed_;
}

// Handled keys are set to 0 so that they are not processed further. F3, F6 and F7 unload the
// chooser before showing the next screen, and a refused F6 leaves it open.
void FRMRP_D::Text1_KeyDown(int& k, int) {
  switch (k) {
    case keys::Down:
      k = 0;
      // Moves into the list at the entry the search last matched.
      lst("List1").setListIndex(lastMatch_ < lst("List1").ListCount() ? lastMatch_ : 0);
      lst("List1").SetFocus();
      break;
    case keys::F3:
      k = 0;
      Unload();
      forms::show(screens::FRMTEJ);
      break;
    case keys::Escape:
      k = 0;
      if (MessageBox::ask("EXIT") == Answer::Yes) {
        Unload();
        // Leaving with Escape takes the main form down as well as the chooser.
        forms::unload(screens::FRMMAIN);
      }
      break;
    case keys::F6:
      k = 0;
      if (!MayOpenUtilities(ADMIN_USER_TYPE)) {
        MessageBox::show("You  are not Authorised");
        return;
      }
      Unload();
      forms::show(screens::FRMUT);
      break;
    case keys::F7:
      k = 0;
      Unload();
      forms::show(screens::FRMDR);
      break;
    default: break;
  }
}

// Opens the screen that belongs to a chosen word and tells whether the word was dealt with. A
// refused Utility and Exit also count as dealt with, so the caller adds no message for them. An
// ordinary test opens FRMGN only when parameter lines exist for it; otherwise the result is false.
bool FRMRP_D::act(const std::string& word, bool byAccessKey) {
  switch (ActionOf(word, byAccessKey)) {
    case ChooserAction::Bill: forms::show(screens::FRMBILL); return true;
    case ChooserAction::Utility:
      if (MayOpenUtilities(ADMIN_USER_TYPE)) forms::show(screens::FRMUT);
      else MessageBox::show("You  are not Authorised");
      return true;
    case ChooserAction::Exit: return true;
    case ChooserAction::Histopath: forms::show(screens::FRMHIST); return true;
    case ChooserAction::General: forms::show(screens::FRMGN); return true;
    case ChooserAction::Test: break;
  }
  // Stays false if the lookup fails, which is then treated like a test without lines.
  bool lines = false;
  {
    data::StatementGroup g(db_, data::DbKind::DataFile);
    data::skipFailure([&] { lines = HasParameterLines(db_.cn, word); });
    g.close();
  }
  if (lines) forms::show(screens::FRMGN);
  return lines;
}

// Return acts on the selected entry, and any other key is looked up as an access key. Both ways
// set REPORT_SECTION_TYPE before a screen is shown, because the report screens read it while
// loading.
void FRMRP_D::List1_KeyPress(int& k) {
  const int key = k;
  k = 0;
  ListBox& l = lst("List1");
  if (key == keys::Return) {
    const int i = l.ListIndex() < 0 ? 0 : l.ListIndex();
    REPORT_SECTION_TYPE = EntryWord(l.List(i));
    const ChooserAction a = ActionOf(REPORT_SECTION_TYPE, false);
    // On Return only Bill and Exit close the chooser; the other screens open while it stays
    // loaded, which is why Form_Activate refreshes the list.
    if (a == ChooserAction::Bill || a == ChooserAction::Exit) Unload();
    if (a == ChooserAction::Exit) return;
    act(REPORT_SECTION_TYPE, false);
    return;
  }
  // Any other key is an access key; the chooser closes either way.
  REPORT_SECTION_TYPE = std::string(1, char(key));
  kit::closeIfOpen(db_);
  // A negative position means that no entry has this key. The first entry is then selected and its
  // word kept in REPORT_SECTION_TYPE, but the chooser closes without opening anything.
  const int at = AccessKeyEntry(entries_, char(key));
  const std::string word = EntryWord(l.List(at < 0 ? 0 : at));
  l.setListIndex(at < 0 ? 0 : at);
  REPORT_SECTION_TYPE = word;
  Unload();
  if (at < 0) return;
  // Here a test without parameter lines is answered by showing its word; the Return path ignores
  // the result of act.
  if (!act(word, true)) MessageBox::show(word);
}

// ================================================================ FRMRPL

FormSpec FRMRPL::design() {
  FormSpec f;
  f.caption = "REPORT LIST";
  f.width = 15300;
  f.height = 9900;
  f.backColor = kScreen;
  auto& c = f.controls;
  c.push_back(button("Command1", "QUIT", 2520, 8280, 1092, 372).back(kButton).tab(0));
  // Created hidden; Form_Load shows it for SADM and SUADM users.
  c.push_back(button("Command2", "DELETE    DATA", 3960, 8280, 1935, 372).back(kButton).tab(1).hidden());
  c.push_back(flexGrid("MF3", kFinderRows, kFinderCols, 120, 1680, 15000, 6015).tab(2));
  c.push_back(frame("Frame1", "", 600, 240, 14055, 1215).back(kScreen));
  c.push_back(label("Label6", "BILL NO", 240, 480, 735, 375).in("Frame1").back(kScreen));
  c.push_back(textBox("TXTKOT", 1080, 360, 1335, 420).in("Frame1").font("MS Sans Serif", 12).tab(3));
  c.push_back(label("Label1", "REF NO.", 2640, 480, 735, 375).in("Frame1").back(kScreen));
  c.push_back(textBox("TXTREF", 3600, 360, 1215, 420).in("Frame1").font("MS Sans Serif", 12).tab(6));
  c.push_back(label("Label2", "NAME", 5040, 480, 735, 375).in("Frame1").back(kScreen));
  c.push_back(textBox("TXTN", 5880, 360, 3135, 420).in("Frame1").font("MS Sans Serif", 12).tab(5));
  c.push_back(label("Label4", "MOBILE NO", 9240, 480, 1095, 375).in("Frame1").back(kScreen));
  c.push_back(textBox("TXTMOB", 10560, 360, 2655, 420).in("Frame1").font("MS Sans Serif", 12).tab(4));
  // The in-place editor for the grid, kept hidden until MF3_KeyPress lays it over a cell.
  c.push_back(textBox("TEXT2", 0, 0, 1095, 375).hidden());
  return f;
}

FRMRPL::FRMRPL() : Form(design()) {
  onGotFocus("TXTREF", [this] { txt("TXTREF").setBackColor(kHighlight); });
  onChange("TXTREF", [this] { txt("TXTREF").setBackColor(colors::White); });
  // Builds the Return handler for one search box. Reference and bill number searches empty the
  // grid first, while name and mobile searches write over the lines already there. The box name is
  // captured as a pointer, so it has to be a string literal or something else that outlives the
  // form.
  auto search = [this](const char* box, FinderKey key, bool clear) {
    onKeyPress(box, [this, box, key, clear](int& k) {
      if (k != keys::Return) return;
      k = 0;
      if (clear) {
        txt("TXTREF").setBackColor(colors::White);
        CLEAR_FIELDS();
      }
      list(key, txt(box).Text());
    });
  };
  search("TXTREF", FinderKey::Reference, true);
  search("TXTKOT", FinderKey::BillNo, true);
  search("TXTN", FinderKey::Name, false);
  search("TXTMOB", FinderKey::Mobile, false);
  onEnterCell("MF3", [this] { grid("MF3").setCellBackColor(kHighlight); });
  onLeaveCell("MF3", [this] { grid("MF3").setCellBackColor(colors::White); });
  // Focus always starts at row 1, column 1, the column in which Return opens a report.
  onGotFocus("MF3", [this] {
    grid("MF3").setRow(1);
    grid("MF3").setCol(1);
  });
  onKeyDown("MF3", &FRMRPL::MF3_KeyDown);
  onKeyPress("MF3", &FRMRPL::MF3_KeyPress);
  onKeyPress("TEXT2", &FRMRPL::TEXT2_KeyPress);
  onClick("Command1", &FRMRPL::Command1_Click);
  onClick("Command2", &FRMRPL::Command2_Click);
}

// Writes headings into columns 1 to 7 and row numbers into column 0, then sets widths for columns
// 0 to 6. The heading array is zero-based, hence c - 1: column 4 gets "TYPE", which MF3_KeyPress
// later reads as the section word.
void FRMRPL::Form_Load() {
  FlexGrid& g = grid("MF3");
  const char* heads[] = {"REF_NO", "DATE", "NAME", "TYPE", "DESCRIPTION", "USER NAME", "TIME"};
  for (int c = 1; c <= 7; ++c) g.setTextMatrix(0, c, heads[c - 1]);
  for (int r = 1; r < kFinderRows; ++r) g.setTextMatrix(r, 0, std::to_string(r));
  const int widths[] = {500, 1000, 1500, 3000, 3000, 3000, 1000};
  for (int c = 0; c <= 6; ++c) g.setColWidth(c, widths[c]);
  rows_.assign(kFinderRows, FinderLine{});
  cmd("Command2").setVisible(CURRENT_USER_TYPE == "SADM" || CURRENT_USER_TYPE == "SUADM");
}

void FRMRPL::Form_Activate() { Move(1, 1, 15300, 9900); }

void FRMRPL::Form_Unload(bool&) { kit::closeIfOpen(db_); }

// Clears the texts and rows_ together; if rows_ kept its lines, an empty-looking row could still
// be opened or deleted. Cells that are already empty are skipped, which spares most of the nearly
// 8000 writes when little is listed.
void FRMRPL::CLEAR_FIELDS() {
  FlexGrid& g = grid("MF3");
  for (int r = 1; r < kFinderRows; ++r)
    for (int c = 1; c < kFinderCols; ++c)
      if (!g.TextMatrix(r, c).empty()) g.setTextMatrix(r, c, "");
  rows_.assign(kFinderRows, FinderLine{});
}

// Gives the line behind a grid row, or null for the heading row, a row out of range, an empty row
// or a heading line. The pointer leads into rows_ and is good only until rows_ is next reassigned
// or that row overwritten.
const FinderLine* FRMRPL::lineAt(int row) const {
  if (row < 1 || row >= int(rows_.size())) return nullptr;
  const FinderLine& l = rows_[size_t(row)];
  return l.kind == LineKind::None || l.kind == LineKind::Heading ? nullptr : &l;
}

void FRMRPL::list(FinderKey key, const std::string& typed) {
  // The first screenful shows at once; a reference of every day has
  // thousands of lines, which follow.
  FinderListing out;
  {
    data::StatementGroup g(db_, data::DbKind::DataFile);
    data::skipFailure([&] { out = ListReports(db_.cn, key, typed, kFinderScreenful); });
    g.close();
  }
  // When the reading did not run, the grid and REPORT_REF_NO are left as they were.
  if (!out.ran) return;
  if (!out.billFound) MessageBox::show("Bill No Not Found");
  showLines(out);
  if (!out.complete) {
    // Lets the first lines be painted before the long reading starts. User input is held back, so
    // no key can start another search or a deletion in between.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // Emptied first, so that a failed second reading adds nothing and the first screenful stays on
    // show.
    out = FinderListing{};
    {
      data::StatementGroup g(db_, data::DbKind::DataFile);
      data::skipFailure([&] { out = ListReports(db_.cn, key, typed); });
      g.close();
    }
    showLines(out);  // read again whole: rewritten from the top
  }
  // Set only when the listing supplied a reference; otherwise the earlier one remains.
  if (out.lastResultRef) REPORT_REF_NO = *out.lastResultRef;
}

// The listing's lines from grid row 1 on, as far as the grid goes.
void FRMRPL::showLines(const FinderListing& out) {
  FlexGrid& g = grid("MF3");
  for (size_t i = 0; i < out.lines.size() && i + 1 < size_t(kFinderRows); ++i) {
    const FinderLine& l = out.lines[i];
    const int row = int(i) + 1;
    // A cell without a value leaves the grid's text untouched, whereas an empty string overwrites
    // it.
    for (int c = 1; c < kFinderCols; ++c)
      if (l.cells[size_t(c)]) g.setTextMatrix(row, c, *l.cells[size_t(c)]);
    // Kept beside the texts because opening and deleting need the line's kind and key, which the
    // visible cells do not fully give.
    rows_[i + 1] = l;
  }
}

void FRMRPL::MF3_KeyDown(int& k, int) {
  FlexGrid& g = grid("MF3");
  if (k == keys::F10) {
    k = 0;
    cmd("Command1").SetFocus();
  } else if (k == keys::F9) {
    // ROWDEL: the line's texts only; nothing is deleted from the file.
    k = 0;
    for (int c = 1; c <= 7; ++c) g.setTextMatrix(g.Row(), c, "");
    // The line behind the row is forgotten as well, so DELETE DATA no longer finds anything to
    // delete there.
    rows_[size_t(g.Row())] = FinderLine{};
  }
}

void FRMRPL::MF3_KeyPress(int& k) {
  FlexGrid& g = grid("MF3");
  const int key = k;
  k = 0;
  if (key == keys::Return) {
    // Outside column 1 Return only steps down a row, stopping at row 999.
    if (g.Col() != 1) {
      if (g.Row() < kFinderRows - 1) g.setRow(g.Row() + 1);
      return;
    }
    const int r = g.Row();
    // The shown form takes its report from these globals, so they are set before any show call.
    REPORT_REF_NO = g.TextMatrix(r, 1);
    const std::string word = g.TextMatrix(r, 4);
    OPENED_FROM_REPORT_LIST = -1;
    REPORT_SECTION_TYPE = word;
    const FinderLine& l = rows_[size_t(r)];
    // Lines of this kind take reference, section and date from the stored line instead of the cell
    // texts. If the date cannot be read, REPORT_OPEN_DATE keeps its former value.
    if (l.kind == LineKind::General) {
      // A stored general report opens in its own screen on its own date.
      REPORT_REF_NO = l.ref;
      REPORT_SECTION_TYPE = l.section;
      if (auto d = l.date.toDate()) REPORT_OPEN_DATE = rt::FormatDate(*d, "dd/mm/yyyy");
      forms::show(screens::FRMGN);
    } else if (word == "HISTOPATH") {
      forms::show(screens::FRMHIST);
    } else if (word == "GENERAL") {
      forms::show(screens::FRMGN);
    } else {
      forms::show(screens::FRMRP);
    }
    return;
  }
  // Any key but Return starts typing in column 8 of the current row, whichever column was current.
  // The column is set first because CellLeft and CellWidth describe the current cell.
  g.setCol(8);
  TextBox& e = txt("TEXT2");
  e.setText("");
  // A printable key becomes the first character of the entry; a control key opens the editor
  // empty.
  if (key >= 32) e.setText(std::string(1, char(key)));
  // Cell positions are counted from the grid's corner, so the grid's own position is added.
  e.Move(g.Left() + g.CellLeft(), g.Top() + g.CellTop(), g.CellWidth(), g.CellHeight());
  e.setVisible(true);
  e.setSelStart(int(e.Text().size()));
  e.SetFocus();
}

void FRMRPL::TEXT2_KeyPress(int& k) {
  if (k != keys::Return) return;
  k = 0;
  // Written before focus returns, because the grid's focus handler moves the current cell to row
  // 1, column 1 and the text would land there instead.
  grid("MF3").setText(txt("TEXT2").Text());
  txt("TEXT2").setVisible(false);
  grid("MF3").SetFocus();
}

// The three administrator types go back to the utilities screen; for other users the form just
// closes.
void FRMRPL::Command1_Click() {
  kit::closeIfOpen(db_);
  Unload();
  if (CURRENT_USER_TYPE == "ADM" || CURRENT_USER_TYPE == "SADM" || CURRENT_USER_TYPE == "SUADM")
    forms::show(screens::FRMUT);
}

// DELETE DATA: what the grid's current line stands for, after a question, in
// one write group, by its own key; the message says what went.
void FRMRPL::Command2_Click() {
  // The user type is tested here again and not left to the button's visibility alone.
  if (CURRENT_USER_TYPE != "SADM" && CURRENT_USER_TYPE != "SUADM") {
    MessageBox::show("YOU ARE NOT AUTHORISED");
    return;
  }
  const FinderLine* l = lineAt(grid("MF3").Row());
  if (!l) {
    MessageBox::show("Choose a listed bill or report line in the grid first; nothing was deleted.");
    return;
  }
  // Copied because the pointer leads into rows_, while the line is still needed after the question
  // and for the final message.
  const FinderLine line = *l;
  if (MessageBox::ask("ARE YOU SURE TO DELETE \n" + DescribeDeletion(line), Icon::Question) != Answer::Yes) return;
  DeletedRows done;
  try {
    data::StatementGroup g(db_, data::DbKind::DataFile, db::Begin::Immediate);
    // Thrown so that a database that did not open takes the same path as a failed deletion, with
    // one message for both.
    if (!g.connected()) throw db::DbError(db::err::kConnectionClosed, "the data file could not be opened");
    done = DeleteLine(db_.cn, line);
    g.close();
  } catch (const db::DbError& e) {
    // Rolled back before the message, so the write transaction is not held open while the user
    // reads it.
    kit::rollbackIfOpen(db_);
    MessageBox::show(std::string("Nothing was deleted: ") + e.what());
    return;
  }
  // The deletion ran but matched no rows, for example because another desk had already removed
  // them.
  if (done.total() == 0) {
    MessageBox::show("Nothing was deleted: the line's rows are no longer in the file.");
    return;
  }
  MessageBox::show("DATA DELETED SUCCESSFULLY\n" + DescribeDeletion(line) + ": " + done.text() + " rows.");
}

}  // namespace tv::reports
