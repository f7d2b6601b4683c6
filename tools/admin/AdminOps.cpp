#include "admin/AdminOps.h"

#include "common/Lines.h"
#include "common/uFnPublic.h"
#include "session/ExamSchema.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <random>
#include <set>

namespace quarnel::admin {

namespace fs = std::filesystem;

namespace {

const std::set<std::string> kEnciphered = {"status",  "zf",       "xz1_fs",  "pd_fs", "dz_fs",
                                           "win_fs",  "word_fs",  "excel_fs", "ppt_fs"};

db::ConnectionParams ParamsOf(const std::string& text) { return db::ConnectionParams::Parse(text); }

std::string Enc(const Settings& s, const std::string& plain) {
    return EncodeField(plain, s.FieldKey, text::Codepage(s.Codepage));
}

// The template is built as a file of its own, then stored byte for byte.
db::Blob BuildCandidateTemplate(const Settings& s, const std::string& scratchDir) {
    const std::string path = scratchDir + "/template-" + RandomSecret(8) + ".dat";
    db::ConnectionParams p;
    p.Provider = "sqlcipher";
    p.DataSource = path;
    p.Password = s.CandidatePassword;
    db::Connection::CreateDatabase(p);
    {
        db::Connection c;
        c.SetParams(p);
        c.Connect();
        schema::CreateCandidateTemplate(c);
        c.Disconnect();
    }
    std::ifstream in(path, std::ios::binary);
    db::Blob bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    fs::remove(path);
    if (bytes.empty()) throw AdminError("the candidate database template could not be built");
    return bytes;
}

}  // namespace

std::string RandomSecret(std::size_t length) {
    static const char kAlphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnpqrstuvwxyz23456789";
    std::random_device rd;  // the system's random source
    std::uniform_int_distribution<std::size_t> pick(0, sizeof kAlphabet - 2);
    std::string out;
    for (std::size_t i = 0; i < length; ++i) out.push_back(kAlphabet[pick(rd)]);
    return out;
}

Settings InitInstallation(const std::string& dir, const ExamConfig& config, const std::string& bankLocation,
                          const std::string& bankUser, const std::string& bankPassword) {
    fs::create_directories(dir);
    const std::string dirAbs = fs::absolute(dir).lexically_normal().string();
    const std::string conf = dirAbs + "/quarnel.conf";
    if (fs::exists(conf)) throw AdminError("an installation exists already: " + conf);

    Settings s;
    s.File = conf;
    s.BankLocation = bankLocation.empty() ? dirAbs + "/系统题库.db" : bankLocation;
    s.BankUser = bankUser;
    s.BankPassword = bankPassword.empty() ? RandomSecret(24) : bankPassword;
    s.WorkRoot = dirAbs + "/K";
    s.CandidatePassword = RandomSecret(24);
    s.FieldKey = RandomSecret(7);

    if (!s.BankIsServer() && fs::exists(s.BankLocation))
        throw AdminError("a system bank exists already: " + s.BankLocation);
    fs::create_directories(s.WorkRoot);

    if (!s.BankIsServer()) db::Connection::CreateDatabase(ParamsOf(s.BankConnectionText()));
    db::Connection bank;
    bank.SetConnectionText(s.BankConnectionText());
    bank.Connect();
    schema::CreateSystemBank(bank);

    const db::Blob tmpl = BuildCandidateTemplate(s, dirAbs);
    bank.BeginTransaction();
    try {
        bank.Execute("insert into 附加文件 (FileName, Filestream) values (:v_name, :v_file)",
                     {{"v_name", db::Value("考生题库.dat")}, {"v_file", db::Value(tmpl)}});
        const std::string retry = config.RetryPassword.empty() ? RandomSecret(12) : config.RetryPassword;
        const std::string cont = config.ContinuePassword.empty() ? RandomSecret(12) : config.ContinuePassword;
        bank.Execute(
            "insert into sysconfig (名称, 类型, 显示成绩, 重考密码, 续考密码, 试题策略) "
            "values (:v_name, :v_type, :v_disp, :v_retry, :v_cont, :v_strategy)",
            {{"v_name", db::Value(config.Name)},
             {"v_type", db::Value(Enc(s, config.Type))},
             {"v_disp", db::Value(Enc(s, config.DisplayScore))},
             {"v_retry", db::Value(Enc(s, retry))},
             {"v_cont", db::Value(Enc(s, cont))},
             {"v_strategy", db::Value(config.Strategy)}});
        const auto rows = bank.Select("select Guid from 附加文件", {}, nullptr);
        if (rows.size() != 1 || rows[0].Values[0].AsInteger() != 1)
            throw AdminError("the candidate database template did not become record 1 of 附加文件");
        bank.Commit();
    } catch (...) {
        bank.Rollback();
        throw;
    }
    bank.Disconnect();
    s.Save(conf);
    return s;
}

void ConnectBank(const Settings& s, db::Connection& conn) {
    conn.SetConnectionText(s.BankConnectionText());
    conn.Connect();
}

void AddCandidate(const Settings& s, db::Connection& bank, const std::string& zkh, const std::string& xm,
                  std::int32_t seconds) {
    if (zkh.empty()) throw AdminError("an admission number is needed");
    const auto existing =
        bank.Select("select zkh from 考生信息 where lower(zkh) = lower(:v_zkh)", {{"v_zkh", db::Value(zkh)}}, nullptr);
    if (!existing.empty()) throw AdminError("admission number " + zkh + " is registered already");
    bank.Execute("insert into 考生信息 (zkh, xm, zsj, status, zf) values (:v_zkh, :v_xm, :v_zsj, :v_status, :v_zf)",
                 {{"v_zkh", db::Value(zkh)},
                  {"v_xm", db::Value(xm)},
                  {"v_zsj", db::Value(std::int64_t{seconds})},
                  {"v_status", db::Value(Enc(s, "0"))},
                  {"v_zf", db::Value(Enc(s, "0"))}});
}

void EncodeLines(const Settings& s, std::istream& in, std::ostream& out) {
    const text::Codepage cp(s.Codepage);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        out << EncodeField(line, s.FieldKey, cp) << '\n';
    }
}

void DecodeLines(const Settings& s, std::istream& in, std::ostream& out) {
    const text::Codepage cp(s.Codepage);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        out << DecodeField(line, s.FieldKey, cp) << '\n';
    }
}

std::vector<std::pair<std::string, std::string>> ShowCandidate(const Settings& s, db::Connection& bank,
                                                               const std::string& zkh) {
    std::vector<std::string> cols;
    const auto rows =
        bank.Select("select * from 考生信息 where lower(zkh) = lower(:v_zkh)", {{"v_zkh", db::Value(zkh)}}, &cols);
    if (rows.empty()) throw AdminError("no candidate with admission number " + zkh);
    const text::Codepage cp(s.Codepage);
    std::vector<std::pair<std::string, std::string>> out;
    for (std::size_t i = 0; i < cols.size(); ++i) {
        const std::string raw = rows[0].Values[i].AsText();
        out.emplace_back(cols[i], kEnciphered.count(cols[i]) ? DecodeField(raw, s.FieldKey, cp) : raw);
    }
    return out;
}

}  // namespace quarnel::admin
