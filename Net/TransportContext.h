#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Engine/Core/Engine.h"
#include "Net/NetActivity.h"
#include "Net/WaitOverlayHook.h"

namespace engine {
class GameObject;
}

// Where a request's waiting overlay goes: the node waitParentEx when set, else the element
// waitName under waitParent, else nowhere.
struct WaitTarget {
    std::string name;
    engine::GameObject* parent = nullptr;
    engine::GameObject* parentEx = nullptr;
    std::string desc;
};

// What one transport has under way in one engine: the paths in flight, the routines and
// exchanges still pending, the callers waiting for a path to be free, its base address, default
// headers and time-out scale. It lives in the engine's TransportContext, so a second engine (a
// relaunch, another test's game) starts from nothing and callers waiting on the first die with it.
class TransportChannel {
    struct State;

  public:
    using Paths = std::set<std::string, std::less<>>;
    using Headers = std::vector<std::pair<std::string, std::string>>;

    // Holds one path busy until Release or its end. A lease that ends without Release (its
    // routine stopped, its exchange dropped with its host) frees the path too; callers waiting
    // for a freed path are told at the next frame at the latest.
    class PathLease {
      public:
        PathLease() = default;
        PathLease(PathLease&& other) noexcept { *this = std::move(other); }
        PathLease& operator=(PathLease&& other) noexcept;
        ~PathLease() { Release(); }
        void Release();

      private:
        friend class TransportChannel;
        PathLease(std::weak_ptr<State> state, std::string path)
            : state_(std::move(state)), path_(std::move(path)) {}
        std::weak_ptr<State> state_;
        std::string path_;
    };

    // Counts a routine or an exchange as pending for as long as it lives.
    class PendingMark {
      public:
        PendingMark() = default;
        PendingMark(PendingMark&& other) noexcept { *this = std::move(other); }
        PendingMark& operator=(PendingMark&& other) noexcept;
        ~PendingMark() { Release(); }
        void Release();

      private:
        friend class TransportChannel;
        explicit PendingMark(std::weak_ptr<State> state);
        std::weak_ptr<State> state_;
    };

    // Registers with the engine's activity for as long as the channel lives.
    TransportChannel(std::string name, const WaitOverlayHook& overlay, NetActivity& activity);
    ~TransportChannel();
    TransportChannel(const TransportChannel&) = delete;
    TransportChannel& operator=(const TransportChannel&) = delete;

    // Where the transport sends, and the headers every one of its requests carries.
    std::string baseUrl;
    Headers headers;
    // Every exchange's time-out is its request's seconds times this. Tests shorten it on their
    // own engine; a relaunch starts again from 1.
    double timeoutScale = 1.0;

    // The paths with a request in flight or a send or retry routine waiting. Between a failed
    // attempt and its retry (while the attempt's result is read) the path is out of the set.
    const Paths& InFlight() const;
    bool IsPathBusy(std::string_view path) const;
    // A request in flight, or a send or retry routine waiting for its turn.
    bool Busy() const;
    // Calls `then` on the main thread once `path` is free, at once when it is free now. Callers
    // waiting for one path are called one at a time in the order they asked, each only while the
    // path is still free, so one that sends on the path keeps the others waiting.
    void WhenPathFree(std::string path, std::function<void()> then);

    // A lease on the path, or nothing when it is busy.
    std::optional<PathLease> Claim(std::string_view path);
    // A lease on the path whether it is busy or not (a retry takes its path back).
    PathLease Hold(std::string path);
    PendingMark Pending();
    // Calls the callers waiting for the path while it is free.
    void RunWaiters(std::string_view path);
    // The same for every path freed since the last call while callers waited for it.
    void RunUnseenWaiters();

    void ShowWait(const WaitTarget& wait) const;
    void HideWait(const WaitTarget& wait) const;

  private:
    std::shared_ptr<State> state_;
    const WaitOverlayHook& overlay_;
    NetActivity& activity_;
    NetActivity::Token activityToken_ = 0;
};

// The transports' state in one engine, reached as engine.GetService<TransportContext>(): one
// channel per backend client, and the waiting overlay the scene plugs in.
class TransportContext {
    // Asked for before the channels are made, so the engine keeps it until after they are gone.
    NetActivity& activity_;

  public:
    explicit TransportContext(engine::Engine& engine);
    ~TransportContext();
    TransportContext(const TransportContext&) = delete;
    TransportContext& operator=(const TransportContext&) = delete;

    static TransportContext& Of(engine::Engine& engine) {
        return engine.GetService<TransportContext>();
    }
    // The current engine's context; Current() needs an engine, TryCurrent() is null without one.
    static TransportContext& Current() { return Of(engine::Engine::Current()); }
    static TransportContext* TryCurrent();

    WaitOverlayHook overlay;
    TransportChannel gameBackend{"ApiHttpManager", overlay, activity_};
    TransportChannel payCenter{"PayCenterHttpManager", overlay, activity_};

  private:
    engine::Engine& engine_;
    engine::Engine::HookId hook_;
};
