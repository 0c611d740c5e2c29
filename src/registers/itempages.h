#pragma once
// The page models of the item layouts RPTITEM and RPTITEMD: captions and
// rows as texts, no layout. The sale register's core builds them; the
// layouts (rptitem.h) print them.
#include <array>
#include <string>
#include <vector>

namespace tv::registers {

// RPTITEM's page: the three header lines, an optional note line, the four
// column captions, one row per line (numbers as text, printed "#,##0.00";
// other texts as they are) and the footer total.
struct ItemReport {
  std::string caption = "ITEM WISE DETAILS";  // the preview window's title
  std::string heading1;                       // LBLHD1: the laboratory
  std::string heading2;                       // LBLHD2: what and when
  std::string heading3;                       // LBLWT: a further line, often empty
  // LBLPCT: a line under LBLWT on every page (the stock registers' percentage);
  // when empty the label is hidden and the page header keeps its height.
  std::string percentNote;
  std::array<std::string, 4> columns{"ITEM", "QTY", "RATE", "AMOUNT"};
  struct Row {
    std::string item, qty, rate, amount;
  };
  std::vector<Row> rows;
  std::string total;  // LBLTOT
};

// RPTITEMD's page: five header lines and one row per line (a date as
// "dd-mm-yyyy" prints "dd. MM. yy"; other texts as they are).
struct SlipReport {
  std::string caption = "DataReport2";
  std::array<std::string, 5> headings;  // LBLHD1 to LBLHD5
  struct Row {
    std::string ref, date, patient, doctor;
  };
  std::vector<Row> rows;
};

}  // namespace tv::registers
