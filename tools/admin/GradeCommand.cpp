#include "admin/GradeCommand.h"

#include "admin/AdminOps.h"
#include "common/Progress.h"
#include "common/uGrade.h"

#if __has_include("grading/uWinGrade.h")
#include "grading/uWinGrade.h"
#define QUARNEL_HAVE_WINGRADE 1
#endif
#if __has_include("grading/uWordGrade.h")
#include "grading/uWordGrade.h"
#define QUARNEL_HAVE_WORDGRADE 1
#endif
#if __has_include("grading/uExcelGrade.h")
#include "grading/uExcelGrade.h"
#define QUARNEL_HAVE_EXCELGRADE 1
#endif
#if __has_include("grading/uPptGrade.h")
#include "grading/uPptGrade.h"
#define QUARNEL_HAVE_PPTGRADE 1
#endif
#if QUARNEL_HAVE_WORDGRADE || QUARNEL_HAVE_EXCELGRADE || QUARNEL_HAVE_PPTGRADE
#include "platform/office/Automation.h"
#define QUARNEL_HAVE_OFFICE_GRADER 1
#endif

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <ostream>

namespace quarnel::admin {

namespace {

// Progress as text lines: what the progress window would show, for a terminal.
class TStreamProgress final : public TProgressView {
  public:
    explicit TStreamProgress(std::ostream* out) : FOut(out) {}
    void SetInfo(const std::string& info) override { FInfo = info; }
    void SetMin(std::int32_t v) override { FMin = v; }
    void SetMax(std::int32_t v) override { FMax = v; }
    std::int32_t Min() const override { return FMin; }
    std::int32_t Max() const override { return FMax; }
    std::int32_t Position() const override { return FPos; }
    void SetPosition(std::int32_t v) override {
        FPos = v;
        if (FOut && !FInfo.empty()) *FOut << "[" << FPos << "/" << FMax << "] " << FInfo << std::endl;
    }
    void Show() override {}
    void ProcessMessages() override {}

  private:
    std::ostream* FOut;
    std::string FInfo;
    std::int32_t FMin = 0, FMax = 100, FPos = 0;
};

// Installs the stream view for one grading and opens a progress handle; undone on every exit.
class TProgressScope {
  public:
    explicit TProgressScope(std::ostream* out) {
        FOld = TProcessManager::SetViewFactory([out] { return std::make_unique<TStreamProgress>(out); });
        FHandle = TProcessManager::BeginProcess("", 0, 100, -1);
    }
    ~TProgressScope() {
        TProcessManager::EndProcess(FHandle);
        TProcessManager::SetViewFactory(std::move(FOld));
    }
    TProgressScope(const TProgressScope&) = delete;
    TProgressScope& operator=(const TProgressScope&) = delete;
    std::int32_t Handle() const { return FHandle; }

  private:
    TProgressViewFactory FOld;
    std::int32_t FHandle = 0;
};

#if QUARNEL_HAVE_OFFICE_GRADER
// An office of this grading alone: a candidate's office on the same machine is never touched, and the
// grader's closing of the office ends only this one.
class TPrivateOffice {
  public:
    explicit TPrivateOffice(const std::optional<Settings>& settings) {
        namespace fs = std::filesystem;
        FOld = office::Configuration();
        FDir = fs::temp_directory_path() /
               ("quarnel-admin-" + std::to_string(::getpid()) + "-" + RandomSecret(6));
        fs::create_directories(FDir);
        office::TOfficeConfig c;
        if (settings) c.Program = settings->OfficeProgram;
        c.Pipe = "quarnel-admin-" + std::to_string(::getpid()) + "-" + RandomSecret(6);
        c.ProfileUrl = "file://" + (FDir / "profile").string();
        c.Headless = true;
        office::Configure(c);
    }
    // The grader's closing of the office (a progress handle is given) has ended it by now.
    ~TPrivateOffice() {
        office::Configure(FOld);
        std::error_code ec;
        std::filesystem::remove_all(FDir, ec);
    }
    TPrivateOffice(const TPrivateOffice&) = delete;
    TPrivateOffice& operator=(const TPrivateOffice&) = delete;

  private:
    office::TOfficeConfig FOld;
    std::filesystem::path FDir;
};
#endif

[[noreturn]] void NoGrader(const char* name) {
    throw AdminError(std::string("this build has no ") + name + " grader yet");
}

}  // namespace

GradeKind ParseGradeKind(const std::string& name) {
    if (name == "windows") return GradeKind::Windows;
    if (name == "word") return GradeKind::Word;
    if (name == "excel") return GradeKind::Excel;
    if (name == "powerpoint") return GradeKind::PowerPoint;
    throw AdminError("unknown kind " + name + ": windows, word, excel or powerpoint");
}

char GradeSeparator(GradeKind kind) { return kind == GradeKind::Excel ? kExcelSeparator : kDefaultSeparator; }

bool HasGrader(GradeKind kind) {
    switch (kind) {
        case GradeKind::Windows:
#if QUARNEL_HAVE_WINGRADE
            return true;
#else
            return false;
#endif
        case GradeKind::Word:
#if QUARNEL_HAVE_WORDGRADE
            return true;
#else
            return false;
#endif
        case GradeKind::Excel:
#if QUARNEL_HAVE_EXCELGRADE
            return true;
#else
            return false;
#endif
        case GradeKind::PowerPoint:
#if QUARNEL_HAVE_PPTGRADE
            return true;
#else
            return false;
#endif
    }
    return false;
}

void GradeLines(GradeKind kind, const std::string& target, TStrings& lines,
                const std::optional<Settings>& settings, std::ostream* progress) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (kind == GradeKind::Windows) {
        if (!fs::is_directory(target, ec)) throw AdminError("folder " + target + " does not exist");
    } else if (!fs::is_regular_file(target, ec)) {
        throw AdminError("document " + target + " does not exist");
    }
    // Every line must read with the section's separator before any grader runs.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        try {
            ParseGradeInfo(lines[i], GradeSeparator(kind));
        } catch (const std::exception& e) {
            throw AdminError("grade line " + std::to_string(i + 1) + " (" + lines[i] + "): " + e.what());
        }
    }
    const std::string absolute = fs::absolute(target).lexically_normal().string();
    switch (kind) {
        case GradeKind::Windows: {
#if QUARNEL_HAVE_WINGRADE
            TProgressScope scope(progress);
            std::string folder = absolute;
            while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
            TWinGrade::WinGrade(lines, folder, 1, scope.Handle(),
                                text::Codepage(settings ? settings->Codepage : std::string("CP936")));
            return;
#else
            NoGrader("file-system");
#endif
        }
        case GradeKind::Word: {
#if QUARNEL_HAVE_WORDGRADE
            TPrivateOffice officeScope(settings);
            TProgressScope scope(progress);
            TWordGrade::WordGrade(lines, absolute, scope.Handle());
            return;
#else
            NoGrader("word processor");
#endif
        }
        case GradeKind::Excel: {
#if QUARNEL_HAVE_EXCELGRADE
            TPrivateOffice officeScope(settings);
            TProgressScope scope(progress);
            TExcelGrade::ExcelGrade(lines, absolute, scope.Handle());
            return;
#else
            NoGrader("spreadsheet");
#endif
        }
        case GradeKind::PowerPoint: {
#if QUARNEL_HAVE_PPTGRADE
            TPrivateOffice officeScope(settings);
            TProgressScope scope(progress);
            TPptGrade::PptGrade(lines, absolute, scope.Handle());
            return;
#else
            NoGrader("presentation");
#endif
        }
    }
}

}  // namespace quarnel::admin
