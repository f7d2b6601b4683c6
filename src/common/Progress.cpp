/*
 * Keeps the open progress displays in one process-wide registry, which owns them. Beginning a
 * process makes a view, sets it up, shows it and hands out its handle; reports find the view by
 * that handle and move it on; ending erases the entry and so destroys the view. A report for an
 * ended handle changes nothing.
 */
#include "common/Progress.h"

#include <algorithm>
#include <map>
#include <stdexcept>

namespace quarnel {

namespace {

struct Registry {
    TProgressViewFactory factory;
    std::map<std::int32_t, std::unique_ptr<TProgressView>> views;
    std::int32_t next = 1;
};

Registry& Reg() {
    static Registry r;
    return r;
}

// Takes 64 bits so that position plus step cannot overflow; the inner max keeps the bounds in
// order, which std::clamp requires.
std::int32_t Clamp(std::int64_t v, const TProgressView& view) {
    return static_cast<std::int32_t>(
        std::clamp<std::int64_t>(v, view.Min(), std::max(view.Min(), view.Max())));
}

}  // namespace

std::int32_t TProcessManager::BeginProcess(const std::string& info, std::int32_t min, std::int32_t max,
                                           std::int32_t position) {
    auto& r = Reg();
    std::unique_ptr<TProgressView> view = r.factory ? r.factory() : std::make_unique<TMemoryProgress>();
    view->SetInfo(info);
    view->SetMin(min);
    // The range goes in before the position, because Clamp reads it back from the view; min 5 with
    // max 3 becomes 5..5.
    view->SetMax(std::max(max, min));
    view->SetPosition(Clamp(position, *view));
    view->Show();
    view->ProcessMessages();
    const std::int32_t handle = r.next++;
    r.views.emplace(handle, std::move(view));
    return handle;
}

void TProcessManager::OnProcess(std::int32_t handle, const std::string& info, std::int32_t step, bool) {
    if (handle <= 0) return;
    TProgressView* view = View(handle);
    if (!view) return;
    if (!info.empty()) view->SetInfo(info);
    view->SetPosition(Clamp(std::int64_t{view->Position()} + step, *view));
    view->ProcessMessages();
}

void TProcessManager::EndProcess(std::int32_t handle) { Reg().views.erase(handle); }

TProgressViewFactory TProcessManager::SetViewFactory(TProgressViewFactory factory) {
    auto old = std::move(Reg().factory);
    Reg().factory = std::move(factory);
    return old;
}

TProgressView* TProcessManager::View(std::int32_t handle) {
    auto& views = Reg().views;
    auto it = views.find(handle);
    return it == views.end() ? nullptr : it->second.get();
}

}  // namespace quarnel
