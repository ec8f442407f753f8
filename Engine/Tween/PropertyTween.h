#pragma once

#include <exception>
#include <functional>
#include <string>
#include <utility>

#include "Engine/Core/GuardedCall.h"
#include "Engine/Core/Log.h"
#include "Engine/Tween/TweenData.h"

namespace engine {

// A tween of one value of type T between the value read when it starts and an end value. The
// get, set and mix functions say what the value is and how it blends.
template <class T>
struct PropertyTween : TweenData {
    std::function<T()> get;
    std::function<void(const T&)> set;
    std::function<T(const T& from, const T& to, float eased)> mix;
    T from{};
    T to{};

  protected:
    void Capture() override { from = get(); }
    void Apply(float eased) override {
        GuardedCall("A tween's setter", [&] {
            // The ends are written as they are, never as the result of a blend.
            if (eased == 0)
                set(from);
            else if (eased == 1)
                set(to);
            else
                set(mix(from, to, eased));
        });
    }
};

}  // namespace engine
