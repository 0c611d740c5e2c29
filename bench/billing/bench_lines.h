#pragma once
// The bill line the bill benchmarks save: test `i` of the biochemistry group.
#include <string>

#include "billing/billcore.h"

namespace tv::bench {

inline billing::Line BillLine(int i) {
  namespace col = billing::col;
  billing::Line l{};
  l[col::Name] = "TEST NUMBER " + std::to_string(i);
  l[col::Qty] = "1";
  l[col::Rate] = std::to_string(100 + i);
  l[col::Amount] = std::to_string(100 + i);
  l[col::TsCode] = std::to_string(i);
  l[col::GsCode] = " ";
  l[col::TsType] = "Single";
  l[col::TCode] = std::to_string(i);
  l[col::Drcp] = "0";
  l[col::Dline] = "3";
  l[col::Heading] = "HEADING";
  l[col::Group] = "BIOCHEMISTRY";
  l[col::GroupCode] = "2";
  l[col::Short] = "T" + std::to_string(i);
  l[col::Place] = "IN SIDE";
  return l;
}

}  // namespace tv::bench
