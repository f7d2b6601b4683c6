// What the tool's grading commands share: progress as lines on a terminal, and an office of their own.
#pragma once

#include "common/Progress.h"
#include "common/Settings.h"
#include "platform/office/Automation.h"

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>

namespace quarnel::admin {

// Installs a view that writes what the progress window would show as lines on out (nullptr: nowhere),
// and opens a progress handle; undone on every exit.
class TProgressScope {
  public:
    // max: the sum of the steps the run reports (the points of the lines it grades).
    explicit TProgressScope(std::ostream* out, std::int32_t max = 100);
    ~TProgressScope();
    TProgressScope(const TProgressScope&) = delete;
    TProgressScope& operator=(const TProgressScope&) = delete;
    std::int32_t Handle() const { return FHandle; }

  private:
    TProgressViewFactory FOld;
    std::int32_t FHandle = 0;
};

// An office of this command alone, without windows, on a private pipe and profile named after prefix:
// a candidate's office on the same machine is never touched. A grading with a progress handle ends it;
// the previous office configuration comes back on every exit.
class TPrivateOffice {
  public:
    TPrivateOffice(const std::optional<Settings>& settings, const std::string& prefix);
    ~TPrivateOffice();
    TPrivateOffice(const TPrivateOffice&) = delete;
    TPrivateOffice& operator=(const TPrivateOffice&) = delete;

  private:
    office::TOfficeConfig FOld;
    std::filesystem::path FDir;
};

}  // namespace quarnel::admin
