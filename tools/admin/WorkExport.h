// The candidates' sealed work for a review or an appeal: written out of the bank as working folders.
#pragma once

#include "common/Settings.h"
#include "platform/db/Database.h"

#include <string>
#include <vector>

namespace quarnel::admin {

// Writes the latest seal of zkh into dir (made with mode 0700; an existing one must be empty): the task
// documents, the candidate database and the file-system task's folder as sealed, and 封存清单.txt listing
// every item and entry with its time, event and SHA-256, and the candidate's answers. A candidate
// without a seal raises AdminError.
void ExportWork(const Settings& s, db::Connection& bank, const std::string& zkh, const std::string& dir);

// The same into a folder named by the admission number below parent (which must exist); gives that
// folder. An admission number that is no plain folder name raises AdminError.
std::string ExportWorkInto(const Settings& s, db::Connection& bank, const std::string& zkh,
                           const std::string& parent);

// Every candidate with a seal, one folder named by the admission number below dir; gives their numbers.
std::vector<std::string> ExportAllWork(const Settings& s, db::Connection& bank, const std::string& dir);

}  // namespace quarnel::admin
