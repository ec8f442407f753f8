/*
 * Forwards each call to the current engine's board, looked up anew every time. With no engine a
 * withdrawal does nothing, and the reads give an empty list and revision 0.
 */
#include "Engine/Core/Notices.h"

#include "Engine/Core/Engine.h"
#include "Engine/Core/Log.h"

namespace engine {
namespace {

NoticeBoard* CurrentBoard() {
    Engine* engine = Engine::TryCurrent();
    return engine ? &NoticeBoard::Of(*engine) : nullptr;
}

}  // namespace

void Notices::Post(const std::string& topic, const std::string& text, Tone tone) {
    if (NoticeBoard* board = CurrentBoard()) {
        board->Post(topic, text, tone);
        return;
    }
    // Only the text reaches the log; topic and tone are dropped.
    Log::Warning("A notice with no engine to show it: " + text);
}

void Notices::Withdraw(const std::string& topic) {
    if (NoticeBoard* board = CurrentBoard())
        board->Withdraw(topic);
}

std::vector<Notices::Notice> Notices::Current() {
    NoticeBoard* board = CurrentBoard();
    return board ? board->Current() : std::vector<Notice>{};
}

std::uint64_t Notices::Revision() {
    NoticeBoard* board = CurrentBoard();
    // A fresh board also starts at 0, so 0 alone does not mean that no engine runs.
    return board ? board->Revision() : 0;
}

}  // namespace engine
