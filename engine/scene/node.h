// Node: the element of the scene graph.
//
// Index: transform and geometry / tree / lifecycle (enter, exit, cleanup) / scheduling and
// actions / drawing.
//
// Draw order: children sorted by local z-order, ties by order of arrival (later on top); children
// with negative z are drawn before their parent, the rest after. Touch priority is the reverse
// of draw order (see EventDispatcher).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/base/geometry.h"
#include "engine/base/ref.h"

namespace eng {

class Action;
class Renderer;
class Scene;

class Node : public Ref {
public:
    static Node* create();
    Node();  // prefer create(): it hands back a pool-held node
    virtual bool init() { return true; }
    ~Node() override;

    // --- Transform and geometry ---
    void setPosition(const Vec2& p);
    void setPosition(float x, float y) { setPosition({x, y}); }
    const Vec2& getPosition() const { return m_position; }
    float getPositionX() const { return m_position.x; }
    float getPositionY() const { return m_position.y; }
    void setPositionX(float x) { setPosition({x, m_position.y}); }
    void setPositionY(float y) { setPosition({m_position.x, y}); }

    // Anchor as a fraction of the content size; (0, 0) for plain nodes, (0.5, 0.5) for sprites.
    void setAnchorPoint(const Vec2& anchor);
    const Vec2& getAnchorPoint() const { return m_anchorPoint; }
    // When set (scenes and layers), the anchor is ignored for placement: origin at position.
    void setIgnoreAnchorPointForPosition(bool ignore);
    bool isIgnoreAnchorPointForPosition() const { return m_ignoreAnchor; }

    virtual void setContentSize(const Size& size);
    const Size& getContentSize() const { return m_contentSize; }

    void setScale(float s) {
        setScaleX(s);
        setScaleY(s);
    }
    void setScaleX(float s);
    void setScaleY(float s);
    float getScale() const { return m_scaleX; }
    float getScaleX() const { return m_scaleX; }
    float getScaleY() const { return m_scaleY; }
    // Degrees, clockwise, as the game's rotate-by actions expect.
    void setRotation(float degrees);
    float getRotation() const { return m_rotation; }

    void setVisible(bool visible) { m_visible = visible; }
    bool isVisible() const { return m_visible; }
    void setOpacity(uint8_t opacity) { m_opacity = opacity; }
    uint8_t getOpacity() const { return m_opacity; }
    // Opacity as drawn: own opacity times every ancestor's.
    uint8_t getDisplayedOpacity() const;
    void setColor(const Color3B& color) { m_color = color; }
    const Color3B& getColor() const { return m_color; }

    void setTag(int tag) { m_tag = tag; }
    int getTag() const { return m_tag; }
    void setName(const std::string& name) { m_name = name; }
    const std::string& getName() const { return m_name; }

    // Node space -> parent space.
    const AffineTransform& getNodeToParentTransform() const;
    AffineTransform getNodeToWorldTransform() const;
    AffineTransform getWorldToNodeTransform() const { return getNodeToWorldTransform().inverted(); }
    Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpace(const Vec2& nodePoint) const;
    // The content rectangle through the node-to-parent transform: for a scaled, rotated sprite
    // the axis-aligned box around it in parent coordinates.
    Rect getBoundingBox() const;

    // --- Tree ---
    virtual void addChild(Node* child, int localZOrder = 0, int tag = -1);
    Node* getChildByTag(int tag) const;
    Node* getChildByName(const std::string& name) const;
    const std::vector<Node*>& getChildren() const { return m_children; }
    size_t getChildrenCount() const { return m_children.size(); }
    Node* getParent() const { return m_parent; }
    void removeFromParent() { removeFromParentAndCleanup(true); }
    void removeFromParentAndCleanup(bool cleanup);
    virtual void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeAllChildren() { removeAllChildrenWithCleanup(true); }
    void removeAllChildrenWithCleanup(bool cleanup);
    void setLocalZOrder(int z);
    int getLocalZOrder() const { return m_localZOrder; }
    // Order of arrival among siblings; later arrivals are drawn above earlier ones on equal z.
    unsigned getOrderOfArrival() const { return m_orderOfArrival; }
    // Children in draw order (sorted lazily; stable for equal z).
    void sortAllChildren();
    // The scene at the root of this node's tree, or null.
    Scene* getScene() const;

    // --- Lifecycle ---
    // Called when the node becomes part of the running scene, before its first frame update.
    virtual void onEnter();
    // Called after a transition into the node's scene has finished (or right after onEnter
    // when there is no transition).
    virtual void onEnterTransitionDidFinish();
    // Called when a transition away from the node's scene starts (and just before onExit when
    // the node leaves without one). From then on its frame updates, timers and actions hold
    // still, also ones started later: a scene being left plays no more while the transition
    // draws it as it stood.
    virtual void onExitTransitionDidStart();
    // Called when the node leaves the running scene; its timers, actions, listeners and
    // notification observers pause.
    virtual void onExit();
    // Called when the node is removed for good: stops its actions and timers and unregisters
    // its listeners and notification observers, recursively.
    virtual void cleanup();
    bool isRunning() const { return m_running; }

    // --- Scheduling and actions (not held back by any game pause flag) ---
    // Calls update(dt) every frame while the node is running and its scene is not being left.
    void scheduleUpdate();
    void unscheduleUpdate();
    // Called every frame once scheduleUpdate() has been called and the node is running.
    virtual void update(float dt) { (void)dt; }
    // Repeating callback every `interval` seconds (0: every frame). Scheduling a key that is
    // already scheduled replaces its interval and leaves a single timer.
    void schedule(std::function<void(float)> callback, float interval, const std::string& key);
    // Callback once after `delay` seconds.
    void scheduleOnce(std::function<void(float)> callback, float delay, const std::string& key);
    void unschedule(const std::string& key);
    bool isScheduled(const std::string& key) const;
    void unscheduleAllCallbacks();

    Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    Action* getActionByTag(int tag) const;
    size_t getNumberOfRunningActions() const;

    // --- Drawing ---
    // Queues this node and its children; parentTransform maps parent space to world space.
    virtual void visit(Renderer& renderer, const AffineTransform& parentTransform,
                       uint8_t parentOpacity);
    // Queues this node's own commands; transform maps node space to world space.
    virtual void draw(Renderer& renderer, const AffineTransform& transform, uint8_t opacity) {
        (void)renderer;
        (void)transform;
        (void)opacity;
    }
    // This node's own draw commands sort by this first (children keep their own value).
    void setGlobalZOrder(float z) { m_globalZOrder = z; }
    float getGlobalZOrder() const { return m_globalZOrder; }

    // Class name shown in the automation tree dump; game classes override it.
    virtual const char* getDescription() const { return "Node"; }

protected:
    void setParent(Node* parent) { m_parent = parent; }
    void markTransformDirty() { m_transformDirty = true; }

    Vec2 m_position;
    Vec2 m_anchorPoint;
    Size m_contentSize;
    float m_scaleX = 1.f;
    float m_scaleY = 1.f;
    float m_rotation = 0.f;
    bool m_ignoreAnchor = false;
    bool m_visible = true;
    uint8_t m_opacity = 255;
    Color3B m_color = Color3B::WHITE;
    int m_tag = -1;
    std::string m_name;
    int m_localZOrder = 0;
    float m_globalZOrder = 0.f;
    unsigned m_orderOfArrival = 0;
    bool m_running = false;
    bool m_leaving = false;  // its scene is being left: timers and actions hold; set by
                             // onExitTransitionDidStart, cleared by onEnter

private:
    void detachChild(Node* child, size_t index, bool cleanup);
    // Timers and actions started now begin paused: off the running scene, or on one being left.
    bool startsPaused() const { return !m_running || m_leaving; }

    Node* m_parent = nullptr;
    std::vector<Node*> m_children;  // retained; kept in draw order when m_reorderDirty is false
    bool m_reorderDirty = false;
    mutable bool m_transformDirty = true;
    mutable AffineTransform m_transform;
};

}  // namespace eng
