// The progress manager: graders report by handle and never see a window.
// The session side installs the factory that makes the real progress window; without one
// (tools, tests) reports go to whatever sink is installed, or nowhere.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace quarnel {

// One progress display: what a progress window offers its manager.
class TProgressView {
  public:
    virtual ~TProgressView() = default;
    virtual void SetInfo(const std::string& info) = 0;  // also processes pending messages
    virtual void SetMin(std::int32_t v) = 0;
    virtual void SetMax(std::int32_t v) = 0;
    virtual std::int32_t Min() const = 0;
    virtual std::int32_t Max() const = 0;
    virtual std::int32_t Position() const = 0;
    virtual void SetPosition(std::int32_t v) = 0;  // kept within Min..Max; processes pending messages
    virtual void Show() = 0;
    virtual void ProcessMessages() = 0;
};

// A view that keeps what it is told and shows nothing: the view where no window factory is installed,
// and the base of views that only watch the reports (tools, tests).
class TMemoryProgress : public TProgressView {
  public:
    void SetInfo(const std::string& info) override { FInfo = info; }
    void SetMin(std::int32_t v) override { FMin = v; }
    void SetMax(std::int32_t v) override { FMax = v; }
    std::int32_t Min() const override { return FMin; }
    std::int32_t Max() const override { return FMax; }
    std::int32_t Position() const override { return FPos; }
    void SetPosition(std::int32_t v) override { FPos = v; }
    void Show() override {}
    void ProcessMessages() override {}
    const std::string& Info() const { return FInfo; }

  private:
    std::string FInfo;
    std::int32_t FMin = 0, FMax = 100, FPos = 0;
};

using TProgressViewFactory = std::function<std::unique_ptr<TProgressView>()>;

class TProcessManager {
  public:
    // Gives the handle (> 0) of a new progress display, shown.
    static std::int32_t BeginProcess(const std::string& info, std::int32_t min, std::int32_t max,
                                     std::int32_t position);
    // A handle not greater than 0 ignores the report and processes no messages.
    static void OnProcess(std::int32_t handle, const std::string& info, std::int32_t step,
                          bool showPosition = false);
    static void EndProcess(std::int32_t handle);

    // The session installs the window factory; returns the previous one.
    static TProgressViewFactory SetViewFactory(TProgressViewFactory factory);
    static TProgressView* View(std::int32_t handle);
};

}  // namespace quarnel
