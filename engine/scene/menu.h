// Menus: a full-screen node that presses the menu items among its children.
//
// A Menu sits at (0, 0), ignores its anchor and fills the design size. It owns one swallowing
// one-touch-at-a-time listener: a touch that starts on an enabled, visible item is claimed and
// selects that item; while the finger moves the item shows itself selected only while the finger
// is on it; the item is activated only when the touch ends on the item it started on. A touch
// that starts anywhere else is not claimed and goes on to whatever lies beneath.
//
// A MenuItem is centred on its position (anchor 0.5, 0.5). Its touch area is its content size in
// its own space, so the item's own scale and rotation apply to it but its children's do not.
#pragma once

#include <algorithm>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/input/touch.h"
#include "engine/scene/layer.h"

namespace eng {

using MenuCallback = std::function<void(Ref* sender)>;

class MenuItem : public Node {
public:
    static MenuItem* create(const MenuCallback& callback = nullptr);
    bool init() override;
    bool initWithCallback(const MenuCallback& callback);

    // Called when the touch that pressed the item ends on it. Calls the callback with the item.
    virtual void activate();
    // Called when a touch presses the item, and again each time the finger slides back onto it.
    virtual void selected();
    // Called when the finger leaves the pressed item, lifts, or the touch is cancelled.
    virtual void unselected();
    virtual void setEnabled(bool enabled);
    bool isEnabled() const { return m_enabled; }
    bool isSelected() const { return m_selected; }
    void setCallback(const MenuCallback& callback) { m_callback = callback; }
    // Marks the item as the close button of its popup: the back key (Escape) presses the
    // topmost such item that a touch would reach now (Pressables::pressTopmostCloseButton).
    void setClosesPopup(bool closes) { m_closesPopup = closes; }
    bool closesPopup() const { return m_closesPopup; }

    // The touch area in the item's own space: its content size from its origin.
    Rect rect() const;
    // True when the design (world) point lies on the touch area.
    bool containsWorldPoint(const Vec2& worldPoint) const;

    const char* getDescription() const override { return "MenuItem"; }

protected:
    MenuCallback m_callback;
    bool m_enabled = true;
    bool m_selected = false;
    bool m_closesPopup = false;  // see setClosesPopup()
};

// A menu item made of images (any nodes): the normal image, the selected image shown instead of
// it while pressed, and an optional disabled image shown while disabled. The images are children
// drawn with their lower-left corner at the item's origin (anchor (0, 0)); the position and scale
// the caller gave them are kept, so a scale acts about that corner. The item's size, and so its
// touch area, is the normal image's size before any scaling. A sprite whose image file failed
// to load shows the texture cache's placeholder square in its place
// (Sprite::usePlaceholderIfMissing).
class MenuItemSprite : public MenuItem {
public:
    static MenuItemSprite* create(Node* normal, Node* selected, Node* disabled = nullptr,
                                  const MenuCallback& callback = nullptr);
    static MenuItemSprite* create(Node* normal, Node* selected, const MenuCallback& callback);
    bool initWithNormalSprite(Node* normal, Node* selected, Node* disabled,
                              const MenuCallback& callback);

    void setNormalImage(Node* image);
    void setSelectedImage(Node* image);
    void setDisabledImage(Node* image);
    Node* getNormalImage() const { return m_normalImage; }
    Node* getSelectedImage() const { return m_selectedImage; }
    Node* getDisabledImage() const { return m_disabledImage; }

    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;

    const char* getDescription() const override { return "MenuItemSprite"; }

protected:
    // Shows exactly the image that fits the enabled and selected state.
    void updateImagesVisibility();
    void replaceImage(Node*& slot, Node* image, int tag);

    Node* m_normalImage = nullptr;  // weak: children of the item
    Node* m_selectedImage = nullptr;
    Node* m_disabledImage = nullptr;
};

// A MenuItemSprite whose images are sprites made from image files under the resource root.
class MenuItemImage : public MenuItemSprite {
public:
    static MenuItemImage* create(const std::string& normalFile, const std::string& selectedFile,
                                 const MenuCallback& callback = nullptr);
    static MenuItemImage* create(const std::string& normalFile, const std::string& selectedFile,
                                 const std::string& disabledFile,
                                 const MenuCallback& callback = nullptr);
    bool initWithFiles(const std::string& normalFile, const std::string& selectedFile,
                       const std::string& disabledFile, const MenuCallback& callback);

    const char* getDescription() const override { return "MenuItemImage"; }
};

class Menu : public Layer {
public:
    static Menu* create();
    // Menu::create(a, b, c, nullptr): the items up to the first null.
    template <class... Items>
    static Menu* create(MenuItem* first, Items... rest) {
        std::vector<MenuItem*> items{first};
        (items.push_back(asItem(rest)), ...);
        auto end = std::find(items.begin(), items.end(), nullptr);
        return createWithArray(std::vector<MenuItem*>(items.begin(), end));
    }
    static Menu* createWithArray(const std::vector<MenuItem*>& items);
    static Menu* createWithItem(MenuItem* item) { return createWithArray({item}); }
    bool init() override;
    bool initWithArray(const std::vector<MenuItem*>& items);

    // Any node may be a child; only MenuItem children are pressed.
    void removeChild(Node* child, bool cleanup = true) override;
    // A disabled menu claims no touch; one already pressed is let go without activation.
    void setEnabled(bool enabled);
    bool isEnabled() const { return m_enabled; }

    // Called when the menu enters the running scene; registers its listener again if a clean-up
    // took it away.
    void onEnter() override;
    // Called when the menu leaves the running scene; a pressed item is let go.
    void onExit() override;

    const char* getDescription() const override { return "Menu"; }

protected:
    bool onTouchBegan(Touch* touch, Event* event);
    void onTouchMoved(Touch* touch, Event* event);
    void onTouchEnded(Touch* touch, Event* event);
    void onTouchCancelled(Touch* touch, Event* event);
    // The topmost enabled, visible item under the design point, or null.
    MenuItem* getItemForTouch(const Vec2& worldPoint) const;
    // The item a new touch at the design point would press now, or null: none while another
    // touch holds an item, while the menu is disabled or hidden (itself or an ancestor).
    MenuItem* itemToPressAt(const Vec2& worldPoint);
    void releasePressedItem();

private:
    template <class T>
    static MenuItem* asItem(T item) {
        // NULL is an integer in C++: accept it (and nullptr) as the end of the list.
        if constexpr (std::is_pointer_v<T>)
            return item;
        else
            return nullptr;
    }

    RefPtr<EventListenerTouchOneByOne> m_listener;
    RefPtr<MenuItem> m_pressedItem;  // the item the current touch started on
    bool m_enabled = true;
};

}  // namespace eng
