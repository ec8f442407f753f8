/*
 * Keeps a frame hook that calls Deliver, removed before the client it uses dies.
 */
#include "Engine/Http/HttpService.h"

namespace engine {

HttpService::HttpService(Engine& engine)
    : engine_(engine), hook_(engine.AddFrameHook(FrameStep::Deliver, [this] { client_.Deliver(); })) {}

HttpService::~HttpService() { engine_.RemoveFrameHook(hook_); }

}  // namespace engine
