/*
 * Connects the command line of make-key and check-key to the functions that do the work. The
 * constructor binds options to the fields, the parser fills them, and Run then checks the targets,
 * reads the lines, loads the settings and calls MakeKey or CheckKey. Results go to standard output
 * or the chosen file, progress and remarks to standard error, so that a redirected key holds grade
 * lines only.
 */
#include "admin/KeyCli.h"

#include "admin/AdminOps.h"
#include "admin/KeyCommands.h"
#include "admin/TextInput.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iostream>

namespace quarnel::admin {

namespace {

const std::vector<std::string> kKinds{"windows", "word", "excel", "powerpoint"};

// The settings give the code page and the office program; keys are made without them too.
std::optional<Settings> OptionalSettings(const std::string& configFile) {
    const std::string path = configFile.empty() ? Settings::DefaultPath() : configFile;
    std::error_code ec;
    // A settings file named by the user is loaded even if it does not exist, so that its absence
    // is not passed over; only the default path may be missing.
    if (!configFile.empty() || std::filesystem::exists(path, ec)) return Settings::Load(path);
    return std::nullopt;
}

std::string SourceName(const std::string& path) { return path == "-" ? "standard input" : path; }

// The whole file or nothing: written beside its place and renamed over it.
void WriteWhole(const std::string& path, const TStrings& lines) {
    // The temporary file lies in the same folder, so the rename stays on one file system and can
    // replace the old file in one step. The process number keeps two runs apart.
    const std::string temp = path + ".part-" + std::to_string(::getpid());
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        for (const auto& l : lines) out << l << "\n";
        // Closed before the test, because buffered lines may reach the disk only now and a full
        // disk would show only here.
        out.close();
        if (!out) {
            std::error_code ec;
            std::filesystem::remove(temp, ec);
            throw AdminError("file " + path + " cannot be written");
        }
    }
    std::error_code ec;
    std::filesystem::rename(temp, path, ec);
    if (ec) {
        std::filesystem::remove(temp, ec);
        throw AdminError("file " + path + " cannot be written");
    }
}

}  // namespace

// The parser keeps references to the fields and writes to them during the parse, so this object
// must stay at its place until Run has finished.
TKeyCli::TKeyCli(CLI::App& app) {
    FMake = app.add_subcommand("make-key", "fill a key's grade lines with what the model answer gives");
    FMake->add_option("KIND", FKind, "windows, word, excel or powerpoint")
        ->required()
        ->check(CLI::IsMember(kKinds));
    FMake->add_option("MODEL", FModel, "the model answer: a working folder (windows) or the document")
        ->required();
    FMake
        ->add_option("LINES", FLines,
                     "grade lines, UTF-8, one per line, values may be empty (- for standard input)")
        ->required();
    FMake->add_option("--output", FOutput, "write the key to FILE instead of standard output");
    FMake->add_flag("--keep-going", FKeepGoing,
                    "exit with 0 although some lines got no value from the model");

    FCheck = app.add_subcommand("check-key", "grade a key on the model answer and on the untouched task");
    FCheck->add_option("KIND", FKind, "windows, word, excel or powerpoint")
        ->required()
        ->check(CLI::IsMember(kKinds));
    FCheck
        ->add_option("TASK", FTask,
                     "the task as candidates get it: a working folder (windows) or the document")
        ->required();
    FCheck->add_option("MODEL", FModel, "the model answer")->required();
    FCheck->add_option("LINES", FLines, "the key's grade lines, UTF-8, one per line (- for standard input)")
        ->required();
    FCheck->add_flag("--csv", FCsv, "comma-separated values with a header line, for a spreadsheet");
}

std::optional<int> TKeyCli::Run(const std::string& configFile) {
    // A subcommand converts to true once it was parsed; with neither parsed, the caller can go on
    // to other commands.
    if (!*FMake && !*FCheck) return std::nullopt;
    const GradeKind kind = ParseGradeKind(FKind);
    const std::string source = SourceName(FLines);
    // A document of another kind is named as such before its lines are read with the kind's separator.
    if (*FCheck) CheckTarget(kind, FTask, "task");
    CheckTarget(kind, FModel, "model");
    const TStrings lines = ReadKeyLines(kind, ReadInputText(FLines, "UTF-8"), source);
    const std::optional<Settings> settings = OptionalSettings(configFile);
    if (*FCheck) {
        const auto points = CheckKey(kind, FTask, FModel, lines, settings, &std::cerr);
        PrintKeyCheck(points, std::cout, FCsv);
        // One point that is not good is enough for status 1; the full table is already printed by
        // then.
        for (const auto& p : points)
            if (p.Verdict != KeyVerdict::Good) return 1;
        return 0;
    }
    // The key is complete before any output begins, so an exception from the grading leaves an
    // existing output file as it was.
    const MadeKey made = MakeKey(kind, FModel, lines, settings, &std::cerr);
    if (FOutput.empty()) {
        for (const auto& l : made.Lines) std::cout << l << "\n";
    } else {
        WriteWhole(FOutput, made.Lines);
        // With 10 lines and 2 misses this reports 10 lines, 8 with the model's value; the 2 others
        // are in the file too, unchanged.
        std::cout << FOutput << " written: " << made.Lines.size() << " lines, "
                  << made.Lines.size() - made.Misses.size() << " with the model's value\n";
    }
    // Indexes count from 0 and the messages from 1. A replaced value is only reported and does not
    // change the exit status; a miss does.
    for (const auto& c : made.Changes)
        std::cerr << "quarnel-admin: " << source << ", line " << c.Index + 1 << ": the value \"" << c.Given
                  << "\" replaced by the model's \"" << c.Made << "\"\n";
    for (const auto& m : made.Misses)
        std::cerr << "quarnel-admin: " << source << ", line " << m.Index + 1 << " kept as it was: " << m.Why
                  << "\n";
    if (!made.Misses.empty())
        std::cerr << "quarnel-admin: " << made.Misses.size() << " of " << made.Lines.size()
                  << " lines got no value from the model"
                  << (FKeepGoing ? "" : " (--keep-going accepts that)") << "\n";
    return made.Misses.empty() || FKeepGoing ? 0 : 1;
}

}  // namespace quarnel::admin
