// quarnel-admin: sets up an installation and reviews it. Exit status 0 only on success; errors on stderr.
#include "admin/AdminOps.h"

#include <CLI/CLI.hpp>

#include <iostream>

using namespace quarnel;

int main(int argc, char** argv) {
    CLI::App app{"Administrator tool of the Quarnel exam"};
    app.require_subcommand(1);
    std::string configFile;
    app.add_option("--config", configFile, "settings file (default: $QUARNEL_CONFIG or /etc/quarnel/quarnel.conf)");

    auto* init = app.add_subcommand("init", "make a new installation in DIR (settings file, bank, template)");
    std::string initDir;
    admin::ExamConfig exam;
    init->add_option("DIR", initDir, "folder of the new installation")->required();
    init->add_option("--name", exam.Name, "exam name");
    init->add_option("--type", exam.Type, "exam type: 模拟考试 or 正式考试");
    init->add_option("--display", exam.DisplayScore, "where the score is shown (客户端 on the client)");
    init->add_option("--retry-password", exam.RetryPassword, "proctor's retake password (default: random)")
        ->envname("QUARNEL_RETRY_PASSWORD");
    init->add_option("--continue-password", exam.ContinuePassword, "proctor's continue password (default: random)")
        ->envname("QUARNEL_CONTINUE_PASSWORD");

    auto* add = app.add_subcommand("add-candidate", "register a candidate");
    std::string zkh, xm;
    std::int32_t seconds = 5400;
    add->add_option("ZKH", zkh, "admission number (11 characters)")->required();
    add->add_option("NAME", xm, "candidate name")->required();
    add->add_option("--time", seconds, "exam time in seconds")->capture_default_str();

    auto* enc = app.add_subcommand("encode", "encipher each line of standard input");
    auto* dec = app.add_subcommand("decode", "decipher each line of standard input");

    auto* show = app.add_subcommand("show", "a candidate record with its enciphered columns decoded");
    std::string showZkh;
    show->add_option("ZKH", showZkh, "admission number")->required();

    CLI11_PARSE(app, argc, argv);

    try {
        if (*init) {
            const Settings s = admin::InitInstallation(initDir, exam);
            std::cout << "installation made: settings " << s.File << ", bank " << s.BankLocation << ", work root "
                      << s.WorkRoot << "\n";
            return 0;
        }
        const Settings s = configFile.empty() ? Settings::LoadDefault() : Settings::Load(configFile);
        if (*enc) {
            admin::EncodeLines(s, std::cin, std::cout);
        } else if (*dec) {
            admin::DecodeLines(s, std::cin, std::cout);
        } else {
            db::Connection bank;
            admin::ConnectBank(s, bank);
            if (*add) {
                admin::AddCandidate(s, bank, zkh, xm, seconds);
            } else if (*show) {
                for (const auto& [col, value] : admin::ShowCandidate(s, bank, showZkh)) {
                    std::cout << col << ": ";
                    // Score lines are CR LF lists; print one per line.
                    std::string v = value;
                    for (std::size_t p; (p = v.find("\r\n")) != std::string::npos;) v.replace(p, 2, "\n    ");
                    std::cout << v << "\n";
                }
            }
        }
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "quarnel-admin: " << e.what() << "\n";
        return 1;
    }
}
