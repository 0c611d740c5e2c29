/*
 * Sends one typed message to the numbers ticked in a list drawn from the SALES table. Loading
 * fills List1 and numbers_ in step, so row i of the list belongs to numbers_[i], and sending
 * relies on that match to turn ticks into recipients. Enter leads from box to box, through the
 * language choice that sets the message font, to the SEND button. The click on SEND compares the
 * two row boxes, then hands the ticked numbers and the text to sms::Send and shows its outcome.
 */
#include "admin/admin.h"
#include "billing/sms/sms.h"
#include "data/globals.h"
#include "platform/runtime/vbrt.h"
#include "screenkit/kit.h"

namespace tv::admin {

using namespace forms;

namespace {
constexpr Color kBlue = RGB(128, 128, 255);
constexpr Color kPink = RGB(255, 192, 255);
constexpr Color kGrey = RGB(224, 224, 224);
constexpr Color kHighlightText = RGB(255, 255, 255);

// The form's labels are all built here, so a change of their shared colours is made once.
ControlSpec caption(std::string name, std::string text, int l, int t, int w, int h) {
  return label(std::move(name), std::move(text), l, t, w, h).back(kBlue).fore(kHighlightText);
}
}  // namespace

FormSpec FRMSMS::design() {
  // Form_Activate sets the same position and size again; change the numbers in both places.
  FormSpec f("SEND SMS", 200, 100, 13900, 9000);
  f.backColor = kBlue;
  f.window = WindowKind::TopLevel;
  f.controls = {
      caption("Label3", "FROM EXCEL ROW NO", 600, 1680, 2415, 495),
      textBox("TXTF", 3360, 1560, 615, 495).tint().tab(0),
      caption("Label4", "TO  EXCEL ROW NO", 4320, 1560, 1815, 375),
      textBox("TXTTO", 6360, 1560, 615, 495).tint().tab(1),
      caption("Label5", "LANGWAGE", 600, 2520, 2535, 375),
      textBox("TXT_FNT", 3360, 2400, 2415, 495).tab(12),
      caption("Label2", "MESSAGE", 600, 3240, 2535, 495),
      textBox("TXT_MSG", 3360, 3120, 4455, 2535).multi().tint().tab(2),
      // Listed after the message box so that, when shown, it lies over it.
      listBox("FN_LIST", 3360, 3000, 2415, 1740).back(kPink).font("MS Sans Serif", 9.75, true).hidden().tab(14),
      listBox("List1", 8760, 960, 4815, 6810).checks().back(kPink).font("MS Sans Serif", 9.75, true).tab(16),
      button("Command4", "SELECT ALL", 12000, 120, 1575, 495).back(kGrey).tab(17),
      button("Command3", "CLEAR MESSAGE BOX", 1440, 6480, 2295, 495).back(kGrey).tab(3),
      button("Command1", "SEND", 4080, 6480, 1215, 495).back(kGrey).tab(4),
  };
  return f;
}

FRMSMS::FRMSMS() : Form(design()) {
  onClick("Command1", &FRMSMS::Command1_Click);
  onClick("Command3", &FRMSMS::Command3_Click);
  onClick("Command4", &FRMSMS::Command4_Click);
  onKeyPress("TXTF", &FRMSMS::TXTF_KeyPress);
  onKeyPress("TXTTO", &FRMSMS::TXTTO_KeyPress);
  onKeyPress("TXT_FNT", &FRMSMS::TXT_FNT_KeyPress);
  onKeyPress("FN_LIST", &FRMSMS::FN_LIST_KeyPress);
  onKeyPress("TXT_MSG", &FRMSMS::TXT_MSG_KeyPress);
  // The lambdas outlive this loop. They copy the pointer b, which stays valid because it points to
  // a string literal. Command4 is not in the list and so keeps its grey.
  for (const char* b : {"Command1", "Command3"}) {
    onGotFocus(b, [this, b] { cmd(b).setBackColor(kit::colors::FocusTint); });
    onLostFocus(b, [this, b] { cmd(b).setBackColor(kit::colors::White); });
  }
}

void FRMSMS::Form_Load() {
  txt("TXT_MSG").setText("");
  txt("TXTF").setText("1");
  txt("TXTTO").setText("1");
  lst("FN_LIST").AddItem("ENGLISH");
  lst("FN_LIST").AddItem("HINDI");
  txt("TXT_FNT").setText("ENGLISH");
  lst("FN_LIST").setVisible(false);

  numbers_.clear();
  data::StatementGroup g(db_, data::DbKind::DataFile);
  // The order is what makes the duplicate check below work: equal numbers arrive next to each
  // other. A Null DMBN fails the <> test as well, so it is left out like an empty one.
  db_.rs.Open("SELECT DMBN, WT_NAME FROM SALES WHERE DMBN <> '' ORDER BY DMBN", db_.cn);
  std::string previous;
  bool first = true;
  for (; !db_.rs.Eof(); db_.rs.MoveNext()) {
    const std::string number = db_.rs["DMBN"].toText();
    // The bills 111/A, 111/B, 222/C give two rows, "A  111" and "C  222": the first name met for a
    // number is the one shown. MoveNext sits in the loop header, so continue still advances.
    if (!first && number == previous) continue;
    first = false;
    previous = number;
    // A number whose bill has no name is still listed.
    const db::Value name = db_.rs["WT_NAME"];
    lst("List1").AddItem((name.isNull() ? std::string() : name.toText()) + "  " + number);
    // Added right after the list row, with nothing skipped between them; sorting or removing rows
    // in List1 alone would send to the wrong numbers.
    numbers_.push_back(number);
  }
  g.close();
}

void FRMSMS::Form_Activate() {
  setTop(100);
  setLeft(200);
  setWidth(13900);
  setHeight(9000);
}

void FRMSMS::TXTF_KeyPress(int& keyAscii) {
  if (keyAscii == 13) txt("TXTTO").SetFocus();
}

void FRMSMS::TXTTO_KeyPress(int& keyAscii) {
  if (keyAscii == 13) txt("TXT_FNT").SetFocus();
}

void FRMSMS::TXT_FNT_KeyPress(int& keyAscii) {
  if (keyAscii != 13) return;
  // An empty box offers the languages instead of moving on. The choice comes back through
  // FN_LIST_KeyPress, and a further Enter here then sets the font.
  if (txt("TXT_FNT").Text().empty()) {
    lst("FN_LIST").setVisible(true);
    lst("FN_LIST").setListIndex(0);
    return;
  }
  // Only the exact text ENGLISH gives the Latin font; HINDI, or "english" in small letters, gives
  // KUNDLI.
  txt("TXT_MSG").setFontName(txt("TXT_FNT").Text() == "ENGLISH" ? "TIMES NEW ROMAN" : "KUNDLI");
  txt("TXT_MSG").SetFocus();
}

void FRMSMS::FN_LIST_KeyPress(int& keyAscii) {
  if (keyAscii != 13) return;
  txt("TXT_FNT").setText(lst("FN_LIST").Text());
  lst("FN_LIST").setVisible(false);
  txt("TXT_FNT").SetFocus();
}

void FRMSMS::TXT_MSG_KeyPress(int& keyAscii) {
  if (keyAscii != 13) return;
  keyAscii = 0;  // Enter sends the focus on; it types no line break
  cmd("Command1").SetFocus();
}

void FRMSMS::Command4_Click() {
  ListBox& l = lst("List1");
  for (int i = 0; i < l.ListCount(); ++i) {
    data::skipFailure([&] {
      l.setListIndex(i);
      l.setSelected(i, !l.Selected(i));
    });
  }
}

void FRMSMS::Command3_Click() {
  txt("TXT_MSG").setText("");
  txt("TXT_MSG").SetFocus();
}

void FRMSMS::Command1_Click() {
  int16_t to = 0;
  double from = 0;
  try {
    from = rt::Val(txt("TXTF").Text());
    // CInt is inside the try because a value too large for 16 bits, such as 40000, cannot be
    // converted; the click then ends with a message and nothing is sent.
    to = rt::CInt(rt::Val(txt("TXTTO").Text()));
  } catch (const rt::ConversionError& e) {
    MessageBox::show(std::string("ERROR ") + e.what());
    return;
  }
  // Equal values pass, as the 1 and 1 set at load do; 5 and 3 stop here.
  if (from > to) {
    MessageBox::show("YOUR TO ROW VALUE IS MUST GREATER THAN FROM ROW VALUE");
    return;
  }
  std::vector<std::string> marked;
  const ListBox& l = lst("List1");
  // Bounded by both the list and numbers_, so the index is valid in each. The number is taken from
  // numbers_ because the row's text also holds the name.
  for (int i = 0; i < l.ListCount() && i < int(numbers_.size()); ++i)
    if (l.Selected(i)) marked.push_back(numbers_[size_t(i)]);
  const sms::Outcome out = sms::Send(sms::BulkRecipients(marked), txt("TXT_MSG").Text());
  MessageBox::show(out.message);
}

void RegisterAdminScreens() {
  registerForm<FRMPRINTER>(screens::FRMPRINTER);
  registerForm<FRMSMS>(screens::FRMSMS);
}

}  // namespace tv::admin
