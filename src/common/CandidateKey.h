// The key of one candidate's database, derived from the installation's secret and the admission number:
// a key read from one workstation opens no other candidate's database.
#pragma once

#include <string>

namespace quarnel {

// HMAC-SHA256 of the admission number under the installation's secret, as 64 hex digits.
std::string CandidateDatabaseKey(const std::string& secret, const std::string& zkh);

struct Settings;
// Rekeys the template just unpacked into the working folder ksPath for the candidate it is named by.
void KeyCandidateDatabase(const Settings& s, const std::string& ksPath);

}  // namespace quarnel
