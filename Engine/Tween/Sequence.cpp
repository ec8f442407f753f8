/*
 * Builds a sequence's timeline through chained calls on a handle. The constructor creates the
 * shared SequenceData and gives it to the TweenManager at once; each later call turns its
 * arguments into a time and leaves the checks and the ordering to SequenceData. An empty tween is
 * ignored.
 */
#include "Engine/Tween/SequenceData.h"
#include "Engine/Tween/TweenManager.h"

namespace engine {
namespace {

// The cast is unchecked: it holds because the constructor puts a SequenceData into the handle.
SequenceData& Timeline(const Sequence& sequence) {
    return static_cast<SequenceData&>(*sequence.data());
}

}  // namespace

Sequence::Sequence() : Tween(std::make_shared<SequenceData>()) {
    TweenManager::Play(data());
}

// The end is read before Place moves it. After a 1 s and a 2 s tween, lastAppendAt is 1 and a Join
// starts there; a refused tween leaves it as it was.
Sequence& Sequence::Append(Tween tween) {
    auto& timeline = Timeline(*this);
    const double at = timeline.duration;
    if (tween.data() && timeline.Place(at, tween.data(), {}))
        timeline.lastAppendAt = at;
    return *this;
}

Sequence& Sequence::Join(Tween tween) {
    auto& timeline = Timeline(*this);
    if (tween.data())
        timeline.Place(timeline.lastAppendAt, tween.data(), {});
    return *this;
}

Sequence& Sequence::Insert(float atSeconds, Tween tween) {
    if (tween.data())
        Timeline(*this).Place(TweenData::CheckedSeconds(atSeconds, "insert time"), tween.data(),
                              {});
    return *this;
}

// A callback has no length and leaves lastAppendAt alone, so a Join after it still starts with the
// last appended tween.
Sequence& Sequence::AppendCallback(std::function<void()> callback) {
    auto& timeline = Timeline(*this);
    timeline.Place(timeline.duration, nullptr, std::move(callback));
    return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
    Timeline(*this).Extend(TweenData::CheckedSeconds(seconds, "interval"));
    return *this;
}

Sequence& Sequence::PrependInterval(float seconds) {
    Timeline(*this).Shift(TweenData::CheckedSeconds(seconds, "interval"));
    return *this;
}

}  // namespace engine
