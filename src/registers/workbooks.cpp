/*
 * Fills the register workbooks from bills, receipts and purchases already gathered or, for the
 * doctor-wise sheet, from bills caught while the database is still being read. Each sheet is laid
 * out downwards: title and column headings, the bills, then the grand total; on the sale sheets
 * the cancelled bills follow in a block of their own that counts in no total. A running row number
 * carries the position from block to block, so the blocks must be written in that order. The
 * doctor-wise sheet can be written cell by cell or in whole rows; both ways share doctorCells and
 * doctorTotals and must agree on every row position.
 */
#include "registers/workbooks.h"

#include <algorithm>
#include <filesystem>
#include <limits>

namespace tv::registers {

namespace fs = std::filesystem;

namespace {

const sheet::Font kTitle{"arial", 14, true};
const sheet::Font kHead{"arial", 12, true};
const sheet::Font kPlain12{"arial", 12, false};
const sheet::Font kBold10{"arial", 10, true};
const sheet::Font kName{"arial", 10, false};  // the name alone, at the template's size
const sheet::Font kLine{"arial", 9, false};
const sheet::Font kLineBold{"arial", 9, true};

// The font is touched only when one is given; number, single and value below keep the same rule.
void text(sheet::Workbook& wb, int r, int c, const std::string& t, const sheet::Font* f = nullptr) {
  wb.setText(r, c, t);
  if (f) wb.setFont(r, c, *f);
}
void number(sheet::Workbook& wb, int r, int c, double x, const sheet::Font* f = nullptr) {
  wb.setNumber(r, c, x);
  if (f) wb.setFont(r, c, *f);
}
// A single-precision amount as its shortest decimal (100.5, not 100.5000001).
void single(sheet::Workbook& wb, int r, int c, float x, const sheet::Font* f = nullptr) {
  number(wb, r, c, db::SingleAsDecimal(x), f);
}
// For database values whose type is not fixed, such as purchase bill numbers: numbers stay numeric
// cells, anything else goes in as its text.
void value(sheet::Workbook& wb, int r, int c, const db::Value& v, const sheet::Font* f = nullptr) {
  if (v.isNumber()) number(wb, r, c, v.toDouble(), f);
  else text(wb, r, c, v.toText(), f);
}

// Uses the dates as typed in the boxes, not the parsed ones.
std::string title(const std::string& what, const DateRange& range) {
  return what + " " + range.fromText + " TO " + range.toText;
}

void headings(sheet::Workbook& wb, int row, const std::vector<std::pair<int, std::string>>& cells) {
  for (const auto& [c, t] : cells) wb.setText(row, c, t);
}

// Columns 1 to 3 get empty text in the plain font, so anything that stood there in the total's row
// is overwritten.
void totalCaption(sheet::Workbook& wb, int row) {
  for (int c = 1; c <= 3; ++c) text(wb, row, c, "", &kPlain12);
  text(wb, row, 4, "GRAND TOTAL", &kHead);
}

// Rounds the running sum after each bill, not once at the end, so the result depends on the bills'
// order and can differ from the exact sum: 0 + 100.5 gives 100, then 100 + 100.5 gives 200, where
// the exact sum is 201. The sum has to stay within 32 bits.
int32_t addRounded(int32_t sum, double x) { return int32_t(rt::RoundHalfEven(double(sum) + x)); }

// Reports at index 0 and then at every 4096th item, to keep the callback cheap on long lists. It
// never reaches 1, so the writers report that themselves when they are done. The callback may
// throw, which leaves the sheet half written.
void tick(const Progress& p, size_t i, size_t n) {
  if (p && n && i % 4096 == 0) p(double(i) / double(n));
}

// A file already there is left alone, so changes made to a template survive. When the existence
// check itself fails it answers false, and writing is attempted.
void writeTemplate(const fs::path& path, sheet::NewSheet s) {
  std::error_code ec;
  if (!fs::exists(path, ec)) sheet::WriteNewWorkbook(path.string(), s);
}

}  // namespace

// Creates whichever of the three templates are missing from the folder. The column lists must
// cover the widest layout of the writers below: 8 columns for the doctor-wise rows, 13 for the
// bill and item sheet with its outside column, 5 for purchases.
void WriteRegisterTemplates(const std::string& folder) {
  const fs::path dir(folder);
  {
    sheet::NewSheet s;
    s.sheetName = "SALES";
    s.columns = {{1, 6, "", false},  {2, 10, "", false}, {3, 13, "", false}, {4, 30, "", false},
                 {5, 14, "", false}, {6, 12, "", true},  {7, 40, "", false}, {8, 12, "", true}};
    writeTemplate(dir / kSalesTemplate, s);
  }
  {
    sheet::NewSheet s;
    s.sheetName = "BILL AND ITEM";
    s.columns = {{1, 6, "", false},  {2, 10, "", false}, {3, 13, "", false}, {4, 28, "", false},
                 {5, 28, "", false}, {6, 11, "", true},  {7, 24, "", false}, {8, 11, "", true},
                 {9, 12, "", true},  {10, 13, "", true}, {11, 12, "", true}, {12, 14, "", true},
                 {13, 18, "", false}};
    writeTemplate(dir / kBillItemTemplate, s);
  }
  {
    sheet::NewSheet s;
    s.sheetName = "PURCHASE";
    s.columns = {{1, 6, "", false}, {2, 12, "", false}, {3, 13, "", false}, {4, 34, "", false}, {5, 14, "", true}};
    writeTemplate(dir / kPurchaseTemplate, s);
  }
}

namespace {

// A doctor-wise or company-wise bill row's columns.
// A doctor-wise bill row's fields.
struct DoctorLine {
  // Built by position in doctorRow and KeptRows::write, so the order of the fields matters: a swap
  // among the texts would still compile and put them in the wrong columns.
  int serial = 0;
  // Views into a SaleBill or into KeptRows' text buffer; the line must be used up before either
  // changes.
  std::string_view ref, patient, mobile, tests;
  std::optional<rt::Date> date;
  float net = 0, outside = 0;
};

// The cells of a doctor-wise bill row, by column, into `put` (text, number
// and whole by column), whether written cell by cell or as a whole row.
template <class Put>
void doctorCells(const DoctorLine& l, bool outsideColumn, DoctorColumns columns, Put& put) {
  // Columns are put in ascending order, and KeptRows::makeFormats makes its formats in that same
  // order. A column added here also needs a change in KeptRows::lastColumn and in the size of its
  // format table.
  put.whole(1, l.serial);
  put.text(2, l.ref);
  put.text(3, SheetDate(l.date));
  put.text(4, l.patient);
  put.text(5, l.mobile);
  put.number(6, db::SingleAsDecimal(l.net));
  // This layout has no test details, so the outside amount moves up to column 7; in the other it
  // stands in column 8, after the tests.
  if (columns == DoctorColumns::OutsideOnly) {
    if (outsideColumn) put.number(7, db::SingleAsDecimal(l.outside));
    return;
  }
  put.text(7, l.tests);
  if (outsideColumn) put.number(8, db::SingleAsDecimal(l.outside));
}

// The cell-by-cell form of a row. KeptRows::write is its whole-row twin, and both go through
// doctorCells so that their contents cannot drift apart.
void doctorRow(sheet::Workbook& wb, int row, int serial, const SaleBill& b, bool outsideColumn,
               DoctorColumns columns) {
  struct Cells {
    sheet::Workbook& wb;
    int row;
    void text(int c, std::string_view t) {
      wb.setText(row, c, t);
      wb.setFont(row, c, kLine);
    }
    void number(int c, double x) {
      wb.setNumber(row, c, x);
      wb.setFont(row, c, kLine);
    }
    void whole(int c, int x) { number(c, x); }
  } cells{wb, row};
  doctorCells({serial, b.ref, b.patient, b.mobile, b.tests, b.date, b.net(), b.outside}, outsideColumn, columns, cells);
}

// The medical date is text already, so it gets the same leading blank that SheetDate puts before
// the bill's date.
void companyRow(sheet::Workbook& wb, int row, int serial, const SaleBill& b) {
  number(wb, row, 1, serial, &kLine);
  text(wb, row, 2, SheetDate(b.date), &kLine);
  text(wb, row, 3, " " + b.medDate, &kLine);
  text(wb, row, 4, b.patient, &kLine);
  text(wb, row, 5, b.mobile, &kLine);
  single(wb, row, 6, b.net(), &kLine);
}

// "CANCELLED BILLS" at `row`, then one row per cancelled bill; the last row written.
template <class Write>
int cancelledBills(sheet::Workbook& wb, int row, const std::vector<SaleBill>& bills, Write write) {
  int serial = 0;
  // The heading is written only when the first cancelled bill turns up, so a range without any
  // leaves no trace. Serials start again from 1, apart from those of the kept bills.
  for (const auto& b : bills) {
    if (!b.cancelled) continue;
    if (serial == 0) text(wb, row, 4, "CANCELLED BILLS", &kHead);
    write(++row, ++serial, b);
  }
  // Callers pass the row two below their last one, so with nothing written the answer is that last
  // row again. Passed 32 with two cancelled bills, it writes rows 32 to 34 and returns 34; with
  // none it returns 30.
  return serial ? row : row - 2;
}

}  // namespace

namespace {

// The doctor-wise sheet's title, boxes and column headings.
void doctorHeadings(sheet::Workbook& wb, const std::string& lab, const DateRange& range, const std::string& doctorBox,
                    const std::string& salesBox, bool outsideColumn, DoctorColumns columns) {
  text(wb, 1, 4, lab, &kTitle);
  text(wb, 2, 3, title("DOCTOR WISE SALES REPORT FROM", range), &kHead);
  text(wb, 4, 3, "DOCTOR NAME " + doctorBox, &kBold10);
  if (!salesBox.empty()) text(wb, 4, 7, "MARKETED BY " + salesBox, &kBold10);
  else wb.setText(4, 7, "");
  // The outside caption goes to row 7, one below the other headings and directly above the first
  // bill.
  if (columns == DoctorColumns::OutsideOnly) {
    headings(wb, 6, {{1, "SL"}, {2, "REF. NO"}, {3, "DATE"}, {4, "PAITENT NAME"}, {5, "MOBILE NO"}, {6, "AMOUNT"}});
    if (outsideColumn) headings(wb, 7, {{7, "TEST AMT OUT"}});
  } else {
    headings(wb, 6, {{1, "SL"}, {2, "REF. NO"}, {3, "DATE"}, {4, "PAITENT NAME"}, {5, "MOBILE NO"}, {6, "AMOUNT"},
                     {7, "TEST DETAILS"}});
  }
}

// Rows 1 to 7 belong to the title and headings. Both ways of writing the doctor-wise sheet count
// from here, as does cancelledHeading.
constexpr int kFirstBillRow = 8;

// The grand total from the row after `lastBill` on, the doctors' cuts and the
// cancelled bills, whose rows `cancelledRow` writes (row, serial, bill).
template <class Write>
void doctorTotals(sheet::Workbook& wb, const std::string& doctorBox, const std::vector<SaleBill>& bills, int lastBill,
                  bool outsideColumn, DoctorColumns columns, Write cancelledRow) {
  // Summed with addRounded, as is each doctor's total. As the roundings fall at different bills,
  // the doctors' totals need not add up to the grand total exactly.
  int32_t grand = 0;
  double outsideTotal = 0;
  // The doctors' totals, each at its own cut, in the order first met.
  struct Cut {
    std::string doctor;
    int32_t cut;
    int32_t total;
  };
  // Keyed by doctor and percentage together: a doctor whose cut changed between two bills gets two
  // rows, each with the total of the bills saved at that cut.
  std::vector<Cut> cuts;
  for (const SaleBill& b : bills) {
    if (b.cancelled) continue;
    const float net = b.net();
    grand = addRounded(grand, net);
    outsideTotal += db::SingleAsDecimal(b.outside);  // the sum of the amounts the rows show
    auto it = std::find_if(cuts.begin(), cuts.end(),
                           [&](const Cut& c) { return c.cut == b.cut && c.doctor == b.doctor; });
    if (it == cuts.end()) it = cuts.insert(cuts.end(), Cut{b.doctor, b.cut, 0});
    it->total = addRounded(it->total, net);
  }
  // With five bills kept, in rows 8 to 12, the grand total stands in row 14, the first cut in row
  // 16 and, if that is the only cut, the cancelled heading in row 18. cancelledHeading repeats
  // this sum, so a change of spacing here must be made there too.
  int row = lastBill + 2;
  totalCaption(wb, row);
  number(wb, row, 6, grand, &kHead);
  if (columns == DoctorColumns::OutsideOnly && outsideColumn) number(wb, row, 7, outsideTotal, &kHead);
  // With no kept bill there is still one cut row, at 0 percent, which cancelledHeading counts as
  // its minimum of one.
  if (cuts.empty()) cuts.push_back(Cut{doctorBox, 0, 0});
  row += 1;
  for (const auto& c : cuts) {
    ++row;
    text(wb, row, 4, "CUT @ ", &kHead);
    text(wb, row, 5, std::to_string(c.cut) + " % ", &kHead);
    // The cut is taken from the rounded total: 20 percent of 1500 gives 300.
    number(wb, row, 6, double(c.cut) / 100.0 * double(c.total), &kHead);
    if (cuts.size() > 1) text(wb, row, 7, c.doctor, &kHead);
  }
  cancelledBills(wb, row + 2, bills, cancelledRow);
}

// Where the cancelled bills' rows go once `kept` bills are listed: the row of
// their heading.
int cancelledHeading(const std::vector<SaleBill>& bills, int kept) {
  // One cut row per doctor and cut of the bills kept, at least one.
  std::vector<std::pair<const std::string*, int32_t>> cuts;
  // Must group exactly as doctorTotals does, by doctor and cut over bills not cancelled; otherwise
  // the rows of the cancelled bills would miss their heading.
  for (const SaleBill& b : bills) {
    if (b.cancelled) continue;
    if (std::find_if(cuts.begin(), cuts.end(), [&](const auto& c) { return c.second == b.cut && *c.first == b.doctor; }) ==
        cuts.end())
      cuts.emplace_back(&b.doctor, b.cut);
  }
  // Five kept bills with one cut give 12 as the last bill row and 12 + 2 + 1 + 1 + 2 = 18 as the
  // heading, the row doctorTotals reaches.
  const int lastBill = kFirstBillRow - 1 + kept;
  return lastBill + 2 + 1 + int(std::max<size_t>(cuts.size(), 1)) + 2;
}

}  // namespace

// Expects bills with their texts filled in and already in the order wanted. Cancelled ones are
// passed over here and come out below the totals.
void WriteDoctorSales(sheet::Workbook& wb, const std::string& lab, const DateRange& range,
                      const std::string& doctorBox, const std::string& salesBox, const std::vector<SaleBill>& bills,
                      bool outsideColumn, const Progress& progress, DoctorColumns columns) {
  doctorHeadings(wb, lab, range, doctorBox, salesBox, outsideColumn, columns);
  // Starts one row above the first bill because the row is raised before each write; with no bills
  // it is also the last row that doctorTotals expects.
  int row = kFirstBillRow - 1, serial = 0;
  for (size_t i = 0; i < bills.size(); ++i) {
    tick(progress, i, bills.size());
    const SaleBill& b = bills[i];
    if (b.cancelled) continue;
    doctorRow(wb, ++row, ++serial, b, outsideColumn, columns);
  }
  doctorTotals(wb, doctorBox, bills, row, outsideColumn, columns,
               [&](int r, int serial, const SaleBill& b) { doctorRow(wb, r, serial, b, outsideColumn, columns); });
  if (progress) progress(1);
}

namespace {

// The bills' rows as the read hands them on, kept by their place in the order
// read, written whole once the register's order is known.
class KeptRows {
 public:
  // On the reading thread.
  void add(const SaleBill& b, uint32_t place) {
    // Grows to reach the place, so places need not arrive in order; one that is skipped stays a
    // blank row with empty texts.
    if (place >= rows_.size()) rows_.resize(size_t(place) + 1);
    Row& r = rows_[place];
    r.date = b.date;
    r.net = b.net();
    r.outside = b.outside;
    // An offset and not a pointer, since the buffer may move when later bills are appended. It has
    // to be taken before this bill's texts go in.
    r.at = texts_.size();
    // The texts are copied because the bills that the read returns come without them. The order
    // must match the one in which write() takes them apart.
    const std::string* texts[4] = {&b.ref, &b.patient, &b.mobile, &b.tests};
    for (int i = 0; i < 4; ++i) {
      r.lengths[i] = uint32_t(texts[i]->size());
      texts_ += *texts[i];
    }
  }
  size_t size() const { return rows_.size(); }

  // The formats of a row's cells, made in the order the cells first need
  // them (as doctorRow would make them at `row`).
  void makeFormats(sheet::Workbook& wb, int row, bool outsideColumn, DoctorColumns columns) {
    // Indexed by column, 1 to 8, with entry 0 unused. Must run before write(), which looks its
    // formats up here without a check.
    formats_.assign(9, -1);
    for (int c = 1; c <= lastColumn(outsideColumn, columns); ++c)
      formats_[size_t(c)] = wb.formatWithFont(wb.newCellFormat(row, c), kLine);
  }
  // The row kept at `place`, as doctorRow writes it with `serial`.
  void write(sheet::RowCells& x, uint32_t place, int serial, bool outsideColumn, DoctorColumns columns) const {
    const Row& r = rows_[place];
    std::string_view t[4];
    size_t at = r.at;
    // Steps through the four texts by their lengths: with lengths 3, 5, 0 and 4 from offset 20
    // they start at 20, 23, 28 and 28.
    for (int i = 0; i < 4; at += r.lengths[i], ++i) t[i] = std::string_view(texts_).substr(at, r.lengths[i]);
    struct Cells {
      sheet::RowCells& x;
      const std::vector<int>& formats;
      void text(int c, std::string_view v) { x.text(c, v, formats[size_t(c)]); }
      void number(int c, double v) { x.number(c, v, formats[size_t(c)]); }
      void whole(int c, int v) { x.whole(c, v, formats[size_t(c)]); }
    } cells{x, formats_};
    doctorCells({serial, t[0], t[1], t[2], t[3], r.date, r.net, r.outside}, outsideColumn, columns, cells);
  }

 private:
  struct Row {
    std::optional<rt::Date> date;
    float net = 0, outside = 0;
    size_t at = 0;                       // its texts in `texts_`
    uint32_t lengths[4] = {0, 0, 0, 0};  // ref, patient, mobile, tests
  };
  // The highest column doctorCells fills for the same two settings.
  static int lastColumn(bool outsideColumn, DoctorColumns columns) {
    if (columns == DoctorColumns::OutsideOnly) return outsideColumn ? 7 : 6;
    return outsideColumn ? 8 : 7;
  }
  std::vector<Row> rows_;
  std::string texts_;
  std::vector<int> formats_;
};

}  // namespace

size_t ReadDoctorSales(db::Connection& cn, sheet::Workbook& wb, const std::string& lab, const DateRange& range,
                       const std::string& doctorBox, const std::string& salesBox, const SaleFilter& filter,
                       bool outsideColumn, const Progress& progress, DoctorColumns columns) {
  // Maps a step's own 0 to 1 onto a slice of the whole: halfway through part(0, 0.9) reports 0.45.
  // It holds the caller's progress by reference, so it is good only during this call.
  auto part = [&progress](double low, double high) -> Progress {
    if (!progress) return {};
    return [&progress, low, high](double f) { progress(low + (high - low) * f); };
  };
  // The bills' rows are kept as they are read and written whole, in the
  // register's order, where the template holds nothing.
  StreamedBills read;
  // Rows can be written whole only if the template has nothing from row 8 down. Otherwise no rows
  // are kept during the read, and WriteDoctorSales does all the writing.
  const bool overlap = wb.lastRow() < kFirstBillRow;
  if (overlap) doctorHeadings(wb, lab, range, doctorBox, salesBox, outsideColumn, columns);
  KeptRows kept;
  read = ReadSaleTotalsAsRead(cn, range, filter, part(0, 0.9), SaleFields::DoctorSheet,
                              overlap ? BillRead([&](const SaleBill& b, uint32_t place) { kept.add(b, place); })
                                      : BillRead(),
                              false);
  const std::vector<SaleBill>& bills = read.bills;
  std::vector<uint32_t> keptPlaces, cancelledPlaces;
  if (overlap && read.places.size() == bills.size()) {
    for (size_t i = 0; i < bills.size(); ++i) {
      const uint32_t place = read.places[i];
      // Leaving the loop early makes the two lists together shorter than the bills, which the
      // check below takes as a reason to write the sheet afresh.
      if (place >= kept.size()) break;
      (bills[i].cancelled ? cancelledPlaces : keptPlaces).push_back(place);
    }
  }
  // With no bill kept (the totals come before any bill's row) or rows not
  // kept for every bill, the workbook is written afresh as WriteDoctorSales
  // writes it.
  if (!overlap || read.places.size() != bills.size() || keptPlaces.empty() ||
      keptPlaces.size() + cancelledPlaces.size() != bills.size() ||
      !wb.rowsFree(kFirstBillRow, std::numeric_limits<int>::max())) {
    // Starts again from the source workbook, because the headings are already in this one and
    // WriteDoctorSales writes them itself.
    if (overlap) wb = sheet::Workbook::Open(wb.sourcePath());
    // Bills gathered as they were read kept no texts.
    if (overlap && !read.places.empty()) read.bills = ReadSaleTotals(cn, range, filter, {}, SaleFields::DoctorSheet);
    WriteDoctorSales(wb, lab, range, doctorBox, salesBox, read.bills, outsideColumn, part(0.9, 1), columns);
    return read.bills.size();
  }
  // Made before any row is written, using the first bill row; all kept and cancelled rows then
  // share these formats.
  kept.makeFormats(wb, kFirstBillRow, outsideColumn, columns);
  // Rows come out in the register's order while their contents are looked up by place in the order
  // read. If the first bill of the register was read third, row 8 takes kept row 2 and serial 1.
  wb.writeRows(kFirstBillRow, int(keptPlaces.size()), [&](int i, sheet::RowCells& x) {
    kept.write(x, keptPlaces[size_t(i)], i + 1, outsideColumn, columns);
  });
  const int row = kFirstBillRow - 1 + int(keptPlaces.size());
  // The row writer does nothing here: the bills no longer hold their texts, so only the cancelled
  // heading is written and the rows follow from the kept ones. The doctor and the cut, which the
  // totals need, are still in the bills.
  doctorTotals(wb, doctorBox, bills, row, outsideColumn, columns, [](int, int, const SaleBill&) {});
  if (!cancelledPlaces.empty())
    wb.writeRows(cancelledHeading(bills, int(keptPlaces.size())) + 1, int(cancelledPlaces.size()),
                 [&](int i, sheet::RowCells& x) {
                   kept.write(x, cancelledPlaces[size_t(i)], i + 1, outsideColumn, columns);
                 });
  if (progress) progress(1);
  // Counts the cancelled bills too, as the other return does.
  return bills.size();
}

void WriteCompanySales(sheet::Workbook& wb, const std::string& lab, const DateRange& range,
                       const std::string& companyBox, const std::string& partyBox, const std::vector<SaleBill>& bills,
                       const Progress& progress) {
  text(wb, 1, 4, lab, &kTitle);
  text(wb, 2, 3, title("COMPANY WISE SALES REPORT FROM", range), &kHead);
  text(wb, 4, 3, "COMPANY NAME " + companyBox, &kBold10);
  if (!partyBox.empty()) text(wb, 4, 7, "PARTY " + partyBox, &kBold10);
  else wb.setText(4, 7, "");
  headings(wb, 6, {{1, "SL"}, {2, "APP. DATE"}, {3, "MED. DATE"}, {4, "CLIENT NAME"}, {5, "PERPOSAL NO"},
                   {6, "AMOUNT"}});
  // Row 7 stays empty between the headings and the first bill in row 8.
  int row = 7, serial = 0;
  int32_t grand = 0;
  for (size_t i = 0; i < bills.size(); ++i) {
    tick(progress, i, bills.size());
    const SaleBill& b = bills[i];
    if (b.cancelled) continue;
    companyRow(wb, ++row, ++serial, b);
    grand = addRounded(grand, b.net());
  }
  row += 2;
  totalCaption(wb, row);
  number(wb, row, 6, grand, &kHead);
  // There are no cut rows on this sheet, so the cancelled heading stands two rows below the grand
  // total.
  cancelledBills(wb, row + 2, bills, [&](int r, int serial, const SaleBill& b) { companyRow(wb, r, serial, b); });
  if (progress) progress(1);
}

// Needs bills with their lines, as ReadSaleBills gives them. A bill without lines would show only
// its TOTAL row, with no serial, reference or patient.
void WriteBillItemSales(sheet::Workbook& wb, const std::string& lab, const DateRange& range,
                        const std::vector<SaleBill>& bills, const std::map<double, int32_t>& received,
                        const std::vector<Receipt>& receipts, bool outsideColumn, const Progress& progress) {
  text(wb, 1, 4, lab, &kTitle);
  text(wb, 2, 3, title("SALES REPORT BILL & ITEM WISE FROM", range), &kHead);
  headings(wb, 4, {{1, "SL"}, {2, "BIL NO"}, {3, "DATE"}, {4, "PATIENT NAME"}, {5, "TEST NAME"}, {6, "AMOUNT"},
                   {8, "DISCOUNT"}, {9, "NET AMOUNT"}});
  // Columns from J on: the outside amount when asked, cash, dues, sales person.
  const int outCol = 10, cashCol = outsideColumn ? 11 : 10, duesCol = cashCol + 1, salesCol = duesCol + 1;
  // With this column the cash, dues and sales person stand in columns 11 to 13; without it they
  // move to 10 to 12.
  if (outsideColumn) wb.setText(4, outCol, "TEST AMT OUT");
  headings(wb, 4, {{cashCol, "CASH REC."}, {duesCol, "DUES"}, {salesCol, "SALES PERSON"}});

  int row = 4, serial = 0;
  double grandAmount = 0, grandOutside = 0;
  int32_t grandDiscount = 0, grandNet = 0;
  // Whole amounts, kept in 64 bits so that a long range cannot overflow them; the discount and net
  // sums above go through addRounded in 32 bits.
  int64_t grandCash = 0, grandDues = 0;
  for (size_t i = 0; i < bills.size(); ++i) {
    tick(progress, i, bills.size());
    const SaleBill& b = bills[i];
    if (b.cancelled) continue;
    ++serial;
    // The bill's sums are those of the amounts its line rows show.
    double amount = 0, outside = 0;
    for (size_t k = 0; k < b.lines.size(); ++k) {
      const auto& l = b.lines[k];
      ++row;
      // The bill's own data stands only beside its first line; the rows below carry just the test
      // and its amount.
      if (k == 0) {
        number(wb, row, 1, serial, &kLine);
        text(wb, row, 2, b.ref, &kLine);
        text(wb, row, 3, SheetDate(b.date), &kLine);
        text(wb, row, 4, b.patient, &kLine);
      }
      text(wb, row, 5, l.item, &kLine);
      single(wb, row, 6, l.amount, &kLine);
      amount += db::SingleAsDecimal(l.amount);
      if (l.outside) {
        outside += db::SingleAsDecimal(l.amount);
        number(wb, row, outCol, outside, &kLine);
      }
    }
    // Looked up by bill number, not reference, since two bills may share a reference. A bill
    // missing from the map has received nothing.
    auto got = received.find(b.billNo);
    const int32_t rec = got == received.end() ? 0 : got->second;
    // Comes from the stored total where there is one, not from the lines, so amount less discount
    // need not equal it.
    const float net = b.net();
    const int32_t dues = b.due(rec);
    grandAmount += amount;
    grandDiscount = addRounded(grandDiscount, b.discount);
    grandNet = addRounded(grandNet, net);
    grandOutside += outside;
    grandCash += b.payment;
    grandDues += dues;
    ++row;
    text(wb, row, 5, "TOTAL", &kLineBold);
    number(wb, row, 6, amount, &kLineBold);
    text(wb, row, 7, b.doctor, &kLineBold);
    single(wb, row, 8, b.discount, &kLineBold);
    single(wb, row, 9, net, &kLineBold);
    if (outsideColumn) number(wb, row, outCol, outside, &kLineBold);
    number(wb, row, cashCol, b.payment, &kLineBold);
    number(wb, row, duesCol, dues, &kLineBold);
    text(wb, row, salesCol, b.salesPerson, &kLineBold);
  }
  row += 2;
  totalCaption(wb, row);
  number(wb, row, 6, grandAmount, &kHead);
  number(wb, row, 8, grandDiscount, &kHead);
  number(wb, row, 9, grandNet, &kHead);
  if (outsideColumn) number(wb, row, outCol, grandOutside, &kHead);
  number(wb, row, cashCol, double(grandCash), &kHead);
  number(wb, row, duesCol, double(grandDues), &kHead);

  // The amount shown is the stored total where there is one, since a cancelled bill's lines may
  // hold 0. The row that comes back is the last cancelled bill's, or the grand total's when there
  // is none, so the next block follows two rows below either.
  row = cancelledBills(wb, row + 2, bills, [&](int r, int serial, const SaleBill& b) {
    number(wb, r, 1, serial, &kLine);
    text(wb, r, 2, b.ref, &kLine);
    text(wb, r, 3, SheetDate(b.date), &kLine);
    text(wb, r, 4, b.patient, &kLine);
    text(wb, r, 5, "CANCELLED", &kLine);
    single(wb, r, 6, b.billed(), &kLine);
    single(wb, r, 9, b.net(), &kLine);
  });

  row += 2;
  text(wb, row, 3, title("DUES COLLECTION FROM", range), &kHead);
  const int heading = row;
  int64_t collected = 0;
  int n = 0;
  // Leaves one row empty under the heading: with the heading in row 36 the first receipt stands in
  // row 38.
  row += 1;
  for (const auto& r : receipts) {
    ++row;
    number(wb, row, 1, ++n, &kName);
    text(wb, row, 2, r.ref, &kName);
    text(wb, row, 3, r.date ? rt::ToDayFirst(*r.date, '/') : std::string(), &kName);
    text(wb, row, 4, r.name, &kName);
    number(wb, row, 9, r.amount, &kPlain12);
    collected += r.amount;
  }
  // Three receipts in rows 38 to 40 put the total in row 42; with none it stands two rows under
  // the heading, in row 38.
  row = n ? row + 2 : heading + 2;
  text(wb, row, 6, "TOTAL DUES COLLECTION", &kBold10);
  number(wb, row, 9, double(collected), &kHead);
  row += 2;
  text(wb, row, 6, "TOTAL CASH(SALE+DUE COLLECTION)", &kBold10);
  // The payments stored on the kept bills plus the receipts of the range. Cancelled bills were
  // passed over above, so their payments are not in it.
  number(wb, row, 9, double(grandCash + collected), &kHead);
  if (progress) progress(1);
}

void WritePurchases(sheet::Workbook& wb, const std::string& lab, const DateRange& range, const Purchases& purchases) {
  text(wb, 1, 4, lab, &kTitle);
  text(wb, 2, 3, title("PURCHASE/EXPENSE REPORT FROM", range), &kHead);
  headings(wb, 4, {{1, "SL"}, {2, "BIL NO"}, {3, "DATE"}, {4, "PARTY/EXEPENCE  NAME"}, {5, "AMOUNT"}});
  // Raised before each write, so the first purchase stands in row 6 and row 5 stays empty.
  int row = 5, serial = 0;
  for (const auto& b : purchases.bills) {
    ++row;
    number(wb, row, 1, ++serial, &kLine);
    value(wb, row, 2, b.billNo, &kLine);
    text(wb, row, 3, SheetDate(b.date), &kLine);
    text(wb, row, 4, b.party, &kLine);
    single(wb, row, 5, b.amount, &kLine);
  }
  row += 2;
  totalCaption(wb, row);
  // The database's own sum, not one added up from the rows above. It goes through value() because
  // it need not be a number.
  value(wb, row, 5, purchases.total, &kHead);
}

}  // namespace tv::registers
