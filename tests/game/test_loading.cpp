// The loading layer: the sheet and frame-list names it derives from a preload entry, one
// completion per entry whatever became of its load (and for keys that are missing), the second
// of waiting and the 1.5-second fade into the mode select, the touch guard over the main menu,
// a layer taken away (or freed) before its loads came back, the wait for resources still on
// their way, and, on the generated resources, that the screens after it decode nothing more on
// the main thread.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "app/GlobalState.h"
#include "audio/MusicSetting.h"
#include "engine/base/main_thread_queue.h"
#include "engine/core/transition.h"
#include "engine/scene/sprite_frame.h"
#include "engine/services/settings_store.h"
#include "items/CEffectMgr.h"
#include "levels/CLevelTask.h"
#include "loading/CGameLoading.h"
#include "records/PlayerData.h"
#include "rewards/AdvScene.h"
#include "screens/CGameEnd.h"
#include "screens/CGameMenu.h"
#include "screens/CGameSelect.h"
#include "screens/CLevelSelect.h"
#include "screens/CPauseScene.h"
#include "screens/ClassicEnd.h"
#include "screens_test_fixture.h"

namespace {

using screens_test::ScreensTest;

// --- Name rules ---

struct NameCase {
    const char* entry;
    bool sheet;
    const char* image;   // the image a sheet entry loads
    const char* frames;  // the frame list that goes with that image
};

TEST(LoadingNames, SheetEntriesGiveTheirImageAndFrameList) {
    const NameCase cases[] = {
        {"dir/sheet.plist", true, "dir/sheet.png", "dir/sheet.plist"},
        {"sheet.plist", true, "sheet.png", "sheet.plist"},
        // Only the innermost folder stays in the frame list's name.
        {"a/b/name.plist", true, "a/b/name.png", "b/name.plist"},
        {"a/b/c/name.plist", true, "a/b/c/name.png", "c/name.plist"},
        // ".plist" anywhere makes a sheet; the names are cut at the last ".".
        {"dir/a.plist.bak", true, "dir/a.plist.png", "dir/a.plist.plist"},
        {"dir.plist/pic", true, "dir.png", "dir.plist"},
        {"dir/pic.png", false, "", ""},
        {"dir/plist.png", false, "", ""},
        {"", false, "", ""},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.entry);
        EXPECT_EQ(CGameLoading::IsSheet(c.entry), c.sheet);
        if (!c.sheet) continue;
        EXPECT_EQ(CGameLoading::SheetImage(c.entry), c.image);
        EXPECT_EQ(CGameLoading::FrameList(c.image), c.frames);
    }
    // The rules on their own, where a name has no "." to cut at.
    EXPECT_EQ(CGameLoading::SheetImage("noext"), "noext.png");
    EXPECT_EQ(CGameLoading::FrameList("name"), "name.plist");
    EXPECT_EQ(CGameLoading::FrameList("a.b/c/name"), "c/name.plist");
}

// --- The layer on small files of the test's own ---

// A preload list holding exactly these key / value lines (the value is raw XML, so a test can
// put a number where a name should be).
std::string ListXml(const std::vector<std::pair<std::string, std::string>>& entries) {
    std::string xml = "<?xml version=\"1.0\"?>\n<plist version=\"1.0\"><dict>\n";
    for (const auto& [key, value] : entries) xml += "<key>" + key + "</key>" + value + "\n";
    return xml + "</dict></plist>\n";
}
std::string Str(const std::string& s) {
    return "<string>" + s + "</string>";
}

// A sheet whose image holds one 8 x 8 cell called `frame`.
std::string SheetXml(const std::string& frame) {
    return "<?xml version=\"1.0\"?>\n<plist version=\"1.0\"><dict><key>frames</key><dict>"
           "<key>" +
           frame +
           "</key><dict><key>frame</key><string>{{0,0},{8,8}}</string></dict>"
           "</dict></dict></plist>\n";
}

class LoadingTest : public ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        eng::SettingsStore::getInstance()->close();  // the mode select reads an empty store
        image(CGameLoading::kPicture, 600, 230);
        m_scene = eng::Scene::create();
        run(m_scene);
    }
    void TearDown() override {
        eng::SettingsStore::getInstance()->close();
        ScreensTest::TearDown();
    }

    void write(const std::string& name, const std::string& text) {
        const std::filesystem::path path = m_resources.path() + "/" + name;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
    void list(const std::vector<std::pair<std::string, std::string>>& entries) {
        write(CGameLoading::kListFile, ListXml(entries));
    }
    CGameLoading* open() {
        CGameLoading* layer = CGameLoading::create();
        EXPECT_NE(layer, nullptr);
        if (layer) m_scene->addChild(layer, 6);
        return layer;
    }
    // Lets every image decode, then runs the frame whose start hands their completions over.
    void arrive() {
        eng::MainThreadQueue::getInstance().waitIdle();
        frame();
    }
    bool showing(const CGameLoading* layer) const { return layer->getParent() == m_scene; }
    std::string running() const {
        eng::Scene* scene = m_director->getRunningScene();
        return scene ? scene->getDescription() : "";
    }
    // After the last completion, `spent` frames ago: one second on the loading screen, then the
    // layer goes and a 1.5-second fade leads into a new mode select.
    void expectLeavesAfterOneSecond(CGameLoading* layer, int spent = 0) {
        eng::RefPtr<CGameLoading> keep(layer);
        const std::string shown = m_scene->getDescription();
        frame(55 - spent);
        EXPECT_TRUE(showing(layer)) << "left before its second was up";
        EXPECT_EQ(running(), shown);
        frame(10);
        EXPECT_FALSE(showing(layer));
        auto* fade = dynamic_cast<eng::TransitionFade*>(m_director->getRunningScene());
        ASSERT_NE(fade, nullptr) << running();
        EXPECT_FLOAT_EQ(fade->getDuration(), 1.5f);
        ASSERT_NE(fade->getInScene(), nullptr);
        EXPECT_STREQ(fade->getInScene()->getDescription(), "CGameSelect");
        frame(80);
        EXPECT_EQ(running(), "TransitionFade") << "the fade ended early";
        frame(15);
        EXPECT_EQ(running(), "CGameSelect");
    }

    eng::Scene* m_scene = nullptr;
};

TEST_F(LoadingTest, ThreePicturesCompleteThenTheLayerWaitsASecondAndFades) {
    for (const char* name : {"p/a.png", "p/b.png", "p/c.png"}) image(name, 16, 16);
    list({{"File_0", Str("p/a.png")}, {"File_1", Str("p/b.png")}, {"File_2", Str("p/c.png")}});
    CGameLoading* layer = open();
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->getTotal(), 3);
    EXPECT_EQ(layer->getLoaded(), 0) << "every load is asynchronous, cached or not";
    ASSERT_EQ(spritesOf(layer, CGameLoading::kPicture).size(), 1u);
    EXPECT_TRUE(game_test::Near(spritesOf(layer, CGameLoading::kPicture)[0]->getPosition(),
                                {m_director->getVisibleSize().width / 2.f, 150.f}));

    arrive();
    EXPECT_EQ(layer->getLoaded(), 3);
    eng::TextureCache* cache = eng::TextureCache::getInstance();
    for (const char* name : {"p/a.png", "p/b.png", "p/c.png"})
        EXPECT_NE(cache->getTextureForKey(name), nullptr) << name;
    expectLeavesAfterOneSecond(layer);
}

struct SheetCase {
    const char* entry;
    const char* image;   // written as the sheet's image
    const char* frames;  // written as its frame list
};

class LoadingSheet : public LoadingTest, public ::testing::WithParamInterface<SheetCase> {};

TEST_P(LoadingSheet, AddsTheFramesCutFromTheLoadedImageAndCountsTheEntry) {
    const SheetCase& c = GetParam();
    image(c.image, 8, 8);
    write(c.frames, SheetXml("cell.png"));
    list({{"File_0", Str(c.entry)}});
    CGameLoading* layer = open();
    ASSERT_NE(layer, nullptr);
    eng::SpriteFrameCache* frames = eng::SpriteFrameCache::getInstance();
    EXPECT_EQ(frames->getSpriteFrameByName("cell.png"), nullptr);

    arrive();
    EXPECT_EQ(layer->getLoaded(), 1);
    const eng::SpriteFrame* cell = frames->getSpriteFrameByName("cell.png");
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->getTexture(), eng::TextureCache::getInstance()->getTextureForKey(c.image));
    expectLeavesAfterOneSecond(layer);
}

INSTANTIATE_TEST_SUITE_P(
    Names, LoadingSheet,
    ::testing::Values(SheetCase{"dir/sheet.plist", "dir/sheet.png", "dir/sheet.plist"},
                      SheetCase{"a/b/name.plist", "a/b/name.png", "b/name.plist"},
                      SheetCase{"dir/a.plist.bak", "dir/a.plist.png", "dir/a.plist.plist"}));

TEST_F(LoadingTest, EntriesThatCannotLoadStillCount) {
    image("ok.png", 8, 8);
    write("broken.png", "\x89PNG\r\n\x1a\n but nothing after the signature");
    image("bad/sheet.png", 8, 8);
    write("bad/sheet.plist", "<plist><dict><key>frames</key>");  // cut short
    list({{"File_0", Str("ok.png")},
          {"File_1", Str("missing.png")},
          {"File_2", Str("broken.png")},
          {"File_3", Str("gone/sheet.plist")},  // neither image nor list
          {"File_4", Str("bad/sheet.plist")},
          {"File_5", Str("../outside.png")}});
    CGameLoading* layer = open();
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->getTotal(), 6);
    arrive();
    EXPECT_EQ(layer->getLoaded(), 6);
    EXPECT_EQ(eng::SpriteFrameCache::getInstance()->getFrameCount(), 0u);
    expectLeavesAfterOneSecond(layer);
}

struct ListCase {
    const char* what;
    bool written;      // false: no list file at all
    std::string text;  // the list file
    int total;         // entries counted
};

class LoadingList : public LoadingTest, public ::testing::WithParamInterface<ListCase> {};

// With nothing to wait for, the layer leaves a second after it is shown, as after a last load;
// keys that are missing (or hold no name) count as loaded at once.
TEST_P(LoadingList, LeavesASecondLaterWithNothingToWaitFor) {
    const ListCase& c = GetParam();
    if (c.written) write(CGameLoading::kListFile, c.text);
    CGameLoading* layer = open();
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->getTotal(), c.total);
    EXPECT_EQ(layer->getLoaded(), c.total);
    frame();
    expectLeavesAfterOneSecond(layer);
}

INSTANTIATE_TEST_SUITE_P(
    Lists, LoadingList,
    ::testing::Values(
        ListCase{"Empty", true, ListXml({}), 0}, ListCase{"NoFile", false, "", 0},
        ListCase{"NotXml", true, "File_0 = a.png\n", 0},
        ListCase{"AnArray", true, "<plist><array><string>a.png</string></array></plist>", 0},
        // Two entries, so File_0 and File_1 are asked for; File_2 is never read.
        ListCase{"KeyMissing", true,
                 ListXml({{"File_0", "<integer>7</integer>"}, {"File_2", Str("never.png")}}), 2},
        ListCase{"OtherKeys", true, ListXml({{"first", Str("a.png")}, {"second", Str("b.png")}}),
                 2}),
    [](const ::testing::TestParamInfo<ListCase>& info) { return std::string(info.param.what); });

TEST_F(LoadingTest, ALayerTakenAwayBeforeItsLoadsCameBackDoesNothingWithThem) {
    image("p/a.png", 16, 16);
    list({{"File_0", Str("p/a.png")}, {"File_1", Str("p/a.png")}});
    CGameLoading* layer = open();
    ASSERT_NE(layer, nullptr);
    eng::RefPtr<CGameLoading> keep(layer);
    layer->removeFromParentAndCleanup(true);
    arrive();
    EXPECT_EQ(layer->getLoaded(), 0);
    frame(70);
    EXPECT_EQ(running(), "Scene") << "a layer that has gone must not lead anywhere";
}

// The web page fetches most resources while the menu shows: until they are all here the layer
// shows its picture and loads nothing, however long that takes, then goes on as usual; files
// looked for before they came (and remembered as failed) are found once they are here.
TEST_F(LoadingTest, WaitsForResourcesStillOnTheirWayBeforeItLoadsAnything) {
    eng::FileUtils* files = eng::FileUtils::getInstance();
    files->setResourcesComplete(false);
    EXPECT_FALSE(files->getStringFromFile("late/note.txt")) << "not here yet";
    CGameLoading* layer = open();
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->getTotal(), 0);
    frame(300);
    EXPECT_TRUE(showing(layer)) << "left before the resources were complete";
    EXPECT_EQ(layer->getTotal(), 0) << "read the list before the resources were complete";
    ASSERT_EQ(spritesOf(layer, CGameLoading::kPicture).size(), 1u);

    // The rest arrives: the list and what it names are written only now.
    image("late/a.png", 16, 16);
    write("late/note.txt", "here");
    list({{"File_0", Str("late/a.png")}});
    files->setResourcesComplete(true);
    EXPECT_EQ(files->getStringFromFile("late/note.txt").value_or(""), "here");
    frame();
    EXPECT_EQ(layer->getTotal(), 1);
    arrive();
    EXPECT_EQ(layer->getLoaded(), 1);
    EXPECT_NE(eng::TextureCache::getInstance()->getTextureForKey("late/a.png"), nullptr);
    expectLeavesAfterOneSecond(layer);
}

// Nothing keeps the layer alive for its loads: freed before they come back, both kinds of
// completion find nobody (the sanitizer build sees any touch of the freed layer).
TEST_F(LoadingTest, ALayerFreedBeforeItsLoadsCameBackLeavesThemToTheCacheAlone) {
    image("p/a.png", 16, 16);
    image("s/sheet.png", 8, 8);
    write("s/sheet.plist", SheetXml("cell.png"));
    list({{"File_0", Str("p/a.png")}, {"File_1", Str("s/sheet.plist")}});
    CGameLoading* layer = open();
    ASSERT_NE(layer, nullptr);
    layer->removeFromParentAndCleanup(true);
    eng::AutoreleasePool::getInstance().clear();  // the pool's was the last reference
    arrive();
    eng::TextureCache* cache = eng::TextureCache::getInstance();
    EXPECT_NE(cache->getTextureForKey("p/a.png"), nullptr);
    EXPECT_NE(cache->getTextureForKey("s/sheet.png"), nullptr);
    EXPECT_EQ(eng::SpriteFrameCache::getInstance()->getFrameCount(), 0u)
        << "the frames of a sheet are added by the layer, which has gone";
    frame(70);
    EXPECT_EQ(running(), "Scene");
}

// --- Over the main menu ---

class LoadingOverMenu : public LoadingTest {
protected:
    void SetUp() override {
        LoadingTest::SetUp();
        image("GameMenu/GameState.png", 150, 70);
        image("p/a.png", 16, 16);
        list({{"File_0", Str("p/a.png")}});
        m_menu = CGameMenu::CreateMenu();
        ASSERT_NE(m_menu, nullptr);
        run(m_menu);
        m_scene = m_menu;
        frame(30);  // the gift offer grows in
        press(m_menu, "BuyScene/Cancel.png");
        ASSERT_EQ(count<AdvScene>(), 0u);
    }
    template <class Layer>
    size_t count() const {
        size_t n = 0;
        for (eng::Node* child : m_menu->getChildren())
            if (dynamic_cast<Layer*>(child)) ++n;
        return n;
    }
    CGameLoading* loading() const {
        for (eng::Node* child : m_menu->getChildren())
            if (auto* layer = dynamic_cast<CGameLoading*>(child)) return layer;
        return nullptr;
    }

    CGameMenu* m_menu = nullptr;
};

TEST_F(LoadingOverMenu, StartPutsTheLayerAboveTheButtonsAndNothingBelowReactsWhileItIsUp) {
    eng::MenuItemSprite* start = item(m_menu, "GameMenu/GameState.png");
    ASSERT_NE(start, nullptr);
    const eng::Vec2 startAt = centreOf(start);
    const eng::Vec2 exitAt = centreOf(item(m_menu, "GameMenu/GameExit.png"));
    const eng::Vec2 settingsAt = centreOf(item(m_menu, "GameMenu/Settle.png"));
    press(m_menu, "GameMenu/GameState.png");
    EXPECT_TRUE(clicked());
    EXPECT_FALSE(start->isVisible()) << "start hides itself on its first press";
    CGameLoading* layer = loading();
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->getLocalZOrder(), 6);

    sound_test::ResetSoundManager();
    m_music = CGameMusic::getInstance();
    arrive();
    // Taps and a drag from an empty spot onto a button, during the second on the loading screen.
    for (const eng::Vec2& at : {startAt, exitAt, settingsAt}) {
        tap(at.x, at.y);
        frame();
    }
    down(10.f, 10.f);
    frame();
    move(exitAt.x, exitAt.y);
    up(exitAt.x, exitAt.y);
    frame();
    EXPECT_FALSE(clicked());
    EXPECT_FALSE(m_director->isEnding()) << "the exit button reacted";
    EXPECT_EQ(count<MusicSetting>(), 0u);
    EXPECT_EQ(count<CGameLoading>(), 1u);
    expectLeavesAfterOneSecond(layer, 5);
}

// --- The shipped list on the generated resources ---

// After the loading screen, every later screen finds its pictures in the cache: building the
// mode select, the level select, both kinds of game with all their effects and popups decodes
// nothing on the main thread.
class LoadingGeneratedResources : public ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        eng::FileUtils::getInstance()->setResourceRoot(PELMORA_TEST_RESOURCES);
        eng::TextureCache::getInstance()->removeAllTextures();
        eng::SettingsStore::getInstance()->close();
        PlayerData::ResetInstance();
        CLevelTask::ResetInstance();
        CLevelTask::getInstance()->ReadFile("Date/Task.json");
        PlayerData::getInstance()->init();
    }
    void TearDown() override {
        ScreensTest::TearDown();
        eng::SettingsStore::getInstance()->close();
    }
    static size_t decodes() { return eng::TextureCache::getInstance()->getMainThreadDecodeCount(); }
    // The play scene's game layer.
    CGameMain* game() const {
        for (eng::Node* child : m_director->getRunningScene()->getChildren())
            if (auto* layer = dynamic_cast<CGameMain*>(child)) return layer;
        return nullptr;
    }
    void playWithEveryEffect(int level) {
        g_iLevel = level;
        run(CGameMain::CreateMain());
        ASSERT_NE(game(), nullptr);
        frame(5);
        CEffectMgr* effects = CEffectMgr::getInstance();
        ASSERT_NE(effects, nullptr);
        for (int kind = 1; kind <= 6; ++kind) effects->addEffect(kind, 3, {300.f, 300.f});
        game()->addChild(CPauseScene::create(), 20);
        game()->addChild(level > 0 ? static_cast<eng::Node*>(CGameEnd::create())
                                   : static_cast<eng::Node*>(ClassicEnd::create()),
                         20);
        game()->addChild(MusicSetting::create(), 10);
        frame(5);
    }
};

TEST_F(LoadingGeneratedResources, LaterScreensDecodeNothingOnTheMainThread) {
    run(CGameMenu::CreateMenu());
    CGameLoading* layer = CGameLoading::create();
    ASSERT_NE(layer, nullptr);
    m_director->getRunningScene()->addChild(layer, 6);
    EXPECT_GT(layer->getTotal(), 50);
    const std::vector<eng::Sprite*> picture = spritesOf(layer, CGameLoading::kPicture);
    ASSERT_EQ(picture.size(), 1u);
    EXPECT_NE(picture[0]->getTexture(), nullptr) << "the loading picture is generated";
    eng::MainThreadQueue::getInstance().waitIdle();
    frame();
    ASSERT_EQ(layer->getLoaded(), layer->getTotal());
    // Every entry names a picture that is there: each one is in the cache now.
    const eng::ValueMap shipped =
        eng::FileUtils::getInstance()->getValueMapFromFile(CGameLoading::kListFile);
    for (const auto& entry : CGameLoading::EntriesOf(shipped, CGameLoading::kListFile)) {
        ASSERT_TRUE(entry.has_value());
        const std::string image =
            CGameLoading::IsSheet(*entry) ? CGameLoading::SheetImage(*entry) : *entry;
        EXPECT_NE(eng::TextureCache::getInstance()->getTextureForKey(image), nullptr) << *entry;
    }

    const size_t before = decodes();
    frame(61 + 91);  // the second's wait, then the fade
    ASSERT_STREQ(m_director->getRunningScene()->getDescription(), "CGameSelect");
    frame(70);  // its buttons and its gift offer
    run(CLevelSelect::CreateLevelSelect());
    frame(5);
    playWithEveryEffect(1);
    playWithEveryEffect(-1);
    EXPECT_EQ(decodes(), before) << "a picture missing from " << CGameLoading::kListFile;
}

}  // namespace
