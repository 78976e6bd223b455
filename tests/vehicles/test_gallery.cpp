// The vehicle gallery: every blueprint, each tank in each of its skins, drawn
// side by side into vehicle_gallery.png in the build folder (or the folder
// named by TREADFIRE_SHOTS) for a person to look over.
#include <SDL2/SDL.h>

#include <cstdlib>
#include <filesystem>

#include "engine/render/camera.h"
#include "engine/render/render_system.h"
#include "support/shots.h"
#include "vehicle_fixture.h"

namespace {

using vehicletest::VehicleTest;

class Gallery : public VehicleTest {};

TEST_F(Gallery, DrawsEveryBlueprintAndSkin) {
    struct Entry {
        std::string name;
        int skin;  // -1: no skin
    };
    std::vector<Entry> entries;
    const auto& vars = vehicletest::Shipped();
    for (const auto& tank : vars.tanks)
        for (int s = 0; s < static_cast<int>(tank.tankSkins.size()); ++s)
            entries.push_back({tank.vehicleTemplate, s});
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test. Tank templates are left out because the loop above has already added them, once per
    // skin.
    for (const auto& name : game::VehicleBlueprint::ShippedNames())
        if (name.rfind("vehicle_tank", 0) != 0) entries.push_back({name, -1});

    constexpr int kColumns = 6;
    constexpr float kCellW = 5.0f, kCellH = 3.4f, kPixelsPerUnit = 56;
    // Rounds up so that a part-filled last row still gets its height: 13 entries give (13 + 5) / 6
    // = 3 rows, 12 give 2.
    const int rows = (static_cast<int>(entries.size()) + kColumns - 1) / kColumns;
    const int width = static_cast<int>(kColumns * kCellW * kPixelsPerUnit);
    const int height = static_cast<int>(rows * kCellH * kPixelsPerUnit);

    auto& render = eng().GetSystem<engine::RenderSystem>();
    std::string error;
    ASSERT_TRUE(render.UseOffscreenTarget(width, height, &error)) << error;
    render.KeepLastFrame(true);
    auto* cameraObject = engine::GameObject::Create("Gallery Camera");
    cameraObject->SetTag("MainCamera");
    auto* camera = cameraObject->AddComponent<engine::Camera>();
    // Half the grid's height. The target has the grid's proportions, so one world unit covers 56
    // pixels both ways, which the pixel check at the end relies on.
    camera->SetOrthographicSize(rows * kCellH / 2);
    // In bytes this is about 214, 230, 237, the numbers busy() compares against; change both
    // together.
    camera->SetBackgroundColor({0.84f, 0.9f, 0.93f, 1});
    // The grid's top left corner is the world origin and rows run toward negative y.
    cameraObject->transform().SetPosition({kColumns * kCellW / 2, -rows * kCellH / 2, -10});
    engine::Physics2D::SetGravity({0, 0});

    int built = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
        // Entry 7 is column 1, row 1, so x = 1.5 * 5 = 7.5 and y = -1.62 * 3.4 = -5.5.
        float x = (static_cast<float>(i % kColumns) + 0.5f) * kCellW;
        float y = -(static_cast<float>(i / kColumns) + 0.62f) * kCellH;
        bool flying = entries[i].name.find("stormrotor") != std::string::npos ||
                      entries[i].name.find("chopper") != std::string::npos;
        game::Vehicle* v = game::VehicleBuilder::Instantiate(entries[i].name, nullptr,
                                                             {x, y + (flying ? 0.6f : 0), 0});
        ASSERT_NE(v, nullptr) << entries[i].name;
        // An entry holds just a name and an index, so the skin is found again through the tank
        // that uses this template.
        if (entries[i].skin >= 0)
            if (auto* tank = dynamic_cast<game::TankContainer*>(v))
                for (const auto& t : vars.tanks)
                    if (t.vehicleTemplate == entries[i].name)
                        tank->SetSkin(t.tankSkins[entries[i].skin]);
        v->SetStats({10, 1, 100, 1, 1, 1, 1});
        v->SetHealth();
        ++built;
    }
    EXPECT_EQ(built, static_cast<int>(entries.size()));

    const std::filesystem::path out = testsupport::ShotFolder() / "vehicle_gallery.png";
    // Without this, a picture left by an earlier run would satisfy the exists check below.
    std::filesystem::remove(out);
    render.RequestCapture(out);
    // A frame too short for a physics step: everything stands as built.
    Frames(1, 0.001);
    ASSERT_TRUE(std::filesystem::exists(out)) << out;

    // Each cell shows something besides the background where its vehicle stands.
    SDL_Surface* frame = render.lastFrame();
    ASSERT_NE(frame, nullptr);
    // Counts sample points unlike the background, out of 61 x 21 = 1281 around the vehicle. The
    // window reaches 90 pixels sideways, inside the cell's half width of 140, so a neighbour's
    // cell is not sampled.
    auto busy = [&](size_t i) {
        int cx =
            static_cast<int>((static_cast<float>(i % kColumns) + 0.5f) * kCellW * kPixelsPerUnit);
        // Image rows grow downward, so the minus sign used when placing the vehicle is dropped.
        int cy =
            static_cast<int>((static_cast<float>(i / kColumns) + 0.62f) * kCellH * kPixelsPerUnit);
        int differing = 0;
        for (int dy = -30; dy <= 30; dy += 3)
            for (int dx = -90; dx <= 90; dx += 3) {
                int px = std::clamp(cx + dx, 0, frame->w - 1),
                    py = std::clamp(cy + dy, 0, frame->h - 1);
                // The pitch is in bytes; dividing by 4 assumes 32-bit pixels.
                Uint32 p = static_cast<Uint32*>(frame->pixels)[py * (frame->pitch / 4) + px];
                Uint8 r, g, b, a;
                SDL_GetRGBA(p, frame->format, &r, &g, &b, &a);
                if (std::abs(r - 214) + std::abs(g - 230) + std::abs(b - 237) > 40) ++differing;
            }
        return differing;
    };
    for (size_t i = 0; i < entries.size(); ++i)
        EXPECT_GT(busy(i), 100) << entries[i].name << " skin " << entries[i].skin
                                << " drew nothing";
}

}  // namespace
