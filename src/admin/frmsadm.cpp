// The administrator settings screen FRMSADM.
#include "admin/config.h"
#include "data/connect.h"
#include "data/config.h"
#include "data/globals.h"
#include "platform/db/share.h"
#include "screenkit/kit.h"

namespace tv::admin {

using namespace forms;

namespace {
constexpr Color kBlue = RGB(128, 128, 255);
}  // namespace

FormSpec FRMSADM::design() {
  std::vector<ControlSpec> c;
  int n = 0;
  // Each field falls into one of three layouts: left column, right column, or TXTEDFM with a place
  // of its own. The caption fills the gap up to its box less 60: 3240 - 480 - 60 = 2700 on the
  // left, 1980 on the right and 1260 for TXTEDFM.
  for (const auto& f : AdminFields()) {
    const bool edfm = std::string(f.box) == "TXTEDFM";
    const int labelLeft = edfm ? 8040 : f.right ? 8880 : 480;
    const int labelTop = edfm ? 8160 : f.top + 60;
    const int boxLeft = edfm ? 9360 : f.right ? 10920 : 3240;
    const int boxWidth = edfm ? 1215 : f.right ? 3015 : 5055;
    c.push_back(label("Label" + std::to_string(++n), f.label, labelLeft, labelTop, boxLeft - labelLeft - 60, 255)
                    .bold()
                    .back(kBlue));
    c.push_back(textBox(f.box, boxLeft, f.top, boxWidth, 375).tab(f.tab));
  }
  c.push_back(button("Command7", "UPDATE", 3240, 8040, 1455, 372).tab(2));
  return FormSpec("ADMINISTRATOR SETTINGS", 2000, 100, 19500, 9000, std::move(c)).back(kBlue);
}

FRMSADM::FRMSADM() : Form(design()) { onClick("Command7", &FRMSADM::Command7_Click); }

void FRMSADM::Form_Load() {
  std::vector<std::string> texts;
  try {
    data::StatementGroup g(db_, data::DbKind::ProgramFolder);
    texts = LoadAdminSettings(db_.cn);
    g.close();
    // Set only once the read and the close have both succeeded. After a failure it stays empty,
    // and that is how the UPDATE button knows to refuse.
    seen_ = texts;
  } catch (const db::DbError& e) {
    MessageBox::show(std::string("THE SETTINGS COULD NOT BE READ: ") + e.what(), Icon::Exclamation);
    return;
  }
  show(texts);
}

void FRMSADM::Form_Activate() { Move(2000, 100, 19500, 9000); }

// The texts carry no names: entry i belongs to field i of AdminFields(), and show() relies on the
// same order.
std::vector<std::string> FRMSADM::boxTexts() const {
  std::vector<std::string> texts;
  for (const auto& f : AdminFields()) texts.push_back(txt(f.box).Text());
  return texts;
}

void FRMSADM::show(const std::vector<std::string>& texts) {
  // Stops at the shorter of the two lists, so missing texts leave the remaining boxes unchanged.
  for (std::size_t i = 0; i < texts.size() && i < AdminFields().size(); ++i) txt(AdminFields()[i].box).setText(texts[i]);
}

std::optional<AdminSettings> FRMSADM::read() {
  const std::vector<std::string> filled = FilledAdminTexts(boxTexts());
  // The filled texts go back into the boxes before the conversion, so the user sees what is really
  // being saved, or what was refused.
  show(filled);
  std::optional<AdminSettings> s;
  // When the conversion throws AdminSaveError, s is never assigned, and the empty result tells the
  // caller to stop.
  kit::saveReported<AdminSaveError>({.failed = "DATA NOT UPDATED: ", .icon = Icon::Exclamation},
                                    [&] { s = ReadAdminSettings(filled); });
  return s;
}

void FRMSADM::Command7_Click() {
  // Settings the load could not read are not in the boxes: storing them would blank every column.
  if (!seen_) {
    MessageBox::show("DATA NOT UPDATED: THE SETTINGS COULD NOT BE READ", Icon::Exclamation);
    return;
  }
  const std::optional<AdminSettings> s = read();
  if (!s) return;
  // A program folder on a share where nothing is written: say why and what to do.
  const std::string share = db::UnsafeShareProblem(data::ProgramFile(data::kProgramDatabase));
  std::vector<std::string> after;
  if (kit::writeGroup(db_,
                      {.kind = data::DbKind::ProgramFolder,
                       .failed = "DATA NOT UPDATED: ",
                       .icon = Icon::Exclamation,
                       .unopened = share.empty() ? "THE DATABASE FILE COULD NOT BE OPENED" : share},
                      // Settings another desk saved since this screen read them are refused.
                      [&] { SaveAdminSettings(db_.cn, *s, seen_, &after); })) {
    // The values just stored become the ones to compare with next time. Without this, a second
    // UPDATE on the same screen would take its own first save for another desk's and be refused.
    seen_ = after;
    MessageBox::show("DATA UPDATED SUCESSFULLY");
  }
}

}  // namespace tv::admin
