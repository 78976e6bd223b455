/*
 * Builds a closed band of quads through the way points found beside the strip and hands it to the
 * MeshRenderer each frame. The way points are collected on enabling, or in a later frame while
 * none are known. Update moves the scroll position and then rebuilds the vertices, texture
 * coordinates and triangles, all sized from the same point count.
 */
#include "vehicles/chain.h"

#include "engine/render/mesh_renderer.h"
#include "engine/time.h"
#include "vehicles/chain_way_point.h"

namespace game {

void Chain::CollectWayPoints() {
    chainWayPoints.clear();
    engine::GameObject* parent = gameObject()->parent();
    if (!parent) parent = gameObject();
    for (ChainWayPoint* p : parent->GetComponentsInChildren<ChainWayPoint>())
        chainWayPoints.emplace_back(p);
    // The repeated first way point closes the loop: its points are added once more at the end.
    if (!chainWayPoints.empty()) chainWayPoints.push_back(chainWayPoints.front());
}

int Chain::PointCount() const {
    int n = 0;
    // Way points that have gone are skipped here and in Rebuild alike, so the count matches the
    // points written.
    for (const auto& p : chainWayPoints)
        if (p) n += static_cast<int>(p->pointAngles.size());
    return n;
}

void Chain::OnEnable() {
    CollectWayPoints();
    int n = PointCount();
    if (vertices.empty()) vertices.resize(2 * n);
    if (uvs.empty()) uvs.resize(2 * n);
    if (indices.empty()) indices.resize(6 * n);
}

void Chain::Update() {
    engine::Vector3 p = transform().position();
    transform().SetPosition({p.x, p.y, -0.5f});
    offset -= size * wheelSpeed * engine::Time::deltaTime();
    if (chainWayPoints.empty()) CollectWayPoints();
    Rebuild();
}

void Chain::Rebuild() {
    const int n = PointCount();
    // The point count can change (a way point gone or edited): the buffers
    // follow it, so no write runs past their end.
    if (static_cast<int>(vertices.size()) != 2 * n) vertices.assign(2 * n, {});
    if (static_cast<int>(uvs.size()) != 2 * n) uvs.assign(2 * n, {});
    if (static_cast<int>(indices.size()) != 6 * n) indices.assign(6 * n, 0);

    // s is the index of the current way point's first strip point. With 2 and 3 angles, and the
    // first way point repeated, n is 2 + 3 + 2 = 7: inner points take 0 to 6, outer points 7 to
    // 13.
    int s = 0;
    for (const auto& wayPoint : chainWayPoints) {
        if (!wayPoint) continue;
        const int count = static_cast<int>(wayPoint->pointAngles.size());
        for (int j = 0; j < count; ++j) {
            const int f = s + j;
            vertices[f] = wayPoint->GetInnerCoordinates(j);
            vertices[n + f] = wayPoint->GetOuterCoordinates(j, size);
            if (f == 0) {
                uvs[0] = {-size * offset, 0};
                uvs[n] = {-size * offset, 1};
            } else {
                // Texture length is measured along the outer edge, and the inner point takes the
                // same u, so the pattern runs straight across the band.
                engine::Vector3 d3 = vertices[n + f] - vertices[n + f - 1];
                float d = engine::Vector2(d3.x, d3.y).Magnitude();
                uvs[f] = {uvs[f - 1].x + d * tiling, 0};
                uvs[n + f] = {uvs[f].x, 1};
            }
        }
        s += count;
    }
    // n points make n - 1 quads, so the last six indices stay 0 and draw nothing.
    for (int j = 1; j < n; ++j) {
        int* t = &indices[6 * (j - 1)];
        t[0] = j - 1;
        t[1] = n + j - 1;
        t[2] = j;
        t[3] = n + j - 1;
        t[4] = n + j;
        t[5] = j;
    }

    auto* renderer = GetComponent<engine::MeshRenderer>();
    if (!renderer) return;
    engine::Mesh& mesh = renderer->mesh();
    mesh.Clear();
    mesh.SetVertices(vertices);
    mesh.SetTriangles(indices);
    mesh.SetUVs(uvs);
}

void Chain::Flip() {
    if (chainWayPoints.empty()) return;
    // Stops before the last entry, which is the first way point again; mirroring it twice would
    // undo the flip.
    for (size_t i = 0; i + 1 < chainWayPoints.size(); ++i) {
        ChainWayPoint* p = chainWayPoints[i].get();
        if (!p) continue;
        engine::Vector3 pos = p->transform().localPosition();
        p->transform().SetLocalPosition({-pos.x, pos.y, pos.z});
        for (float& a : p->pointAngles) a = -a;
    }
}

}  // namespace game
