#pragma once
// The bill line the bill benchmarks save (test `i` of the biochemistry group)
// and the patient their bills are made out to.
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

// Bill `billNo` of `day` without lines, made out as the admin user.
inline billing::Bill PatientBill(int billNo, const rt::Date& day) {
  billing::Bill f;
  f.billNo = billNo;
  f.billDate = f.medDate = day;
  f.ref = std::to_string(billNo % 500 + 1);
  f.name = "PATIENT " + std::to_string(billNo);
  f.mr = "Mr. ";
  f.age = "40";
  f.sex = "Yrs./M";
  f.mobile = "9800000000";
  f.sample = "GENERAL";
  f.doctor = "Dr. A";
  f.userName = "ADMIN";
  f.userType = "SADM";
  return f;
}

}  // namespace tv::bench
