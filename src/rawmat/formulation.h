#pragma once
// Formulations (frmu) without widgets: the raw materials, in quantities, that
// one product (a test of BNMK) uses up. The grid's lines as the save takes
// them, the amount of a line, the total, the stored lines of a product, and
// the save that rewrites a product's lines in one transaction.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "data/connect.h"
#include "platform/db/db.h"
#include "rawmat/rawmatcore.h"

namespace tv::rawmat {

// The line grid: 104 lines, columns 1 to 5.
inline constexpr int kLines = 104;
namespace col {
inline constexpr int RawMaterial = 1, Qty = 2, Rate = 3, Amount = 4, Unit = 5;
}
using CellLine = std::array<std::string, 6>;  // cells 1..5 (0 unused)

// A cell's number by the value rule (data/values.h: the whole text a
// number, blank 0), as a single; 0 for a text that is no number or a number
// a single cannot hold. The save refuses what this reads as 0.
float CellNumber(const std::string& text);
// A single as the cells show it: at most seven significant digits.
std::string NumberText(float x);
// qty x rate rounded to two decimals (the line's amount as Enter in a name
// or quantity cell writes it).
float RoundedAmount(float qty, float rate);

// A line as stored.
struct FormulationLine {
  std::string rawMaterial = " ";  // " " for an empty cell
  float qty = 0, rate = 0, amount = 0;
  std::string unit = " ";
};

// Why a line's amount cannot be kept: qty x rate as RoundedAmount gives it
// past what the AMOUNT column holds ("" when it can be kept).
std::string AmountRefusal(int line, float qty, float rate);

// The lines a save stores: every filled line in order (empty lines between
// are passed over). Each needs a raw material, a QTY. and an AMOUNT above 0
// and a RATE from 0, each a number by the value rule up to 9999999; a line
// that cannot be stored is refused naming its line and column (LineRefusal,
// with the grid row and column of that cell). Units stay as typed (" " for an
// empty cell).
struct LineRefusal : Refusal {
  LineRefusal(const std::string& what, int row, int col) : Refusal(what), row(row), col(col) {}
  int row = 0, col = 0;
};
std::vector<FormulationLine> LinesToStore(const std::vector<CellLine>& grid);

// The total of the AMOUNT column: the amounts above 0 of every line (the
// sum a save stores). `endLine` gets the first line whose AMOUNT is not
// above 0 (kLines + 1 past a full grid).
float GridTotal(const std::vector<CellLine>& grid, int* endLine = nullptr);

// A product's formulation.
struct Formulation {
  std::string item;  // the product, as typed
  float qty = 0;     // the quantity of product the lines make
  std::string unit;  // its unit
  std::vector<FormulationLine> lines;
};

// A stored row; a Null column is unset. rm_RATE is the stored text.
struct StoredLine {
  std::optional<std::string> rawMaterial, rate, unit;
  std::optional<float> qty, amount;
};
struct StoredFormulation {
  std::string item;                 // as the first row holds it
  std::optional<float> qty;         // first row
  std::optional<std::string> unit;  // first row
  std::vector<StoredLine> lines;    // in stored order
};
// The rows whose item equals `item` (the database's text equality); none
// when there is no row.
std::optional<StoredFormulation> ReadFormulation(db::Connection& cn, const std::string& item);
// How many rows the product has.
int64_t StoredLineCount(db::Connection& cn, const std::string& item);

// A product's stored rows as the screen found them when the product was
// chosen: a save over rows another desk stored since would drop that desk's
// formulation.
struct FormulationSeen {
  std::string item;
  std::string rows;
};
FormulationSeen ReadFormulationSeen(db::Connection& cn, const std::string& item);

// What a save came to.
enum class Saved {
  Lines,          // the product's lines replaced by `stored` lines
  Emptied,        // no line: the stored formulation deleted (asked first)
  Nothing,        // no line and none stored: nothing written
  AskFirst,       // no line over a stored formulation: nothing written yet
  Meanwhile,      // another desk stored the product's formulation since `seen`: nothing written
};
struct SaveOutcome {
  Saved kind = Saved::Nothing;
  int64_t removed = 0;  // rows of the product deleted
  int stored = 0;       // rows inserted
};
// Replaces the product's rows with its lines in one transaction. An empty
// formulation over a stored one is written only with `emptyOverStored`;
// without it the outcome is AskFirst and nothing changes.
// With `seen` of the same product, rows stored since are left (Meanwhile).
SaveOutcome SaveFormulation(data::ScreenDb& s, const Formulation& f, bool emptyOverStored,
                            const std::optional<FormulationSeen>& seen = {});

// What the screen says after a save.
std::string SaveMessage(const SaveOutcome& o);
inline constexpr const char* kAskEmpty = "NO LINE IS FILLED. DELETE THE STORED FORMULATION OF ";

}  // namespace tv::rawmat
