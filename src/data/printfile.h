#pragma once
// The print database (D_PRINT_FL): the staging tables TEMP_DT and
// TEMP_DT_PRINT and the stored reports. It holds copies of patients' names,
// results and mobile numbers, so it is keyed with the database password like
// the data file.
#include <cstdint>
#include <string>

#include "platform/db/db.h"

namespace tv::data {

inline constexpr const char* kPrintDatabase = "TORVANP.mdb";

// This running program's mark on the rows it stages (D_STATION): the
// computer (its name and machine id), the process and the moment it started.
// The same for the whole run, and never used by a later program.
const std::string& ProgramStation();

// Removes the staged rows (TEMP_DT, TEMP_DT_PRINT) of the programs of this
// computer that have ended, closed or killed: no program stages under their
// marks again. Runs inside the caller's write group on the print database;
// the rows removed.
int64_t DropEndedStations(db::Connection& printCn);

// Creates a new keyed print database with its staging tables; fails
// (db::DbError) when the file exists. The file takes its name only once it is
// whole; one another program made meanwhile is kept.
void CreatePrintDatabase(const std::string& path, const std::string& password);

// Makes the print database usable before a print: a missing file is created;
// staging tables of an older layout are made again (they hold only the rows
// of the last print); an older unkeyed file that holds nothing but staging
// rows and stored reports is replaced by a keyed one (the reports are written
// again on the first print through the print database). Empty when the file
// is ready, otherwise what is wrong, fit for a message. Never shows the password.
std::string PreparePrintDatabase(const std::string& path, const std::string& password);

}  // namespace tv::data
