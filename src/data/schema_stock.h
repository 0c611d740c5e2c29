#pragma once
// The rows the stock tables come with: the words for the numbers 1 to 99 in
// `num`, which the amount in words of a purchase bill reads.
#include <string>

#include "platform/db/db.h"

namespace tv::data {

// "One" .. "Ninety Nine" for 1..99; empty for any other number.
std::string NumberWords(int n);
// Writes the 99 rows of `num` when the table is empty.
void WriteNumberWords(db::Connection& cn);

}  // namespace tv::data
