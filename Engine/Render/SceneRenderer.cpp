#include "Engine/Render/SceneRenderer.h"

#include <algorithm>

#include "Engine/Core/Engine.h"
#include "Engine/Render/BurstPainter.h"
#include "Engine/Render/CanvasPainter.h"
#include "Engine/Render/MeshPainter.h"
#include "Engine/Render/Projector.h"
#include "Engine/Render/TextPainter.h"
#include "Engine/UI/UiLayout.h"

namespace engine {
namespace {

// Without a camera there is no world to show; the canvases still draw on this.
constexpr Color kNoCameraBackground{0, 0, 0, 1};
// A burst in the world spreads about a coin's width.
constexpr float kWorldBurstRadius = 0.9f;

// The world matrix is worked out once per item and frame: walking the parents is most of what
// a frame that draws nothing new costs.
struct WorldItem {
    float depth;
    int order;
    bool label;
    size_t sequence;
    const MeshRenderer* mesh;
    const Text* text;
    Matrix4 toWorld;
};

bool DrawsBefore(const WorldItem& a, const WorldItem& b) {
    if (a.depth != b.depth)
        return a.depth > b.depth;
    if (a.order != b.order)
        return a.order < b.order;
    if (a.label != b.label)
        return !a.label;
    return a.sequence < b.sequence;
}

}  // namespace

SceneRenderer::SceneRenderer(SDL_Renderer* renderer, RenderOptions options, SDL_Surface* surface)
    : painter_(renderer, options.fill, surface),
      overlays_(renderer),
      texts_(renderer, std::move(options.fonts)) {}

void SceneRenderer::Draw(Engine& engine) {
    const int width = engine.input().screenWidth, height = engine.input().screenHeight;
    if (width <= 0 || height <= 0)
        return;
    painter_.SetTargetSize(width, height);
    contents_.Gather(engine);
    painter_.Clear(contents_.camera ? contents_.camera->background : kNoCameraBackground);
    if (contents_.camera) {
        const Projector projector(*contents_.camera, width, height);
        DrawWorld(projector);
        DrawWorldBursts(projector);
    }
    DrawCanvases(height);
    overlays_.Draw(engine, height, painter_);
    texts_.EndFrame();
}

uint64_t SceneRenderer::Fingerprint(Engine& engine) {
    painter_.BeginFingerprint();
    Draw(engine);
    return painter_.EndFingerprint();
}

void SceneRenderer::DrawWorld(const Projector& projector) {
    std::vector<WorldItem> items;
    items.reserve(contents_.meshes.size() + contents_.labels.size());
    for (const MeshRenderer* mesh : contents_.meshes) {
        const Matrix4 toWorld = mesh->transform()->LocalToWorld();
        const float depth = projector.ToView(toWorld.GetTranslation()).z;
        items.push_back({depth, mesh->sortingOrder, false, items.size(), mesh, nullptr, toWorld});
    }
    for (const Text* text : contents_.labels) {
        const Matrix4 toWorld = text->transform()->LocalToWorld();
        const float depth = projector.ToView(toWorld.GetTranslation()).z;
        items.push_back({depth, 0, true, items.size(), nullptr, text, toWorld});
    }
    std::sort(items.begin(), items.end(), DrawsBefore);
    MeshPainter meshes(projector, painter_);
    TextPainter labels(texts_, painter_);
    // A body's picture follows from its shape, matrix and colour under this projection, so a
    // fingerprint takes those instead of projecting every corner.
    projector.Describe([this](const auto& value) { painter_.Folded(value); });
    for (const WorldItem& item : items) {
        if (item.mesh) {
            if (!painter_.Folded(item.mesh->shape, item.toWorld, item.mesh->material.color))
                meshes.Draw(item.mesh->shape, item.toWorld, item.mesh->material.color);
            continue;
        }
        const Vector3 s = projector.ToScreen(item.toWorld.GetTranslation());
        if (!projector.Visible(s.z))
            continue;
        const float pixelSize = item.text->fontSize / 100 * projector.PixelsPerUnit(s.z);
        labels.DrawCentred(*item.text, {s.x, projector.screenHeight() - s.y}, pixelSize,
                           item.text->color);
    }
}

void SceneRenderer::DrawCanvases(int height) {
    TextPainter texts(texts_, painter_);
    CanvasPainter canvases(contents_, painter_, texts, height);
    BurstPainter bursts(painter_);
    for (const Canvas* canvas : contents_.canvases) {
        canvases.Draw(*canvas);
        // A canvas's bursts top its own elements but stay under the canvases drawn after it.
        for (const auto& [effect, owner] : contents_.bursts) {
            if (owner != canvas)
                continue;
            const Rect r = UiLayout::Of(*canvas, *effect->transform()).rect;
            const Vector2 c = r.Center();
            bursts.Draw(*effect, {c.x, height - c.y}, std::max({r.width, r.height, 40.0f}));
        }
    }
}

// Bursts in the world belong to the world: every canvas is drawn over them.
void SceneRenderer::DrawWorldBursts(const Projector& projector) {
    BurstPainter bursts(painter_);
    for (const auto& [effect, canvas] : contents_.bursts) {
        if (canvas)
            continue;
        const Vector3 s = projector.ToScreen(effect->transform()->position());
        if (projector.Visible(s.z))
            bursts.Draw(*effect, {s.x, projector.screenHeight() - s.y},
                        kWorldBurstRadius * projector.PixelsPerUnit(s.z));
    }
}

}  // namespace engine
