#include "admin/GradeCommand.h"

#include "admin/AdminOps.h"
#include "common/Progress.h"
#include "common/uGrade.h"
#include "platform/office/Automation.h"
#include "session/Sections.h"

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
}  // namespace

GradeKind ParseGradeKind(const std::string& name) {
    const TSection* s = FindSection(name);
    if (!s || !s->IsOperation()) throw AdminError("unknown kind " + name + ": windows, word, excel or powerpoint");
    return static_cast<GradeKind>(s->Kind);
}

char GradeSeparator(GradeKind kind) { return SectionSeparator(static_cast<int>(kind)); }

bool HasGrader(GradeKind kind) { return quarnel::HasGrader(static_cast<int>(kind)); }

void GradeLines(GradeKind kind, const std::string& target, TStrings& lines,
                const std::optional<Settings>& settings, std::ostream* progress, int aMode) {
    namespace fs = std::filesystem;
    const TSection& section = SectionOf(static_cast<int>(kind));
    std::error_code ec;
    if (!section.NeedsOffice()) {
        if (!fs::is_directory(target, ec)) throw AdminError("folder " + target + " does not exist");
    } else if (!fs::is_regular_file(target, ec)) {
        throw AdminError("document " + target + " does not exist");
    }
    // Every line must read with the section's separator before any grader runs.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        try {
            ParseGradeInfo(lines[i], section.Separator);
        } catch (const std::exception& e) {
            throw AdminError("grade line " + std::to_string(i + 1) + " (" + lines[i] + "): " + e.what());
        }
    }
    if (!section.Grader) throw AdminError(std::string("this build has no ") + section.GraderName + " grader yet");
    std::string absolute = fs::absolute(target).lexically_normal().string();
    if (!section.NeedsOffice())
        while (absolute.size() > 1 && absolute.back() == '/') absolute.pop_back();
    const TGradeContext context{text::Codepage(settings ? settings->Codepage : std::string("CP936"))};
    std::optional<TPrivateOffice> officeScope;
    if (section.NeedsOffice()) officeScope.emplace(settings);
    TProgressScope scope(progress);
    GradeSection(section.Kind, lines, absolute, scope.Handle(), context, aMode);
}

}  // namespace quarnel::admin
