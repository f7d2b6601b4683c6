// quarnel-admin: sets up an installation and reviews it. Exit status 0 only on success; errors on stderr.
#include "admin/AdminOps.h"
#include "admin/Candidates.h"
#include "admin/FinishCommand.h"
#include "admin/GradeCommand.h"
#include "admin/KeyCli.h"
#include "admin/KeyCommands.h"
#include "admin/QuestionPack.h"
#include "admin/Results.h"
#include "admin/RoomCommand.h"
#include "admin/Stats.h"
#include "admin/TextInput.h"
#include "admin/WorkExport.h"
#include "common/Lines.h"
#include "session/ExamSchema.h"
#include "session/Sections.h"
#include "session/Session.h"
#include "session/WorkSeal.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <string_view>
#include <vector>

using namespace quarnel;

namespace {

// Edit distance between two command names.
std::size_t Distance(std::string_view a, std::string_view b) {
    // Levenshtein distance kept in a single row: after round i, row[j] is the cost of turning the
    // first i characters of a into the first j of b. For "ad" and "add" the row goes from 0 1 2 3
    // through 1 0 1 2 to 2 1 0 1, so the distance is 1. An empty a gives the length of b.
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        // The previous round's value at j - 1, saved because row[j - 1] has been overwritten by
        // the time the substitution case needs it.
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t up = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = up;
        }
    }
    return row[b.size()];
}

// The first word of the command line that is no option of the tool itself: the subcommand, when there is one.
std::optional<std::string> CommandWord(int argc, char** argv) {
    // Works on the raw arguments because it runs before CLI11 parses them; argv[0], the program
    // name, is passed over.
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        // The value after --config is skipped too, or "--config my.conf grade" would take my.conf
        // for the command. Written as --config=my.conf it is a single argument and falls under the
        // next test.
        if (a == "--config") {
            ++i;
            continue;
        }
        if (a.starts_with("-")) continue;
        return std::string(a);
    }
    return std::nullopt;
}

// A password from an option or its environment variable; "-" reads one line of standard input, so that
// it need not stand on a command line that other accounts can see.
std::optional<std::string> Secret(const std::string& given, bool set) {
    // An empty optional means "not given", which config takes as "leave the stored password
    // alone"; an empty string that was given is passed on as a value.
    if (!set) return std::nullopt;
    if (given != "-") return given;
    std::string line;
    // Fails only when the input has ended; an empty line is accepted and gives an empty password.
    if (!std::getline(std::cin, line)) throw admin::AdminError("no password on standard input");
    // Input with Windows line ends leaves a CR after getline, which would otherwise become part of
    // the password.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

}  // namespace

// Runs in three stages: all options and subcommands are declared, the command line is parsed, then
// the one subcommand given is carried out. The order of the third stage follows what a command
// needs: init and grade come before the settings must exist, the key, finish, room and cipher
// commands before the bank is connected, and the rest share one connection. Results go to standard
// output, complaints to standard error, and each branch settles the exit status.
int main(int argc, char** argv) {
    CLI::App app{"Administrator tool of the Quarnel exam: set-up, review of results, re-grading"};
    // Exactly one subcommand must be given. The branches below rely on this: at most one of the
    // subcommand pointers tests true.
    app.require_subcommand(1);
    // --config may stand before or after the subcommand.
    app.fallthrough();
    // CLI11 keeps references to the variables bound to options and fills them during parse, so
    // this one and those declared below must stay in scope until then.
    std::string configFile;
    app.add_option("--config", configFile,
                   "settings file (default: $QUARNEL_CONFIG or /etc/quarnel/quarnel.conf)");

    auto* init = app.add_subcommand("init", "make a new installation in DIR (settings file, bank, template)");
    std::string initDir, bankLocation, bankUser, bankPassword;
    // The defaults shown in the help for name, type and display are the initial values of this
    // struct.
    admin::ExamConfig exam;
    init->add_option("DIR", initDir, "folder of the new installation (settings file, work root, file bank)")
        ->required();
    init->add_option("--name", exam.Name, "exam name")->capture_default_str();
    init->add_option("--type", exam.Type, "exam type: 正式考试 (formal) or 模拟考试 (mock)")
        ->capture_default_str();
    init->add_option("--display", exam.DisplayScore,
                     "where the score is shown: 服务器 (the server only) or 客户端 (on the client)")
        ->capture_default_str();
    std::string initRetry, initCont;
    // The option pointer is kept so that its count can be asked after parsing; the string alone
    // cannot tell an option that was left out from one given an empty value.
    auto* oInitRetry = init->add_option("--retry-password", initRetry,
                                        "proctor's retake password (default: random, printed once); "
                                        "- reads it from standard input")
                           ->envname("QUARNEL_RETRY_PASSWORD");
    auto* oInitCont = init->add_option("--continue-password", initCont,
                                       "proctor's continue password (default: random, printed once); "
                                       "- reads it from standard input")
                          ->envname("QUARNEL_CONTINUE_PASSWORD");
    init->add_option("--bank", bankLocation, "system bank on a server: postgresql://host:port/dbname");
    init->add_option("--bank-user", bankUser, "account on the bank server");
    init->add_option("--bank-password", bankPassword,
                     "password of that account (needed for a server bank; a file bank gets a random one)")
        ->envname("QUARNEL_BANK_PASSWORD");
    std::string initSslMode, initSslRootCert;
    init->add_option("--sslmode", initSslMode,
                     "TLS to a server bank (default verify-full: the server's certificate and name are "
                     "checked before the password is sent)")
        ->check(CLI::IsMember({"disable", "allow", "prefer", "require", "verify-ca", "verify-full"}));
    init->add_option("--sslrootcert", initSslRootCert,
                     "the authority that signed the server's certificate (default /etc/quarnel/bank-ca.crt)");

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
    bool showPasswords = false;
    config->add_flag("--show-proctor-passwords", showPasswords,
                     "show the retake and continue passwords too, for the proctors");

    auto* importQ = app.add_subcommand("import-questions", "store the questions of a YAML pack, all or none");
    std::string packFile;
    bool replace = false;
    importQ->add_option("FILE", packFile, "the question pack (YAML; - for standard input)")->required();
    importQ->add_flag("--replace", replace,
                      "put the pack's questions in the place of stored ones of the same number");
    std::string modelDir;
    importQ->add_option("--models", modelDir,
                        "folder of the tasks' model answers (default: the pack's folder)");

    auto* attach = app.add_subcommand("attach", "store a task document in record GUID of 附加文件");
    std::int64_t guid = 0;
    std::string attachFile;
    attach->add_option("GUID", guid, "record number, the one the task's file instruction names (2 or more)")
        ->required();
    // The file's existence is checked during parsing, so a wrong path gives status 2 before the
    // bank is contacted.
    attach->add_option("FILE", attachFile, "the document")->required()->check(CLI::ExistingFile);

    auto* importC = app.add_subcommand(
        "import-candidates", "register the candidates of a roster (CSV, .xlsx, .xls, .ods), all or none");
    std::string csvFile;
    bool importUpdate = false;
    importC
        ->add_option("FILE", csvFile,
                     "roster: admission number, name, time in seconds (default 5400); CSV in UTF-8, "
                     "UTF-16 or the code page, or a workbook; - for CSV on stdin")
        ->required();
    importC->add_flag("--update", importUpdate,
                      "change name and time of registered candidates who have not started");

    auto* add = app.add_subcommand("add-candidate", "register a candidate");
    std::string zkh, xm;
    std::int32_t seconds = admin::kDefaultExamSeconds;
    add->add_option("ZKH", zkh, "admission number (11 characters)")->required();
    add->add_option("NAME", xm, "candidate name (8 characters at most)")->required();
    add->add_option("--time", seconds, "exam time in seconds (1 to 86400)")->capture_default_str();

    auto* updateC = app.add_subcommand("update-candidate", "change a registered candidate's name or time");
    std::string updZkh, updName;
    std::int32_t updSeconds = 0;
    bool updForce = false;
    updateC->add_option("ZKH", updZkh, "admission number")->required();
    // These two pointers tell later whether a name or a time was given, because the initial empty
    // name and 0 seconds are no usable marks of absence.
    auto* oUpdName = updateC->add_option("--name", updName, "the new name");
    auto* oUpdTime = updateC->add_option("--time", updSeconds, "the new exam time in seconds");
    updateC->add_flag("--force", updForce, "change a candidate who has started too (written to 考试日志)");

    auto* removeC = app.add_subcommand("remove-candidate", "remove a registered candidate");
    std::string remZkh;
    bool remForce = false;
    removeC->add_option("ZKH", remZkh, "admission number")->required();
    removeC->add_flag("--force", remForce, "remove a candidate who has started too (written to 考试日志)");

    auto* show = app.add_subcommand("show", "a candidate record with its enciphered columns decoded");
    std::string showZkh;
    show->add_option("ZKH", showZkh, "admission number")->required();

    auto* results = app.add_subcommand("results", "every candidate: status, section points, total");
    bool csv = false;
    results->add_flag("--csv", csv, "comma-separated values with a header line");
    std::string resultsXlsx;
    bool resultsDetail = false;
    results->add_option("--xlsx", resultsXlsx,
                        "write a workbook: sheets of the totals and the sections (numbers as numbers)");
    results->add_flag("--detail", resultsDetail,
                      "with --xlsx: a sheet of every grade point, the key's value beside the candidate's");

    auto* stats = app.add_subcommand(
        "stats", "how each question fared: drawn, share right, mean marks; operation points; totals");
    std::string statsXlsx;
    stats->add_option("--xlsx", statsXlsx, "write the figures as a workbook instead");

    auto* reset = app.add_subcommand("reset", "set a candidate back to a first start (status 0, full time)");
    std::string resetZkh;
    std::int32_t resetSeconds = 5400;
    bool resetYes = false;
    reset->add_option("ZKH", resetZkh, "admission number")->required();
    reset->add_option("--time", resetSeconds, "exam time in seconds")->capture_default_str();
    reset->add_flag("--yes", resetYes, "do not ask before wiping the record's results");
    bool resetForce = false;
    reset->add_flag("--force", resetForce,
                    "also when the candidate's session is live (its client then stores nothing more)");

    auto* check = app.add_subcommand(
        "check",
        "pre-flight before the exam: settings, strategy against the bank, documents, template, "
        "candidates (exit status 1 on any finding)");

    auto* upgrade = app.add_subcommand(
        "upgrade", "add to a bank made by an earlier version the tables that this version needs");

    auto* exportWork = app.add_subcommand(
        "export-work", "write a candidate's sealed work (or --all, one folder each) for a review or appeal");
    std::string exportZkh, exportDir;
    bool exportAll = false;
    // Neither positional is marked required, since --all takes one and the plain form two. The
    // count is checked when the command runs.
    exportWork->add_option("ZKH", exportZkh, "admission number (not with --all)");
    exportWork->add_option("DIR", exportDir, "the folder to write (made 0700; empty if it exists)");
    exportWork->add_flag("--all", exportAll, "every candidate with a seal, one folder each below DIR");

    auto* grade = app.add_subcommand("grade", "grade a folder or document with a key's grade lines");
    std::string kindName, target, linesFile, gradeSealed;
    grade->add_option("KIND", kindName, "windows, word, excel or powerpoint")
        ->required()
        ->check(CLI::IsMember({"windows", "word", "excel", "powerpoint"}));
    // TARGET and LINES are optional to the parser because --sealed takes the place of TARGET; the
    // grade branch sorts out which of them was meant.
    grade->add_option("TARGET", target, "the working folder (windows) or the document (not with --sealed)");
    grade->add_option("LINES", linesFile,
                      "the key's grade lines, UTF-8, one per line (- for standard input)");
    grade->add_option("--sealed", gradeSealed,
                      "grade the latest seal of this admission number, unpacked into a private folder");

    // These three add their own subcommands to app. They must stand before the check for misspelt
    // commands below, or their names would be missing from its list and be refused as unknown.
    admin::TKeyCli keys(app);
    const admin::FinishCommand finish = admin::AddFinishCommand(app);
    const admin::RoomCommands room = admin::AddRoomCommands(app);

    auto* enc = app.add_subcommand("encode", "encipher each line of standard input");
    auto* dec = app.add_subcommand("decode", "decipher each line of standard input");

    // A misspelt command is named with the one meant, rather than with a general usage error.
    if (const auto word = CommandWord(argc, argv)) {
        // With a filter, get_subcommands gives the declared subcommands that pass it; without one
        // it gives only those already parsed, and nothing has been parsed yet.
        const auto subs = app.get_subcommands([](CLI::App*) { return true; });
        if (std::none_of(subs.begin(), subs.end(), [&](CLI::App* a) { return a->get_name() == *word; })) {
            std::string nearest;
            std::size_t best = SIZE_MAX;
            for (CLI::App* a : subs)
                if (const std::size_t d = Distance(*word, a->get_name()); d < best) {
                    best = d;
                    nearest = a->get_name();
                }
            std::cerr << "quarnel-admin: there is no command \"" << *word << "\"";
            // A suggestion is made only for a near miss: up to 2 edits for short names, more for
            // long ones. For "import-candidates" with its 17 characters 17 / 3 allows 5, while for
            // "grade" 5 / 3 is 1 and the floor of 2 applies.
            if (best <= std::max<std::size_t>(2, nearest.size() / 3))
                std::cerr << "; did you mean \"" << nearest << "\"?";
            std::cerr << "\n(quarnel-admin --help lists the commands)\n";
            // The same status as the usage errors that the parser finds.
            return 2;
        }
    }
    app.set_version_flag("--version", std::string("quarnel-admin ") + QUARNEL_VERSION);
    // Exit statuses: 0 done, 1 input refused, 2 a usage error, 3 a part (bank, office, file system) failed.
    try {
        // Help and version requests are thrown by CLI11 as types derived from ParseError. Their
        // handlers must come first, or asking for help would end with status 2.
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        // Called for the message it prints; its return value, CLI11's own code for the kind of
        // error, is dropped in favour of the tool's single usage status.
        app.exit(e);
        return 2;
    }

    // A function rather than a value, so that the settings are loaded only when a command gets
    // that far; init must run where no settings file exists yet.
    auto loadSettings = [&] {
        return configFile.empty() ? Settings::LoadDefault() : Settings::Load(configFile);
    };
    try {
        // A subcommand tests true once it was met on the command line.
        if (*init) {
            // Retake first, then continue: with "-" for both, standard input must hold the two
            // passwords on two lines in this order. Here a password left out and an empty one come
            // to the same empty string.
            exam.RetryPassword =
                Secret(initRetry, oInitRetry->count() > 0 || !initRetry.empty()).value_or("");
            exam.ContinuePassword =
                Secret(initCont, oInitCont->count() > 0 || !initCont.empty()).value_or("");
            admin::ProctorPasswords made;
            const Settings s = admin::InitInstallation(initDir, exam, bankLocation, bankUser, bankPassword,
                                                       &made, initSslMode, initSslRootCert);
            std::cout << "installation made: settings " << s.File << ", bank " << s.BankLocation
                      << ", work root " << s.WorkRoot << "\n"
                      << "exam: " << exam.Type << ", score shown on " << exam.DisplayScore << "\n";
            // Only passwords that InitInstallation reported back through made are printed, each
            // under its own condition, so a password the administrator chose need not appear on
            // the screen.
            if (!made.Retry.empty() || !made.Continue.empty()) {
                std::cout << "proctor passwords made at random (config --show-proctor-passwords shows them "
                             "again):\n";
                if (!made.Retry.empty()) std::cout << "    重考密码 (retake):   " << made.Retry << "\n";
                if (!made.Continue.empty()) std::cout << "    续考密码 (continue): " << made.Continue << "\n";
            }
            return 0;
        }
        if (*grade) {
            // The settings give the code page and the office program; grading works without them.
            std::optional<Settings> s;
            const std::string path = configFile.empty() ? Settings::DefaultPath() : configFile;
            std::error_code ec;
            // A file named with --config is loaded without a look whether it exists, so that a
            // mistyped path is not silently passed over. The default path is loaded only when it
            // is there; the error_code form of exists answers false instead of throwing, and
            // grading then goes on without settings.
            if (!configFile.empty() || std::filesystem::exists(path, ec)) s = Settings::Load(path);
            const admin::GradeKind kind = admin::ParseGradeKind(kindName);
            // With --sealed the one path given is the lines.
            if (!gradeSealed.empty() && linesFile.empty()) std::swap(target, linesFile);
            // The lines are needed in both forms, and a target must be absent exactly when
            // --sealed is given. With --sealed and two paths the target stays filled, so false !=
            // true refuses the call; without it an empty target gives true != false and is refused
            // too.
            if (linesFile.empty() || target.empty() != !gradeSealed.empty())
                throw admin::AdminError(gradeSealed.empty() ? "grade takes KIND TARGET LINES"
                                                            : "grade --sealed ZKH takes KIND LINES");
            TStrings lines = SplitLines(admin::ReadInputText(linesFile, "UTF-8"));
            // Declared outside the block below because target will point into its folder; it must
            // live until GradeLines is done.
            std::optional<TSealedFolder> sealed;
            if (!gradeSealed.empty()) {
                if (!s) throw admin::AdminError("--sealed needs the settings file");
                // This branch opens its own connection, since the shared one further down is not
                // made yet. Grading itself does not use the bank, so the connection stays local to
                // this block.
                db::Connection bank;
                admin::ConnectBank(*s, bank);
                const auto seal = ReadWorkSeal(*s, bank, gradeSealed);
                if (!seal) throw admin::AdminError("candidate " + gradeSealed + " has no sealed work");
                sealed.emplace(*seal, gradeSealed);
                // The numeric values of GradeKind serve as section numbers here. Whoever reorders
                // that enum must keep them in step with what SectionTarget expects.
                target = SectionTarget(static_cast<int>(kind), sealed->WorkFolder());
            }
            // Messages are given their own stream, std::cerr, so that standard output holds the
            // lines alone and can be redirected to a file.
            admin::GradeLines(kind, target, lines, s, &std::cerr);
            for (const auto& l : lines) std::cout << l << "\n";
            return 0;
        }
        // Gets the path of the settings file rather than loaded settings, so it can run before
        // loadSettings. A status means that one of its commands was given and has been carried
        // out; an empty optional passes control on.
        if (const auto status = keys.Run(configFile)) return *status;
        // From here on the settings are required: a failure to load them ends the command in one
        // of the handlers at the bottom.
        const Settings s = loadSettings();
        if (*finish.Command) return admin::RunFinishCommand(finish, s, std::cout, std::cerr);
        if (const auto status = admin::RunRoomCommands(room, s, std::cout, std::cerr)) return *status;
        // encode and decode work from the settings and the standard streams, so they stand before
        // the bank is connected and run without it.
        if (*enc) {
            admin::EncodeLines(s, std::cin, std::cout);
            return 0;
        }
        if (*dec) {
            admin::DecodeLines(s, std::cin, std::cout);
            return 0;
        }
        // The one connection shared by all the branches below. A command that has to work without
        // the bank belongs above this point.
        db::Connection bank;
        admin::ConnectBank(s, bank);
        if (*upgrade) {
            const auto steps = schema::UpgradeSystemBank(bank);
            for (const auto& step : steps) std::cout << step << "\n";
            // An empty list of steps is success, not failure: the bank had all it needed, and the
            // status is 0 either way.
            if (steps.empty()) std::cout << "the bank is up to date\n";
            return 0;
        }
        if (*exportWork) {
            // With --all the one positional given is the folder.
            if (exportAll && exportDir.empty()) std::swap(exportZkh, exportDir);
            // The admission number must be empty exactly when --all is given. "--all 123 out"
            // leaves both filled, so true != false refuses it; a lone "out" without --all leaves
            // the folder empty and is refused by the first test.
            if (exportDir.empty() || exportAll != exportZkh.empty())
                throw admin::AdminError("export-work takes ZKH DIR, or --all DIR");
            if (exportAll) {
                const auto done = admin::ExportAllWork(s, bank, exportDir);
                for (const auto& z : done)
                    std::cout << z << ": sealed work written to " << exportDir << "/" << z << "\n";
                if (done.empty()) std::cout << "no candidate has sealed work\n";
                return 0;
            }
            admin::ExportWork(s, bank, exportZkh, exportDir);
            std::cout << exportZkh << ": sealed work written to " << exportDir << "\n";
            return 0;
        }
        if (*config) {
            // Each field is an optional: one left empty means that this setting is not to be
            // changed.
            admin::ConfigChange change;
            // Tests whether the option was given, not whether its text is empty, so --name ""
            // counts as a change.
            if (*oName) change.Name = cfgName;
            if (*oType) change.Type = cfgType;
            if (*oDisplay) change.DisplayScore = cfgDisplay;
            // Reads standard input for "-" in the same order as init: the retake password's line
            // first, then the continue password's.
            change.RetryPassword = Secret(cfgRetry, oRetry->count() > 0 || !cfgRetry.empty());
            change.ContinuePassword = Secret(cfgCont, oCont->count() > 0 || !cfgCont.empty());
            if (*oStrategy) change.Strategy = admin::ReadInputText(cfgStrategy, s.Codepage);
            const bool any = change.Name || change.Type || change.DisplayScore || change.RetryPassword ||
                             change.ContinuePassword || change.Strategy;
            // With nothing to change, the command goes straight on to showing the stored settings.
            if (any) {
                admin::ConfigureExam(s, bank, change);
                std::string changed;
                // Pairs each field with the name to report. Only names are printed, so a new
                // password does not show up in the output; a field added to ConfigChange needs a
                // line here and a term in any above.
                const std::pair<bool, const char*> what[] = {
                    {change.Name.has_value(), "名称"},
                    {change.Type.has_value(), "类型"},
                    {change.DisplayScore.has_value(), "显示成绩"},
                    {change.RetryPassword.has_value(), "重考密码"},
                    {change.ContinuePassword.has_value(), "续考密码"},
                    {change.Strategy.has_value(), "试题策略"}};
                for (const auto& [set, name] : what)
                    if (set) changed += (changed.empty() ? "" : ", ") + std::string(name);
                std::cout << "changed: " << changed << "\n";
            }
            // Read from the bank after the change, so the output shows what is now stored and not
            // what was typed.
            const admin::StoredConfig c = admin::ReadConfig(s, bank);
            std::cout << "名称: " << c.Name << "\n类型: " << c.Type << "\n显示成绩: " << c.DisplayScore
                      << "\n试题策略:\n";
            for (const auto& l : c.Strategy) std::cout << "    " << l << "\n";
            if (showPasswords) {
                const admin::ProctorPasswords p = admin::ReadProctorPasswords(s, bank);
                std::cout << "重考密码: " << p.Retry << "\n续考密码: " << p.Continue << "\n";
            }
        } else if (*importQ) {
            const std::string source = packFile == "-" ? "standard input" : packFile;
            auto questions = admin::ReadQuestionPack(admin::ReadInputText(packFile, s.Codepage), source);
            // The pack's own folder is the default: "packs/a.yaml" gives "packs". A bare "a.yaml"
            // has an empty parent path, and a pack from standard input has no folder at all; both
            // stay empty here and become "." in the call below.
            if (modelDir.empty() && packFile != "-")
                modelDir = std::filesystem::path(packFile).parent_path().string();
            // Stands before the model answers are worked through and before anything is stored, so
            // that a clash of numbers ends the import early. With --replace such numbers are
            // wanted and the test is left out.
            if (!replace) admin::RefuseStoredNumbers(bank, questions, source);
            admin::FillKeysFromModels(questions, modelDir.empty() ? "." : modelDir, s, source, &std::cerr);
            const auto replaced = admin::StoreQuestions(bank, questions, replace, source);
            std::cout << questions.size() << " questions stored";
            if (!replaced.empty()) {
                std::cout << ", " << replaced.size() << " of them in the place of stored ones:";
                for (const auto& n : replaced) std::cout << " " << n;
            }
            std::cout << "\n";
        } else if (*attach) {
            // Gives the record that stood there before, when there was one, so that the
            // administrator notices an overwritten document by its name and size.
            const auto before = admin::AttachFile(bank, guid, attachFile);
            std::cout << attachFile << " stored as record " << guid << " of 附加文件";
            if (before) std::cout << ", replacing " << before->FileName << " (" << before->Bytes << " bytes)";
            std::cout << "\n";
        } else if (*importC) {
            const std::string source = csvFile == "-" ? "standard input" : csvFile;
            const auto lines = admin::ReadRoster(s, csvFile);
            const auto n = admin::ImportRoster(s, bank, lines, source, importUpdate);
            std::cout << n.Added << " candidates registered";
            if (importUpdate) std::cout << ", " << n.Updated << " updated";
            std::cout << "\n";
        } else if (*updateC) {
            // Optionals, so that UpdateCandidate can tell a value to set from one to leave alone.
            // A time of 0 that was typed is handed over as given, not taken for a missing option.
            std::optional<std::string> name;
            std::optional<std::int32_t> time;
            if (*oUpdName) name = updName;
            if (*oUpdTime) time = updSeconds;
            const std::string stored = admin::UpdateCandidate(s, bank, updZkh, name, time, updForce);
            std::cout << "candidate " << stored << " changed:";
            if (name) std::cout << " name " << *name;
            if (time) std::cout << " exam time " << *time << " seconds";
            std::cout << "\n";
        } else if (*removeC) {
            std::cout << "candidate " << admin::RemoveCandidate(s, bank, remZkh, remForce) << " removed\n";
        } else if (*add) {
            admin::AddCandidate(s, bank, zkh, xm, seconds);
            std::cout << "candidate " << zkh << " " << xm << " registered, exam time " << seconds
                      << " seconds\n";
        } else if (*show) {
            for (const auto& [col, value] : admin::ShowCandidate(s, bank, showZkh)) {
                std::cout << col << ": ";
                // Score lines are CR LF lists; print one per line.
                std::string v = value;
                // Searches from the start each time and still ends, because the replacement
                // contains no CR LF. "a\r\nb" becomes "a", a new line, four blanks and "b", which
                // sets continued lines off from the column names.
                for (std::size_t p; (p = v.find("\r\n")) != std::string::npos;) v.replace(p, 2, "\n    ");
                std::cout << v << "\n";
            }
            // Why a session of the candidate could not be started, as the client logged it.
            for (const auto& entry : ReadSessionLog(bank, showZkh))
                std::cout << "考试日志: " << entry.Time << " " << entry.Text << "\n";
        } else if (*results) {
            const auto all = admin::CollectResults(s, bank);
            if (resultsDetail && resultsXlsx.empty())
                throw admin::AdminError("--detail goes with --xlsx FILE");
            if (!resultsXlsx.empty()) {
                std::vector<admin::PointDetail> detail;
                if (resultsDetail) detail = admin::CollectDetail(bank, all);
                // A null pointer stands for "no detail asked for", as distinct from an empty list,
                // which means that detail was asked for and there are no grade points.
                admin::WriteResultsXlsx(all, resultsDetail ? &detail : nullptr, resultsXlsx);
                std::cout << resultsXlsx << " written: " << all.size() << " candidates";
                if (resultsDetail) std::cout << ", " << detail.size() << " grade points";
                std::cout << "\n";
            } else {
                admin::PrintResults(all, std::cout, csv);
            }
            // Faulty records do not stop the command: the table or workbook is written first, then
            // each fault is named on standard error. The status is 1 as soon as there is one, so a
            // script must not take the mere presence of the output for success.
            int faults = 0;
            for (const auto& r : all)
                if (!r.Ok()) {
                    std::cerr << "quarnel-admin: candidate " << r.zkh << ": " << r.Error << "\n";
                    ++faults;
                }
            return faults ? 1 : 0;
        } else if (*stats) {
            const auto all = admin::CollectResults(s, bank);
            // The detail is always collected here, whereas results does so only on request,
            // because the figures are computed from the grade points as well as from the totals.
            const auto figures = admin::ComputeStats(all, admin::CollectDetail(bank, all));
            if (statsXlsx.empty()) {
                admin::PrintStats(figures, std::cout);
            } else {
                admin::WriteStatsXlsx(figures, statsXlsx);
                std::cout << statsXlsx << " written: " << figures.Questions.size() << " questions\n";
            }
        } else if (*reset) {
            // An empty string means that the time is acceptable. Tested first, so that a bad time
            // is refused before the record is looked at or a question is asked.
            if (const std::string fault = admin::TimeFault(resetSeconds); !fault.empty())
                throw admin::AdminError(fault);
            // A refusal ends the command with status 1 before anything is changed; resetForce is
            // handed in so that the decision about a live session is made in one place.
            if (const auto refusal = admin::LiveSessionRefusal(s, bank, resetZkh, resetForce, std::cerr)) {
                std::cerr << "quarnel-admin: " << *refusal << "\n";
                return 1;
            }
            // The first element is the heading and the others are the changes, one per line, so
            // the list must hold at least one element. It is shown even with --yes, which leaves
            // out only the question.
            const auto wiped = admin::DescribeReset(s, bank, resetZkh, resetSeconds);
            std::cout << wiped[0] << ": reset sets\n";
            for (std::size_t i = 1; i < wiped.size(); ++i) std::cout << "    " << wiped[i] << "\n";
            if (!resetYes) {
                std::cout << "wipe these results? type yes: " << std::flush;
                std::string answer;
                // When the input has ended, answer stays empty and counts as a no, so a run
                // without a terminal wipes nothing unless --yes was given.
                std::getline(std::cin, answer);
                if (!answer.empty() && answer.back() == '\r') answer.pop_back();
                if (answer != "yes" && answer != "y") {
                    std::cout << "\n";
                    std::cerr
                        << "quarnel-admin: not confirmed, nothing changed (--yes resets without asking)\n";
                    return 1;
                }
            }
            // The lease goes first, so that a client still running stores nothing more into the
            // record about to be wiped. The audit entry comes last and is written only when
            // ResetCandidate has returned without raising an error.
            EndLease(bank, resetZkh);
            admin::ResetCandidate(s, bank, resetZkh, resetSeconds);
            AppendAudit(bank, resetZkh, ThisHost(),
                        "reset by quarnel-admin (exam time " + std::to_string(resetSeconds) + " s)");
            std::cout << "candidate " << resetZkh << " starts afresh\n";
        } else if (*check) {
            const auto findings = admin::CheckInstallation(s, bank);
            for (const auto& f : findings)
                std::cout << "finding: " << f.What << "\n    what to do: " << f.ToDo << "\n";
            if (!findings.empty()) {
                std::cerr << "quarnel-admin: " << findings.size()
                          << (findings.size() == 1 ? " finding" : " findings")
                          << "; the installation is not ready\n";
                // Any finding, however small, gives status 1, so a script can hold the exam back
                // on the status alone.
                return 1;
            }
            std::cout << "no findings: the installation is ready\n";
        }
        return 0;
    } catch (const admin::AdminError& e) {
        // Refused input gives 1, where the general handler below gives 3. This handler has to stay
        // ahead of it, since the first one that matches is taken.
        std::cerr << "quarnel-admin: " << admin::WithoutStatement(e.what()) << "\n";
        return 1;
    } catch (const std::exception& e) {
        // Whatever else the libraries or the system raise ends here with status 3, so a caller can
        // tell a failed part from refused input.
        std::cerr << "quarnel-admin: " << admin::WithoutStatement(e.what()) << "\n";
        return 3;
    }
}
