// The candidate's log in the bank (考试日志), which the proctor reads with `quarnel-admin show`, and the
// blanking of the installation's secrets in every text that goes there or to standard error.
#pragma once

#include <string>

namespace quarnel {

class TExamData;

// The text with every secret of the installation and the session (passwords, field key, the proctor's
// retake and continue passwords) replaced by "***": error texts can quote a connection.
std::string BlankSecrets(const TExamData& m, std::string text);
// The local time as the log stores it: "YYYY-MM-DD hh:mm:ss".
std::string NowText();
// Appends a line for the session's candidate, as it is (callers blank it first), with the bank's time
// and the workstation (StoreAuditEntry). Errors pass.
void StoreLogEntry(TExamData& m, const std::string& text);

}  // namespace quarnel
