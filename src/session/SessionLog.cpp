#include "session/SessionLog.h"

#include "session/ExamData.h"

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
    localtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
    return buf;
}

void StoreLogEntry(TExamData& m, const std::string& text) {
    m.sysconn.Execute(
        "insert into 考试日志 (zkh, sj, nr) values (:v_zkh, :v_sj, :v_nr)",
        {{"v_zkh", db::Value(m.kszkh)}, {"v_sj", db::Value(NowText())}, {"v_nr", db::Value(text)}});
}

}  // namespace quarnel
