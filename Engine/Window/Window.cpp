#include "Engine/Window/Window.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "Engine/Core/Log.h"
#include "Engine/Platform/Platform.h"
#include "Engine/Render/OffscreenRenderer.h"
#include "Engine/Render/SceneRenderer.h"
#include "Engine/Render/SdlPtr.h"

namespace engine {
namespace {

// What a frame waits for when the game sets no rate: a phone's display refresh.
constexpr int kDefaultFrameRate = 60;

bool EnvSet(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

// SDL's text events carry at most this many bytes; longer text goes in several, cut between
// characters, never inside one.
size_t TextChunk(const std::string& text, size_t from) {
    constexpr size_t kMax = SDL_TEXTINPUTEVENT_TEXT_SIZE - 1;
    size_t end = std::min(text.size(), from + kMax);
    while (end < text.size() && end > from &&
           (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    // Not UTF-8 after all: cut anywhere rather than lose the rest.
    if (end == from)
        end = std::min(text.size(), from + kMax);
    return end - from;
}

// A GL renderer on a rasteriser without a GPU behind it (the usual case on a virtual display):
// every frame then goes through a software GL pipeline, which costs several times more than
// drawing the picture ourselves and handing it to SDL's window framebuffer.
bool RasterisesInSoftware(SDL_Renderer* renderer) {
    SDL_RendererInfo info;
    if (Sdl().GetRendererInfo(renderer, &info) != 0 || std::strncmp(info.name, "opengl", 6) != 0)
        return false;
    using GetString = const unsigned char* (*)(unsigned int);
    constexpr unsigned int kGlRenderer = 0x1F01;
    auto getString = reinterpret_cast<GetString>(Sdl().GL_GetProcAddress("glGetString"));
    const auto* name = getString ? reinterpret_cast<const char*>(getString(kGlRenderer)) : nullptr;
    if (!name)
        return false;
    const std::string rasteriser(name);
    for (const char* software : {"llvmpipe", "softpipe", "Software Rasterizer", "SWR"})
        if (rasteriser.find(software) != std::string::npos)
            return true;
    return false;
}

// Mesa reaches a graphics processor only through a DRM render node; without one every GL
// context is a software rasteriser, so the window skips loading and relocating the GL driver
// just to find that out.
bool HasRenderNode() {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec))
        if (entry.path().filename().string().rfind("renderD", 0) == 0)
            return true;
    return false;
}

// The video subsystem DisplayAvailable started, kept for the window that usually follows, so the
// display connection is opened once.
bool probeHoldsVideo = false;

}  // namespace

// Members are destroyed from the last up: textures before their renderer, the renderer before
// its window.
struct Window::Parts {
    SdlPtr<SDL_Window> window;
    SdlPtr<SDL_Renderer> renderer;
    // A GPU renderer draws the scene itself.
    std::unique_ptr<SceneRenderer> scene;
    // Without one, the scene is drawn offscreen (several times faster than through SDL's
    // software renderer calls) and shown as one texture, which also scales it to the window.
    std::unique_ptr<OffscreenRenderer> offscreen;
    SdlPtr<SDL_Texture> picture;
};

bool DisplayAvailable() {
    // Asked again, it asks afresh: the session may have changed since.
    if (probeHoldsVideo) {
        probeHoldsVideo = false;
        Sdl().QuitSubSystem(SDL_INIT_VIDEO);
    }
    if (!EnvSet("DISPLAY") && !EnvSet("WAYLAND_DISPLAY"))
        return false;
    if (Sdl().InitSubSystem(SDL_INIT_VIDEO) != 0)
        return false;
    probeHoldsVideo = true;
    return true;
}

Window::Window(Engine& engine, WindowOptions options)
    : engine_(engine), parts_(std::make_unique<Parts>()) {
    open_ = Create(options);
    if (!open_)
        return;
    drawHook_ = engine_.AddFrameHook(FrameStep::Draw, [this] { DrawFrame(); });
    // Addresses the game opens go to the desktop's own browser or mail program.
    engine_.GetService<Platform>().opener = [](const std::string& url) {
        return Sdl().OpenURL(url.c_str()) == 0;
    };
}

Window::~Window() {
    if (textInput_)
        Sdl().StopTextInput();
    if (drawHook_) {
        engine_.GetService<Platform>().opener = nullptr;
        engine_.RemoveFrameHook(drawHook_);
    }
    parts_.reset();
    if (videoStarted_)
        Sdl().QuitSubSystem(SDL_INIT_VIDEO);
}

bool Window::Create(const WindowOptions& options) {
    if (Sdl().InitSubSystem(SDL_INIT_VIDEO) != 0) {
        Log::Error(std::string("No window: the video system did not start: ") + Sdl().GetError());
        return false;
    }
    videoStarted_ = true;
    // SDL starts text input with its video; it runs (with the system's input method) only while
    // something takes keys.
    Sdl().StopTextInput();
    const Uint32 flags = SDL_WINDOW_SHOWN | (options.resizable ? SDL_WINDOW_RESIZABLE : 0);
    parts_->window.reset(Sdl().CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                            SDL_WINDOWPOS_CENTERED, std::max(1, options.width),
                                            std::max(1, options.height), flags));
    if (!parts_->window) {
        Log::Error(std::string("No window: ") + Sdl().GetError());
        return false;
    }
    const bool named = Sdl().GetHint(SDL_HINT_RENDER_DRIVER) != nullptr;
    if (named || HasRenderNode())
        parts_->renderer.reset(
            Sdl().CreateRenderer(parts_->window.get(), -1, SDL_RENDERER_ACCELERATED));
    // A renderer asked for by name is kept whatever it runs on.
    if (parts_->renderer && !named && RasterisesInSoftware(parts_->renderer.get())) {
        Log::Info("No graphics processor: the window draws its pictures itself");
        parts_->renderer.reset();
    }
    if (!parts_->renderer) {
        // Straight to the window system: through a software GL it would cost more than drawing.
        Sdl().SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        parts_->renderer.reset(
            Sdl().CreateRenderer(parts_->window.get(), -1, SDL_RENDERER_SOFTWARE));
    }
    if (!parts_->renderer) {
        Log::Error(std::string("No window: no renderer: ") + Sdl().GetError());
        return false;
    }
    Sdl().RenderSetLogicalSize(parts_->renderer.get(), engine_.input().screenWidth,
                               engine_.input().screenHeight);
    if (RendererName() == "software")
        parts_->offscreen = std::make_unique<OffscreenRenderer>();
    else
        parts_->scene = std::make_unique<SceneRenderer>(parts_->renderer.get());
    return true;
}

std::string Window::RendererName() const {
    SDL_RendererInfo info;
    if (!parts_->renderer || Sdl().GetRendererInfo(parts_->renderer.get(), &info) != 0)
        return {};
    return info.name;
}

void Window::OnKeyboard(TextHandler typed, BackspaceHandler backspace) {
    typed_ = std::move(typed);
    backspace_ = std::move(backspace);
}

void Window::OnKeys(KeyHandler keys, TextHandler paste) {
    keys_ = std::move(keys);
    paste_ = std::move(paste);
}

void Window::HandleKey(int sym, uint16_t mod) {
    if (sym == SDLK_BACKSPACE && backspace_) {
        backspace_();
        return;
    }
    if (sym == SDLK_v && (mod & KMOD_CTRL) && paste_) {
        if (char* text = Sdl().GetClipboardText()) {
            const std::string pasted(text);
            Sdl().free(text);
            if (!pasted.empty())
                paste_(pasted);
        }
        return;
    }
    if (!keys_)
        return;
    if (sym == SDLK_TAB)
        keys_((mod & KMOD_SHIFT) ? WindowKey::ShiftTab : WindowKey::Tab);
    else if (sym == SDLK_RETURN || sym == SDLK_KP_ENTER)
        keys_(WindowKey::Enter);
    else if (sym == SDLK_ESCAPE)
        keys_(WindowKey::Escape);
}

void Window::WantsText(std::function<bool()> wanted) {
    textWanted_ = std::move(wanted);
}

bool Window::TextInputActive() const {
    return Sdl().IsTextInputActive() == SDL_TRUE;
}

void Window::UpdateTextInput() {
    const bool wanted = textWanted_ && textWanted_();
    if (wanted == textInput_)
        return;
    textInput_ = wanted;
    if (wanted)
        Sdl().StartTextInput();
    else
        Sdl().StopTextInput();
}

bool Window::PumpEvents() {
    if (open_)
        UpdateTextInput();
    SDL_Event event;
    while (open_ && Sdl().PollEvent(&event))
        Handle(event);
    return open_;
}

void Window::Handle(const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT:
            open_ = false;
            break;
        case SDL_WINDOWEVENT:
            HandleWindowEvent(event.window.event);
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (event.button.button == SDL_BUTTON_LEFT)
                HandleMouse(PointerPhase::Began, event.button.x, event.button.y);
            break;
        case SDL_MOUSEMOTION:
            if (pressed_)
                HandleMouse(PointerPhase::Moved, event.motion.x, event.motion.y);
            break;
        case SDL_MOUSEBUTTONUP:
            if (event.button.button == SDL_BUTTON_LEFT && pressed_)
                HandleMouse(PointerPhase::Ended, event.button.x, event.button.y);
            break;
        case SDL_TEXTINPUT:
            if (typed_)
                typed_(event.text.text);
            break;
        case SDL_KEYDOWN:
            HandleKey(event.key.keysym.sym, event.key.keysym.mod);
            break;
        default:
            break;
    }
}

void Window::HandleWindowEvent(uint8_t windowEvent) {
    switch (windowEvent) {
        case SDL_WINDOWEVENT_CLOSE:
            open_ = false;
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            SetFocus(false);
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            SetFocus(true);
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN:
            minimised_ = true;
            SetFocus(false);
            break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_SHOWN:
            minimised_ = false;
            redrawWanted_ = true;
            if (windowEvent == SDL_WINDOWEVENT_RESTORED)
                SetFocus(true);
            break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            redrawWanted_ = true;
            break;
        default:
            break;
    }
}

void Window::SetFocus(bool focused) {
    // A press the window never sees released must not stay held forever.
    if (!focused && pressed_) {
        pressed_ = false;
        engine_.input().Push({PointerPhase::Canceled, engine_.input().mousePosition()});
    }
    engine_.GetService<Platform>().SetFocus(focused);
}

void Window::HandleMouse(PointerPhase phase, int x, int y) {
    // SDL has already mapped the mouse into the logical picture (the engine's screen); the
    // engine counts from the bottom left, at pixel centres.
    const float height = static_cast<float>(engine_.input().screenHeight);
    PointerEvent pointer;
    pointer.phase = phase;
    pointer.position = {x + 0.5f, height - y - 0.5f};
    pointer.fromMouse = true;
    pressed_ = phase == PointerPhase::Began || phase == PointerPhase::Moved;
    engine_.input().Push(pointer);
}

void Window::HoldDrawingUntil(std::function<bool()> ready, double maxSeconds) {
    drawReady_ = std::move(ready);
    holdUntil_ = Sdl().GetPerformanceCounter() +
                 static_cast<uint64_t>(maxSeconds * double(Sdl().GetPerformanceFrequency()));
}

void Window::DrawFrame() {
    if (!open_ || minimised_)
        return;
    if (drawReady_) {
        if (!drawReady_() && Sdl().GetPerformanceCounter() < holdUntil_)
            return;
        drawReady_ = nullptr;
    }
    std::optional<uint64_t> fingerprint;
    if (!redrawWanted_) {
        fingerprint = Fingerprint();
        if (shownFingerprint_ == fingerprint)
            return;
    }
    DrawScene();
    Sdl().RenderPresent(parts_->renderer.get());
    // Start-up is measured to this line (bench/bench_window_start).
    if (++picturesShown_ == 1)
        Log::Info("window: first picture shown");
    // A picture drawn because it had to be (the first, an exposed or resized window) is
    // fingerprinted once it is up: the fingerprint only tells later frames whether anything moved.
    shownFingerprint_ = fingerprint ? *fingerprint : Fingerprint();
    redrawWanted_ = false;
}

uint64_t Window::Fingerprint() {
    uint64_t fingerprint = parts_->scene ? parts_->scene->Fingerprint(engine_)
                                         : parts_->offscreen->Fingerprint(engine_);
    int width = 0, height = 0;
    Sdl().GetRendererOutputSize(parts_->renderer.get(), &width, &height);
    // The window's own size scales the picture: a resize is a new picture too.
    return fingerprint ^ (static_cast<uint64_t>(width) << 40) ^
           (static_cast<uint64_t>(height) << 20);
}

std::optional<Picture> Window::Capture() {
    if (!open_)
        return std::nullopt;
    DrawScene();
    int width = 0, height = 0;
    if (Sdl().GetRendererOutputSize(parts_->renderer.get(), &width, &height) != 0)
        return std::nullopt;
    Picture picture{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height * 4)};
    if (Sdl().RenderReadPixels(parts_->renderer.get(), nullptr, SDL_PIXELFORMAT_RGBA32,
                               picture.rgba.data(), width * 4) != 0) {
        Log::Warning(std::string("Cannot read the window's picture: ") + Sdl().GetError());
        return std::nullopt;
    }
    return picture;
}

void Window::DrawScene() {
    const int width = engine_.input().screenWidth, height = engine_.input().screenHeight;
    int logicalWidth = 0, logicalHeight = 0;
    Sdl().RenderGetLogicalSize(parts_->renderer.get(), &logicalWidth, &logicalHeight);
    if (logicalWidth != width || logicalHeight != height)
        Sdl().RenderSetLogicalSize(parts_->renderer.get(), width, height);
    // The bars beside a picture that does not fill the window.
    Sdl().SetRenderDrawColor(parts_->renderer.get(), 0, 0, 0, 255);
    Sdl().RenderClear(parts_->renderer.get());
    if (parts_->scene)
        parts_->scene->Draw(engine_);
    else
        ShowOffscreen();
}

void Window::ShowOffscreen() {
    const int width = engine_.input().screenWidth, height = engine_.input().screenHeight;
    int shownWidth = 0, shownHeight = 0;
    if (parts_->picture)
        Sdl().QueryTexture(parts_->picture.get(), nullptr, nullptr, &shownWidth, &shownHeight);
    if (!parts_->picture || shownWidth != width || shownHeight != height)
        parts_->picture.reset(Sdl().CreateTexture(parts_->renderer.get(), SDL_PIXELFORMAT_ARGB8888,
                                                  SDL_TEXTUREACCESS_STREAMING, width, height));
    if (!parts_->picture) {
        // Nothing to show it in: what the offscreen renderer makes of the size (an unusable one
        // is told) is all there is.
        parts_->offscreen->Draw(engine_);
        return;
    }
    void* pixels = nullptr;
    int pitch = 0;
    if (Sdl().LockTexture(parts_->picture.get(), nullptr, &pixels, &pitch) != 0)
        return;
    // Drawn straight into the texture it is shown from: no second picture to fill and copy.
    const bool drawn = parts_->offscreen->DrawInto(engine_, pixels, pitch);
    Sdl().UnlockTexture(parts_->picture.get());
    if (drawn)
        Sdl().RenderCopy(parts_->renderer.get(), parts_->picture.get(), nullptr, nullptr);
}

void Window::Run(const std::function<void()>& perFrame) {
    uint64_t deadline = Sdl().GetPerformanceCounter();
    while (PumpEvents()) {
        if (perFrame)
            perFrame();
        if (!open_)
            break;
        engine_.Frame();
        SleepUntilNextFrame(deadline);
    }
}

// Frames keep to a fixed schedule, so time spent in one frame does not delay the next; after a
// stall (a debugger, a slow frame) the schedule starts again from now instead of racing to
// catch up.
void Window::SleepUntilNextFrame(uint64_t& deadline) const {
    const int target = engine_.time().targetFrameRate;
    const uint64_t frequency = Sdl().GetPerformanceFrequency();
    const uint64_t period =
        frequency / static_cast<uint64_t>(target > 0 ? target : kDefaultFrameRate);
    const uint64_t now = Sdl().GetPerformanceCounter();
    deadline += period;
    if (deadline + period < now) {
        deadline = now;
        return;
    }
    if (deadline > now)
        Sdl().Delay(static_cast<Uint32>((deadline - now) * 1000 / frequency));
}

uint32_t Window::WindowId() const {
    return parts_ && parts_->window ? Sdl().GetWindowID(parts_->window.get()) : 0;
}

void Window::SimulateMouse(bool pressed, int x, int y) {
    SDL_Event event{};
    event.type = pressed ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.windowID = WindowId();
    event.button.button = SDL_BUTTON_LEFT;
    event.button.state = pressed ? SDL_PRESSED : SDL_RELEASED;
    event.button.clicks = 1;
    event.button.x = x;
    event.button.y = y;
    Sdl().PushEvent(&event);
}

void Window::SimulateMouseMove(int x, int y) {
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.windowID = WindowId();
    event.motion.state = pressed_ ? SDL_BUTTON_LMASK : 0;
    event.motion.x = x;
    event.motion.y = y;
    Sdl().PushEvent(&event);
}

void Window::SimulateText(const std::string& text) {
    for (size_t from = 0; from < text.size();) {
        const size_t length = TextChunk(text, from);
        if (length == 0)
            break;
        SDL_Event event{};
        event.type = SDL_TEXTINPUT;
        event.text.windowID = WindowId();
        std::memcpy(event.text.text, text.data() + from, length);
        Sdl().PushEvent(&event);
        from += length;
    }
}

void Window::SimulateBackspace() {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.windowID = WindowId();
    event.key.state = SDL_PRESSED;
    event.key.keysym.sym = SDLK_BACKSPACE;
    event.key.keysym.scancode = SDL_SCANCODE_BACKSPACE;
    Sdl().PushEvent(&event);
}

void Window::SimulateKey(WindowKey key) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.windowID = WindowId();
    event.key.state = SDL_PRESSED;
    switch (key) {
        case WindowKey::Tab:
        case WindowKey::ShiftTab:
            event.key.keysym.sym = SDLK_TAB;
            event.key.keysym.mod = key == WindowKey::ShiftTab ? KMOD_LSHIFT : KMOD_NONE;
            break;
        case WindowKey::Enter:
            event.key.keysym.sym = SDLK_RETURN;
            break;
        case WindowKey::Escape:
            event.key.keysym.sym = SDLK_ESCAPE;
            break;
    }
    Sdl().PushEvent(&event);
}

void Window::SimulatePaste(const std::string& clipboardText) {
    Sdl().SetClipboardText(clipboardText.c_str());
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.windowID = WindowId();
    event.key.state = SDL_PRESSED;
    event.key.keysym.sym = SDLK_v;
    event.key.keysym.mod = KMOD_LCTRL;
    Sdl().PushEvent(&event);
}

void Window::SimulateWindowEvent(WindowEvent windowEvent) {
    static constexpr Uint8 kSdlEvents[] = {SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_FOCUS_GAINED,
                                           SDL_WINDOWEVENT_MINIMIZED,  SDL_WINDOWEVENT_RESTORED,
                                           SDL_WINDOWEVENT_HIDDEN,     SDL_WINDOWEVENT_SHOWN,
                                           SDL_WINDOWEVENT_EXPOSED};
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = WindowId();
    event.window.event = kSdlEvents[static_cast<size_t>(windowEvent)];
    Sdl().PushEvent(&event);
}

void Window::SimulateClose() {
    SDL_Event event{};
    event.type = SDL_QUIT;
    Sdl().PushEvent(&event);
}

}  // namespace engine
