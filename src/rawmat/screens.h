#pragma once
// The raw-material master FRMRMA and the formulation screen FRMNM.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "data/connect.h"
#include "data/values.h"
#include "masters/masters.h"
#include "platform/forms/form.h"
#include "rawmat/formulation.h"
#include "screenkit/celleditor.h"
#include "screenkit/linegrid.h"
#include "screenkit/listsearch.h"

namespace tv::rawmat {

class FRMRMA : public forms::Form, public masters::FindTarget {
 public:
  FRMRMA();

  void CLEAR_FIELDS();
  void CLEAR_FIELDS1();
  // The next code into the code box.
  void BILLGEON();
  // The search dialog's pick: the six boxes take the raw material.
  void FILLFIELDS(const masters::FindPick& pick) override;

 protected:
  void Form_Load() override;
  void Form_Activate() override;
  void Form_Unload(bool& cancel) override;

 private:
  static forms::FormSpec design();
  bool CHECK_FIELDS();
  // The boxes as a raw material; throws values::Refused naming a box that
  // holds no number.
  RawMaterial boxes() const;
  // A number box refused: said, the focus on the first such box to mend it.
  void refused(const values::Refused& e);
  // The stored raw material of `code`, read in a group of its own.
  std::optional<StoredRawMaterial> stored(const std::string& code);
  void lookUpCode();
  void SAVE_Click();
  void UPDATE_Click();
  void DELETE_Click();
  void List1_KeyPress(int& k);
  // Runs an operation that stops at its first failure: "ERROR" and its text.
  template <class F> void reported(F&& f);

  data::ScreenDb db_;
  std::string proposed_;  // the code BILLGEON last proposed
  std::optional<RawMaterialSeen> seen_;  // the code's stored row as last looked up
  // The code the boxes were last filled for (its look-up or the search
  // dialog's pick): leaving the code box with it keeps what was typed since.
  std::optional<std::string> filledFor_;
};

class FRMNM : public forms::Form {
 public:
  FRMNM();

  void CLEAR_FIELDS1();
  void CLEAR_FIELDS();
  // F2 in the grid: checks, then rewrites the product's lines; false when
  // refused or not saved (said in a message).
  bool SAVE();
  // Sets the product box to the ACCOUNT name that equals the product search text.
  void OBCAL();
  void TOTCAL();
  void ROWDEL();

  // The line's figures and the total.
  float LINE_QTY = 0, LINE_RATE = 0, LINE_AMOUNT = 0, FORMULATION_TOTAL = 0;

 protected:
  void Form_Load() override;
  void Form_Activate() override;
  void Form_Unload(bool& cancel) override;
  // Lines typed in the grid: the question before the screen is left.
  std::string UnsavedWorkQuestion() const override;

 private:
  static forms::FormSpec design();
  forms::FlexGrid& MF2() const { return grid("MF2"); }
  std::vector<CellLine> gridLines() const;
  bool CHECK_FIELDS();

  // product and unit boxes (frmnm.cpp)
  void bindBoxes();
  void txtname_KeyPress(int& k);
  void txtname_KeyDown(int& k, int shift);
  void wlist_KeyPress(int& k);
  void choose(bool byList);
  void loadStored(const StoredFormulation& f, bool appendToList);
  void TXTUN_KeyPress(int& k);
  // Esc: leaves the screen, asked first while the grid holds lines (the
  // close box asks the same).
  void leave();
  void TXTUN_KeyDown(int& k, int shift);
  void List2_KeyPress(int& k);

  // the line grid (frmnm_grid.cpp)
  void bindGrid();
  void MF2_KeyPress(int& k);
  void MF2_KeyDown(int& k, int shift);
  bool ROWCH();
  void placeList();
  void searchFromGrid();
  void TEXT2_KeyPress(int& k);
  void TEXT2_KeyDown(int& k, int shift);
  void List1_KeyPress(int& k);
  // Enter in the name cell; false when nothing was found (said).
  bool fillByName();
  void computeAmount(int column);
  // F2's first step: an edit left open in the line editor goes into its line
  // as Enter puts it there; false when a name search found nothing or an
  // amount was refused (the edit left open to be mended).
  bool takeOpenEdit();
  // A quantity or rate open in the editor whose amount the AMOUNT column
  // cannot keep: said, the edit left open with the focus to be mended.
  bool openAmountRefused();

  data::ScreenDb db_;
  kit::CellEditor editor_;
  kit::LineGrid lines_;      // MF2, TEXT2, List1: the cursor and the raw-material search
  kit::ListSearch product_;  // txtname over wlist
  kit::ListSearch unit_;     // TXTUN over List2
  std::optional<FormulationSeen> seen_;  // the chosen product's stored rows as read when it was chosen
  bool listOffered_ = false; // Enter in the empty product box has shown the list
  // The product the grid's lines belong to, and the lines as its choice or
  // the last save left them: a choice over other lines asks first.
  std::string chosen_;
  std::vector<CellLine> chosenLines_;
  std::string lastSaved_;  // the product the last save stored
  std::function<void(int&)> kitGridPress_, kitEditorPress_;
  std::function<void()> kitGridFocus_;
};

// Registers FRMRMA and FRMNM with the form registry.
void RegisterRawmatScreens();

}  // namespace tv::rawmat
