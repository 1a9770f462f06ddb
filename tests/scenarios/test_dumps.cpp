// The automation dumps: the state line and the node tree.
#include <gtest/gtest.h>

#include <rapidjson/document.h>
#include <rapidjson/writer.h>

#include <string>
#include <vector>

#include "app/GlobalState.h"
#include "automation/state_dump.h"
#include "automation/tree_dump.h"
#include "engine/base/state_fields.h"
#include "engine/core/director.h"
#include "engine/scene/layer.h"
#include "engine/scene/menu.h"
#include "engine/scene/scene.h"
#include "engine/scene/sprite.h"
#include "engine/services/settings_store.h"
#include "tests/support/test_world.h"

// Game classes live outside namespace eng; these stand in for them.
class CDumpLayer : public eng::Layer {};
// Three empty classes rather than one, because the dumps name a node by its class and the expected
// orders could not be told apart otherwise.
class CDumpA : public eng::Node {};
class CDumpB : public eng::Node {};
class CDumpC : public eng::Node {};

namespace {

// Runs the two-step setup by hand: init, then autorelease. The caller holds no reference of its
// own, so the node must get a parent before the pool is next cleared, as SetUp does at once.
template <class T>
T* make() {
    T* node = new T();
    node->init();
    node->autorelease();
    return node;
}

// Gives each test a small scene that has already run one frame, so both dumps have a current
// scene, a frame count and a clock to report.
class Dumps : public ::testing::Test {
protected:
    void SetUp() override {
        test_support::ResetWorld();
        scene = eng::Scene::create();
        layer = make<CDumpLayer>();
        scene->addChild(layer);
        // Arrival order B, holder, C, A; draw order A (z -1), the layer, then z 1 by arrival.
        layer->addChild(make<CDumpB>(), 1);
        // The state's node list leaves this node out but still reaches the game node inside it.
        // Tag 7 lets the tree test find it again.
        eng::Node* holder = eng::Node::create();  // an engine node holding a game node
        holder->addChild(make<CDumpC>());
        layer->addChild(holder, 1, 7);
        // Added last on purpose: the negative z must bring it in front of its siblings and even of
        // its parent layer.
        layer->addChild(make<CDumpA>(), -1);
        eng::Director::getInstance()->runWithScene(scene);
        // Exactly one step, which the state test relies on: frame 1 and time 1/60.
        eng::Director::getInstance()->mainLoop(1.f / 60.f);
    }
    void TearDown() override { test_support::ResetWorld(); }
    // A parse error is reported with the offending text and the document is returned all the same,
    // since gtest's ASSERT macros cannot be used in a function that returns a value.
    rapidjson::Document parse(const std::string& line) {
        rapidjson::Document doc;
        doc.Parse(line.c_str());
        EXPECT_FALSE(doc.HasParseError()) << line;
        return doc;
    }

    eng::Scene* scene = nullptr;
    CDumpLayer* layer = nullptr;
};

// Every element must be a string. The copies let a whole list be compared at once, order included.
std::vector<std::string> strings(const rapidjson::Value& array) {
    std::vector<std::string> out;
    for (const auto& v : array.GetArray()) out.emplace_back(v.GetString());
    return out;
}

}  // namespace

TEST_F(Dumps, StateNamesTheGameClassesInDrawOrder) {
    g_iLevel = 3;
    g_nPause = true;
    rapidjson::Document d = parse(pelmora::StateDump::write());
    EXPECT_EQ(d["frame"].GetUint64(), 1u);
    EXPECT_NEAR(d["time"].GetDouble(), 1.0 / 60.0, 1e-6);
    // The scene itself is a plain engine scene, so the name comes from the game layer inside it.
    EXPECT_STREQ(d["scene"].GetString(), "CDumpLayer");
    // B and the holder share z 1, so B goes first by arrival; C then stands where its unlisted
    // holder would be.
    EXPECT_EQ(strings(d["nodes"]),
              (std::vector<std::string>{"CDumpA", "CDumpLayer", "CDumpB", "CDumpC"}));
    EXPECT_EQ(d["globals"]["g_iLevel"].GetInt(), 3);
    EXPECT_TRUE(d["globals"]["g_nPause"].GetBool());
    EXPECT_FALSE(d["globals"]["g_bGameEnd"].GetBool());
    EXPECT_EQ(d["globals"]["g_iCurTime"].GetInt(), 1);
    EXPECT_TRUE(d["design"].HasMember("w") && d["design"].HasMember("h"));
    for (const char* k : {"x", "y", "w", "h"}) EXPECT_TRUE(d["visible"][k].IsNumber()) << k;
    EXPECT_TRUE(d["store"].IsObject());
}

TEST_F(Dumps, RegisteredFieldsFollowTheBuiltInOnesInTheirOrder) {
    // A callback writes only the value, here a whole object; the key comes from the name it was
    // added under.
    eng::StateFields::add("play", [](eng::JsonWriter& w) {
        w.StartObject();
        w.Key("score");
        w.Int(42);
        w.EndObject();
    });
    // A callback that writes nothing must still yield a value, or its key would break the JSON;
    // the dump puts null there.
    eng::StateFields::add("silent", [](eng::JsonWriter&) {});
    eng::StateFields::add("audio", [](eng::JsonWriter& w) { w.String("old"); });
    // Same name again: the later callback replaces the earlier one, and the key appears once.
    eng::StateFields::add("audio", [](eng::JsonWriter& w) { w.String("virtual"); });
    rapidjson::Document d = parse(pelmora::StateDump::write());
    std::vector<std::string> keys;
    // RapidJSON keeps members in written order and keeps repeated names, so this list shows both a
    // wrong order and a doubled key.
    for (const auto& m : d.GetObject()) keys.emplace_back(m.name.GetString());
    EXPECT_EQ(keys,
              (std::vector<std::string>{"frame", "time", "scene", "nodes", "globals", "design",
                                        "visible", "store", "play", "silent", "audio"}));
    EXPECT_EQ(d["play"]["score"].GetInt(), 42);
    EXPECT_TRUE(d["silent"].IsNull());
    EXPECT_STREQ(d["audio"].GetString(), "virtual");
}

TEST_F(Dumps, TreeHoldsEveryNodeWithItsPlaceAndDrawOrder) {
    eng::Node* holder = layer->getChildByTag(7);
    // Both numbers are exact in binary, so they survive the way from float to JSON to double and
    // can be compared for equality.
    holder->setPosition(12.5f, -3.f);
    // Hiding the holder must not drop it or its child from the tree.
    holder->setVisible(false);
    rapidjson::Document d = parse(pelmora::TreeDump::write());
    EXPECT_STREQ(d["class"].GetString(), "eng::Scene");
    const auto& l = d["children"][0];
    EXPECT_STREQ(l["class"].GetString(), "CDumpLayer");
    // Stops the test here on a wrong count, because index 2 is read below.
    ASSERT_EQ(l["children"].Size(), 3u);
    std::vector<std::string> order;
    for (const auto& c : l["children"].GetArray()) order.emplace_back(c["class"].GetString());
    // Children come sorted by z, then arrival: A at -1, then B and the holder at 1, though A was
    // added last.
    EXPECT_EQ(order, (std::vector<std::string>{"CDumpA", "CDumpB", "eng::Node"}));
    const auto& h = l["children"][2];
    EXPECT_EQ(h["tag"].GetInt(), 7);
    EXPECT_EQ(h["z"].GetInt(), 1);
    EXPECT_FALSE(h["visible"].GetBool());
    EXPECT_DOUBLE_EQ(h["position"]["x"].GetDouble(), 12.5);
    EXPECT_DOUBLE_EQ(h["position"]["y"].GetDouble(), -3.0);
    EXPECT_STREQ(h["children"][0]["class"].GetString(), "CDumpC");
}

TEST(DumpScene, NamesATransitionAndTheSceneClassWithoutGameChildren) {
    struct Fade : eng::Scene {
        bool isTransition() const override { return true; }
    };
    // Lives on the stack and is never autoreleased, unlike the scene made below.
    Fade fade;
    EXPECT_EQ(pelmora::StateDump::sceneName(&fade), "transition");
    eng::Scene* plain = eng::Scene::create();
    EXPECT_EQ(pelmora::StateDump::sceneName(plain), "eng::Scene");
    EXPECT_EQ(pelmora::StateDump::sceneName(nullptr), "");
    // The plain scene was never run or given a parent, so clearing the pool releases it; this test
    // has no fixture to tidy up.
    eng::AutoreleasePool::getInstance().clear();
}

TEST_F(Dumps, TreeGivesEachNodeItsPictureAndItsBoxOnScreen) {
    // A holder moved and scaled twice; in it a sprite turned a quarter, and a menu item whose
    // normal image names the picture.
    eng::Node* holder = eng::Node::create();
    holder->setPosition(100.f, 50.f);
    holder->setScale(2.f);
    eng::Sprite* sprite = eng::Sprite::create();
    // The sprite is created without a picture, so its size and resource name are set by hand.
    sprite->setContentSize({30.f, 10.f});
    sprite->setResourceName("GameMenu/Settle.png");
    sprite->setPosition(5.f, 5.f);
    // Turned, it measures 10 x 30 and spans x 0 to 10, y -10 to 20 in the holder. Doubled and
    // moved by (100, 50), that is x 100 to 120, y 30 to 90.
    sprite->setRotation(90.f);
    holder->addChild(sprite);
    eng::Sprite* normal = eng::Sprite::create();
    normal->setContentSize({20.f, 8.f});
    normal->setResourceName("GameMenu/GameExit.png");
    eng::MenuItemSprite* item = eng::MenuItemSprite::create(normal, eng::Sprite::create());
    // The item spans x 30 to 50 and y -4 to 4 in the holder, hence 160 to 200 and 42 to 58 on
    // screen.
    item->setPosition(40.f, 0.f);
    holder->addChild(item);
    // Second child of the scene, after the layer, so it is found at index 1. No frame runs before
    // the dump.
    scene->addChild(holder);

    rapidjson::Document d = parse(pelmora::TreeDump::write());
    const auto& h = d["children"][1];
    EXPECT_TRUE(h["image"].IsNull());
    EXPECT_DOUBLE_EQ(h["box"]["x"].GetDouble(), 100.0);
    // A node without a content size still gets a box: its position, with no width.
    EXPECT_DOUBLE_EQ(h["box"]["w"].GetDouble(), 0.0);
    struct Case {
        const char* image;
        double x, y, w, h;
    };
    // The sprite: 30 x 10 turned upright about its centre (5, 5), then doubled from (100, 50).
    // The item: 20 x 8 centred on (40, 0), doubled.
    const Case cases[] = {{"GameMenu/Settle.png", 100, 30, 20, 60},
                          {"GameMenu/GameExit.png", 160, 42, 40, 16}};
    // The cases stand in the order the two children were added.
    for (size_t i = 0; i < 2; ++i) {
        const auto& n = h["children"][static_cast<rapidjson::SizeType>(i)];
        SCOPED_TRACE(cases[i].image);
        EXPECT_STREQ(n["image"].GetString(), cases[i].image);
        // A small tolerance, as the quarter turn goes through floating-point arithmetic.
        EXPECT_NEAR(n["box"]["x"].GetDouble(), cases[i].x, 1e-3);
        EXPECT_NEAR(n["box"]["y"].GetDouble(), cases[i].y, 1e-3);
        EXPECT_NEAR(n["box"]["w"].GetDouble(), cases[i].w, 1e-3);
        EXPECT_NEAR(n["box"]["h"].GetDouble(), cases[i].h, 1e-3);
    }
}

// A store key or a node name may hold any bytes (a store file written elsewhere, a sheet's
// frame name): the dump and the tree stay valid UTF-8 JSON, with such bytes written as \xNN.
TEST_F(Dumps, BytesThatAreNotUtf8AreEscapedInTheDumpAndTheTree) {
    eng::SettingsStore* store = eng::SettingsStore::getInstance();
    // 0xff never occurs in UTF-8 and 0xc0 0xaf is an overlong form, so all three bytes are escaped
    // one by one. The "s" that follows is no hex digit and so ends the last escape in this
    // literal.
    store->setIntegerForKey("best\xff\xc0\xafscore", 7);
    store->setIntegerForKey("caf\xc3\xa9", 1);  // well-formed: kept as it is
    layer->setName("layer\xe2\x9c");            // cut off in the middle of a character

    rapidjson::Document state, tree;
    // RapidJSON does not check the encoding by default, so the fixture's parse would accept stray
    // bytes; this flag makes them a parse error.
    state.Parse<rapidjson::kParseValidateEncodingFlag>(pelmora::StateDump::write().c_str());
    tree.Parse<rapidjson::kParseValidateEncodingFlag>(pelmora::TreeDump::write().c_str());
    // Closed before the assertions, which may leave the test early; both dumps are already taken.
    store->close();
    ASSERT_FALSE(state.HasParseError()) << "offset " << state.GetErrorOffset();
    ASSERT_FALSE(tree.HasParseError()) << "offset " << tree.GetErrorOffset();
    // The parsed key holds a real backslash followed by "xff", not the byte itself.
    EXPECT_TRUE(state["store"].HasMember("best\\xff\\xc0\\xafscore"));
    EXPECT_TRUE(state["store"].HasMember("caf\xc3\xa9"));
    const rapidjson::Value& named = tree["children"][0];
    EXPECT_STREQ(named["name"].GetString(), "layer\\xe2\\x9c");
}
