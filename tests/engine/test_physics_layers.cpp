// The layer table, the collision matrix and refiltering when an object
// changes layer.
#include "test_physics_fixture.h"

namespace physics_test {
namespace {

using PhysicsLayers = PhysicsTest;

TEST_F(PhysicsLayers, ShippedTableNamesEveryLayerTheGameUses) {
    const char* names[] = {"Default",
                           "PlayerTank",
                           "PlayerTankRight",
                           "EnemyTank",
                           "EnemyTankPassable",
                           "EnemyTankMain",
                           "Flying",
                           "Bullet",
                           "AllyBullet",
                           "EnemyBullet",
                           "Ground",
                           "Scrap",
                           "ForceField",
                           "ForceFieldRight",
                           "TankDriver",
                           "Shockwave",
                           "ShockwaveRight",
                           "Mine",
                           "GarageTank"};
    // ASSERT stops at the first missing name: NameToLayer then gives -1, and going on would only
    // test LayerToName with a negative index. The way back through LayerToName shows that no two
    // of these names share an index.
    for (const char* n : names) {
        int layer = LayerMask::NameToLayer(n);
        ASSERT_GE(layer, 0) << n;
        EXPECT_EQ(LayerMask::LayerToName(layer), n);
    }
    // Default has to be index 0. An unknown name gives -1, while an index without a name (31, the
    // last bit of a 32-bit mask) and one beyond the mask (40) both give an empty string.
    EXPECT_EQ(LayerMask::NameToLayer("Default"), 0);
    EXPECT_EQ(LayerMask::NameToLayer("NoSuchLayer"), -1);
    EXPECT_EQ(LayerMask::LayerToName(31), "");
    EXPECT_EQ(LayerMask::LayerToName(40), "");
    EXPECT_EQ(LayerMask::GetMask("Ground", "Bullet"), (1 << L("Ground")) | (1 << L("Bullet")));
    // An unknown name adds no bit to the mask, so the result is the same as for "Ground" alone.
    // Using its -1 as a shift count would be undefined.
    EXPECT_EQ(LayerMask::GetMask("Ground", "NoSuchLayer"), 1 << L("Ground"));
}

TEST_F(PhysicsLayers, BrokenTablesAreRefusedWithAReason) {
    struct Case {
        const char* json;
        const char* reason;
    };
    // Each row breaks one rule, and its reason is a fragment looked for in the error text. An
    // unknown layer is refused both as a key ("B") and as a partner ("C"), and even a known
    // partner must stand in an array.
    const Case cases[] = {
        {"[1, 2]", "not a JSON object"},
        {R"({"layers": "Default"})", "\"layers\""},
        {R"({"layers": ["A", "A"]})", "appears twice"},
        {R"({"layers": ["A"], "collisions": {"B": []}})", "unknown layer \"B\""},
        {R"({"layers": ["A"], "collisions": {"A": ["C"]}})", "unknown layer \"C\""},
        {R"({"layers": ["A"], "collisions": {"A": "A"}})", "must be an array"},
    };
    for (const auto& c : cases) {
        // Starting from the filled built-in table makes a half-done parse visible. The later rows
        // have a valid "layers" list, so if Parse stored names before checking the collisions,
        // Name(0) would read "A" here.
        LayerTable t = LayerTable::Builtin();
        std::string error;
        EXPECT_FALSE(LayerTable::Parse(c.json, t, error)) << c.json;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.json << " -> " << error;
        EXPECT_EQ(t.Name(0), "Default") << "a refused table leaves the old one";
    }
    LayerTable t;
    std::string error;
    ASSERT_TRUE(LayerTable::Parse(
        R"({"layers": ["A", "B", "C"], "collisions": {"A": ["B"], "C": ["*"]}})", t, error));
    // Bit n of row m says that layers m and n collide. A lists B (bit 1) and C's wildcard adds bit
    // 2, giving 0b110; A does not meet itself unless listed. B gets bit 0 from A and bit 2 from C,
    // giving 0b101. C's own row is full, so the wildcard also covers indices without a name.
    EXPECT_EQ(t.Matrix()[0] & 0b111u, 0b110u) << "A meets B (listed) and C (wildcard)";
    EXPECT_EQ(t.Matrix()[1] & 0b111u, 0b101u) << "collisions are symmetric";
    EXPECT_EQ(t.Matrix()[2], 0xFFFFFFFFu);
}

struct PairCase {
    const char* a;
    const char* b;
    bool collide;
};

class LayerMatrix : public PhysicsTest, public ::testing::WithParamInterface<PairCase> {};

// A box on layer b dropped onto a platform on layer a rests on it exactly when
// the two layers collide, and falls through otherwise.
TEST_P(LayerMatrix, DroppedBoxRestsOnlyOnCollidingLayers) {
    const PairCase c = GetParam();
    // The platform's top is at y = 0 and the box's bottom starts at 0.5. A box that lands rests
    // with its centre near 0.5, and one that passes through is well below 0 after 60 steps, so the
    // sign of y tells the two apart.
    auto* platform = Ground({0, -0.5f}, {20, 1}, L(c.a));
    auto* box = Box("box", {0, 1}, {1, 1}, L(c.b));
    Steps(60);
    auto* boxCollider = box->GetComponent<Collider2D>();
    EXPECT_EQ(box->position().y > 0, c.collide) << c.a << " / " << c.b;
    EXPECT_EQ(boxCollider->IsTouching(platform), c.collide);
    EXPECT_EQ(Physics2D::GetIgnoreLayerCollision(L(c.a), L(c.b)), !c.collide);
}

// A layer paired with itself is a setting of its own: PlayerTank and EnemyTank ignore their own
// kind, while Scrap piles up on Scrap.
INSTANTIATE_TEST_SUITE_P(
    Shipped, LayerMatrix,
    ::testing::Values(
        PairCase{"Ground", "PlayerTank", true}, PairCase{"Ground", "Scrap", true},
        PairCase{"Ground", "Bullet", true}, PairCase{"Ground", "Mine", true},
        PairCase{"Ground", "Flying", false}, PairCase{"Ground", "ForceField", false},
        PairCase{"PlayerTank", "PlayerTankRight", true},
        PairCase{"PlayerTank", "EnemyTankPassable", false},
        PairCase{"PlayerTank", "PlayerTank", false}, PairCase{"PlayerTank", "Scrap", false},
        PairCase{"Scrap", "Scrap", true}, PairCase{"EnemyTank", "EnemyTank", false},
        PairCase{"EnemyTank", "AllyBullet", true}, PairCase{"EnemyBullet", "PlayerTank", true},
        PairCase{"EnemyBullet", "EnemyTank", false}, PairCase{"Default", "GarageTank", true},
        PairCase{"Default", "Flying", true}));

TEST_F(PhysicsLayers, ChangingAnObjectsLayerRefiltersItsContacts) {
    auto* platform = Ground({0, -0.5f}, {20, 1}, L("Ground"));
    auto* box = Box("box", {0, 0.5f}, {1, 1}, L("PlayerTank"));
    auto* collider = box->GetComponent<Collider2D>();
    Steps(20);
    ASSERT_TRUE(collider->IsTouching(platform));
    EXPECT_NEAR(box->position().y, 0.5f, 0.02f);

    box->gameObject()->SetLayer(L("Flying"));
    EXPECT_EQ(Physics2D::OverlapPoint({0, 0.5f}, 1 << L("PlayerTank")), nullptr)
        << "queries see the new layer at once";
    EXPECT_EQ(Physics2D::OverlapPoint({0, 0.5f}, 1 << L("Flying")), collider);
    Steps(1);
    EXPECT_FALSE(collider->IsTouching(platform)) << "the next step drops the contact";
    Steps(30);
    EXPECT_LT(box->position().y, -0.5f) << "and the box falls through";

    // At 0.49 the box's bottom is 0.01 below the platform's top, so the shapes already overlap and
    // a single step is enough to make the contact.
    box->SetPosition({0, 0.49f});
    box->gameObject()->SetLayer(L("PlayerTank"));
    Steps(1);
    EXPECT_TRUE(collider->IsTouching(platform)) << "back on a colliding layer";
}

TEST_F(PhysicsLayers, MatrixChangesStayInTheirOwnWorld) {
    int tank = L("PlayerTank"), ground = L("Ground");
    // The pair is set as (tank, ground) and read back as (ground, tank), so both halves of the
    // matrix must change. The layer's collision mask has to lose the same bit.
    Physics2D::IgnoreLayerCollision(tank, ground);
    EXPECT_TRUE(Physics2D::GetIgnoreLayerCollision(ground, tank));
    EXPECT_EQ(Physics2D::GetLayerCollisionMask(tank) & (1 << ground), 0);
    auto* box = Box("box", {0, 1}, {1, 1}, tank);
    Ground({0, -0.5f}, {20, 1}, ground);
    Steps(40);
    EXPECT_LT(box->position().y, 0);

    // The old engine is destroyed before the new one is built. Assigning alone would construct the
    // second while the first still exists. Only the layer numbers are used after this, not the
    // box, which belonged to the old world.
    engine_.reset();
    engine_ = std::make_unique<Engine>();
    EXPECT_FALSE(Physics2D::GetIgnoreLayerCollision(ground, tank))
        << "a new world starts from the table";
}

}  // namespace
}  // namespace physics_test
