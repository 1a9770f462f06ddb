// Drawing through the real software device: where sprites land (design resolution, y flip),
// which one ends on top (local z and arrival, global z over tree order), how many device calls
// a frame costs (batching), blending of straight alpha, flips, custom commands in queue order.
#include <cmath>
#include <numbers>
#include <vector>

#include "engine/render/render_device.h"
#include "engine/render/sdl_render_device.h"
#include "engine/render/texture.h"
#include "engine/scene/layer.h"
#include "engine/scene/sprite.h"
#include "test_render_fixture.h"

namespace render_test {
namespace {

using eng::Sprite;

class RenderPixelsTest : public RenderTest {};

// 640 x 360 pixels showing 320 design points across: two pixels per point.
class ScaledRenderTest : public RenderTest {
protected:
    void SetUp() override { open(640, 360, 320.f); }
};

TEST_F(ScaledRenderTest, SpriteLandsOnTheDevicePixelsOfItsDesignBox) {
    ASSERT_FLOAT_EQ(eng::Director::getInstance()->getWinSize().height, 180.f);
    // Top half green, bottom half blue: the picture must not come out upside down.
    writePng("two.png", 10, 10, [](int, int y) { return y < 5 ? kGreen : kBlue; });
    Sprite* sprite = Sprite::create("two.png");
    sprite->setPosition(50.f, 30.f);  // design box x 45..55, y 25..35
    m_scene->addChild(sprite);
    draw();
    // Device box: x 90..110, y from 360 - 70 = 290 (top) to 360 - 50 = 310.
    struct Probe {
        int x, y;
        Color4B expected;
    };
    const Probe probes[] = {{91, 291, kGreen}, {109, 291, kGreen}, {100, 298, kGreen},
                            {91, 309, kBlue},  {109, 309, kBlue},  {100, 302, kBlue},
                            {88, 300, kBlack}, {112, 300, kBlack}, {100, 287, kBlack},
                            {100, 312, kBlack}};
    for (const Probe& p : probes) {
        SCOPED_TRACE(testing::Message() << "pixel " << p.x << ", " << p.y);
        EXPECT_TRUE(near(pixel(p.x, p.y), p.expected));
    }
}

TEST_F(ScaledRenderTest, MagnifiedEdgesHaveNoDarkRim) {
    // A red square in a transparent (black) border, magnified with filtering over white: the
    // rim may fade to white but must never get darker than either.
    writePng("dot.png", 8, 8, [](int x, int y) {
        return x >= 2 && x < 6 && y >= 2 && y < 6 ? kRed : Color4B{0, 0, 0, 0};
    });
    m_scene->addChild(eng::LayerColor::create(kWhite));
    Sprite* s = Sprite::create("dot.png");
    s->setPosition(100, 90);
    s->setScale(3.f);  // 24 x 24 points, 48 x 48 pixels: x 176..224, y 156..204
    m_scene->addChild(s);
    draw();
    int reddish = 0;
    for (int y = 150; y < 210; ++y)
        for (int x = 170; x < 230; ++x) {
            const Color4B c = pixel(x, y);
            ASSERT_GE(c.r, 250) << "at " << x << ", " << y << ": " << c;
            if (c.g < 250) ++reddish;
        }
    EXPECT_GT(reddish, 24 * 24);  // the square itself is there
}

TEST_F(RenderPixelsTest, LocalZThenArrivalDecidesWhatIsOnTop) {
    writeSolidPng("red.png", 40, 40, kRed);
    writeSolidPng("green.png", 40, 40, kGreen);
    writeSolidPng("blue.png", 40, 40, kBlue);
    // Red at z 1 arrives first; green and blue at z 0 after it; blue is the later of the two.
    struct Placed {
        const char* file;
        float x, y;
        int z;
    };
    const Placed placed[] = {
        {"red.png", 100, 100, 1}, {"green.png", 125, 100, 0}, {"blue.png", 150, 100, 0}};
    for (const Placed& p : placed) {
        Sprite* s = Sprite::create(p.file);
        s->setPosition(p.x, p.y);
        m_scene->addChild(s, p.z);
    }
    draw();
    // Design x: red 80..120, green 105..145, blue 130..170.
    const int row = 360 - 100;
    EXPECT_TRUE(near(pixel(110, row), kRed));    // over green: higher z
    EXPECT_TRUE(near(pixel(125, row), kGreen));  // green alone
    EXPECT_TRUE(near(pixel(138, row), kBlue));   // over green: later arrival
    EXPECT_TRUE(near(pixel(85, row), kRed));
    EXPECT_TRUE(near(pixel(165, row), kBlue));
}

TEST_F(RenderPixelsTest, NegativeChildrenGoUnderTheirParent) {
    writeSolidPng("red.png", 40, 40, kRed);
    writeSolidPng("green.png", 40, 40, kGreen);
    Sprite* parent = Sprite::create("red.png");
    parent->setPosition(100, 100);
    Sprite* below = Sprite::create("green.png");
    below->setPosition(30, 20);  // node space of the parent (origin at its lower-left corner)
    parent->addChild(below, -1);
    m_scene->addChild(parent);
    draw();
    EXPECT_TRUE(near(pixel(105, 360 - 95), kRed));    // both: the parent is on top
    EXPECT_TRUE(near(pixel(125, 360 - 85), kGreen));  // the child alone
}

TEST_F(RenderPixelsTest, GlobalZOverridesTreeOrder) {
    writeSolidPng("red.png", 40, 40, kRed);
    writeSolidPng("green.png", 40, 40, kGreen);
    // The red sprite sits deep in a branch drawn first; its global z lifts it over the green one.
    eng::Node* branch = eng::Node::create();
    m_scene->addChild(branch, -5);
    Sprite* red = Sprite::create("red.png");
    red->setPosition(100, 100);
    red->setGlobalZOrder(1.f);
    branch->addChild(red);
    Sprite* green = Sprite::create("green.png");
    green->setPosition(110, 100);
    m_scene->addChild(green, 10);
    draw();
    EXPECT_TRUE(near(pixel(105, 260), kRed));
    red->setGlobalZOrder(0.f);
    draw();
    EXPECT_TRUE(near(pixel(105, 260), kGreen));
}

TEST_F(RenderPixelsTest, NeighboursWithOneTextureShareOneDeviceCall) {
    writeSolidPng("a.png", 8, 8, kRed);
    writeSolidPng("b.png", 8, 8, kGreen);
    struct Case {
        const char* name;
        std::vector<const char*> files;
        std::vector<float> globalZ;  // empty: all 0
        size_t deviceCalls;
    };
    const Case cases[] = {
        {"same texture", std::vector<const char*>(50, "a.png"), {}, 1},
        {"alternating", {"a.png", "b.png", "a.png", "b.png", "a.png", "b.png"}, {}, 6},
        {"runs", {"a.png", "a.png", "b.png", "b.png", "b.png", "a.png"}, {}, 3},
        // Sorting by global z brings the a's together: a a a, then b b b.
        {"sorted together",
         {"a.png", "b.png", "a.png", "b.png", "a.png", "b.png"},
         {0, 1, 0, 1, 0, 1},
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_scene->removeAllChildren();
        for (size_t i = 0; i < c.files.size(); ++i) {
            Sprite* s = Sprite::create(c.files[i]);
            s->setPosition(10.f + 9.f * float(i % 60), 100.f + 9.f * float(i / 60));
            if (!c.globalZ.empty()) s->setGlobalZOrder(c.globalZ[i]);
            m_scene->addChild(s);
        }
        frame();
        EXPECT_EQ(renderer().lastCommandCount(), c.files.size());
        EXPECT_EQ(renderer().lastDeviceCalls(), c.deviceCalls);
    }
}

TEST_F(RenderPixelsTest, StraightAlphaBlendsWithoutDarkFringes) {
    // Half-transparent pixels over a background: the result is the mix, not darker than it.
    struct Case {
        Color4B background, sprite, expected;
        eng::BlendMode blend;
    };
    const Case cases[] = {
        {{255, 255, 255, 255}, {255, 255, 255, 128}, {255, 255, 255, 255}, eng::BlendMode::Alpha},
        {{0, 255, 0, 255}, {255, 0, 0, 128}, {128, 127, 0, 255}, eng::BlendMode::Alpha},
        {{0, 0, 0, 255}, {255, 255, 255, 64}, {64, 64, 64, 255}, eng::BlendMode::Alpha},
        {{100, 100, 100, 255}, {100, 50, 0, 255}, {200, 150, 100, 255}, eng::BlendMode::Additive},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << n);
        m_scene->removeAllChildren();
        m_scene->addChild(eng::LayerColor::create(c.background));
        const std::string name = "blend" + std::to_string(n++) + ".png";
        writeSolidPng(name, 20, 20, c.sprite);
        Sprite* s = Sprite::create(name);
        s->setPosition(100, 100);
        s->setBlendMode(c.blend);
        m_scene->addChild(s);
        draw();
        EXPECT_TRUE(near(pixel(100, 260), c.expected));
        EXPECT_TRUE(near(pixel(300, 100), c.background));
    }
}

TEST_F(RenderPixelsTest, FlipsSwapTheHalvesOfThePicture) {
    // Left half red, right half blue; top half full, bottom half green instead of red.
    writePng("quarters.png", 20, 20, [](int x, int y) {
        if (x >= 10) return kBlue;
        return y < 10 ? kRed : kGreen;
    });
    struct Case {
        bool flipX, flipY;
        Color4B topLeft, bottomLeft, topRight;
    };
    const Case cases[] = {{false, false, kRed, kGreen, kBlue},
                          {true, false, kBlue, kBlue, kRed},
                          {false, true, kGreen, kRed, kBlue},
                          {true, true, kBlue, kBlue, kGreen}};
    Sprite* s = Sprite::create("quarters.png");
    s->setPosition(100, 100);  // device box x 90..110, y 250..270
    m_scene->addChild(s);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "flip " << c.flipX << c.flipY);
        s->setFlippedX(c.flipX);
        s->setFlippedY(c.flipY);
        draw();
        EXPECT_TRUE(near(pixel(94, 254), c.topLeft));
        EXPECT_TRUE(near(pixel(94, 266), c.bottomLeft));
        EXPECT_TRUE(near(pixel(106, 254), c.topRight));
    }
}

TEST_F(RenderPixelsTest, NodeColourAndOpacityTintTheSprite) {
    writeSolidPng("white.png", 20, 20, kWhite);
    eng::Node* parent = eng::Node::create();
    parent->setOpacity(128);
    m_scene->addChild(parent);
    Sprite* s = Sprite::create("white.png");
    s->setPosition(100, 100);
    s->setColor({255, 0, 0});
    parent->addChild(s);
    draw();
    EXPECT_TRUE(near(pixel(100, 260), {128, 0, 0, 255}));
    parent->setVisible(false);
    draw();
    EXPECT_TRUE(near(pixel(100, 260), kBlack));
}

TEST_F(RenderPixelsTest, RotatedSpriteIsDrawnTurnedClockwise) {
    // A tall bar turned by 90 degrees clockwise lies flat; its top end points right.
    writePng("bar.png", 10, 40, [](int, int y) { return y < 20 ? kRed : kBlue; });
    Sprite* s = Sprite::create("bar.png");
    s->setPosition(100, 100);
    s->setRotation(90.f);
    m_scene->addChild(s);
    draw();
    EXPECT_TRUE(near(pixel(115, 260), kRed));
    EXPECT_TRUE(near(pixel(85, 260), kBlue));
    EXPECT_TRUE(near(pixel(100, 250), kBlack));
}

TEST_F(RenderPixelsTest, MissingImageGivesAnEmptySpriteThatDrawsNothing) {
    Sprite* s = Sprite::create("nowhere/none.png");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getTexture(), nullptr);
    EXPECT_EQ(s->getContentSize(), eng::Size());
    s->setPosition(100, 100);
    m_scene->addChild(s);
    draw();
    EXPECT_EQ(renderer().lastDeviceCalls(), 0u);
}

TEST_F(RenderPixelsTest, ScreenshotRoundTripsThroughPng) {
    m_scene->addChild(eng::LayerColor::create({10, 20, 30, 255}));
    writeSolidPng("mark.png", 4, 4, {200, 100, 50, 255});
    Sprite* s = Sprite::create("mark.png");
    s->setPosition(2, 358);  // the top-left corner of the screen
    m_scene->addChild(s);
    draw();
    std::string error;
    ASSERT_TRUE(eng::saveImagePng(m_shot, file("shot.png"), &error)) << error;
    eng::Image back;
    ASSERT_TRUE(eng::loadImageFile(file("shot.png"), back, &error)) << error;
    ASSERT_EQ(back.width, 640);
    ASSERT_EQ(back.height, 360);
    EXPECT_EQ(back.pixels, m_shot.pixels);
    EXPECT_TRUE(near(pixel(1, 1), {200, 100, 50, 255}));
    EXPECT_TRUE(near(pixel(320, 180), {10, 20, 30, 255}));
}

// --- The queue itself, against a device that records its calls ---

class RecordingDevice : public eng::RenderDevice {
public:
    struct Call {
        eng::TextureId texture;
        std::vector<eng::Vertex> vertices;
        std::vector<int> indices;
        eng::BlendMode blend;
    };
    eng::TextureId createTexture(const eng::Image&) override { return ++m_next; }
    eng::TextureId createRenderTarget(int, int) override { return ++m_next; }
    void destroyTexture(eng::TextureId) override {}
    void setRenderTarget(eng::TextureId) override {}
    void clear(const Color4B&) override { ++clears; }
    void drawGeometry(eng::TextureId texture, const eng::Vertex* v, int n, const int* idx, int ni,
                      eng::BlendMode blend) override {
        calls.push_back({texture, std::vector<eng::Vertex>(v, v + n),
                         idx ? std::vector<int>(idx, idx + ni) : std::vector<int>(), blend});
    }
    eng::Size getOutputSize() const override { return {200.f, 100.f}; }
    void present() override {}
    bool readPixels(eng::Image&) override { return false; }

    std::vector<Call> calls;
    int clears = 0;

private:
    eng::TextureId m_next = 0;
};

eng::Vertex v(float x, float y, Color4B c = kWhite) {
    return {x, y, c, 0.f, 0.f};
}

TEST(RendererQueue, MapsToDevicePixelsSortsStablyAndRunsCustomCommandsInPlace) {
    RecordingDevice device;
    eng::Renderer renderer;
    renderer.beginFrame();
    const eng::Vertex quad[4] = {v(0, 0), v(10, 0), v(0, 10), v(10, 10)};
    std::vector<std::string> order;
    renderer.addQuad(2.f, nullptr, quad);  // drawn last: highest z
    renderer.addCustom(1.f, [&](eng::Renderer& r) {
        order.push_back("custom");
        const eng::Vertex tri[3] = {v(0, 0, kRed), v(5, 0, kRed), v(0, 5, kRed)};
        r.drawTriangles(nullptr, tri);
    });
    renderer.addQuad(1.f, nullptr, quad, eng::BlendMode::Additive);  // after the custom: arrival
    renderer.addQuad(0.f, nullptr, quad);                            // first
    // Two points per design point, y flipped on a 100-pixel-high device.
    renderer.render(device, {2.f, 0.f, 0.f, -2.f, 0.f, 100.f}, kBlack);
    EXPECT_EQ(device.clears, 1);
    ASSERT_EQ(device.calls.size(), 4u);
    EXPECT_EQ(renderer.lastDeviceCalls(), 4u);
    EXPECT_EQ(renderer.lastCommandCount(), 4u);
    EXPECT_EQ(order, std::vector<std::string>{"custom"});
    // 0: the z 0 quad, corners mapped; two triangles sharing the diagonal.
    const auto& first = device.calls[0];
    ASSERT_EQ(first.vertices.size(), 4u);
    EXPECT_FLOAT_EQ(first.vertices[0].x, 0.f);
    EXPECT_FLOAT_EQ(first.vertices[0].y, 100.f);
    EXPECT_FLOAT_EQ(first.vertices[3].x, 20.f);
    EXPECT_FLOAT_EQ(first.vertices[3].y, 80.f);
    EXPECT_EQ(first.indices, (std::vector<int>{0, 1, 2, 2, 1, 3}));
    // 1: the custom command's triangle; 2: the additive quad; 3: the z 2 quad.
    EXPECT_EQ(device.calls[1].vertices[0].color, kRed);
    EXPECT_FLOAT_EQ(device.calls[1].vertices[1].x, 10.f);
    EXPECT_EQ(device.calls[2].blend, eng::BlendMode::Additive);
    EXPECT_EQ(device.calls[3].blend, eng::BlendMode::Alpha);
}

TEST(RendererQueue, TriangleListsMergeAndTheirQuadsShareCorners) {
    RecordingDevice device;
    eng::Renderer renderer;
    for (int frameNo = 0; frameNo < 2; ++frameNo) {  // the second frame reuses every buffer
        device.calls.clear();
        renderer.beginFrame();
        // A quad as two triangles (a b c, c b d) and one lone triangle, then a quad: one call.
        const eng::Vertex list[9] = {v(0, 0), v(1, 0), v(0, 1), v(0, 1), v(1, 0),
                                     v(1, 1), v(5, 5), v(6, 5), v(5, 6)};
        renderer.addTriangles(0.f, nullptr, list);
        const eng::Vertex quad[4] = {v(0, 0), v(10, 0), v(0, 10), v(10, 10)};
        renderer.addQuad(0.f, nullptr, quad);
        renderer.render(device, {}, kBlack);
        ASSERT_EQ(device.calls.size(), 1u);
        EXPECT_EQ(device.calls[0].vertices.size(), 4u + 3u + 4u);
        EXPECT_EQ(device.calls[0].indices,
                  (std::vector<int>{0, 1, 2, 2, 1, 3, 4, 5, 6, 7, 8, 9, 9, 8, 10}));
    }
}

TEST(RendererQueue, AnOverlayIsDrawnButLeftOutOfTheFiguresAndTheCapture) {
    // The frame-time readout and whatever else is queued after beginUncounted(), custom
    // commands included.
    RecordingDevice device;
    eng::Renderer renderer;
    std::vector<eng::Renderer::CapturedDraw> captured;
    renderer.setCapture(&captured);
    const eng::Vertex quad[4] = {v(0, 0), v(10, 0), v(0, 10), v(10, 10)};
    const eng::Vertex tri[3] = {v(0, 0, kRed), v(5, 0, kRed), v(0, 5, kRed)};
    for (const bool overlay : {false, true}) {
        SCOPED_TRACE(overlay ? "with the overlay" : "the scene alone");
        device.calls.clear();
        captured.clear();
        renderer.beginFrame();
        renderer.addQuad(0.f, nullptr, quad);
        renderer.addQuad(1.f, nullptr, quad, eng::BlendMode::Additive);
        if (overlay) {
            renderer.beginUncounted();
            // Same texture and blend as the scene's last batch: it must still be a call apart.
            renderer.addTriangles(1e9f, nullptr, tri, eng::BlendMode::Additive);
            renderer.addCustom(1e9f, [&](eng::Renderer& r) { r.drawTriangles(nullptr, tri); });
            renderer.addQuads(1e9f, nullptr, quad);
        }
        renderer.render(device, {}, kBlack);
        EXPECT_EQ(device.calls.size(), overlay ? 5u : 2u) << "the overlay is drawn";
        EXPECT_EQ(renderer.lastDeviceCalls(), 2u);
        EXPECT_EQ(renderer.lastVertexCount(), 8u);
        EXPECT_EQ(captured.size(), 2u);
    }
    renderer.setCapture(nullptr);
    renderer.beginFrame();  // a new frame counts everything again
    renderer.addQuad(0.f, nullptr, quad);
    renderer.render(device, {}, kBlack);
    EXPECT_EQ(renderer.lastVertexCount(), 4u);
}

TEST(RendererQueue, TextureMadeWithoutADeviceKeepsItsSizeButDrawsNothing) {
    // Pure logic tests run with no platform: sprites still get their content size.
    test_support::ResetWorld();
    eng::Image image;
    image.width = 12;
    image.height = 7;
    image.pixels.assign(12 * 7 * 4, 255);
    eng::Texture2D* texture = eng::Texture2D::createWithImage(image, "logic.png");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->getId(), 0u);
    EXPECT_EQ(eng::Director::peekInstance(), nullptr) << "a texture does not start a director";
    Sprite* s = Sprite::createWithTexture(texture);
    EXPECT_EQ(s->getContentSize(), eng::Size(12.f, 7.f));
    RecordingDevice device;
    eng::Renderer renderer;
    renderer.beginFrame();
    s->visit(renderer, {}, 255);
    renderer.render(device, {}, kBlack);
    EXPECT_TRUE(device.calls.empty());
    test_support::ResetWorld();
}

// A node whose draw step queues a custom command drawing a textured triangle pair.
class CustomDrawNode : public eng::Node {
public:
    explicit CustomDrawNode(eng::Texture2D* texture) : m_texture(texture) {}
    void draw(eng::Renderer& renderer, const eng::AffineTransform&, uint8_t) override {
        ++steps;
        renderer.addCustom(getGlobalZOrder(), [this](eng::Renderer& r) {
            ++runs;
            const Color4B c{255, 255, 255, 200};
            const eng::Vertex list[6] = {{20, 20, c, 0, 0}, {80, 20, c, 1, 0}, {20, 80, c, 0, 1},
                                         {20, 80, c, 0, 1}, {80, 20, c, 1, 0}, {80, 80, c, 1, 1}};
            r.drawTriangles(m_texture, list);
        });
    }
    int steps = 0, runs = 0;

private:
    eng::Texture2D* m_texture;
};

TEST_F(RenderPixelsTest, AFrameKeptUnbatchedReadsAsTheFrameDrawnAtOnce) {
    // Headless frames are batched only when read. The same frame drawn at once and kept must
    // give the same pixels and figures, custom commands run in both, even when every texture
    // it shows is destroyed between the frame and the read.
    auto* device = dynamic_cast<eng::SdlRenderDevice*>(m_platform.getRenderDevice());
    ASSERT_NE(device, nullptr);
    ASSERT_TRUE(device->isRasterisingOnDemand());
    writePng("grad.png", 8, 8, [](int x, int y) {
        return Color4B{uint8_t(x * 30), uint8_t(y * 30), 128, uint8_t(x < 2 ? 0 : 255)};
    });
    writeSolidPng("half.png", 4, 4, {0, 255, 0, 128});
    auto build = [&] {
        m_scene->removeAllChildren();
        m_scene->addChild(eng::LayerColor::create({30, 30, 60, 255}));
        Sprite* a = Sprite::create("grad.png");
        a->setPosition(100, 100);
        a->setScale(6.f);
        a->setRotation(30.f);  // not upright: drawn as a fan
        m_scene->addChild(a, 2);
        Sprite* b = Sprite::create("half.png");
        b->setPosition(140, 120);
        b->setScale(12.f);
        b->setBlendMode(eng::BlendMode::Additive);
        m_scene->addChild(b, 1);
        auto* custom = new CustomDrawNode(eng::TextureCache::getInstance()->addImage("half.png"));
        custom->autorelease();
        m_scene->addChild(custom, 3);
        return custom;
    };
    auto forgetTextures = [&] {
        m_scene->removeAllChildren();
        eng::TextureCache::getInstance()->removeAllTextures();
        eng::AutoreleasePool::getInstance().clear();
    };
    eng::Renderer& renderer = *eng::Director::getInstance()->getRenderer();

    device->setRasteriseOnDemand(false);
    CustomDrawNode* custom = build();
    draw();
    const eng::Image atOnce = m_shot;
    const size_t calls = renderer.lastDeviceCalls(), vertices = renderer.lastVertexCount();
    EXPECT_EQ(custom->runs, 1);
    forgetTextures();

    device->setRasteriseOnDemand(true);
    custom = build();
    frame();
    EXPECT_EQ(custom->steps, 1);
    EXPECT_EQ(custom->runs, 1) << "custom commands run with their frame, read or not";
    EXPECT_EQ(renderer.lastDeviceCalls(), calls);
    EXPECT_EQ(renderer.lastVertexCount(), vertices);
    const size_t texturesBefore = device->getTextureCount();
    forgetTextures();
    EXPECT_LT(device->getTextureCount(), texturesBefore);
    eng::Image kept;
    ASSERT_TRUE(eng::Director::getInstance()->captureScreen(kept));
    ASSERT_EQ(kept.width, atOnce.width);
    EXPECT_TRUE(kept.pixels == atOnce.pixels);
    EXPECT_EQ(device->getKeptDrawCount(), 0u);
}

// --- Bounding boxes ---

TEST(SpriteBoundingBox, IsTheAxisAlignedBoxOfTheScaledRotatedPicture) {
    test_support::ResetWorld();
    eng::Image image;
    image.width = 20;
    image.height = 10;
    image.pixels.assign(20 * 10 * 4, 255);
    Sprite* s = Sprite::createWithTexture(eng::Texture2D::createWithImage(image));
    struct Case {
        float scaleX, scaleY, rotation;
    };
    const Case cases[] = {{1, 1, 0},  {2, 2, 0},      {2, 1, 90},  {1, 3, 45},
                          {1, 1, 30}, {1.5f, 1, -60}, {1, 1, 180}, {2, 0.5f, 135}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.scaleX << " x " << c.scaleY << " at " << c.rotation);
        s->setPosition(100.f, 50.f);
        s->setScaleX(c.scaleX);
        s->setScaleY(c.scaleY);
        s->setRotation(c.rotation);
        // Reference: the half extents of a rotated rectangle centred on the anchor.
        const float r = c.rotation * std::numbers::pi_v<float> / 180.f;
        const float hw = 10.f * c.scaleX, hh = 5.f * c.scaleY;
        const float ex = std::fabs(hw * std::cos(r)) + std::fabs(hh * std::sin(r));
        const float ey = std::fabs(hw * std::sin(r)) + std::fabs(hh * std::cos(r));
        const eng::Rect box = s->getBoundingBox();
        EXPECT_NEAR(box.getMinX(), 100.f - ex, 1e-3f);
        EXPECT_NEAR(box.getMaxX(), 100.f + ex, 1e-3f);
        EXPECT_NEAR(box.getMinY(), 50.f - ey, 1e-3f);
        EXPECT_NEAR(box.getMaxY(), 50.f + ey, 1e-3f);
    }
    test_support::ResetWorld();
}

}  // namespace
}  // namespace render_test
