#include "platform/db/Engine.h"

#include <mutex>

namespace quarnel::db::detail {

Engine::~Engine() = default;

// The libpq backend (PgEngine.cpp).
std::unique_ptr<Engine> MakePgEngine();

namespace {

std::string Lower(const std::string& s) {
    std::string out = s;
    for (auto& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

struct Registry {
    std::mutex Lock;
    std::map<std::string, EngineFactory> Factories;

    Registry() {
        // Registered here rather than by static initialisers, which a static library may drop.
        Factories["sqlcipher"] = &MakeSqlCipherEngine;
        Factories["sqlite"] = &MakeSqlCipherEngine;
        Factories["postgresql"] = &MakePgEngine;
    }
};

Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

}  // namespace

void RegisterEngine(const std::string& provider, EngineFactory factory) {
    auto& r = TheRegistry();
    std::lock_guard guard(r.Lock);
    r.Factories[Lower(provider)] = std::move(factory);
}

std::unique_ptr<Engine> MakeEngine(const std::string& provider) {
    auto& r = TheRegistry();
    EngineFactory factory;
    {
        std::lock_guard guard(r.Lock);
        auto it = r.Factories.find(Lower(provider));
        if (it == r.Factories.end()) throw DbError("unknown database provider \"" + provider + "\"");
        factory = it->second;
    }
    return factory();
}

}  // namespace quarnel::db::detail
