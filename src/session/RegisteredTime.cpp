/*
 * Keeps each candidate's registered exam time in 考生时长 and falls back to the standard time when
 * none can be found. Every function first asks HasTable, so a bank without the table is no error:
 * storing and deleting do nothing there.
 */
#include "session/RegisteredTime.h"

namespace quarnel {

namespace {
bool HasTable(db::Connection& bank) {
    try {
        bank.TableColumns("考生时长");
        return true;
    } catch (const db::DbError&) {
        return false;
    }
}
}  // namespace

void StoreRegisteredTime(db::Connection& bank, const std::string& zkh, std::int32_t seconds) {
    if (!HasTable(bank)) return;
    const db::Params params = {{"v_zkh", db::Value(zkh)}, {"v_sj", db::Value(std::int64_t{seconds})}};
    // The update's row count decides: 0 means no row yet, so one is inserted.
    if (bank.Execute("update 考生时长 set sj = :v_sj where zkh = :v_zkh", params) == 0)
        bank.Execute("insert into 考生时长 (zkh, sj) values (:v_zkh, :v_sj)", params);
}

void ForgetRegisteredTime(db::Connection& bank, const std::string& zkh) {
    if (!HasTable(bank)) return;
    bank.Execute("delete from 考生时长 where zkh = :v_zkh", {{"v_zkh", db::Value(zkh)}});
}

std::int32_t RegisteredTime(db::Connection& bank, const std::string& zkh) {
    if (!HasTable(bank)) return kStandardExamSeconds;
    const auto rows =
        bank.Select("select sj from 考生时长 where zkh = :v_zkh", {{"v_zkh", db::Value(zkh)}}, nullptr);
    if (rows.empty() || rows[0].Values.at(0).IsNull()) return kStandardExamSeconds;
    const std::int64_t seconds = rows[0].Values[0].AsInteger();
    // A stored 0 or negative time also gives the standard 5400 seconds.
    return seconds > 0 ? static_cast<std::int32_t>(seconds) : kStandardExamSeconds;
}

}  // namespace quarnel
