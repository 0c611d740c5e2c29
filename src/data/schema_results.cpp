#include "data/schema_parts.h"

namespace tv::data::schema_parts {

void AddResultTables(std::vector<TableDef>& t) {
  (void)t;
}

}  // namespace tv::data::schema_parts
