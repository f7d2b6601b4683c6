/*
 * Blanks the installation's and the session's secrets in a text, gives the local time as text, and
 * appends a line to the candidate's audit entries under the lease's host name.
 */
#include "session/SessionLog.h"

#include "session/ExamData.h"
#include "session/Room.h"

#include <ctime>

namespace quarnel {

std::string BlankSecrets(const TExamData& m, std::string text) {
    const Settings& s = m.Config();
    const std::string* secrets[] = {&s.BankPassword, &s.CandidatePassword, &s.FieldKey, &m.RetryPwd,
                                    &m.ContPwd};
    for (const std::string* secret : secrets) {
        if (secret->size() < 3) continue;  // too short to tell from ordinary text
        for (std::size_t p; (p = text.find(*secret)) != std::string::npos;)
            text.replace(p, secret->size(), "***");
    }
    return text;
}

std::string NowText() {
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    // localtime_r fills the caller's own tm, so threads asking for the time at once do not share a
    // buffer.
    localtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
    return buf;
}

void StoreLogEntry(TExamData& m, const std::string& text) {
    StoreAuditEntry(m.sysconn, m.kszkh, m.Lease.Host, text);
}

}  // namespace quarnel
