/*
 * Turns shapes into pixels along one of two routes. Curved shapes build an outline in ring_ and
 * pass it to FillConvex, which either hands SDL a fan of triangles or cuts the outline into
 * spans_, one per pixel row; the spans then go to SDL as rectangles or straight into the surface.
 * The scratch vectors are members shared by the shapes, so each fill finishes with them before the
 * next begins. Row filling stays within clip_, which is empty until SetTargetSize has been called
 * outside a fingerprint. While a fingerprint is taken, calls fold their arguments and return
 * before drawing.
 */
#include "Engine/Render/Painter.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "Engine/Render/SdlLibrary.h"

namespace engine {
namespace {

// Far beyond any window, yet small enough that no rasteriser's fixed-point maths can overflow on
// a body that flew off screen.
constexpr float kMaxCoordinate = 1e5f;
constexpr float kTau = 2 * std::numbers::pi_v<float>;

Uint8 Channel(float value) {
    return static_cast<Uint8>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255));
}

SDL_Color ToSdl(Color c) {
    return {Channel(c.r), Channel(c.g), Channel(c.b), Channel(c.a)};
}

// One segment for every two pixels of the larger radius, within 12 to 64: radius 10 gives 12,
// radius 60 gives 30, radius 200 gives 64.
int Segments(float rx, float ry) {
    return std::clamp(static_cast<int>(std::max(rx, ry) / 2), 12, 64);
}

// One bad point rejects the whole shape. This also keeps NaN and huge values away from the integer
// casts in CeilToInt, which would be undefined for them.
bool Drawable(std::span<const PixelPoint> points) {
    return std::all_of(points.begin(), points.end(), [](const PixelPoint& p) {
        return std::isfinite(p.x) && std::isfinite(p.y) && std::abs(p.x) < kMaxCoordinate &&
               std::abs(p.y) < kMaxCoordinate;
    });
}

// The first whole pixel index at or after v, for the coordinates Drawable lets through; cheaper
// than std::ceil, which is a library call on the base x86-64 instruction set.
int CeilToInt(float v) {
    // The cast cuts towards zero, so only positive fractions need the extra one: 2.3 becomes 2 and
    // then 3, while -2.3 becomes -2 and stays.
    const int i = static_cast<int>(v);
    return i + (v > static_cast<float>(i));
}

// An explicit choice is kept as it is. For Automatic, a renderer that cannot be queried counts as
// software and gets rows.
PolygonFill Resolve(SDL_Renderer* renderer, PolygonFill fill) {
    if (fill != PolygonFill::Automatic)
        return fill;
    SDL_RendererInfo info;
    const bool software =
        Sdl().GetRendererInfo(renderer, &info) != 0 || (info.flags & SDL_RENDERER_SOFTWARE);
    return software ? PolygonFill::Rows : PolygonFill::Triangles;
}

}  // namespace

Color Multiply(Color a, Color b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

// A factor above 1 can push channels past 1 (0.8 * 1.5 = 1.2); Channel clamps them when the colour
// is used.
Color Shade(Color c, float factor) {
    return {c.r * factor, c.g * factor, c.b * factor, c.a};
}

void Painter::BeginFingerprint() {
    fingerprinting_ = true;
    // FNV-1a's offset basis.
    fingerprint_ = 0xcbf29ce484222325ull;
}

uint64_t Painter::EndFingerprint() {
    fingerprinting_ = false;
    return fingerprint_;
}

// Each step multiplies after mixing in a byte, so the result depends on the order of the bytes as
// well as their values.
void Painter::FoldBytes(const void* data, size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i)
        fingerprint_ = (fingerprint_ ^ bytes[i]) * 0x100000001b3ull;
}

// The length goes in first, so "ab" followed by "c" folds differently from "a" followed by "bc".
void Painter::NoteContent(std::string_view content) {
    if (Folded(content.size()))
        FoldBytes(content.data(), content.size());
}

Painter::Painter(SDL_Renderer* renderer, PolygonFill fill, SDL_Surface* surface)
    : renderer_(renderer), fill_(Resolve(renderer, fill)), surface_(nullptr) {
    // Direct writing needs a surface whose pixels can be touched without locking and whose layout
    // matches the packed words built below. Otherwise surface_ stays null and rows go through SDL.
    if (surface && fill_ == PolygonFill::Rows &&
        surface->format->format == SDL_PIXELFORMAT_ARGB8888 && !SDL_MUSTLOCK(surface))
        surface_ = surface;
}

// The size must be stored before SetClip(nullptr), which reads it to build the full clip. During a
// fingerprint SetClip returns early and clip_ keeps its old value, so a drawing pass has to call
// this itself.
void Painter::SetTargetSize(int width, int height) {
    Folded(width, height);
    width_ = width;
    height_ = height;
    SetClip(nullptr);
}

void Painter::SetClip(const SDL_Rect* clip) {
    // The rectangle of -1s stands for "no clip" in the fingerprint.
    if (Folded(clip ? *clip : SDL_Rect{-1, -1, -1, -1}))
        return;
    const SDL_Rect whole{0, 0, width_, height_};
    // A clip that misses the picture becomes an empty rectangle, so row fills produce nothing; a
    // null clip means the whole picture.
    if (!clip || !Sdl().IntersectRect(clip, &whole, &clip_))
        clip_ = clip ? SDL_Rect{0, 0, 0, 0} : whole;
    Sdl().RenderSetClipRect(renderer_, clip ? &clip_ : nullptr);
}

void Painter::Clear(Color color) {
    if (Folded(color))
        return;
    const SDL_Color c = ToSdl(color);
    if (surface_) {
        // Drawing queued earlier must run now, or it would land on top of the cleared pixels. The
        // loop below ignores clip_ and fills every row, stepping by pitch because rows may be
        // padded.
        Sdl().RenderFlush(renderer_);
        const Uint32 packed = 0xFF000000u | (c.r << 16) | (c.g << 8) | c.b;
        auto* pixels = static_cast<Uint8*>(surface_->pixels);
        for (int y = 0; y < surface_->h; ++y)
            std::fill_n(reinterpret_cast<Uint32*>(pixels + y * surface_->pitch), surface_->w,
                        packed);
        return;
    }
    Sdl().SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    Sdl().SetRenderDrawColor(renderer_, c.r, c.g, c.b, 255);
    Sdl().RenderClear(renderer_);
}

bool Painter::UseColour(Color color) {
    const SDL_Color c = ToSdl(color);
    // Tested after rounding to a byte, so an alpha of 0.001 already counts as invisible.
    if (c.a == 0)
        return false;
    // Opaque shapes skip blending: on the software renderer that is a plain memory fill.
    Sdl().SetRenderDrawBlendMode(renderer_, c.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    Sdl().SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
    return true;
}

void Painter::FillConvex(std::span<const PixelPoint> points, Color color) {
    // A span holds only an address and a length, so the points it refers to are folded instead of
    // the span itself.
    if (fingerprinting_) {
        FoldBytes(points.data(), points.size_bytes());
        Folded(color);
        return;
    }
    // UseColour comes last because it changes the renderer's state; the fills below rely on the
    // blend mode it sets.
    if (points.size() < 3 || !Drawable(points) || !UseColour(color))
        return;
    if (fill_ == PolygonFill::Triangles) {
        FillTriangles(points, ToSdl(color));
        return;
    }
    CutIntoRows(points);
    FillSpans(ToSdl(color));
}

void Painter::FillTriangles(std::span<const PixelPoint> points, SDL_Color color) {
    vertices_.resize(points.size());
    for (size_t i = 0; i < points.size(); ++i)
        vertices_[i] = {{points[i].x, points[i].y}, color, {0, 0}};
    indices_.clear();
    // A fan around point 0, which covers the shape exactly only because it is convex: five points
    // give (0,1,2), (0,2,3) and (0,3,4).
    for (int i = 1; i + 1 < static_cast<int>(points.size()); ++i)
        indices_.insert(indices_.end(), {0, i, i + 1});
    Sdl().RenderGeometry(renderer_, nullptr, vertices_.data(), static_cast<int>(vertices_.size()),
                         indices_.data(), static_cast<int>(indices_.size()));
}

void Painter::CutIntoRows(std::span<const PixelPoint> points) {
    spans_.clear();
    float top = std::numeric_limits<float>::max(), bottom = std::numeric_limits<float>::lowest();
    for (const auto& p : points) {
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
    }
    // A pixel is inside when its centre is, counting left and top edges in and right and bottom
    // edges out, so shapes that share an edge never blend a pixel twice.
    const int firstRow = std::max(clip_.y, CeilToInt(top - 0.5f));
    // With top 10.2 and bottom 12.5 the rows are 10 and 11: row 12 has its centre at 12.5, on the
    // bottom edge, and is left out.
    const int endRow = std::min(clip_.y + clip_.h, CeilToInt(bottom - 0.5f));
    if (endRow <= firstRow)
        return;
    // The limits start reversed, so a row that no edge marks keeps left > right and is skipped
    // below.
    left_.assign(endRow - firstRow, std::numeric_limits<float>::max());
    right_.assign(endRow - firstRow, std::numeric_limits<float>::lowest());
    // Each edge marks the rows it crosses, so the cost grows with edges plus rows.
    for (size_t i = 0; i < points.size(); ++i) {
        PixelPoint a = points[i], b = points[i + 1 == points.size() ? 0 : i + 1];
        // A level edge crosses no row and would divide by zero in the slope.
        if (a.y == b.y)
            continue;
        // Edges are always walked downwards, which is why the points may go round in either
        // direction.
        if (a.y > b.y)
            std::swap(a, b);
        const float slope = (b.x - a.x) / (b.y - a.y);
        const int from = std::max(firstRow, CeilToInt(a.y - 0.5f));
        const int to = std::min(endRow, CeilToInt(b.y - 0.5f));
        for (int row = from; row < to; ++row) {
            // Where the edge meets the row's centre line: from (0,0) to (4,8) the slope is 0.5, so
            // row 3 is met at 3.5 * 0.5 = 1.75.
            const float x = a.x + (row + 0.5f - a.y) * slope;
            left_[row - firstRow] = std::min(left_[row - firstRow], x);
            right_[row - firstRow] = std::max(right_[row - firstRow], x);
        }
    }
    for (int row = firstRow; row < endRow; ++row) {
        const float left = left_[row - firstRow], right = right_[row - firstRow];
        if (left > right)
            continue;
        // The same centre rule across: left 1.75 and right 5.5 give pixels 2, 3 and 4.
        const int first = std::max(clip_.x, CeilToInt(left - 0.5f));
        const int end = std::min(clip_.x + clip_.w, CeilToInt(right - 0.5f));
        if (end > first)
            spans_.push_back({first, row, end - first});
    }
}

// The colour passed in serves only WriteSpans; SDL's rectangle fill uses the colour and blend mode
// that UseColour set beforehand.
void Painter::FillSpans(SDL_Color color) {
    if (spans_.empty())
        return;
    if (surface_) {
        WriteSpans(color);
        return;
    }
    rects_.resize(spans_.size());
    for (size_t i = 0; i < spans_.size(); ++i)
        rects_[i] = {spans_[i].x, spans_[i].y, spans_[i].w, 1};
    Sdl().RenderFillRects(renderer_, rects_.data(), static_cast<int>(rects_.size()));
}

void Painter::WriteSpans(SDL_Color c) {
    // What the renderer has queued must land first, or it would be painted over these rows.
    Sdl().RenderFlush(renderer_);
    auto* pixels = static_cast<Uint8*>(surface_->pixels);
    if (c.a == 255) {
        const Uint32 packed = 0xFF000000u | (c.r << 16) | (c.g << 8) | c.b;
        for (const Span& s : spans_)
            std::fill_n(reinterpret_cast<Uint32*>(pixels + s.y * surface_->pitch) + s.x, s.w,
                        packed);
        return;
    }
    // SDL's blend: colour = source * alpha + destination * (1 - alpha).
    // SDL's blend, two channels at a time in the 16-bit halves of a word (red and blue, alpha
    // and green); v / 255 is computed exactly without a division as (v + 1 + (v >> 8)) >> 8. A
    // translucent overlay over the whole screen blends half a million pixels a frame.
    const Uint32 a = c.a, keep = 255 - c.a;
    const Uint32 sourceRB = ((Uint32{c.r} << 16) | c.b) * a;
    // The source's alpha lane is 255, not its own alpha, so an opaque destination stays opaque:
    // (255 * a + 255 * keep) / 255 = 255.
    const Uint32 sourceAG = ((Uint32{255} << 16) | c.g) * a;
    constexpr Uint32 kLanes = 0x00FF00FF;
    const auto div255 = [](Uint32 v) {
        // As a and keep add up to 255, a lane holds at most 65025, and the additions bring it to
        // 65280 at most, so nothing carries into its neighbour. Red 200 at alpha 128 over 100
        // gives 38300, then (38300 + 1 + 149) >> 8 = 150.
        return ((v + 0x00010001 + ((v >> 8) & kLanes)) >> 8) & kLanes;
    };
    for (const Span& s : spans_) {
        Uint32* p = reinterpret_cast<Uint32*>(pixels + s.y * surface_->pitch) + s.x;
        for (Uint32* end = p + s.w; p != end; ++p) {
            const Uint32 d = *p;
            const Uint32 rb = div255((d & kLanes) * keep + sourceRB);
            // Alpha and green are shifted down into the lanes for the blend and back up when the
            // pixel is put together.
            const Uint32 ag = div255(((d >> 8) & kLanes) * keep + sourceAG);
            *p = rb | (ag << 8);
        }
    }
}

void Painter::FillRect(PixelRect r, Color color) {
    if (Folded(r, color))
        return;
    const PixelPoint corners[] = {{r.x, r.y}, {r.x + r.w, r.y + r.h}};
    if (r.w <= 0 || r.h <= 0 || !Drawable(corners) || !UseColour(color))
        return;
    if (fill_ == PolygonFill::Triangles) {
        const SDL_FRect rect{r.x, r.y, r.w, r.h};
        Sdl().RenderFillRectF(renderer_, &rect);
        return;
    }
    // Rows use FillConvex's centre rule, so rectangles that touch share no pixels: x 1.2 with
    // width 2 covers columns 1 and 2.
    const int x0 = std::max(clip_.x, CeilToInt(r.x - 0.5f));
    const int x1 = std::min(clip_.x + clip_.w, CeilToInt(r.x + r.w - 0.5f));
    const int y0 = std::max(clip_.y, CeilToInt(r.y - 0.5f));
    const int y1 = std::min(clip_.y + clip_.h, CeilToInt(r.y + r.h - 0.5f));
    spans_.clear();
    for (int y = y0; y < y1 && x1 > x0; ++y)
        spans_.push_back({x0, y, x1 - x0});
    FillSpans(ToSdl(color));
}

void Painter::FillRoundedRect(PixelRect r, float radius, Color color) {
    if (Folded(r, radius, color))
        return;
    // Limited to half the shorter side so that corners cannot overlap: a 40x20 rectangle asked for
    // radius 30 gets 10, making its short ends half circles.
    radius = std::clamp(radius, 0.0f, std::min(r.w, r.h) / 2);
    if (radius < 1) {
        FillRect(r, color);
        return;
    }
    // One convex outline: a quarter circle at each corner, clockwise from the top right.
    const PixelPoint centres[] = {{r.x + r.w - radius, r.y + radius},
                                  {r.x + r.w - radius, r.y + r.h - radius},
                                  {r.x + radius, r.y + r.h - radius},
                                  {r.x + radius, r.y + radius}};
    constexpr int kSteps = 6;
    ring_.clear();
    for (int corner = 0; corner < 4; ++corner)
        for (int s = 0; s <= kSteps; ++s) {
            // With y down, corner 0 runs from -90 degrees (top) to 0 (right), and each later
            // corner starts a quarter turn on. Both ends are included, so a corner has 7 points
            // and the straight sides arise between corners.
            const float a = kTau * (corner - 1) / 4 + kTau / 4 * s / kSteps;
            ring_.push_back({centres[corner].x + radius * std::cos(a),
                             centres[corner].y + radius * std::sin(a)});
        }
    FillConvex(ring_, color);
}

void Painter::FillEllipse(PixelPoint c, float rx, float ry, Color color) {
    if (Folded(c, rx, ry, color))
        return;
    const int n = Segments(rx, ry);
    ring_.resize(n);
    for (int i = 0; i < n; ++i) {
        const float a = kTau * i / n;
        ring_[i] = {c.x + rx * std::cos(a), c.y + ry * std::sin(a)};
    }
    FillConvex(ring_, color);
}

void Painter::FillPie(PixelPoint c, float rx, float ry, float fraction, Color color) {
    if (Folded(c, rx, ry, fraction, color))
        return;
    fraction = std::clamp(fraction, 0.0f, 1.0f);
    // A sector is convex up to half a turn; a larger one is drawn as two that share an edge.
    for (float from = 0; from < fraction; from += 0.5f) {
        const float to = std::min(fraction, from + 0.5f);
        // Each sector gets its share of the full ellipse's segments: at radius 60, with 30 in all,
        // half a turn gets 15 and a quarter 7.
        const int n = std::max(2, static_cast<int>(Segments(rx, ry) * (to - from)));
        // The outline starts at the centre and then follows the arc; FillConvex closes it back to
        // the centre.
        ring_.assign(1, c);
        for (int i = 0; i <= n; ++i) {
            // Screen y grows downwards, so a growing angle from -90 degrees turns clockwise.
            const float a = kTau * (from + (to - from) * i / n - 0.25f);
            ring_.push_back({c.x + rx * std::cos(a), c.y + ry * std::sin(a)});
        }
        FillConvex(ring_, color);
    }
}

void Painter::Outline(std::span<const PixelPoint> points, Color color) {
    if (fingerprinting_) {
        FoldBytes(points.data(), points.size_bytes());
        Folded(color);
        return;
    }
    if (points.size() < 2 || !Drawable(points) || !UseColour(color))
        return;
    std::vector<SDL_FPoint> line;
    line.reserve(points.size() + 1);
    for (const auto& p : points)
        line.push_back({p.x, p.y});
    // SDL joins consecutive points only, so the first is repeated to close the loop.
    line.push_back(line.front());
    Sdl().RenderDrawLinesF(renderer_, line.data(), static_cast<int>(line.size()));
}

void Painter::DrawTexture(SDL_Texture* texture, PixelRect r, Color color) {
    // This folds the texture's address, not its pixels; changed contents show up only if the
    // caller reports them through NoteContent.
    if (Folded(texture, r, color))
        return;
    const PixelPoint corners[] = {{r.x, r.y}, {r.x + r.w, r.y + r.h}};
    if (!texture || color.a <= 0 || r.w <= 0 || r.h <= 0 || !Drawable(corners))
        return;
    const SDL_Color c = ToSdl(color);
    // The texture keeps its modulation between draws, so both are set every time, even for plain
    // white.
    Sdl().SetTextureColorMod(texture, c.r, c.g, c.b);
    Sdl().SetTextureAlphaMod(texture, c.a);
    const SDL_FRect dst{r.x, r.y, r.w, r.h};
    Sdl().RenderCopyF(renderer_, texture, nullptr, &dst);
}

}  // namespace engine
