#pragma once
// The catalogue's master lists kept in a grid: test groups FRM_GPAD (TMGP),
// titles FRM_GNAD (GN_MAST) and specimens FRMSPD (DSPECIMAN). Each shows its
// whole table, is edited with the grid cell editor, and saves in one
// transaction the rows it loaded and those it holds, by their key column.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "catalogue/testcore.h"
#include "data/connect.h"
#include "data/rows.h"
#include "platform/forms/form.h"
#include "screenkit/celleditor.h"

namespace tv::catalogue {

struct MasterDesign {
  std::string caption;
  std::string table;
  std::string readSql;
  std::string keyColumn;              // what tells one row from another
  std::vector<std::string> fields;    // grid columns 1.. from these columns
  std::vector<std::string> nullText;  // what a Null shows as, per field
  std::vector<std::string> captions;  // line 0, columns 1..
  std::vector<int> widths;            // columns 0..
  int lines = 0;                      // grid lines, the caption line included
  int firstCol = 1;
  bool rowOnly = false;
  bool insertDelete = false;          // F9 deletes and F4 inserts lines; else F9 blanks
  std::vector<std::string> labels;
  std::function<std::vector<data::Row>(const std::vector<std::vector<std::string>>&)> rows;
};

class MasterGrid : public forms::Form {
 public:
  explicit MasterGrid(MasterDesign d);

  // Stores the grid's rows; false when it failed (said in a message).
  bool SAVE();
  void ROWDEL();
  void rowins();
  void quit();

 protected:
  void Form_Load() override;
  void Form_Activate() override;

 private:
  static forms::FormSpec design(const MasterDesign& d);
  forms::FlexGrid& MF3() const { return grid("MF3"); }
  void MF3_KeyDown(int& k, int shift);

  MasterDesign d_;
  std::vector<db::Value> loadedKeys_;
  std::optional<MasterSeen> seen_;  // the table as loaded
  data::ScreenDb db_;
  kit::CellEditor editor_;
};

class FRM_GPAD : public MasterGrid {
 public:
  FRM_GPAD();
};
class FRM_GNAD : public MasterGrid {
 public:
  FRM_GNAD();
};
class FRMSPD : public MasterGrid {
 public:
  FRMSPD();
};

}  // namespace tv::catalogue
