/*
 * Two scopes that replace a shared setting when constructed and put it back when destroyed: the
 * progress view factory and the office configuration. Each holds the previous value in FOld, so
 * nested scopes must end in reverse order, as local objects do.
 */
#include "admin/ToolScopes.h"

#include "admin/AdminOps.h"

#include <unistd.h>

#include <algorithm>
#include <memory>
#include <ostream>

namespace quarnel::admin {

namespace {

class TLineProgress final : public TMemoryProgress {
  public:
    explicit TLineProgress(std::ostream* out) : FOut(out) {}
    void SetPosition(std::int32_t v) override {
        TMemoryProgress::SetPosition(v);
        // The base class takes the position first, so the line shows the new one; without a text
        // nothing is written.
        if (FOut && !Info().empty())
            *FOut << "[" << Position() << "/" << Max() << "] " << Info() << std::endl;
    }

  private:
    std::ostream* FOut;
};

}  // namespace

TProgressScope::TProgressScope(std::ostream* out, std::int32_t max) {
    FOld = TProcessManager::SetViewFactory([out] { return std::make_unique<TLineProgress>(out); });
    // The maximum is raised to at least 1, even for a run with no steps.
    FHandle = TProcessManager::BeginProcess("", 0, std::max(max, 1), -1);
}

TProgressScope::~TProgressScope() {
    TProcessManager::EndProcess(FHandle);
    TProcessManager::SetViewFactory(std::move(FOld));
}

TPrivateOffice::TPrivateOffice(const std::optional<Settings>& settings, const std::string& prefix) {
    namespace fs = std::filesystem;
    FOld = office::Configuration();
    const std::string name = prefix + "-" + std::to_string(::getpid()) + "-" + RandomSecret(6);
    FDir = fs::temp_directory_path() / name;
    fs::create_directories(FDir);
    office::TOfficeConfig c;
    if (settings) {
        c.Program = settings->OfficeProgram;
        c.CallTimeoutMs = settings->OfficeCallTimeout * 1000;
        c.LoadTimeoutMs = settings->OfficeLoadTimeout * 1000;
    }
    c.Pipe = name;
    c.ProfileUrl = "file://" + (FDir / "profile").string();
    c.Headless = true;
    office::Configure(c);
}

TPrivateOffice::~TPrivateOffice() {
    // The old configuration returns before the folder goes. The error code form keeps a failed
    // removal from throwing out of the destructor.
    office::Configure(FOld);
    std::error_code ec;
    std::filesystem::remove_all(FDir, ec);
}

}  // namespace quarnel::admin
