#pragma once

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "Net/Api/Commodity.h"

namespace engine {
class GameObject;
}

// A handler is an object and one of its operations: the pair (owner, operation name) is what
// removal compares, so a handler added twice is called twice and one removal leaves one.
template <class... Args>
struct CallbackHandler {
    const void* owner = nullptr;
    std::string operation;
    std::function<void(Args...)> call;
    bool SameAs(const CallbackHandler& o) const {
        return owner == o.owner && operation == o.operation;
    }
    // Binds a member function of obj under its name.
    template <class T, class M>
    static CallbackHandler Of(T* obj, M method, std::string name) {
        return {obj, std::move(name),
                [obj, method](Args... args) { (obj->*method)(std::forward<Args>(args)...); }};
    }
};

// An ordered list of handlers; invoking it calls each in the order of registration. A handler
// added or removed while the list runs takes effect from the next invoke on.
template <class... Args>
class CallbackList {
  public:
    using Handler = CallbackHandler<Args...>;
    void Add(Handler handler) { handlers_.push_back(std::move(handler)); }
    void Remove(const Handler& handler) {
        for (auto it = handlers_.rbegin(); it != handlers_.rend(); ++it)
            if (it->SameAs(handler)) {
                handlers_.erase(std::next(it).base());
                return;
            }
    }
    CallbackList& operator+=(Handler handler) {
        Add(std::move(handler));
        return *this;
    }
    CallbackList& operator-=(const Handler& handler) {
        Remove(handler);
        return *this;
    }
    void Invoke(Args... args) const {
        const auto snapshot = handlers_;
        for (const auto& h : snapshot)
            if (h.call)
                h.call(args...);
    }
    size_t Count() const { return handlers_.size(); }
    bool Empty() const { return handlers_.empty(); }

  private:
    std::vector<Handler> handlers_;
};

// The game-backend reply envelope, defined by the backend client; only named here.
struct Response;

// The callback signatures shared by the payment and network code.
struct CallbackDef {
    using OnCallBackParams1_Commodity = CallbackHandler<const Commodity&>;
    // A reply parser of the backend client's table, keyed by API path.
    using OnCallBackResp2 = std::function<Response(const std::string& p1, const std::string& p2)>;
    using OnCallBackParams0 = std::function<void()>;
    // Part of the shared vocabulary, though nothing in this game registers one.
    using OnCallBackParams1 = std::function<void(int status)>;
    using OnCallBackParams1_F = std::function<void(float status)>;
    using OnCallBackParams2 = std::function<void(engine::GameObject* obj)>;
    using OnCallBack1String = std::function<void(const std::string& p1)>;
    using OnCallBackResp = std::function<Response(const std::string& p1)>;
    using OnCallBackParamResp = std::function<void(const Response& _resp_)>;
};
