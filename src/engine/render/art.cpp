/*
 * Draws sprites from JSON lists of vector shapes. Load fills one shared library with palette
 * colours, the outline style and the sprite descriptions, and the lookups call it themselves when
 * nothing has been loaded yet. GetSprite takes a description through the disk cache or Rasterize
 * to a surface, then to a texture and a sprite that stays in the library. During drawing, Builder
 * walks the nested shapes, hands matrix and opacity down, flattens circles, rectangles and
 * polygons into contours in canvas pixels and paints them. Colours are looked up by name at that
 * moment, so the palette has to be in place before the first drawing.
 */
#include "engine/render/art.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <set>

#include "engine/disk_cache.h"
#include "engine/files.h"
#include "engine/log.h"
#include "engine/render/detail/vector_raster.h"

namespace engine {
namespace {

using detail::Canvas;
using detail::Contour;
using detail::Paint;
using nlohmann::json;

constexpr float kPi = 3.14159265358979f;
// Bounds a description's size in AddSprite and Rasterize and the size read back from a cached
// image. The error texts there spell out 2048, so they have to change along with it.
constexpr int kMaxSide = 2048;
constexpr int kMaxDepth = 16;

struct Entry {
    json description;
    // Null until GetSprite first draws the description; AddSprite puts null back when it replaces
    // one.
    std::shared_ptr<Sprite> sprite;
};

struct Library {
    bool loaded = false;
    // std::less<> lets find() take a string_view without building a std::string for the lookup.
    std::map<std::string, Color, std::less<>> palette;
    Color outlineColor{0.12f, 0.14f, 0.19f, 1};
    float outlineWidth = 3;
    std::map<std::string, Entry, std::less<>> sprites;
    std::set<std::string, std::less<>> reportedMissing;
};

// A function-local static is built on the first call, so the library can be used even while other
// globals are being initialised.
Library& Lib() {
    static Library lib;
    return lib;
}

// 2D affine map in art pixels: (a c tx; b d ty).
struct M {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    Vector2 operator()(Vector2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // The right operand acts first: (m * o)(p) equals m(o(p)). That is why a child's own matrix
    // goes on the right of its parent's.
    M operator*(const M& o) const {
        return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
                b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
    }
    // The square root of the area factor, one number for lengths that can't be stretched by axis,
    // such as stroke widths. Scaling by 2 and 8 gives sqrt(16) = 4; rotation and mirroring leave
    // it alone.
    float scale() const { return std::sqrt(std::fabs(a * d - b * c)); }
};

M Translate(Vector2 v) {
    return {1, 0, 0, 1, v.x, v.y};
}

// Takes [x, y], or a single number for both, so "scale": 2 means (2, 2). Anything else leaves out
// untouched, which is how callers keep the default they set beforehand.
bool ReadVec(const json& j, Vector2& out) {
    if (j.is_array() && j.size() == 2 && j[0].is_number() && j[1].is_number()) {
        out = {j[0].get<float>(), j[1].get<float>()};
        return true;
    }
    if (j.is_number()) {
        out = {j.get<float>(), j.get<float>()};
        return true;
    }
    return false;
}

int Hex(char ch) {
    if (ch >= '0' && ch <= '9') return ch - '0';
    if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
    return -1;
}

class Builder {
  public:
    Builder(Canvas& canvas, std::string name) : canvas_(canvas), name_(std::move(name)) {}

    void Shapes(const json& shapes, const M& m, float opacity, int depth) {
        if (!shapes.is_array()) {
            Problem("\"shapes\" must be a list");
            return;
        }
        for (const auto& s : shapes) Shape(s, m, opacity, depth);
    }
    bool problems() const { return problems_; }

  private:
    // Logs and carries on: a faulty shape is left out while its siblings are still drawn.
    void Problem(const std::string& what) {
        problems_ = true;
        Log::Warningf("art {}: {}", name_, what);
    }

    // Applies to every kind of shape, not just groups. Read from the right: the pivot moves to the
    // origin, then scale, rotation, the move back and the offset. With pivot (10, 0) and scale 2,
    // x = 12 becomes 2, 4 and then 14, while the pivot itself stays at 10.
    M GroupMatrix(const json& s, const M& m) {
        Vector2 offset, pivot, scale{1, 1};
        if (s.contains("offset")) ReadVec(s["offset"], offset);
        if (s.contains("pivot")) ReadVec(s["pivot"], pivot);
        if (s.contains("scale")) ReadVec(s["scale"], scale);
        float rot = s.value("rotate", 0.0f) * kPi / 180.0f;
        float c = std::cos(rot), sn = std::sin(rot);
        // Clockwise on screen for positive angles, since y runs down.
        M r{c, sn, -sn, c, 0, 0};
        M sc{scale.x, 0, 0, scale.y, 0, 0};
        return m * Translate(offset) * Translate(pivot) * r * sc * Translate(-pivot);
    }

    std::optional<Paint> ReadPaint(const json& j, const M& m) {
        Paint p;
        if (j.is_string()) {
            auto c = Art::ParseColor(j.get<std::string>());
            if (!c) {
                Problem("unknown colour \"" + j.get<std::string>() + "\"");
                return std::nullopt;
            }
            p.color = *c;
            return p;
        }
        if (j.is_object() && j.contains("linear")) {
            const json& g = j["linear"];
            Vector2 from, to;
            if (!ReadVec(g.value("from", json()), from) || !ReadVec(g.value("to", json()), to)) {
                Problem("a linear gradient needs \"from\" and \"to\"");
                return std::nullopt;
            }
            p.gradient = true;
            // The ends go through the same matrix as the contours, so the gradient moves, turns
            // and scales with its shape.
            p.from = m(from);
            p.to = m(to);
            for (const auto& stop : g.value("stops", json::array())) {
                if (!stop.is_array() || stop.size() != 2 || !stop[0].is_number() ||
                    !stop[1].is_string()) {
                    Problem("a gradient stop is [position, colour]");
                    return std::nullopt;
                }
                auto c = Art::ParseColor(stop[1].get<std::string>());
                if (!c) {
                    Problem("unknown colour \"" + stop[1].get<std::string>() + "\"");
                    return std::nullopt;
                }
                p.stops.push_back({stop[0].get<float>(), *c});
            }
            if (p.stops.empty()) {
                Problem("a gradient needs stops");
                return std::nullopt;
            }
            // Stable, so two stops at the same position keep the order in which they were written.
            std::stable_sort(p.stops.begin(), p.stops.end(),
                             [](const auto& x, const auto& y) { return x.t < y.t; });
            return p;
        }
        Problem("a paint is a colour or {\"linear\": ...}");
        return std::nullopt;
    }

    // The number of corners follows the size on the canvas, so a small circle scaled up stays
    // round. At scale 1, radius 40 gives 60 points, radius 4 is raised from 6 to 12 and radius 200
    // is cut from 300 to 160.
    static Contour Ellipse(Vector2 c, Vector2 r, const M& m) {
        float screenR = std::max(r.x, r.y) * m.scale();
        int n = std::clamp(static_cast<int>(screenR * 1.5f), 12, 160);
        Contour out;
        for (int i = 0; i < n; ++i) {
            float a = 2 * kPi * i / n;
            out.push_back(m({c.x + r.x * std::cos(a), c.y + r.y * std::sin(a)}));
        }
        return out;
    }

    static Contour RoundedRect(float x, float y, float w, float h, float r, const M& m) {
        // Arcs on the same side must not overlap, so a 10 by 4 rectangle that asks for radius 5
        // gets 2, half its shorter side.
        r = std::clamp(r, 0.0f, std::min(w, h) * 0.5f);
        Contour out;
        if (r <= 0) {
            for (Vector2 p :
                 {Vector2{x, y}, Vector2{x + w, y}, Vector2{x + w, y + h}, Vector2{x, y + h}})
                out.push_back(m(p));
            return out;
        }
        // Steps per quarter turn. Radius 12 at scale 1 gives 9, and with both ends of each arc
        // included the contour has 4 * 10 = 40 points.
        int per = std::clamp(static_cast<int>(r * m.scale() * 0.8f), 3, 32);
        const Vector2 centres[4] = {
            {x + w - r, y + r}, {x + w - r, y + h - r}, {x + r, y + h - r}, {x + r, y + r}};
        // Goes clockwise on screen from the top of the top right corner. The order of centres has
        // to match the start angles; the straight sides come from joining the end of one arc to
        // the start of the next.
        for (int k = 0; k < 4; ++k) {
            float start = -kPi / 2 + k * kPi / 2;
            for (int i = 0; i <= per; ++i) {
                float a = start + (kPi / 2) * i / per;
                out.push_back(m({centres[k].x + r * std::cos(a), centres[k].y + r * std::sin(a)}));
            }
        }
        return out;
    }

    void Shape(const json& s, const M& parent, float opacity, int depth) {
        if (!s.is_object()) {
            Problem("a shape must be an object");
            return;
        }
        std::string type = s.value("type", "");
        // Opacity multiplies down the tree and reaches the canvas shape by shape, not once for a
        // finished group: 0.5 inside 0.5 paints at 0.25.
        float op = opacity * s.value("opacity", 1.0f);
        M m = GroupMatrix(s, parent);
        if (type == "group") {
            Shapes(s.value("shapes", json::array()), m, op, depth + 1);
            return;
        }
        if (type == "sprite") {
            std::string other = s.value("name", "");
            auto& lib = Lib();
            auto it = lib.sprites.find(other);
            if (it == lib.sprites.end()) {
                Problem("uses unknown sprite \"" + other + "\"");
                return;
            }
            // Groups raise the depth as well, so they use up the same allowance. A sprite that
            // directly contains itself is drawn at depths 0 to 15 and refused at 16, which ends
            // the recursion.
            if (depth >= kMaxDepth) {
                Problem("sprites use each other too deeply (a loop?)");
                return;
            }
            // Just the shapes are taken over. The other sprite's size, pivot and top-level opacity
            // play no part; placement and opacity come from the shape that refers to it.
            Shapes(it->second.description.value("shapes", json::array()), m, op, depth + 1);
            return;
        }
        std::vector<Contour> contours;
        // at() and get() throw on a missing key or a wrong type. Catching that here costs one
        // shape instead of the whole picture.
        try {
            if (type == "circle") {
                Vector2 c;
                ReadVec(s.at("center"), c);
                float r = s.at("radius").get<float>();
                contours.push_back(Ellipse(c, {r, r}, m));
            } else if (type == "ellipse") {
                Vector2 c, r;
                ReadVec(s.at("center"), c);
                ReadVec(s.at("radii"), r);
                contours.push_back(Ellipse(c, r, m));
            } else if (type == "rect") {
                const json& r = s.at("rect");
                if (!r.is_array() || r.size() != 4)
                    throw std::runtime_error("rect is [x, y, w, h]");
                contours.push_back(RoundedRect(r[0].get<float>(), r[1].get<float>(),
                                               r[2].get<float>(), r[3].get<float>(),
                                               s.value("radius", 0.0f), m));
            } else if (type == "polygon") {
                Contour c;
                for (const auto& p : s.at("points")) {
                    Vector2 v;
                    if (!ReadVec(p, v)) throw std::runtime_error("a point is [x, y]");
                    c.push_back(m(v));
                }
                if (c.size() < 3) throw std::runtime_error("a polygon needs 3 points");
                contours.push_back(std::move(c));
            } else {
                Problem("unknown shape type \"" + type + "\"");
                return;
            }
        } catch (const std::exception& e) {
            Problem(type + ": " + e.what());
            return;
        }
        if (s.contains("fill")) {
            // Filled before the outline so that the stroke lies on top. A bad fill colour is
            // reported by ReadPaint and the outline is still drawn.
            if (auto paint = ReadPaint(s["fill"], m)) canvas_.Fill(contours, *paint, op);
        }
        if (s.contains("outline")) {
            const json& o = s["outline"];
            auto& lib = Lib();
            Paint paint;
            paint.color = lib.outlineColor;
            // Library style unless the shape overrides it: a string changes the colour and keeps
            // the width, an object may change either, and false turns the outline off.
            float width = lib.outlineWidth;
            bool draw = true;
            if (o.is_boolean()) {
                draw = o.get<bool>();
            } else if (o.is_string()) {
                auto p = ReadPaint(o, m);
                if (!p) return;
                paint = *p;
            } else if (o.is_object()) {
                if (o.contains("color")) {
                    auto p = ReadPaint(o["color"], m);
                    if (!p) return;
                    paint = *p;
                }
                width = o.value("width", width);
            } else {
                Problem("an outline is true, a colour or {\"color\", \"width\"}");
                return;
            }
            // The contours are already in canvas pixels, so the width has to be scaled to match: 3
            // at scale 2 is stroked 6 wide.
            if (draw) canvas_.Stroke(contours, width * m.scale(), paint, op);
        }
    }

    // Held by reference, so the canvas must outlive the builder.
    Canvas& canvas_;
    std::string name_;
    bool problems_ = false;
};

// Logs the reason itself and leaves out unchanged on failure, so callers just have to note that
// something went wrong.
bool ReadFile(const std::filesystem::path& path, json& out) {
    auto text = Files::Read(path);
    if (!text) {
        Log::Warningf("art: cannot read {}", path.string());
        return false;
    }
    try {
        out = json::parse(*text);
    } catch (const json::exception& e) {
        Log::Warningf("art: {} is not valid JSON: {}", path.string(), e.what());
        return false;
    }
    return true;
}

}  // namespace

bool Art::Load() {
    return Load(Paths::AssetsDir() / "art");
}

// Adds to what the library already holds and replaces entries of the same name; Reset is what
// empties it. Failures are counted in the result but don't stop the remaining files.
bool Art::Load(const std::filesystem::path& dir) {
    auto& lib = Lib();
    // Set before any reading, because ParseColor below calls Load when the flag is unset and would
    // recurse on a palette name. It also keeps a failed load from being repeated at each lookup.
    lib.loaded = true;
    bool ok = true;
    std::error_code ec;
    json palette;
    if (ReadFile(dir / "palette.json", palette)) {
        const json colors = palette.value("colors", json::object());
        for (auto& [name, value] : colors.items()) {
            auto c = value.is_string() ? ParseColor(value.get<std::string>()) : std::nullopt;
            if (!c) {
                Log::Warningf("art palette: bad colour for \"{}\"", name);
                ok = false;
                continue;
            }
            lib.palette[name] = *c;
        }
        const json style = palette.value("style", json::object());
        if (style.contains("outlineColor") && style["outlineColor"].is_string())
            if (auto c = ParseColor(style["outlineColor"].get<std::string>()))
                lib.outlineColor = *c;
        if (style.contains("outlineWidth") && style["outlineWidth"].is_number())
            lib.outlineWidth = style["outlineWidth"].get<float>();
    } else {
        ok = false;
    }
    std::vector<std::filesystem::path> files;
    // The error_code forms don't throw on a missing or unreadable directory; the loop just ends.
    for (auto it = std::filesystem::recursive_directory_iterator(dir, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (it->is_regular_file() && it->path().extension() == ".json" &&
            it->path().filename() != "palette.json")
            files.push_back(it->path());
    }
    // Directory order is unspecified. Sorting makes it repeatable which file wins when two
    // describe the same sprite.
    std::sort(files.begin(), files.end());
    for (const auto& f : files) {
        json doc;
        if (!ReadFile(f, doc)) {
            ok = false;
            continue;
        }
        const json sprites = doc.value("sprites", json::object());
        if (!sprites.is_object()) {
            Log::Warningf("art: {} has no \"sprites\" object", f.string());
            ok = false;
            continue;
        }
        for (auto& [name, desc] : sprites.items()) {
            std::string error;
            if (lib.sprites.count(name)) {
                Log::Warningf("art: sprite \"{}\" is described twice; {} wins", name, f.string());
            }
            if (!AddSprite(name, desc, &error)) {
                Log::Warningf("art: sprite \"{}\" in {}: {}", name, f.string(), error);
                ok = false;
            }
        }
    }
    return ok;
}

void Art::Reset() {
    auto& lib = Lib();
    // Clears the loaded flag too, so the next lookup reads the default directory again. Sprites
    // still held by callers live on through their shared_ptr.
    lib = Library{};
}

// Every check comes before the first write, so a rejected description leaves an earlier one of the
// same name in place. The contents of the shapes aren't examined until drawing.
bool Art::AddSprite(const std::string& name, const json& d, std::string* error) {
    auto fail = [&](const char* why) {
        if (error) *error = why;
        return false;
    };
    if (!d.is_object()) return fail("a description must be an object");
    Vector2 size;
    if (!d.contains("size") || !ReadVec(d["size"], size) || size.x < 1 || size.y < 1 ||
        size.x > kMaxSide || size.y > kMaxSide)
        return fail("\"size\" must be [width, height] in pixels, 1 to 2048");
    if (!d.contains("shapes") || !d["shapes"].is_array()) return fail("\"shapes\" must be a list");
    auto& lib = Lib();
    // Counts as loaded from here on, so a library filled by hand isn't topped up from the assets
    // directory by a later lookup.
    lib.loaded = true;
    // The null sprite makes the next GetSprite draw the new description; callers holding the old
    // sprite keep it.
    lib.sprites[name] = Entry{d, nullptr};
    lib.reportedMissing.erase(name);
    return true;
}

namespace {

// Everything besides a description that shapes its pixels: the palette and
// the outline style.
uint64_t StyleKey() {
    auto& lib = Lib();
    std::string text = Art::kVersion;
    // The map iterates in name order, so the same colours give the same text however the file
    // lists them.
    for (auto& [name, c] : lib.palette)
        text += fmt::format("|{}={},{},{},{}", name, c.r, c.g, c.b, c.a);
    text += fmt::format("|outline={},{},{},{},{}", lib.outlineColor.r, lib.outlineColor.g,
                        lib.outlineColor.b, lib.outlineColor.a, lib.outlineWidth);
    return DiskCache::Hash(text);
}

}  // namespace

SurfacePtr Art::RasterizeCached(const json& d, std::string* error, const std::string& name) {
    // dump() writes object keys in sorted order, so reordering them in the file doesn't change the
    // key.
    const uint64_t key = DiskCache::Hash(d.dump(), StyleKey());
    // A stored image is width and height as two 4-byte integers, then the rows without padding. A
    // 2 by 3 image takes 8 + 2 * 3 * 4 = 32 bytes.
    if (auto bytes = DiskCache::Load("art", key); bytes && bytes->size() >= 8) {
        int32_t w = 0, h = 0;
        std::memcpy(&w, bytes->data(), 4);
        std::memcpy(&h, bytes->data() + 4, 4);
        // The header is checked against the real length before anything is copied. A cut or
        // foreign entry falls through, is drawn anew and is stored under the same key.
        if (w > 0 && h > 0 && w <= kMaxSide && h <= kMaxSide &&
            bytes->size() == 8 + static_cast<size_t>(w) * h * 4) {
            SurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888));
            if (s) {
                // Row by row, since SDL may make pitch larger than w * 4.
                for (int y = 0; y < h; ++y)
                    std::memcpy(static_cast<uint8_t*>(s->pixels) + y * s->pitch,
                                bytes->data() + 8 + static_cast<size_t>(y) * w * 4,
                                static_cast<size_t>(w) * 4);
                return s;
            }
        }
    }
    SurfacePtr s = Rasterize(d, error, name);
    // A failed drawing isn't stored, so the next call tries again.
    if (!s) return s;
    std::string out(8 + static_cast<size_t>(s->w) * s->h * 4, '\0');
    int32_t w = s->w, h = s->h;
    std::memcpy(out.data(), &w, 4);
    std::memcpy(out.data() + 4, &h, 4);
    for (int y = 0; y < h; ++y)
        std::memcpy(out.data() + 8 + static_cast<size_t>(y) * w * 4,
                    static_cast<const uint8_t*>(s->pixels) + y * s->pitch,
                    static_cast<size_t>(w) * 4);
    DiskCache::Store("art", key, out);
    return s;
}

// Returns nullptr for a bad size or when SDL can't create the surface. Problems in single shapes
// are logged by Builder and still give a picture.
SurfacePtr Art::Rasterize(const json& d, std::string* error, const std::string& name) {
    Vector2 size;
    if (!d.is_object() || !d.contains("size") || !ReadVec(d["size"], size) || size.x < 1 ||
        size.y < 1 || size.x > kMaxSide || size.y > kMaxSide) {
        if (error) *error = "\"size\" must be [width, height] in pixels, 1 to 2048";
        return nullptr;
    }
    // Fractions round up so that the edge isn't cut off: a width of 10.2 gets 11 pixels.
    int w = static_cast<int>(std::ceil(size.x)), h = static_cast<int>(std::ceil(size.y));
    Canvas canvas(w, h);
    Builder b(canvas, name.empty() ? std::string("(unnamed)") : name);
    b.Shapes(d.value("shapes", json::array()), M{}, d.value("opacity", 1.0f), 0);
    SurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888));
    if (!s) {
        if (error) *error = SDL_GetError();
        return nullptr;
    }
    // Packed 32-bit values, the same form as SDL_PIXELFORMAT_ARGB8888, so whole pixels can be
    // copied whatever the byte order of the machine.
    auto px = canvas.ToArgb();
    for (int y = 0; y < h; ++y)
        std::copy(px.begin() + static_cast<size_t>(y) * w,
                  px.begin() + static_cast<size_t>(y + 1) * w,
                  reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + y * s->pitch));
    return s;
}

std::shared_ptr<Sprite> Art::GetSprite(std::string_view name) {
    auto& lib = Lib();
    if (!lib.loaded) Load();
    auto it = lib.sprites.find(name);
    if (it == lib.sprites.end()) {
        // insert() reports whether the name is new, which limits the warning to the first request.
        if (lib.reportedMissing.insert(std::string(name)).second)
            Log::Warningf("art: no sprite \"{}\"", name);
        return nullptr;
    }
    Entry& e = it->second;
    if (!e.sprite) {
        std::string error;
        SurfacePtr s = RasterizeCached(e.description, &error, it->first);
        if (!s) {
            Log::Warningf("art: cannot draw \"{}\": {}", name, error);
            // The entry stays without a sprite, so each later request tries to draw it again.
            return nullptr;
        }
        // Belongs to the whole sprite and goes to Sprite::Create; the pivot in GroupMatrix belongs
        // to one shape and is in art pixels.
        Vector2 pivot{0.5f, 0.5f};
        if (e.description.contains("pivot")) ReadVec(e.description["pivot"], pivot);
        float ppu = e.description.value("pixelsPerUnit", 100.0f);
        auto tex = Texture::FromSurface(std::move(s), it->first);
        e.sprite = Sprite::Create(tex, pivot, ppu, it->first);
    }
    return e.sprite;
}

bool Art::Has(std::string_view name) {
    auto& lib = Lib();
    if (!lib.loaded) Load();
    return lib.sprites.find(name) != lib.sprites.end();
}

std::vector<std::string> Art::SpriteNames() {
    auto& lib = Lib();
    if (!lib.loaded) Load();
    std::vector<std::string> out;
    for (auto& [n, e] : lib.sprites) out.push_back(n);
    return out;
}

void Art::Prewarm() {
    for (const auto& n : SpriteNames()) GetSprite(n);
}

std::optional<Color> Art::PaletteColor(std::string_view name) {
    auto& lib = Lib();
    if (!lib.loaded) Load();
    auto it = lib.palette.find(name);
    if (it == lib.palette.end()) return std::nullopt;
    return it->second;
}

std::optional<Color> Art::ParseColor(std::string_view text) {
    float alphaMul = 1;
    // The alpha suffix comes off first, so it works with hex colours and palette names alike.
    if (auto at = text.find('@'); at != std::string_view::npos) {
        // strtof needs a terminated string, which a string_view doesn't promise.
        std::string a(text.substr(at + 1));
        char* end = nullptr;
        float v = std::strtof(a.c_str(), &end);
        // The whole suffix must be a number from 0 to 1. Writing the range as a negated test also
        // turns away "nan", which strtof accepts.
        if (a.empty() || !end || *end != '\0' || !(v >= 0 && v <= 1)) return std::nullopt;
        alphaMul = v;
        text = text.substr(0, at);
    }
    Color c;
    if (!text.empty() && text[0] == '#') {
        std::string_view h = text.substr(1);
        // Checked up front so that the arithmetic below never meets the -1 that Hex gives for
        // other characters.
        for (char ch : h)
            if (Hex(ch) < 0) return std::nullopt;
        auto byte = [&](size_t i) { return (Hex(h[i]) * 16 + Hex(h[i + 1])) / 255.0f; };
        if (h.size() == 3) {
            // Times 17 doubles a hex digit: in "#f80" the 8 becomes 8 * 17 = 136, the same as 88
            // in hex.
            c = {Hex(h[0]) * 17 / 255.0f, Hex(h[1]) * 17 / 255.0f, Hex(h[2]) * 17 / 255.0f, 1};
        } else if (h.size() == 6 || h.size() == 8) {
            c = {byte(0), byte(2), byte(4), h.size() == 8 ? byte(6) : 1.0f};
        } else {
            return std::nullopt;
        }
    } else {
        auto& lib = Lib();
        if (!lib.loaded) Load();
        auto it = lib.palette.find(text);
        if (it == lib.palette.end()) return std::nullopt;
        c = it->second;
    }
    // Multiplies instead of replacing, so a colour already at alpha 0.5 with "@0.5" ends at 0.25.
    c.a *= alphaMul;
    return c;
}

}  // namespace engine
