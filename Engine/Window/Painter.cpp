/*
 * Turns shapes into lists of triangles, each drawn with one SDL call. FillConvex, FillBand and
 * FillPie fill points_ and indices_ and then call Submit, which builds vertices_ and draws; the
 * other filled shapes make an outline and go through FillConvex. The three vectors are scratch
 * space whose memory is reused between calls, so a shape has to reset both points_ and indices_
 * before Submit. Outline and DrawTexture leave them alone and call SDL directly.
 */
#include "Engine/Window/Painter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine {
namespace {

// Far beyond any window, yet small enough that the software rasteriser's fixed-point maths
// cannot overflow on a body that flew off screen.
constexpr float kMaxCoordinate = 1e5f;
constexpr float kTau = 2 * std::numbers::pi_v<float>;

Uint8 Channel(float value) {
    return static_cast<Uint8>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255));
}

SDL_Color ToSdl(Color c) {
    return {Channel(c.r), Channel(c.g), Channel(c.b), Channel(c.a)};
}

// One segment for every two pixels of the larger radius, held between 12 and 64: radius 50 gives
// 25, radius 10 gives 12, radius 300 gives 64.
int Segments(float rx, float ry) {
    return std::clamp(static_cast<int>(std::max(rx, ry) / 2), 12, 64);
}

}  // namespace

Color Multiply(Color a, Color b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

Color Shade(Color c, float factor) {
    return {c.r * factor, c.g * factor, c.b * factor, c.a};
}

Painter::Painter(SDL_Renderer* renderer) : renderer_(renderer) {
    // Untextured geometry and lines both take the renderer's draw blend mode, so Submit and
    // Outline rely on this setting.
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

void Painter::Clear(Color color) {
    const SDL_Color c = ToSdl(color);
    SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, 255);
    SDL_RenderClear(renderer_);
}

bool Painter::Drawable(std::span<const PixelPoint> points) const {
    return std::all_of(points.begin(), points.end(), [](const PixelPoint& p) {
        return std::isfinite(p.x) && std::isfinite(p.y) && std::abs(p.x) < kMaxCoordinate &&
               std::abs(p.y) < kMaxCoordinate;
    });
}

void Painter::Submit(Color color) {
    if (indices_.empty() || color.a <= 0 || !Drawable(points_))
        return;
    const SDL_Color c = ToSdl(color);
    vertices_.resize(points_.size());
    for (size_t i = 0; i < points_.size(); ++i)
        vertices_[i] = {{points_[i].x, points_[i].y}, c, {0, 0}};
    SDL_RenderGeometry(renderer_, nullptr, vertices_.data(), static_cast<int>(vertices_.size()),
                       indices_.data(), static_cast<int>(indices_.size()));
}

void Painter::FillConvex(std::span<const PixelPoint> points, Color color) {
    if (points.size() < 3)
        return;
    points_.assign(points.begin(), points.end());
    indices_.clear();
    // A fan from point 0: four points give triangles 0,1,2 and 0,2,3. It stays inside the outline
    // only because the shape is convex.
    for (int i = 1; i + 1 < static_cast<int>(points.size()); ++i)
        indices_.insert(indices_.end(), {0, i, i + 1});
    Submit(color);
}

void Painter::FillBand(std::span<const PixelPoint> a, std::span<const PixelPoint> b, Color color) {
    const int n = static_cast<int>(std::min(a.size(), b.size()));
    if (n < 2)
        return;
    points_.assign(a.begin(), a.begin() + n);
    points_.insert(points_.end(), b.begin(), b.begin() + n);
    indices_.clear();
    for (int i = 0; i < n; ++i) {
        // The last quad wraps round to the first pair and closes the ring. Ring b starts at index
        // n, so with n = 3 and i = 2 the triangles are 2,0,3 and 2,3,5.
        const int next = (i + 1) % n;
        indices_.insert(indices_.end(), {i, next, n + next, i, n + next, n + i});
    }
    Submit(color);
}

void Painter::FillRect(PixelRect r, Color color) {
    const PixelPoint corners[] = {
        {r.x, r.y}, {r.x + r.w, r.y}, {r.x + r.w, r.y + r.h}, {r.x, r.y + r.h}};
    FillConvex(corners, color);
}

void Painter::FillRoundedRect(PixelRect r, float radius, Color color) {
    radius = std::clamp(radius, 0.0f, std::min(r.w, r.h) / 2);
    if (radius < 1) {
        FillRect(r, color);
        return;
    }
    // One convex outline: a quarter circle at each corner, clockwise from the top left.
    const PixelPoint centres[] = {{r.x + r.w - radius, r.y + radius},
                                  {r.x + r.w - radius, r.y + r.h - radius},
                                  {r.x + radius, r.y + r.h - radius},
                                  {r.x + radius, r.y + radius}};
    constexpr int kSteps = 6;
    std::vector<PixelPoint> outline;
    for (int corner = 0; corner < 4; ++corner)
        for (int s = 0; s <= kSteps; ++s) {
            // Corner 0 sweeps from -90 to 0 degrees, corner 1 from 0 to 90, and so on; the
            // straight sides appear where one arc's end joins the next arc's start.
            const float a = kTau * (corner - 1) / 4 + kTau / 4 * s / kSteps;
            outline.push_back({centres[corner].x + radius * std::cos(a),
                               centres[corner].y + radius * std::sin(a)});
        }
    FillConvex(outline, color);
}

void Painter::FillEllipse(PixelPoint c, float rx, float ry, Color color) {
    const int n = Segments(rx, ry);
    std::vector<PixelPoint> ring(n);
    for (int i = 0; i < n; ++i) {
        const float a = kTau * i / n;
        ring[i] = {c.x + rx * std::cos(a), c.y + ry * std::sin(a)};
    }
    FillConvex(ring, color);
}

void Painter::FillPie(PixelPoint c, float rx, float ry, float fraction, Color color) {
    fraction = std::clamp(fraction, 0.0f, 1.0f);
    if (fraction <= 0)
        return;
    const int n = std::max(2, static_cast<int>(Segments(rx, ry) * fraction));
    points_.assign(1, c);
    for (int i = 0; i <= n; ++i) {
        // Screen y grows downwards, so a growing angle from -90 degrees turns clockwise.
        const float a = -kTau / 4 + kTau * fraction * i / n;
        points_.push_back({c.x + rx * std::cos(a), c.y + ry * std::sin(a)});
    }
    indices_.clear();
    // Fanned from the centre at index 0, since a pie of more than half a turn is not convex; the n
    // + 1 rim points make n triangles, the last being 0,n,n+1.
    for (int i = 1; i <= n; ++i)
        indices_.insert(indices_.end(), {0, i, i + 1});
    Submit(color);
}

void Painter::Outline(std::span<const PixelPoint> points, Color color) {
    if (points.size() < 2 || color.a <= 0 || !Drawable(points))
        return;
    const SDL_Color c = ToSdl(color);
    std::vector<SDL_FPoint> line;
    line.reserve(points.size() + 1);
    for (const auto& p : points)
        line.push_back({p.x, p.y});
    // SDL draws an open line through the points, so the first is repeated to close it.
    line.push_back(line.front());
    SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
    SDL_RenderDrawLinesF(renderer_, line.data(), static_cast<int>(line.size()));
}

void Painter::DrawTexture(SDL_Texture* texture, PixelRect r, Color color) {
    const PixelPoint corners[] = {{r.x, r.y}, {r.x + r.w, r.y + r.h}};
    if (!texture || color.a <= 0 || r.w <= 0 || r.h <= 0 || !Drawable(corners))
        return;
    const SDL_Color c = ToSdl(color);
    // The tint stays on the texture after the draw, so it is set anew each time, even for plain
    // white.
    SDL_SetTextureColorMod(texture, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(texture, c.a);
    const SDL_FRect dst{r.x, r.y, r.w, r.h};
    SDL_RenderCopyF(renderer_, texture, nullptr, &dst);
}

}  // namespace engine
