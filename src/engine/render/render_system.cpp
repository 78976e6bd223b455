/*
 * Draws a frame into whichever target is in force and keeps the lists of renderers, cameras and
 * overlays that go into it. Each frame OnRender picks the target, DrawInto draws the active
 * cameras and then the overlays, WriteCaptures reads the pixels back if they are wanted, and the
 * target is presented last. DrawCamera culls and sorts the registered renderers, then writes the
 * sorted order back into the shared list, so the next camera or frame usually has nothing to sort.
 * The lists hold plain pointers, so renderers and cameras must be removed before they die.
 */
#include "engine/render/render_system.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <algorithm>
#include <cmath>
#include <system_error>

#include "engine/log.h"
#include "engine/render/camera.h"
#include "engine/render/graphics.h"
#include "engine/render/renderer.h"
#include "engine/render/sorting_layer.h"
#include "engine/screen.h"
#include "engine/window.h"

namespace engine {
namespace {

constexpr float kDegToRad = 3.14159265358979f / 180.0f;

// Both cache lines of an object's start, where its hot fields are.
inline void Prefetch(const void* p) {
    __builtin_prefetch(p);
    __builtin_prefetch(static_cast<const char*>(p) + 64);
}

// The world depth alone: the same sum as Transform::position's, without the
// rest of the matrix.
float WorldZ(const Transform& t) {
    float z = t.localPosition().z;
    for (const Transform* p = t.parent(); p; p = p->parent()) z += p->localPosition().z;
    return z;
}

// Touching edges count as overlapping, so bounds of zero width or height are still drawn: a box
// ending at x = 1 overlaps a view starting at x = 1.
bool Overlaps(const Rect& a, const Rect& b) {
    return a.x <= b.x + b.width && b.x <= a.x + a.width && a.y <= b.y + b.height &&
           b.y <= a.y + a.height;
}

}  // namespace

RenderSystem::RenderSystem() = default;
RenderSystem::~RenderSystem() = default;

bool RenderSystem::UseOffscreenTarget(int width, int height, std::string* error) {
    auto t = RenderTarget::Offscreen(width, height, error);
    // On failure the earlier offscreen target and the screen size stay as they were.
    if (!t) return false;
    offscreen_ = std::move(t);
    Screen::SetSize(width, height);
    return true;
}

void RenderSystem::ReleaseOffscreenTarget() {
    offscreen_.reset();
}

RenderTarget* RenderSystem::target() const {
    if (offscreen_) return offscreen_.get();
    if (Engine* e = Engine::TryCurrent())
        if (auto* w = e->FindSystem<Window>()) return w->renderTarget();
    return nullptr;
}

void RenderSystem::AddRenderer(Renderer* r) {
    if (std::find(renderers_.begin(), renderers_.end(), r) != renderers_.end()) return;
    // Sequence 0 means "not numbered yet". A renderer taken out and added again keeps its number,
    // and with it its place among renderers that otherwise tie.
    if (r->sequence() == 0) r->SetSequence(nextSequence_++);
    renderers_.push_back(r);
}

void RenderSystem::RemoveRenderer(Renderer* r) {
    // Erasing keeps the order of the others, so a list already in drawing order stays in it.
    std::erase(renderers_, r);
}

void RenderSystem::AddCamera(Camera* c) {
    if (std::find(cameras_.begin(), cameras_.end(), c) == cameras_.end()) cameras_.push_back(c);
}

void RenderSystem::RemoveCamera(Camera* c) {
    std::erase(cameras_, c);
}

std::vector<Camera*> RenderSystem::cameras() const {
    std::vector<Camera*> out;
    ActiveCameras(out);
    return out;
}

void RenderSystem::ActiveCameras(std::vector<Camera*>& out) const {
    out.clear();
    for (Camera* c : cameras_)
        if (c->isActiveAndEnabled()) out.push_back(c);
    // Stable, so cameras of equal depth draw in the order they were added.
    std::stable_sort(out.begin(), out.end(),
                     [](const Camera* a, const Camera* b) { return a->depth() < b->depth(); });
}

int RenderSystem::AddOverlay(int order, std::function<void()> draw) {
    // Ids count up and are not handed out again, so removing an overlay twice cannot hit a newer
    // one.
    int id = nextOverlayId_++;
    overlays_.push_back({id, order, std::move(draw)});
    std::stable_sort(overlays_.begin(), overlays_.end(),
                     [](const Overlay& a, const Overlay& b) { return a.order < b.order; });
    return id;
}

void RenderSystem::RemoveOverlay(int id) {
    std::erase_if(overlays_, [id](const Overlay& o) { return o.id == id; });
}

void RenderSystem::RequestCapture(std::filesystem::path path) {
    captures_.push_back(std::move(path));
}

void RenderSystem::OnRender() {
    RenderTarget* t = target();
    lastFramePresented_ = false;
    if (t) {
        // A frame may be skipped only when nobody needs its pixels: no screenshot waiting, no copy
        // to keep, no redraw asked for.
        bool mayskip =
            !t->isOffscreen() && captures_.empty() && !keepLastFrame_ && !redrawRequested_;
        // Cleared before drawing, so a redraw requested by something drawn in this frame still
        // counts for the next.
        redrawRequested_ = false;
        if (!DrawInto(*t, mayskip)) return;
        // Read before Present, since a back buffer's contents cannot be relied on once it has been
        // shown.
        WriteCaptures(*t);
        t->Present();
        lastFramePresented_ = true;
        return;
    }
    if (captures_.empty()) return;
    // Headless: draw this one frame offscreen so the picture can be written.
    std::string error;
    auto temp = RenderTarget::Offscreen(Screen::width(), Screen::height(), &error);
    if (!temp) {
        Log::Errorf("screenshot: cannot make a drawing surface: {}", error);
        // The requests are dropped, or the same failure would be logged again every frame.
        captures_.clear();
        return;
    }
    DrawInto(*temp);
    WriteCaptures(*temp);
}

bool RenderSystem::DrawFrame() {
    RenderTarget* t = target();
    if (!t) return false;
    DrawInto(*t);
    WriteCaptures(*t);
    // What was drawn here was never shown: the next frame is presented whatever it holds.
    redrawRequested_ = true;
    return true;
}

bool RenderSystem::DrawInto(RenderTarget& target, bool skipIfUnchanged) {
    target.PrepareFrame();
    int w = target.width(), h = target.height();
    // A target without area leaves the screen at its last usable size.
    if (w > 0 && h > 0 && (w != Screen::width() || h != Screen::height())) Screen::SetSize(w, h);
    renderersDrawn_ = 0;
    Graphics::Begin(target);
    // The frame's lists live in members so a frame allocates nothing; a
    // frame drawn from inside an overlay takes fresh ones.
    std::vector<Camera*> ownCams;
    std::vector<Overlay> ownOverlays;
    // Remembers whether an outer frame is under way. The flag is put back to this value at the
    // end, so the outer frame stays marked after an inner one finishes.
    const bool nested = drawing_;
    drawing_ = true;
    auto& cams = nested ? ownCams : frameCameras_;
    ActiveCameras(cams);
    // A first camera that fills the whole screen clears it anyway.
    bool covered = !cams.empty() && cams.front()->clearFlags() == CameraClearFlags::SolidColor &&
                   cams.front()->rect() == Rect{0, 0, 1, 1};
    if (!covered) Graphics::ClearDevice(clearColor_);
    for (Camera* c : cams) DrawCamera(*c, target);
    // Overlays may add or remove overlays while drawing; walk a snapshot.
    auto& overlays = nested ? ownOverlays : frameOverlays_;
    overlays.assign(overlays_.begin(), overlays_.end());
    for (auto& o : overlays)
        if (o.draw) o.draw();
    // Frees the copied callbacks, and whatever they hold, while the vector keeps its storage.
    overlays.clear();
    drawing_ = nested;
    Graphics::Flush();
    batches_ = Graphics::batchCount();
    return Graphics::End(skipIfUnchanged);
}

// Remembers in the renderer the objects walked last time, from its own up to the group's holder or
// the root. While the epoch matches and those parents are unchanged, the answer is reused without
// searching components.
SortingGroup* RenderSystem::FindGroup(Renderer& r, GameObject*& holder) {
    auto& last = r.groupLookup_;
    if (last.epoch == SortingGroup::epoch()) {
        // The objects read are the ones the walk reads anyway; their
        // component lists, spread over the heap, are left alone.
        GameObject* o = r.gameObject();
        bool same = o == last.chain[0];
        for (int k = 1; same && k < last.depth; ++k) {
            // At the root this becomes null, which matches no remembered object, so the loop ends
            // before null is followed.
            o = o->parent();
            same = o == last.chain[k];
        }
        // The chain stops at the holder, so `o` is the holder here. A group disabled since then
        // falls through to the full walk, which may find another further up.
        if (same && last.group && last.group->enabled()) {
            holder = o;
            return last.group;
        }
        // "No group" holds only if the chain still ends at a root; a new parent above it could
        // carry one.
        if (same && !last.group && !o->parent()) return nullptr;
    }
    last.epoch = SortingGroup::epoch();
    last.depth = 0;
    last.group = nullptr;
    for (GameObject* o = r.gameObject(); o; o = o->parent()) {
        if (last.depth == Renderer::GroupLookup::kMaxDepth) {
            last.epoch = 0;  // too deep to remember: walked every frame
        } else {
            last.chain[last.depth++] = o;
        }
        auto* g = o->GetComponent<SortingGroup>();
        if (g && g->enabled()) {
            last.group = g;
            holder = o;
            return g;
        }
    }
    return nullptr;
}

void RenderSystem::DrawCamera(Camera& camera, RenderTarget& target) {
    const float H = static_cast<float>(target.height());
    Rect px = camera.pixelRect();
    // Camera rectangles count y upward and the device counts it downward: with H = 600, a camera
    // at y = 0 and 300 high starts at device row 300.
    Rect device{std::round(px.x), std::round(H - (px.y + px.height)), std::round(px.width),
                std::round(px.height)};
    if (device.width <= 0 || device.height <= 0) return;
    Graphics::SetDeviceClip(&device);
    if (camera.clearFlags() == CameraClearFlags::SolidColor)
        Graphics::FillDeviceRect(device, camera.backgroundColor());

    RenderContext ctx;
    ctx.camera = &camera;
    // orthographicSize is half the visible height: 720 pixels at size 5 give 72 pixels per unit.
    ctx.pixelsPerUnit = device.height / (2.0f * camera.orthographicSize());
    Vector3 p = camera.transform().position();
    float theta = camera.transform().rotation() * kDegToRad;
    float c = std::cos(theta), s = std::sin(theta), k = ctx.pixelsPerUnit;
    float cx = device.x + device.width * 0.5f, cy = device.y + device.height * 0.5f;
    auto& m = ctx.worldToDevice;
    // The camera's inverse rotation, scaled, with y flipped. The translation then puts the
    // camera's position at the centre of its rectangle. Unrotated at (2, 0) with k = 72, the point
    // (3, 1) lands 72 pixels right of the centre and 72 above it.
    m.a = k * c;
    m.c = k * s;
    m.b = k * s;
    m.d = -k * c;
    m.tx = cx - m.a * p.x - m.c * p.y;
    m.ty = cy - m.b * p.x - m.d * p.y;
    ctx.viewWorld = camera.worldBounds();

    const uint32_t mask = camera.cullingMask();
    items_.clear();
    const size_t count = renderers_.size();
    for (size_t i = 0; i < count; ++i) {
        // The walk chases pointers into renderers and objects spread over the
        // heap, which the frame's rasterising has pushed out of the caches:
        // ask for those of a few renderers ahead while this one is looked at.
        if (i + 8 < count) Prefetch(renderers_[i + 8]);
        if (i + 4 < count) Prefetch(renderers_[i + 4]->gameObject());
        Renderer* rend = renderers_[i];
        if (!rend->isActiveAndEnabled()) continue;
        int layer = rend->gameObject()->layer();
        // The range is tested first because shifting a 32-bit value by 32 or more, or by a
        // negative amount, is undefined.
        if (layer < 0 || layer > 31 || !(mask & (1u << layer))) continue;
        Rect bounds;
        // A renderer that reports no bounds is not culled.
        if (rend->WorldBounds(bounds) && !Overlaps(bounds, ctx.viewWorld)) continue;
        Item it{};
        it.renderer = rend;
        it.slot = i;
        it.innerLayer = rend->sortingLayerValue();
        it.innerOrder = rend->sortingOrder();
        it.outerLayer = it.innerLayer;
        it.outerOrder = it.innerOrder;
        it.z = WorldZ(rend->transform());
        it.sequence = rend->sequence();
        it.unitZ = it.z;
        it.unitSequence = it.sequence;
        GameObject* holder = nullptr;
        if (SortingGroup* g = FindGroup(*rend, holder)) {
            // Groups draw numbers from the same counter as renderers, so a group and a lone
            // renderer never tie on age.
            if (g->sequence() == 0) g->SetSequence(nextSequence_++);
            it.outerLayer = g->sortingLayerValue();
            it.outerOrder = g->sortingOrder();
            it.unitZ = WorldZ(holder->transform());
            it.unitSequence = g->sequence();
        }
        items_.push_back(it);
    }
    auto drawnBefore = [](const Item& a, const Item& b) {
        // Greater z is farther away and draws first; among equals the lower sequence does.
        // Sequences are unique, so no two items compare equal and std::sort gives one definite
        // result.
        if (a.outerLayer != b.outerLayer) return a.outerLayer < b.outerLayer;
        if (a.outerOrder != b.outerOrder) return a.outerOrder < b.outerOrder;
        // A group sorts as one unit by its own depth and age, so its
        // renderers stay together; a lone renderer is a unit of its own.
        if (a.unitZ != b.unitZ) return a.unitZ > b.unitZ;
        if (a.unitSequence != b.unitSequence) return a.unitSequence < b.unitSequence;
        if (a.innerLayer != b.innerLayer) return a.innerLayer < b.innerLayer;
        if (a.innerOrder != b.innerOrder) return a.innerOrder < b.innerOrder;
        if (a.z != b.z) return a.z > b.z;
        return a.sequence < b.sequence;
    };
    // The order is total and the same for every camera, so the list is kept
    // in the last order drawn: a frame like the last finds it sorted.
    if (!std::is_sorted(items_.begin(), items_.end(), drawnBefore)) {
        std::sort(items_.begin(), items_.end(), drawnBefore);
        // Only the slots of visible renderers are refilled, so culled ones keep their places. If
        // the sorted items came from slots 5, 0 and 2, they go back into 0, 2 and 5 in that order,
        // with none lost or doubled.
        slots_.clear();
        for (const Item& it : items_) slots_.push_back(it.slot);
        std::sort(slots_.begin(), slots_.end());
        for (size_t k = 0; k < items_.size(); ++k) renderers_[slots_[k]] = items_[k].renderer;
    }
    for (auto& it : items_) {
        // Render must not start another frame, which would refill items_ during this walk.
        // Overlays can, since they run after the cameras.
        it.renderer->Render(ctx);
        ++renderersDrawn_;
    }
    // Lifts the camera's clip so that the next camera's tests and the overlays start from the
    // whole screen.
    Graphics::SetDeviceClip(nullptr);
}

void RenderSystem::WriteCaptures(RenderTarget& target) {
    if (captures_.empty() && !keepLastFrame_) return;
    SurfacePtr frame = target.ReadPixels();
    if (!frame) {
        Log::Errorf("screenshot: cannot read the frame: {}", SDL_GetError());
        captures_.clear();
        return;
    }
    auto captures = std::move(captures_);
    // A moved-from vector has no guaranteed contents, so it is emptied explicitly.
    captures_.clear();
    for (auto& path : captures) {
        std::string error;
        // A path that fails is logged and the remaining ones are still written.
        if (!SavePng(frame.get(), path, &error))
            Log::Errorf("screenshot: cannot write {}: {}", path.string(), error);
    }
    // Moved last, because the PNGs above are written from the same surface. This replaces the
    // picture lastFrame() gave before.
    if (keepLastFrame_) lastFrame_ = std::move(frame);
}

bool SavePng(SDL_Surface* surface, const std::filesystem::path& path, std::string* error) {
    if (!surface) {
        if (error) *error = "no picture";
        return false;
    }
    std::filesystem::path tmp = path;
    // Appended to the full name, so shot.png is first written as shot.png.tmp in the same folder,
    // where a rename need not copy data.
    tmp += ".tmp";
    if (IMG_SavePNG(surface, tmp.string().c_str()) != 0) {
        if (error) *error = IMG_GetError();
        std::error_code ec;
        std::filesystem::remove(tmp, ec);
        return false;
    }
    std::error_code ec;
    std::filesystem::rename(tmp, path, ec);
    if (ec) {
        // The message is taken before remove reuses `ec` and overwrites the reason.
        if (error) *error = ec.message();
        std::filesystem::remove(tmp, ec);
        return false;
    }
    return true;
}

}  // namespace engine
