// The exam time each candidate was registered with. The record's zsj is the remaining time that the
// clock counts down, so a retake needs the registered time kept apart: table 考生时长 of the system bank.
#pragma once

#include "platform/db/Database.h"

#include <cstdint>
#include <string>

namespace quarnel {

// The time a candidate without a registered one (an older bank, a record made before the table) gets.
inline constexpr std::int32_t kStandardExamSeconds = 5400;

// Records the time for the admission number as stored in 考生信息; a bank without the table (not yet
// upgraded) keeps none, and its retakes get the standard time.
void StoreRegisteredTime(db::Connection& bank, const std::string& zkh, std::int32_t seconds);
void ForgetRegisteredTime(db::Connection& bank, const std::string& zkh);
// The registered time, or the standard time when there is none.
std::int32_t RegisteredTime(db::Connection& bank, const std::string& zkh);

}  // namespace quarnel
