/*
 * Hands out application objects by class, from an installed factory when there is one, else from
 * the LibreOffice backend. Attach and FindRunning take the same path and differ in the start flag
 * and in what null means: an error for the first, an answer for the second. The two scope classes
 * only pass their begin and end on to lo.
 */
#include "platform/office/Automation.h"

#include "platform/office/Applications.h"
#include "platform/office/uno/UnoObject.h"

#include <optional>

namespace quarnel::office {

namespace {
// Empty until Configure runs, so IsConfigured can tell defaults in force from a configuration that
// happens to equal them.
std::optional<TOfficeConfig>& Config() {
    static std::optional<TOfficeConfig> c;
    return c;
}
TAttachFactory& Factory() {
    static TAttachFactory f;
    return f;
}

ObjectRef OfficeBackend(const std::string& progId, bool start) {
    const TApplicationKind* kind = ApplicationByProgId(progId);
    if (!kind) throw AutomationError("no application class " + progId);
    Variant app = lo::Guard("attach " + progId, [&] {
        // With start false this is the ordinary "no office runs" case; the empty Variant becomes
        // null below.
        if (!lo::Desktop(start).is()) return Variant();
        return Variant(kind->Make());
    });
    return app.IsObject() ? app.AsObject() : nullptr;
}
}  // namespace

void Configure(const TOfficeConfig& config) { Config() = config; }
TOfficeConfig Configuration() { return Config().value_or(TOfficeConfig{}); }
bool IsConfigured() { return Config().has_value(); }

TAttachFactory SetAttachFactory(TAttachFactory factory) {
    TAttachFactory old = std::move(Factory());
    Factory() = std::move(factory);
    return old;
}

ObjectRef Attach(const std::string& progId) {
    ObjectRef app = Factory() ? Factory()(progId, true) : OfficeBackend(progId, true);
    if (!app) throw AutomationError("cannot start " + progId);
    return app;
}

ObjectRef FindRunning(const std::string& progId) {
    return Factory() ? Factory()(progId, false) : OfficeBackend(progId, false);
}

TOfficeKeepAlive::TOfficeKeepAlive() { lo::HoldOffice(+1); }
TOfficeKeepAlive::~TOfficeKeepAlive() { lo::HoldOffice(-1); }

TOfficeReadRun::TOfficeReadRun() { lo::BeginReadRun(); }
TOfficeReadRun::~TOfficeReadRun() { lo::EndReadRun(); }

}  // namespace quarnel::office
