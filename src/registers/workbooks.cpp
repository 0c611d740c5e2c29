#include "registers/workbooks.h"

#include <algorithm>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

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
void textView(sheet::Workbook& wb, int r, int c, std::string_view t, const sheet::Font* f) {
  wb.setText(r, c, t);
  if (f) wb.setFont(r, c, *f);
}
void value(sheet::Workbook& wb, int r, int c, const db::Value& v, const sheet::Font* f = nullptr) {
  if (v.isNumber()) number(wb, r, c, v.toDouble(), f);
  else text(wb, r, c, v.isNull() ? std::string() : v.toText(), f);
}

std::string title(const std::string& what, const DateRange& range) {
  return what + " " + range.fromText + " TO " + range.toText;
}

void headings(sheet::Workbook& wb, int row, const std::vector<std::pair<int, std::string>>& cells) {
  for (const auto& [c, t] : cells) wb.setText(row, c, t);
}

void totalCaption(sheet::Workbook& wb, int row) {
  for (int c = 1; c <= 3; ++c) text(wb, row, c, "", &kPlain12);
  text(wb, row, 4, "GRAND TOTAL", &kHead);
}

int32_t addRounded(int32_t sum, double x) { return int32_t(rt::RoundHalfEven(double(sum) + x)); }

void tick(const Progress& p, size_t i, size_t n) {
  if (p && n && i % 4096 == 0) p(double(i) / double(n));
}

void writeTemplate(const fs::path& path, sheet::NewSheet s) {
  std::error_code ec;
  if (!fs::exists(path, ec)) sheet::WriteNewWorkbook(path.string(), s);
}

}  // namespace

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
void doctorRow(sheet::Workbook& wb, int row, int serial, const SaleBill& b, bool outsideColumn,
               DoctorColumns columns) {
  number(wb, row, 1, serial, &kLine);
  text(wb, row, 2, b.ref, &kLine);
  text(wb, row, 3, SheetDate(b.date), &kLine);
  text(wb, row, 4, b.patient, &kLine);
  text(wb, row, 5, b.mobile, &kLine);
  single(wb, row, 6, b.net(), &kLine);
  if (columns == DoctorColumns::OutsideOnly) {
    if (outsideColumn) single(wb, row, 7, b.outside, &kLine);
    return;
  }
  text(wb, row, 7, b.tests, &kLine);
  if (outsideColumn) single(wb, row, 8, b.outside, &kLine);
}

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
  for (const auto& b : bills) {
    if (!b.cancelled) continue;
    if (serial == 0) text(wb, row, 4, "CANCELLED BILLS", &kHead);
    write(++row, ++serial, b);
  }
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
  if (columns == DoctorColumns::OutsideOnly) {
    headings(wb, 6, {{1, "SL"}, {2, "REF. NO"}, {3, "DATE"}, {4, "PAITENT NAME"}, {5, "MOBILE NO"}, {6, "AMOUNT"}});
    if (outsideColumn) headings(wb, 7, {{7, "TEST AMT OUT"}});
  } else {
    headings(wb, 6, {{1, "SL"}, {2, "REF. NO"}, {3, "DATE"}, {4, "PAITENT NAME"}, {5, "MOBILE NO"}, {6, "AMOUNT"},
                     {7, "TEST DETAILS"}});
  }
}

constexpr int kFirstBillRow = 8;

// The grand total from the row after `lastBill` on, the doctors' cuts and the
// cancelled bills, whose rows `cancelledRow` writes (row, serial, bill).
template <class Write>
void doctorTotals(sheet::Workbook& wb, const std::string& doctorBox, const std::vector<SaleBill>& bills, int lastBill,
                  bool outsideColumn, DoctorColumns columns, Write cancelledRow) {
  int32_t grand = 0;
  double outsideTotal = 0;
  // The doctors' totals, each at its own cut, in the order first met.
  struct Cut {
    std::string doctor;
    int32_t cut;
    int32_t total;
  };
  std::vector<Cut> cuts;
  for (const SaleBill& b : bills) {
    if (b.cancelled) continue;
    const float net = b.net();
    grand = addRounded(grand, net);
    outsideTotal += b.outside;
    auto it = std::find_if(cuts.begin(), cuts.end(),
                           [&](const Cut& c) { return c.cut == b.cut && c.doctor == b.doctor; });
    if (it == cuts.end()) it = cuts.insert(cuts.end(), Cut{b.doctor, b.cut, 0});
    it->total = addRounded(it->total, net);
  }
  int row = lastBill + 2;
  totalCaption(wb, row);
  number(wb, row, 6, grand, &kHead);
  if (columns == DoctorColumns::OutsideOnly && outsideColumn) number(wb, row, 7, outsideTotal, &kHead);
  if (cuts.empty()) cuts.push_back(Cut{doctorBox, 0, 0});
  row += 1;
  for (const auto& c : cuts) {
    ++row;
    text(wb, row, 4, "CUT @ ", &kHead);
    text(wb, row, 5, std::to_string(c.cut) + " % ", &kHead);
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
  for (const SaleBill& b : bills) {
    if (b.cancelled) continue;
    if (std::find_if(cuts.begin(), cuts.end(), [&](const auto& c) { return c.second == b.cut && *c.first == b.doctor; }) ==
        cuts.end())
      cuts.emplace_back(&b.doctor, b.cut);
  }
  const int lastBill = kFirstBillRow - 1 + kept;
  return lastBill + 2 + 1 + int(std::max<size_t>(cuts.size(), 1)) + 2;
}

}  // namespace

void WriteDoctorSales(sheet::Workbook& wb, const std::string& lab, const DateRange& range,
                      const std::string& doctorBox, const std::string& salesBox, const std::vector<SaleBill>& bills,
                      bool outsideColumn, const Progress& progress, DoctorColumns columns) {
  doctorHeadings(wb, lab, range, doctorBox, salesBox, outsideColumn, columns);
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

// A bill's row as the read hands it on, for the thread that writes it.
struct PendingRow {
  uint32_t place = 0;
  std::optional<rt::Date> date;
  float net = 0, outside = 0;
  uint32_t at = 0;                 // its texts in the batch's `texts`
  uint32_t lengths[4] = {0, 0, 0, 0};  // ref, patient, mobile, tests
};
struct RowBatch {
  std::vector<PendingRow> rows;
  std::string texts;
};

// Writes the rows handed to it, on a thread of its own, each at its place in
// the order read from `first` on; the serial is written once the rows are in
// their order.
class RowWriter {
 public:
  RowWriter(sheet::Workbook& wb, int first, bool outsideColumn, DoctorColumns columns)
      : wb_(wb), first_(first), outsideColumn_(outsideColumn), columns_(columns), thread_([this] { run(); }) {
    batch_.rows.reserve(kBatch);
  }
  ~RowWriter() { stop(); }

  // On the reading thread.
  void add(const SaleBill& b, uint32_t place) {
    PendingRow& r = batch_.rows.emplace_back();
    r.place = place;
    r.date = b.date;
    r.net = b.net();
    r.outside = b.outside;
    r.at = uint32_t(batch_.texts.size());
    const std::string* texts[4] = {&b.ref, &b.patient, &b.mobile, &b.tests};
    for (int i = 0; i < 4; ++i) {
      r.lengths[i] = uint32_t(texts[i]->size());
      batch_.texts += *texts[i];
    }
    if (batch_.rows.size() >= kBatch) hand();
  }
  // Waits for every row handed on; rethrows the writing thread's failure.
  void finish() {
    hand();
    stop();
    if (error_) std::rethrow_exception(std::exchange(error_, nullptr));
  }

 private:
  static constexpr size_t kBatch = 512;
  void stop() {
    if (!thread_.joinable()) return;
    {
      std::lock_guard<std::mutex> lock(m_);
      done_ = true;
    }
    ready_.notify_one();
    thread_.join();
  }
  void hand() {
    if (batch_.rows.empty()) return;
    {
      std::lock_guard<std::mutex> lock(m_);
      queue_.push_back(std::move(batch_));
    }
    ready_.notify_one();
    batch_ = RowBatch{};
    batch_.rows.reserve(kBatch);
  }
  void run() {
    for (;;) {
      std::vector<RowBatch> taken;
      {
        std::unique_lock<std::mutex> lock(m_);
        ready_.wait(lock, [this] { return done_ || !queue_.empty(); });
        if (queue_.empty()) return;
        taken.swap(queue_);
      }
      if (error_) continue;
      try {
        for (const RowBatch& batch : taken)
          for (const PendingRow& r : batch.rows) write(batch, r);
      } catch (...) {
        error_ = std::current_exception();
      }
    }
  }
  void write(const RowBatch& batch, const PendingRow& r) {
    const int row = first_ + int(r.place);
    std::string_view t[4];
    for (uint32_t i = 0, at = r.at; i < 4; at += r.lengths[i], ++i) t[i] = std::string_view(batch.texts).substr(at, r.lengths[i]);
    // As doctorRow writes it, the serial left for later.
    number(wb_, row, 1, 0, &kLine);
    textView(wb_, row, 2, t[0], &kLine);
    text(wb_, row, 3, SheetDate(r.date), &kLine);
    textView(wb_, row, 4, t[1], &kLine);
    textView(wb_, row, 5, t[2], &kLine);
    single(wb_, row, 6, r.net, &kLine);
    if (columns_ == DoctorColumns::OutsideOnly) {
      if (outsideColumn_) single(wb_, row, 7, r.outside, &kLine);
      return;
    }
    textView(wb_, row, 7, t[3], &kLine);
    if (outsideColumn_) single(wb_, row, 8, r.outside, &kLine);
  }

  sheet::Workbook& wb_;
  const int first_;
  const bool outsideColumn_;
  const DoctorColumns columns_;
  RowBatch batch_;
  std::mutex m_;
  std::condition_variable ready_;
  std::vector<RowBatch> queue_;
  bool done_ = false;
  std::exception_ptr error_;
  std::thread thread_;
};

}  // namespace

size_t ReadDoctorSales(db::Connection& cn, sheet::Workbook& wb, const std::string& lab, const DateRange& range,
                       const std::string& doctorBox, const std::string& salesBox, const SaleFilter& filter,
                       bool outsideColumn, const Progress& progress, DoctorColumns columns) {
  auto part = [&progress](double low, double high) -> Progress {
    if (!progress) return {};
    return [&progress, low, high](double f) { progress(low + (high - low) * f); };
  };
  // Rows are written while the read goes on, in the order read, where the
  // template holds nothing.
  StreamedBills read;
  const bool overlap = wb.lastRow() < kFirstBillRow;
  if (overlap) doctorHeadings(wb, lab, range, doctorBox, salesBox, outsideColumn, columns);
  {
    std::optional<RowWriter> writer;
    if (overlap) writer.emplace(wb, kFirstBillRow, outsideColumn, columns);
    read = ReadSaleTotalsAsRead(cn, range, filter, part(0, 0.9), SaleFields::DoctorSheet,
                                overlap ? BillRead([&](const SaleBill& b, uint32_t place) { writer->add(b, place); })
                                        : BillRead(),
                                false);
    if (writer) writer->finish();
  }
  const std::vector<SaleBill>& bills = read.bills;
  size_t kept = 0;
  for (const SaleBill& b : bills) kept += b.cancelled ? 0 : 1;
  // Rows written in the order read are put in the register's order; with no
  // bill kept (the totals come before any bill's row) or no rows written, the
  // workbook is written afresh as WriteDoctorSales writes it.
  if (!overlap || read.places.size() != bills.size() || kept == 0) {
    if (overlap) wb = sheet::Workbook::Open(wb.sourcePath());
    // Bills gathered as they were read kept no texts.
    if (overlap && !read.places.empty()) read.bills = ReadSaleTotals(cn, range, filter, {}, SaleFields::DoctorSheet);
    WriteDoctorSales(wb, lab, range, doctorBox, salesBox, read.bills, outsideColumn, part(0.9, 1), columns);
    return read.bills.size();
  }
  std::vector<int> to(bills.size());
  int row = kFirstBillRow - 1;
  const int heading = cancelledHeading(bills, int(kept));
  int cancelled = heading;
  for (size_t i = 0; i < bills.size(); ++i)
    to[read.places[i]] = bills[i].cancelled ? ++cancelled : ++row;
  wb.moveRows(kFirstBillRow, to);
  // The serials, rows taken in the order they were written: a bill's row
  // after the heading of the cancelled bills is one of theirs.
  for (const int r : to) wb.setNumber(r, 1, r > heading ? r - heading : r - (kFirstBillRow - 1));
  doctorTotals(wb, doctorBox, bills, row, outsideColumn, columns, [](int, int, const SaleBill&) {});
  if (progress) progress(1);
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
  cancelledBills(wb, row + 2, bills, [&](int r, int serial, const SaleBill& b) { companyRow(wb, r, serial, b); });
  if (progress) progress(1);
}

void WriteBillItemSales(sheet::Workbook& wb, const std::string& lab, const DateRange& range,
                        const std::vector<SaleBill>& bills, const std::map<double, int32_t>& received,
                        const std::vector<Receipt>& receipts, bool outsideColumn, const Progress& progress) {
  text(wb, 1, 4, lab, &kTitle);
  text(wb, 2, 3, title("SALES REPORT BILL & ITEM WISE FROM", range), &kHead);
  headings(wb, 4, {{1, "SL"}, {2, "BIL NO"}, {3, "DATE"}, {4, "PATIENT NAME"}, {5, "TEST NAME"}, {6, "AMOUNT"},
                   {8, "DISCOUNT"}, {9, "NET AMOUNT"}});
  // Columns from J on: the outside amount when asked, cash, dues, sales person.
  const int outCol = 10, cashCol = outsideColumn ? 11 : 10, duesCol = cashCol + 1, salesCol = duesCol + 1;
  if (outsideColumn) wb.setText(4, outCol, "TEST AMT OUT");
  headings(wb, 4, {{cashCol, "CASH REC."}, {duesCol, "DUES"}, {salesCol, "SALES PERSON"}});

  int row = 4, serial = 0;
  double grandAmount = 0, grandOutside = 0;
  int32_t grandDiscount = 0, grandNet = 0;
  int64_t grandCash = 0, grandDues = 0;
  for (size_t i = 0; i < bills.size(); ++i) {
    tick(progress, i, bills.size());
    const SaleBill& b = bills[i];
    if (b.cancelled) continue;
    ++serial;
    float outside = 0;
    for (size_t k = 0; k < b.lines.size(); ++k) {
      const auto& l = b.lines[k];
      ++row;
      if (k == 0) {
        number(wb, row, 1, serial, &kLine);
        text(wb, row, 2, b.ref, &kLine);
        text(wb, row, 3, SheetDate(b.date), &kLine);
        text(wb, row, 4, b.patient, &kLine);
      }
      text(wb, row, 5, l.item, &kLine);
      single(wb, row, 6, l.amount, &kLine);
      if (l.outside) {
        outside += l.amount;
        single(wb, row, outCol, outside, &kLine);
      }
    }
    auto got = received.find(b.billNo);
    const int32_t rec = got == received.end() ? 0 : got->second;
    const float net = b.net();
    const int32_t dues = b.due(rec);
    grandAmount += b.amount;
    grandDiscount = addRounded(grandDiscount, b.discount);
    grandNet = addRounded(grandNet, net);
    grandOutside += b.outside;
    grandCash += b.payment;
    grandDues += dues;
    ++row;
    text(wb, row, 5, "TOTAL", &kLineBold);
    single(wb, row, 6, b.amount, &kLineBold);
    text(wb, row, 7, b.doctor, &kLineBold);
    single(wb, row, 8, b.discount, &kLineBold);
    single(wb, row, 9, net, &kLineBold);
    if (outsideColumn) single(wb, row, outCol, b.outside, &kLineBold);
    number(wb, row, cashCol, b.payment, &kLineBold);
    number(wb, row, duesCol, dues, &kLineBold);
    text(wb, row, salesCol, b.salesPerson, &kLineBold);
  }
  row += 2;
  totalCaption(wb, row);
  single(wb, row, 6, float(grandAmount), &kHead);
  number(wb, row, 8, grandDiscount, &kHead);
  number(wb, row, 9, grandNet, &kHead);
  if (outsideColumn) single(wb, row, outCol, float(grandOutside), &kHead);
  number(wb, row, cashCol, double(grandCash), &kHead);
  number(wb, row, duesCol, double(grandDues), &kHead);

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
  row = n ? row + 2 : heading + 2;
  text(wb, row, 6, "TOTAL DUES COLLECTION", &kBold10);
  number(wb, row, 9, double(collected), &kHead);
  row += 2;
  text(wb, row, 6, "TOTAL CASH(SALE+DUE COLLECTION)", &kBold10);
  number(wb, row, 9, double(grandCash + collected), &kHead);
  if (progress) progress(1);
}

void WritePurchases(sheet::Workbook& wb, const std::string& lab, const DateRange& range, const Purchases& purchases) {
  text(wb, 1, 4, lab, &kTitle);
  text(wb, 2, 3, title("PURCHASE/EXPENSE REPORT FROM", range), &kHead);
  headings(wb, 4, {{1, "SL"}, {2, "BIL NO"}, {3, "DATE"}, {4, "PARTY/EXEPENCE  NAME"}, {5, "AMOUNT"}});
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
  value(wb, row, 5, purchases.total, &kHead);
}

}  // namespace tv::registers
