// quarnel-admin: sets up an installation and reviews it. Exit status 0 only on success; errors on stderr.
#include "session/Session.h"
#include "admin/AdminOps.h"
#include "admin/FinishCommand.h"
#include "admin/GradeCommand.h"
#include "admin/QuestionPack.h"
#include "admin/Results.h"
#include "admin/TextInput.h"
#include "common/Lines.h"

#include <CLI/CLI.hpp>

#include <filesystem>
#include <iostream>

using namespace quarnel;

namespace {

// A password from an option or its environment variable; "-" reads one line of standard input, so that
// it need not stand on a command line that other accounts can see.
std::optional<std::string> Secret(const std::string& given, bool set) {
    if (!set) return std::nullopt;
    if (given != "-") return given;
    std::string line;
    if (!std::getline(std::cin, line)) throw admin::AdminError("no password on standard input");
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Administrator tool of the Quarnel exam: set-up, review of results, re-grading"};
    app.require_subcommand(1);
    std::string configFile;
    app.add_option("--config", configFile,
                   "settings file (default: $QUARNEL_CONFIG or /etc/quarnel/quarnel.conf)");

    auto* init = app.add_subcommand("init", "make a new installation in DIR (settings file, bank, template)");
    std::string initDir, bankLocation, bankUser, bankPassword;
    admin::ExamConfig exam;
    init->add_option("DIR", initDir, "folder of the new installation (settings file, work root, file bank)")
        ->required();
    init->add_option("--name", exam.Name, "exam name")->capture_default_str();
    init->add_option("--type", exam.Type, "exam type: 模拟考试 or 正式考试")->capture_default_str();
    init->add_option("--display", exam.DisplayScore, "where the score is shown (客户端 on the client)")
        ->capture_default_str();
    init->add_option("--retry-password", exam.RetryPassword, "proctor's retake password (default: random)")
        ->envname("QUARNEL_RETRY_PASSWORD");
    init->add_option("--continue-password", exam.ContinuePassword,
                     "proctor's continue password (default: random)")
        ->envname("QUARNEL_CONTINUE_PASSWORD");
    init->add_option("--bank", bankLocation, "system bank on a server: postgresql://host:port/dbname");
    init->add_option("--bank-user", bankUser, "account on the bank server");
    init->add_option("--bank-password", bankPassword, "password of that account (needed for a server bank; a file bank gets a random one)")
        ->envname("QUARNEL_BANK_PASSWORD");

    auto* config =
        app.add_subcommand("config", "change the exam's settings in sysconfig (no option: show them)");
    std::string cfgName, cfgType, cfgDisplay, cfgRetry, cfgCont, cfgStrategy;
    auto* oName = config->add_option("--name", cfgName, "exam name");
    auto* oType = config->add_option("--type", cfgType, "exam type: 模拟考试 or 正式考试");
    auto* oDisplay =
        config->add_option("--display", cfgDisplay, "where the score is shown: 客户端 on the client");
    auto* oRetry =
        config->add_option("--retry-password", cfgRetry, "retake password; - reads it from standard input")
            ->envname("QUARNEL_RETRY_PASSWORD");
    auto* oCont =
        config
            ->add_option("--continue-password", cfgCont, "continue password; - reads it from standard input")
            ->envname("QUARNEL_CONTINUE_PASSWORD");
    auto* oStrategy = config->add_option("--strategy", cfgStrategy,
                                         "file of strategy lines, one per line (- for standard input)");

    auto* importQ = app.add_subcommand("import-questions", "store the questions of a YAML pack, all or none");
    std::string packFile;
    bool replace = false;
    importQ->add_option("FILE", packFile, "the question pack (YAML; - for standard input)")->required();
    importQ->add_flag("--replace", replace,
                      "put the pack's questions in the place of stored ones of the same number");

    auto* attach = app.add_subcommand("attach", "store a task document in record GUID of 附加文件");
    std::int64_t guid = 0;
    std::string attachFile;
    attach->add_option("GUID", guid, "record number, the one the task's file instruction names (2 or more)")
        ->required();
    attach->add_option("FILE", attachFile, "the document")->required()->check(CLI::ExistingFile);

    auto* importC =
        app.add_subcommand("import-candidates", "register the candidates of a CSV file, all or none");
    std::string csvFile;
    importC
        ->add_option("FILE", csvFile,
                     "CSV: admission number, name, time in seconds (default 5400); - for stdin")
        ->required();

    auto* add = app.add_subcommand("add-candidate", "register a candidate");
    std::string zkh, xm;
    std::int32_t seconds = 5400;
    add->add_option("ZKH", zkh, "admission number (11 characters)")->required();
    add->add_option("NAME", xm, "candidate name")->required();
    add->add_option("--time", seconds, "exam time in seconds")->capture_default_str();

    auto* show = app.add_subcommand("show", "a candidate record with its enciphered columns decoded");
    std::string showZkh;
    show->add_option("ZKH", showZkh, "admission number")->required();

    auto* results = app.add_subcommand("results", "every candidate: status, section points, total");
    bool csv = false;
    results->add_flag("--csv", csv, "comma-separated values with a header line");

    auto* reset = app.add_subcommand("reset", "set a candidate back to a first start (status 0, full time)");
    std::string resetZkh;
    std::int32_t resetSeconds = 5400;
    reset->add_option("ZKH", resetZkh, "admission number")->required();
    reset->add_option("--time", resetSeconds, "exam time in seconds")->capture_default_str();

    auto* grade = app.add_subcommand("grade", "grade a folder or document with a key's grade lines");
    std::string kindName, target, linesFile;
    grade->add_option("KIND", kindName, "windows, word, excel or powerpoint")
        ->required()
        ->check(CLI::IsMember({"windows", "word", "excel", "powerpoint"}));
    grade->add_option("TARGET", target, "the working folder (windows) or the document")->required();
    grade->add_option("LINES", linesFile, "the key's grade lines, UTF-8, one per line (- for standard input)")
        ->required();

    const admin::FinishCommand finish = admin::AddFinishCommand(app);

    auto* enc = app.add_subcommand("encode", "encipher each line of standard input");
    auto* dec = app.add_subcommand("decode", "decipher each line of standard input");

    CLI11_PARSE(app, argc, argv);

    auto loadSettings = [&] {
        return configFile.empty() ? Settings::LoadDefault() : Settings::Load(configFile);
    };
    try {
        if (*init) {
            const Settings s = admin::InitInstallation(initDir, exam, bankLocation, bankUser, bankPassword);
            std::cout << "installation made: settings " << s.File << ", bank " << s.BankLocation
                      << ", work root " << s.WorkRoot << "\n";
            return 0;
        }
        if (*grade) {
            // The settings give the code page and the office program; grading works without them.
            std::optional<Settings> s;
            const std::string path = configFile.empty() ? Settings::DefaultPath() : configFile;
            std::error_code ec;
            if (!configFile.empty() || std::filesystem::exists(path, ec)) s = Settings::Load(path);
            const admin::GradeKind kind = admin::ParseGradeKind(kindName);
            TStrings lines = SplitLines(admin::ReadInputText(linesFile, "UTF-8"));
            admin::GradeLines(kind, target, lines, s, &std::cerr);
            for (const auto& l : lines) std::cout << l << "\n";
            return 0;
        }
        const Settings s = loadSettings();
        if (*finish.Command) return admin::RunFinishCommand(finish, s, std::cout, std::cerr);
        if (*enc) {
            admin::EncodeLines(s, std::cin, std::cout);
            return 0;
        }
        if (*dec) {
            admin::DecodeLines(s, std::cin, std::cout);
            return 0;
        }
        db::Connection bank;
        admin::ConnectBank(s, bank);
        if (*config) {
            admin::ConfigChange change;
            if (*oName) change.Name = cfgName;
            if (*oType) change.Type = cfgType;
            if (*oDisplay) change.DisplayScore = cfgDisplay;
            change.RetryPassword = Secret(cfgRetry, oRetry->count() > 0 || !cfgRetry.empty());
            change.ContinuePassword = Secret(cfgCont, oCont->count() > 0 || !cfgCont.empty());
            if (*oStrategy) change.Strategy = admin::ReadInputText(cfgStrategy, s.Codepage);
            const bool any = change.Name || change.Type || change.DisplayScore || change.RetryPassword ||
                             change.ContinuePassword || change.Strategy;
            if (any) admin::ConfigureExam(s, bank, change);
            const admin::StoredConfig c = admin::ReadConfig(s, bank);
            std::cout << "名称: " << c.Name << "\n类型: " << c.Type << "\n显示成绩: " << c.DisplayScore
                      << "\n试题策略:\n";
            for (const auto& l : c.Strategy) std::cout << "    " << l << "\n";
        } else if (*importQ) {
            const std::string source = packFile == "-" ? "standard input" : packFile;
            const auto questions =
                admin::ReadQuestionPack(admin::ReadInputText(packFile, s.Codepage), source);
            admin::StoreQuestions(bank, questions, replace, source);
            std::cout << questions.size() << " questions stored\n";
        } else if (*attach) {
            admin::AttachFile(bank, guid, attachFile);
            std::cout << attachFile << " stored as record " << guid << " of 附加文件\n";
        } else if (*importC) {
            const std::string source = csvFile == "-" ? "standard input" : csvFile;
            const std::size_t n =
                admin::ImportCandidates(s, bank, admin::ReadInputText(csvFile, s.Codepage), source);
            std::cout << n << " candidates registered\n";
        } else if (*add) {
            admin::AddCandidate(s, bank, zkh, xm, seconds);
        } else if (*show) {
            for (const auto& [col, value] : admin::ShowCandidate(s, bank, showZkh)) {
                std::cout << col << ": ";
                // Score lines are CR LF lists; print one per line.
                std::string v = value;
                for (std::size_t p; (p = v.find("\r\n")) != std::string::npos;) v.replace(p, 2, "\n    ");
                std::cout << v << "\n";
            }
            // Why a session of the candidate could not be started, as the client logged it.
            for (const auto& entry : ReadSessionLog(bank, showZkh))
                std::cout << "考试日志: " << entry.Time << " " << entry.Text << "\n";
        } else if (*results) {
            const auto all = admin::CollectResults(s, bank);
            admin::PrintResults(all, std::cout, csv);
            int faults = 0;
            for (const auto& r : all)
                if (!r.Ok()) {
                    std::cerr << "quarnel-admin: candidate " << r.zkh << ": " << r.Error << "\n";
                    ++faults;
                }
            return faults ? 1 : 0;
        } else if (*reset) {
            admin::ResetCandidate(s, bank, resetZkh, resetSeconds);
            std::cout << "candidate " << resetZkh << " starts afresh\n";
        }
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "quarnel-admin: " << e.what() << "\n";
        return 1;
    }
}
