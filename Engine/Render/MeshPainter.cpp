/*
 * Paints discs, boxes and flat quads as filled 2D polygons, without a depth buffer. Each shape's
 * points go through the world matrix and then Project, and if one of them is not visible the whole
 * shape is dropped, not clipped. Faces decides which sides of discs and boxes to show. Overlap
 * within a coin is settled by painting order, its rim first and the face over it.
 */
#include "Engine/Render/MeshPainter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine {
namespace {

constexpr float kTau = 2 * std::numbers::pi_v<float>;
// kSideShade darkens the coin's side band, kRimShade the thin line drawn round its face.
constexpr float kSideShade = 0.62f;
constexpr float kRimShade = 0.42f;
// Where the light comes from: above, a little to the right and towards the viewer, so tops are
// brightest and the fronts of the stacks read apart from their sides.
const Vector3 kLight = Vector3{0.3f, 1.0f, -0.5f}.Normalized();

// The corner indices run round the edge of the face, so 0 and 2 are opposite. DrawBox relies on
// this for the face's centre and for a quad that does not cross itself.
struct BoxFace {
    std::array<int, 4> corners;
    Vector3 normal;
};

// Corner i of the unit box has x, y, z = bit 0, 1, 2 of i (0 -> -0.5, 1 -> +0.5).
constexpr std::array<BoxFace, 6> kBoxFaces{{
    {{0, 2, 6, 4}, {-1, 0, 0}},
    {{1, 3, 7, 5}, {1, 0, 0}},
    {{0, 1, 5, 4}, {0, -1, 0}},
    {{2, 3, 7, 6}, {0, 1, 0}},
    {{0, 1, 3, 2}, {0, 0, -1}},
    {{4, 5, 7, 6}, {0, 0, 1}},
}};

// The outline of a coin seen from any side: the convex hull of both its rims (monotone chain).
void ConvexHull(std::vector<PixelPoint>& points, std::vector<PixelPoint>& hull) {
    std::sort(points.begin(), points.end(), [](const PixelPoint& a, const PixelPoint& b) {
        return a.x < b.x || (a.x == b.x && a.y < b.y);
    });
    auto turn = [](const PixelPoint& o, const PixelPoint& a, const PixelPoint& b) {
        return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
    };
    // The two passes write at most 2n - 1 points. The input must hold at least one point, since
    // size() - 1 would wrap; DrawDisc passes 24 or more.
    hull.assign(2 * points.size(), {});
    size_t k = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        // A turn of zero or less drops the middle point, which also removes duplicates and points
        // along a straight edge.
        while (k >= 2 && turn(hull[k - 2], hull[k - 1], points[i]) <= 0)
            --k;
        hull[k++] = points[i];
    }
    // The way back builds the other side of the hull; `lower` stops it from removing points of the
    // finished first side.
    for (size_t i = points.size() - 1, lower = k + 1; i > 0; --i) {
        while (k >= lower && turn(hull[k - 2], hull[k - 1], points[i - 1]) <= 0)
            --k;
        hull[k++] = points[i - 1];
    }
    // The second pass ends on the starting point again, so the last entry is dropped: a square
    // leaves k = 5 and four corners.
    hull.resize(k > 1 ? k - 1 : k);
}

Vector3 BoxCorner(int i) {
    return {(i & 1) ? 0.5f : -0.5f, (i & 2) ? 0.5f : -0.5f, (i & 4) ? 0.5f : -0.5f};
}

}  // namespace

void MeshPainter::Draw(MeshShape shape, const Matrix4& toWorld, Color color) {
    switch (shape) {
        case MeshShape::Disc:
            DrawDisc(toWorld, color);
            break;
        case MeshShape::Box:
            DrawBox(toWorld, color);
            break;
        case MeshShape::Quad:
            DrawQuad(toWorld, color);
            break;
    }
}

// Flips y from upwards to downwards. On false, `out` is left as it was.
bool MeshPainter::Project(Vector3 world, PixelPoint& out) const {
    const Vector3 s = projector_.ToScreen(world);
    if (!projector_.Visible(s.z))
        return false;
    out = {s.x, projector_.screenHeight() - s.y};
    return true;
}

// An orthographic camera looks along one direction everywhere, while a perspective one needs the
// line from the face to the camera. Just the sign counts, so the normal need not have unit length;
// a face seen edge-on counts as turned away.
bool MeshPainter::Faces(Vector3 outwardNormal, Vector3 pointOnFace) const {
    const Vector3 toCamera = projector_.orthographic() ? -projector_.forward()
                                                       : projector_.cameraPosition() - pointOnFace;
    return Vector3::Dot(outwardNormal, toCamera) > 0;
}

void MeshPainter::DrawDisc(const Matrix4& toWorld, Color color) {
    const Vector3 centre = toWorld.MultiplyPoint({0, 0, 0});
    // Half-axes of the transformed coin: ax and az span the rim, ay reaches from the middle to the
    // top face. Taking them from the matrix lets tilted and unevenly scaled coins work.
    const Vector3 ax = toWorld.MultiplyVector({0.5f, 0, 0});
    const Vector3 ay = toWorld.MultiplyVector({0, 0.5f, 0});
    const Vector3 az = toWorld.MultiplyVector({0, 0, 0.5f});
    const float depth = projector_.ToView(centre).z;
    if (!projector_.Visible(depth))
        return;
    const float radiusPixels = std::max(ax.Length(), az.Length()) * projector_.PixelsPerUnit(depth);
    // One segment for every two pixels of radius, within limits: 60 pixels give 30 segments, 20
    // pixels still give 12.
    const int n = std::clamp(static_cast<int>(radiusPixels / 2), 12, 48);
    top_.resize(n);
    bottom_.resize(n);
    for (int i = 0; i < n; ++i) {
        const float a = kTau * i / n;
        const Vector3 rim = ax * std::cos(a) + az * std::sin(a);
        if (!Project(centre + ay + rim, top_[i]) || !Project(centre - ay + rim, bottom_[i]))
            return;
    }
    const bool topFacesCamera = Faces(ay, centre + ay);
    const auto& face = topFacesCamera ? top_ : bottom_;
    // A coin whose half-thickness is a quarter of a pixel or less shows no side, so the hull is
    // skipped.
    if (ay.Length() * projector_.PixelsPerUnit(depth) > 0.25f) {
        // The rim: the whole coin's outline in the darker side colour, the face then on top.
        rims_.assign(top_.begin(), top_.end());
        rims_.insert(rims_.end(), bottom_.begin(), bottom_.end());
        ConvexHull(rims_, hull_);
        painter_.FillConvex(hull_, Shade(color, kSideShade));
    }
    painter_.FillConvex(face, color);
    painter_.Outline(face, Shade(color, kRimShade));
}

void MeshPainter::DrawBox(const Matrix4& toWorld, Color color) {
    std::array<Vector3, 8> world;
    std::array<PixelPoint, 8> screen;
    for (int i = 0; i < 8; ++i) {
        world[i] = toWorld.MultiplyPoint(BoxCorner(i));
        if (!Project(world[i], screen[i]))
            return;
    }
    const Vector3 centre = toWorld.MultiplyPoint({0, 0, 0});
    // The visible faces of a box do not overlap on screen, so they need no sorting.
    for (const BoxFace& face : kBoxFaces) {
        const Vector3 a = world[face.corners[0]];
        const Vector3 faceCentre = (a + world[face.corners[2]]) * 0.5f;
        Vector3 normal =
            Vector3::Cross(world[face.corners[1]] - a, world[face.corners[3]] - a).Normalized();
        // Mirrored or squashed boxes flip the cross product; the outside is away from the centre.
        if (Vector3::Dot(normal, faceCentre - centre) < 0)
            normal = -normal;
        if (!Faces(normal, faceCentre))
            continue;
        // Faces turned from the light keep half their colour. An upright box gets about 0.93 on
        // its top and 0.72 on the side towards negative z.
        const float light = 0.5f + 0.5f * std::max(0.0f, Vector3::Dot(normal, kLight));
        const PixelPoint quad[] = {screen[face.corners[0]], screen[face.corners[1]],
                                   screen[face.corners[2]], screen[face.corners[3]]};
        painter_.FillConvex(quad, Shade(color, light));
    }
}

// The quad lies flat in its local xz plane. It has no facing test or shading, so it shows from
// both sides in its plain colour.
void MeshPainter::DrawQuad(const Matrix4& toWorld, Color color) {
    const Vector3 local[] = {
        {-0.5f, 0, -0.5f}, {0.5f, 0, -0.5f}, {0.5f, 0, 0.5f}, {-0.5f, 0, 0.5f}};
    PixelPoint quad[4];
    for (int i = 0; i < 4; ++i)
        if (!Project(toWorld.MultiplyPoint(local[i]), quad[i]))
            return;
    painter_.FillConvex(quad, color);
}

}  // namespace engine
