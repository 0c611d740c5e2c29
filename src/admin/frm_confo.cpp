// The configuration screen FRM_CONFO: its boxes, the Enter chain and the save.
#include <algorithm>

#include "admin/config.h"
#include "data/globals.h"
#include "platform/db/share.h"
#include "screenkit/kit.h"

namespace tv::admin {

using namespace forms;

namespace {

constexpr Color kBlue = RGB(128, 128, 255);
constexpr Color kCaption = RGB(255, 255, 225);  // the tooltip background
constexpr Color kFrameCaption = RGB(192, 64, 0);

struct Frame {
  const char* name;
  const char* caption;
  int left, top, width, height;
};
constexpr Frame kFrames[] = {{"Frame1", "logo1 alignment", 360, 735, 2415, 5535},
                             {"Frame2", "logo2 alignment", 360, 6360, 2415, 3615}};

const Frame* frameOf(const ConfigBox& b) {
  if (b.left != 720) return nullptr;
  return b.top < kFrames[1].top ? &kFrames[0] : &kFrames[1];
}

bool captionAbove(const ConfigBox& b) {
  const std::string c = b.caption ? b.caption : "";
  return frameOf(b) || c == "BL HD1 FONT SZ" || c == "HEADING TOP" || c == "HEADING HEIGHT";
}

// The calculators' row counts carry longer captions, into the free space on their left.
int captionWidth(const ConfigBox& b) {
  const std::string n = b.box;
  if (n == "TXT_BILIRU" || n == "TXT_GLAB" || n == "TXT_LIPID" || n == "TXT_EGFR") return 2300;
  if (n == "TXT_BLD_SCH") return 1800;
  if (n.rfind("TXT_FT_ST", 0) == 0) return 2700;  // one line each: the three rows lie close
  if (n == "TXT_CBC_LN") return 1480;  // clear of the red-cell switch on its left
  return 1500;
}

// Where a caption stands: left of its box, at the column's caption line where
// the column has one.
constexpr int kFormWidth = 19500;

ControlSpec captionFor(const ConfigBox& b, int index) {
  const Frame* fr = frameOf(b);
  // Beside its box a caption has two lines, centred on the box.
  int left, top = b.top - 40, width, height = 470;
  if (captionAbove(b)) {
    top = b.top - 260;
    height = 255;
    width = b.width + 900;
    // Within the window: a caption over a box near its right edge starts further left.
    left = fr ? b.left : std::min(b.left, kFormWidth - 240 - width);
  } else if (b.left == 6840) {
    left = 3240;
    width = 3540;
  } else if (b.left >= 9840 && b.left <= 11400 && b.top < 8900) {
    left = 8040;
    width = b.left - 8100;
  } else {
    width = captionWidth(b);
    left = b.left - width - 60;
    // Not over a box of the same row to its left.
    for (const auto& o : ConfigBoxes())
      if (o.top < top + height && o.top + 375 > top && o.left < b.left && o.left + o.width + 60 > left)
        left = o.left + o.width + 60;
    width = b.left - 60 - left;
  }
  auto s = label("Label4", b.caption, left - (fr ? fr->left : 0), top - (fr ? fr->top : 0), width, height)
               .idx(index)
               .font("MS Sans Serif", 9.75, true)
               .fore(fr ? colors::White : kCaption)
               .back(kBlue);
  if (fr) s.in(fr->name);
  return s;
}

// The Enter chain: highlight (0 none, 1 on focus, 2 on focus and cleared by a
// change of text), the box Enter moves to, and whether Esc asks to quit.
struct Entry {
  const char* box;
  int highlight;
  const char* next;
  bool esc;
};
constexpr Entry kChain[] = {
    {"TXT_TP_M", 1, "TXT_BT_M", true},          {"TXT_BT_M", 1, "TXT_LF_M", true},
    {"TXT_LF_M", 1, "TXT_RT_M", true},          {"TXT_RT_M", 1, "TXT_LN_PG", true},
    {"TXT_LN_PG", 1, "TXT_RPT_I_LN", true},     {"TXT_RPT_I_LN", 1, "TXT_RPT_US_LN", true},
    {"TXT_RPT_US_LN", 1, "TXT_RPT_LIP_LN", true}, {"TXT_RPT_LIP_LN", 1, "TXT_RPT_CU_LN", true},
    {"TXT_RPT_CU_LN", 1, "TXT_RPT_BIO_LN", true}, {"TXT_RPT_BIO_LN", 1, "TXT_LINE_1", true},
    {"TXT_LINE_1", 1, "TXT_LINE_2", true},      {"TXT_LINE_2", 1, "TXT_LINE_3", true},
    {"TXT_LINE_3", 1, "TXT_LINE_4", true},      {"TXT_LINE_4", 1, "TXT_FRM_CL", true},
    {"TXT_FRM_CL", 1, "TXT_FRM_LOGIN", true},   {"TXT_FRM_LOGIN", 1, "TXT_MED_DT", true},
    {"TXT_MED_DT", 1, "TXT_GP", true},          {"TXT_GP", 1, "TXT_PRINT_PLAIN", true},
    {"TXT_PRINT_PLAIN", 1, "TXT_COMP_NAME", true}, {"TXT_COMP_NAME", 1, "TXT_COMP_AD1", true},
    {"TXT_COMP_AD1", 1, "TXT_COMP_AD2", true},  {"TXT_COMP_AD2", 1, "TXT_COMP_AD3", true},
    {"TXT_COMP_AD3", 1, "TXT_COMP_AD4", true},  {"TXT_COMP_AD4", 0, "TXT_RPT", true},
    {"TXT_RPT", 1, "TXT_RPT_GN_LN", false},     {"TXT_RPT_GN_LN", 0, "TXT_SIG_CHECK", true},
    {"TXT_SIG_CHECK", 1, "TXT_DIGIT_SIG", true}, {"TXT_DIGIT_SIG", 1, "TXT_LOGO", true},
    {"TXT_LOGO", 1, "TXT_LOGO_FL", false},      {"TXT_LOGO_FL", 1, "TXT_DIGIT_SIG_FL", true},
    {"TXT_DIGIT_SIG_FL", 1, "TXT_FT_PRINT", true}, {"TXT_FT_PRINT", 1, "TXT_FONT", true},
    {"TXT_FONT", 2, "TXT_MTHD", true},          {"TXT_MTHD", 2, "TXT_FT_ST1", true},
    {"TXT_FT_ST1", 0, "TXT_FT_ST2", false},     {"TXT_FT_ST2", 0, "TXT_FT_ST3", false},
    {"TXT_FT_ST3", 0, "Command7", false},
};

}  // namespace

FormSpec FRM_CONFO::design() {
  std::vector<ControlSpec> c;
  for (const auto& f : kFrames)
    c.push_back(frame(f.name, f.caption, f.left, f.top, f.width, f.height)
                    .back(kBlue)
                    .fore(kFrameCaption)
                    .font("MS Sans Serif", f.name == std::string("Frame1") ? 12 : 9.75)
                    .noTabStop());
  c.push_back(button("Command7", "UPDATE", 960, 240, 1455, 372).back(RGB(255, 255, 192)).tab(5));
  int caption = 0;
  for (const auto& b : ConfigBoxes()) {
    const Frame* fr = frameOf(b);
    auto box = textBox(b.box, b.left - (fr ? fr->left : 0), b.top - (fr ? fr->top : 0), b.width, 375).tab(b.tab);
    if (fr) box.in(fr->name);
    c.push_back(box);
    if (b.caption) c.push_back(captionFor(b, caption++));
  }
  return FormSpec("CONFIGURATION", 600, 100, 19500, 11000, std::move(c)).back(kBlue);
}

FRM_CONFO::FRM_CONFO() : Form(design()) {
  for (const auto& e : kChain) {
    const std::string box = e.box, next = e.next;
    const bool esc = e.esc;
    onKeyPress(box, [this, next, esc](int& k) {
      if (k == 27 && esc) ES_CALL2();
      if (k == 13 && !isUnloaded()) ctl(next).SetFocus();
    });
    if (e.highlight == 0) continue;
    onGotFocus(box, [this, box] { txt(box).setBackColor(colors::FocusTint); });
    onLostFocus(box, [this, box] { txt(box).setBackColor(colors::White); });
    if (e.highlight == 2) onChange(box, [this, box] { txt(box).setBackColor(colors::White); });
  }
  onClick("Command7", &FRM_CONFO::Command7_Click);
}

void FRM_CONFO::Form_Load() {
  BoxTexts shown;
  {
    data::StatementGroup g(db_, data::DbKind::DataFile);
    shown = LoadConfiguration(db_.cn, SETTINGS_RECORD);
    data::skipFailure([&] { seen_ = StoredConfiguration(db_.cn); });
    data::skipFailure([&] { g.close(); });
  }
  show(shown);
  txt("TXT_LINE_4").SetFocus();
}

void FRM_CONFO::Form_Activate() { Move(600, 100, 19500, 11000); }

void FRM_CONFO::ES_CALL2() {
  if (MessageBox::ask("DO WANT TO QUIT ", Icon::Question) != Answer::Yes) return;
  kit::closeIfOpen(db_);
  Unload();
}

void FRM_CONFO::show(const BoxTexts& texts) {
  for (const auto& [box, text] : texts) txt(box).setText(text);
  shown_ = texts;
}

Configuration FRM_CONFO::read() const {
  BoxTexts t;
  for (const auto& b : ConfigBoxes()) t[b.box] = txt(b.box).Text();
  return ReadConfiguration(t, SETTINGS_RECORD, shown_);
}

void FRM_CONFO::Command7_Click() {
  // Settings the load could not read are not in the boxes: storing them would blank every one.
  // A data file on a share where nothing is written is said as such.
  if (!seen_) {
    const std::string share = db::UnsafeShareProblem(SETTINGS_RECORD.D_DATA_FL);
    MessageBox::show("DATA NOT UPDATED: " + (share.empty() ? std::string("THE SETTINGS COULD NOT BE READ") : share),
                     Icon::Exclamation);
    return;
  }
  Configuration c;
  try {
    c = read();
  } catch (const ConfigRefusal& e) {
    // A value typed that its setting cannot hold: nothing is stored.
    MessageBox::show(std::string("DATA NOT UPDATED: ") + e.what(), Icon::Exclamation);
    txt(e.box).SetFocus();
    return;
  }
  try {
    data::StatementGroup g(db_, data::DbKind::DataFile, db::Begin::Immediate);
    if (!g.connected()) {
      // A data file on a share where nothing is written: say why and what to do.
      const std::string why = db::UnsafeShareProblem(SETTINGS_RECORD.D_DATA_FL);
      throw SaveError(why.empty() ? "THE DATA FILE COULD NOT BE OPENED" : why);
    }
    // Settings another desk saved since this screen read them are refused.
    std::string after;
    WriteConfiguration(db_.cn, c, seen_, &after);
    g.close();
    seen_ = after;
  } catch (const std::exception& e) {
    // Nothing was stored: the settings in force stay as they were.
    MessageBox::show(std::string("DATA NOT UPDATED: ") + e.what(), Icon::Exclamation);
    return;
  }
  SETTINGS_RECORD = c.settings;
  for (const auto& b : ConfigBoxes()) shown_[b.box] = txt(b.box).Text();
  MessageBox::show("DATA UPDATED SUCESSFULLY");
}

}  // namespace tv::admin
