#include "admin/AdminOps.h"

#include "admin/Csv.h"
#include "admin/TextInput.h"
#include "common/Lines.h"
#include "common/uFnPublic.h"
#include "common/uGrade.h"
#include "platform/text/Utf.h"
#include "session/ExamSchema.h"
#include "session/RecordWrites.h"
#include "session/publicunit.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <random>
#include <set>

namespace quarnel::admin {

namespace fs = std::filesystem;

namespace {

// The record's enciphered columns: status, total and the seven sections.
const std::set<std::string>& Enciphered() {
    static const std::set<std::string> columns = [] {
        std::set<std::string> c = {"status", "zf"};
        for (const std::string& col : SectionColumns()) c.insert(col);
        return c;
    }();
    return columns;
}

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
    // A server account has its password already; only a new bank file can take a fresh one.
    if (s.BankIsServer() && (bankUser.empty() || bankPassword.empty()))
        throw AdminError("a bank on a server needs its account: --bank-user and --bank-password "
                         "(or QUARNEL_BANK_PASSWORD)");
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
    const auto existing = bank.Select("select zkh from 考生信息 where lower(zkh) = lower(:v_zkh)",
                                      {{"v_zkh", db::Value(zkh)}}, nullptr);
    if (!existing.empty()) throw AdminError("admission number " + zkh + " is registered already");
    bank.Execute(
        "insert into 考生信息 (zkh, xm, zsj, status, zf) values (:v_zkh, :v_xm, :v_zsj, :v_status, :v_zf)",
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
    const auto rows = bank.Select("select * from 考生信息 where lower(zkh) = lower(:v_zkh)",
                                  {{"v_zkh", db::Value(zkh)}}, &cols);
    if (rows.empty()) throw AdminError("no candidate with admission number " + zkh);
    const text::Codepage cp(s.Codepage);
    std::vector<std::pair<std::string, std::string>> out;
    for (std::size_t i = 0; i < cols.size(); ++i) {
        const std::string raw = rows[0].Values[i].AsText();
        out.emplace_back(cols[i], Enciphered().count(cols[i]) ? DecodeField(raw, s.FieldKey, cp) : raw);
    }
    return out;
}

namespace {

// An enciphered value goes through the code page; a character it cannot hold would come back as "?".
void RequireCodepage(const Settings& s, const std::string& what, const std::string& value) {
    const text::Codepage cp(s.Codepage);
    if (cp.ToUtf8(cp.FromUtf8(value)) != value)
        throw AdminError(what + " holds a character that code page " + s.Codepage + " cannot store");
}

void RequireWidth(const std::string& what, const std::string& value, std::size_t width) {
    if (text::Utf8Length(value) > width)
        throw AdminError(what + " is longer than " + std::to_string(width) + " characters: " + value);
}

std::int64_t CountConfigRows(db::Connection& bank) {
    const auto rows = bank.Select("select count(*) from sysconfig", {}, nullptr);
    return rows.empty() ? 0 : rows[0].Values[0].AsInteger();
}

}  // namespace

void CheckStrategy(const std::string& strategy) {
    const TStrings lines = SplitLines(strategy);
    if (lines.empty()) throw AdminError("the exam strategy has no line");
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string where = "strategy line " + std::to_string(i + 1) + " (" + lines[i] + ")";
        WGradeRecord rec;
        try {
            rec = ParseStrategyLine(lines[i]);
        } catch (const std::exception& e) {
            throw AdminError(where + ": " + e.what());
        }
        for (const FontParaItem& item : rec.Items) {
            // The client draws at most 10 questions for an item.
            if (item.Points < 0 || item.Points > 10)
                throw AdminError(where + ": an item asks for " + std::to_string(item.Points) +
                                 " questions; 0 to 10 are possible");
        }
    }
}

void ConfigureExam(const Settings& s, db::Connection& bank, const ConfigChange& change) {
    const auto enciphered = {std::pair{"type", &change.Type}, std::pair{"display", &change.DisplayScore},
                             std::pair{"retake password", &change.RetryPassword},
                             std::pair{"continue password", &change.ContinuePassword}};
    for (const auto& [what, value] : enciphered)
        if (*value) RequireCodepage(s, std::string("the ") + what, **value);
    if (change.RetryPassword && change.RetryPassword->empty())
        throw AdminError("the retake password must not be empty");
    if (change.ContinuePassword && change.ContinuePassword->empty())
        throw AdminError("the continue password must not be empty");
    if (change.Name) RequireWidth("the exam name", *change.Name, 100);
    if (change.Strategy) CheckStrategy(*change.Strategy);

    // The client reads the first row only; keep exactly one.
    if (CountConfigRows(bank) != 1) throw AdminError("table sysconfig must hold exactly one row");
    bank.BeginTransaction();
    try {
        auto set = [&](const char* column, const std::string& value) {
            bank.Execute(std::string("update sysconfig set ") + column + " = :v", {{"v", db::Value(value)}});
        };
        if (change.Name) set("名称", *change.Name);
        if (change.Type) set("类型", Enc(s, *change.Type));
        if (change.DisplayScore) set("显示成绩", Enc(s, *change.DisplayScore));
        if (change.RetryPassword) set("重考密码", Enc(s, *change.RetryPassword));
        if (change.ContinuePassword) set("续考密码", Enc(s, *change.ContinuePassword));
        if (change.Strategy) set("试题策略", JoinLines(SplitLines(*change.Strategy)));
        bank.Commit();
    } catch (...) {
        bank.Rollback();
        throw;
    }
}

StoredConfig ReadConfig(const Settings& s, db::Connection& bank) {
    const auto rows =
        bank.Select("select 名称, 类型, 显示成绩, 试题策略 from sysconfig limit 1", {}, nullptr);
    if (rows.empty()) throw AdminError("table sysconfig has no row");
    const text::Codepage cp(s.Codepage);
    StoredConfig c;
    c.Name = rows[0].Values[0].AsText();
    c.Type = DecodeField(rows[0].Values[1].AsText(), s.FieldKey, cp);
    c.DisplayScore = DecodeField(rows[0].Values[2].AsText(), s.FieldKey, cp);
    c.Strategy = SplitLines(rows[0].Values[3].AsText());
    return c;
}

void AttachFile(db::Connection& bank, std::int64_t guid, const std::string& path) {
    if (guid == 1) throw AdminError("record 1 of 附加文件 is the candidate database template");
    if (guid < 1) throw AdminError("a record number of 附加文件 is 2 or more");
    std::ifstream in(path, std::ios::binary);
    if (!in) throw AdminError("file " + path + " cannot be read");
    db::Blob bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) throw AdminError("file " + path + " cannot be read");
    const std::string name = fs::path(path).filename().string();
    RequireWidth("the file name", name, 100);
    bank.BeginTransaction();
    try {
        const std::int64_t changed = bank.Execute(
            "update 附加文件 set FileName = :v_name, Filestream = :v_file where Guid = :v_guid",
            {{"v_name", db::Value(name)}, {"v_file", db::Value(bytes)}, {"v_guid", db::Value(guid)}});
        if (changed == 0)
            bank.Execute(
                "insert into 附加文件 (Guid, FileName, Filestream) values (:v_guid, :v_name, :v_file)",
                {{"v_name", db::Value(name)}, {"v_file", db::Value(bytes)}, {"v_guid", db::Value(guid)}});
        bank.Commit();
    } catch (...) {
        bank.Rollback();
        throw;
    }
}

std::size_t ImportCandidates(const Settings& s, db::Connection& bank, const std::string& csvText,
                             const std::string& sourceName) {
    struct Candidate {
        std::string zkh, xm;
        std::int32_t seconds;
    };
    std::vector<Candidate> list;
    std::set<std::string> seen;
    auto records = ParseCsv(csvText, sourceName);
    auto lower = [](std::string v) {
        for (char& c : v) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return v;
    };
    auto trim = [](const std::string& v) {
        const auto b = v.find_first_not_of(" \t");
        if (b == std::string::npos) return std::string{};
        return v.substr(b, v.find_last_not_of(" \t") - b + 1);
    };
    // A header line names its columns instead of holding an admission number.
    if (!records.empty() && !records[0].Fields.empty()) {
        const std::string first = lower(trim(records[0].Fields[0]));
        if (first == "zkh" || first == "准考证号" || first == "admission number")
            records.erase(records.begin());
    }
    for (const CsvRecord& r : records) {
        const std::string where = sourceName + ", line " + std::to_string(r.Line) + ": ";
        if (r.Fields.size() < 2 || r.Fields.size() > 3)
            throw AdminError(where + "expected admission number, name and optionally the time in seconds");
        Candidate c{trim(r.Fields[0]), trim(r.Fields[1]), 5400};
        // The login takes exactly 11 characters.
        if (text::Utf8Length(c.zkh) != 11)
            throw AdminError(where + "admission number " + c.zkh + " is not 11 characters");
        for (char ch : c.zkh)
            if (static_cast<unsigned char>(ch) < 0x21 || static_cast<unsigned char>(ch) > 0x7E)
                throw AdminError(where + "admission number " + c.zkh +
                                 " holds a character other than a letter or digit");
        if (c.xm.empty()) throw AdminError(where + "the name is empty");
        if (text::Utf8Length(c.xm) > 8)
            throw AdminError(where + "name " + c.xm + " is longer than 8 characters");
        if (r.Fields.size() == 3 && !trim(r.Fields[2]).empty()) {
            try {
                c.seconds = StrToIntStrict(trim(r.Fields[2]));
            } catch (const std::exception&) {
                throw AdminError(where + "time " + r.Fields[2] + " is not a whole number of seconds");
            }
            if (c.seconds <= 0)
                throw AdminError(where + "time " + r.Fields[2] + " is not more than 0 seconds");
        }
        if (!seen.insert(lower(c.zkh)).second)
            throw AdminError(where + "admission number " + c.zkh + " occurs twice in the file");
        const auto existing = bank.Select("select zkh from 考生信息 where lower(zkh) = lower(:v_zkh)",
                                          {{"v_zkh", db::Value(c.zkh)}}, nullptr);
        if (!existing.empty())
            throw AdminError(where + "admission number " + c.zkh + " is registered already");
        list.push_back(std::move(c));
    }
    bank.BeginTransaction();
    try {
        for (const Candidate& c : list) AddCandidate(s, bank, c.zkh, c.xm, c.seconds);
        bank.Commit();
    } catch (...) {
        bank.Rollback();
        throw;
    }
    return list.size();
}

void ResetCandidate(const Settings& s, db::Connection& bank, const std::string& zkh, std::int32_t seconds) {
    if (seconds <= 0) throw AdminError("the exam time must be more than 0 seconds");
    const auto rows = bank.Select("select zkh from 考生信息 where lower(zkh) = lower(:v_zkh)",
                                  {{"v_zkh", db::Value(zkh)}}, nullptr);
    if (rows.empty()) throw AdminError("no candidate with admission number " + zkh);
    const std::string stored = rows[0].Values[0].AsText();
    std::string sql = "update 考生信息 set status = :v_status, zf = :v_zf, zsj = :v_zsj";
    for (const std::string& col : SectionColumns()) sql += ", " + col + " = null";
    sql += " where zkh = :v_zkh";
    bank.Execute(sql,
        {{"v_status", db::Value(Enc(s, "0"))},
         {"v_zf", db::Value(Enc(s, "0"))},
         {"v_zsj", db::Value(std::int64_t{seconds})},
         {"v_zkh", db::Value(stored)}});
}

}  // namespace quarnel::admin
