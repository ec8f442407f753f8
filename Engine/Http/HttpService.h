#pragma once

#include <memory>

#include "Engine/Core/Engine.h"
#include "Engine/Http/HttpClient.h"

namespace engine {

// The current engine's HTTP client: its completions are delivered in the frame's delivery step
// (step 3), on the main thread. Pass the calling component as the owner so a reply that comes
// after the component is gone is dropped.
class HttpService {
public:
    explicit HttpService(Engine& engine);
    ~HttpService();
    HttpService(const HttpService&) = delete;
    HttpService& operator=(const HttpService&) = delete;

    HttpClient& client() { return client_; }
    static HttpClient& Client() { return Engine::Current().GetService<HttpService>().client(); }
    static std::weak_ptr<void> OwnerOf(Object* owner) {
        return owner ? std::weak_ptr<void>(owner->weak_from_this()) : std::weak_ptr<void>();
    }

private:
    Engine& engine_;
    HttpClient client_;
    Engine::HookId hook_;
};

}  // namespace engine
