// Index: MenuItem / MenuItemSprite / MenuItemImage / Menu (touch handling).
#include "engine/scene/menu.h"

#include "engine/base/log.h"
#include "engine/core/director.h"
#include "engine/input/event_dispatcher.h"
#include "engine/input/touch.h"
#include "engine/scene/sprite.h"

namespace eng {

namespace {
// Tags of an item's image children, so a tree dump tells them apart.
constexpr int kNormalTag = 0x4E4F524D;
// The three tags only have to differ from one another; the code here finds the images through its
// slots, not by tag.
constexpr int kSelectedTag = 0x53454C45;
constexpr int kDisabledTag = 0x44495341;
}  // namespace

// --- MenuItem ---

MenuItem* MenuItem::create(const MenuCallback& callback) {
    auto* item = new MenuItem();
    if (item->initWithCallback(callback)) {
        item->autorelease();
        return item;
    }
    delete item;
    return nullptr;
}

bool MenuItem::init() {
    // An item without a callback can still be pressed and highlighted; activate() then does
    // nothing.
    return initWithCallback(nullptr);
}

bool MenuItem::initWithCallback(const MenuCallback& callback) {
    setAnchorPoint({0.5f, 0.5f});
    m_callback = callback;
    m_enabled = true;
    m_selected = false;
    return true;
}

void MenuItem::activate() {
    if (!m_enabled || !m_callback) return;
    RefPtr<MenuItem> keep(this);  // the callback may remove the item (or its whole screen)
    // Runs a copy, so the function object and what it captured stay alive even if m_callback is
    // replaced or cleared during the call.
    MenuCallback callback = m_callback;
    callback(this);
}

void MenuItem::selected() {
    m_selected = true;
}

void MenuItem::unselected() {
    m_selected = false;
}

void MenuItem::setEnabled(bool enabled) {
    m_enabled = enabled;
}

Rect MenuItem::rect() const {
    return Rect(0.f, 0.f, m_contentSize.width, m_contentSize.height);
}

bool MenuItem::containsWorldPoint(const Vec2& worldPoint) const {
    // An item with no area (made without a normal image) takes no touch, not even on its
    // centre; one whose image failed to load has the placeholder's area.
    if (m_contentSize.width <= 0.f || m_contentSize.height <= 0.f) return false;
    // The point is taken into the item's own space, so the test is against an upright box from (0,
    // 0) to the content size, whatever the item's position, scale or rotation.
    return rect().containsPoint(convertToNodeSpace(worldPoint));
}

// --- MenuItemSprite ---

MenuItemSprite* MenuItemSprite::create(Node* normal, Node* selected, Node* disabled,
                                       const MenuCallback& callback) {
    auto* item = new MenuItemSprite();
    if (item->initWithNormalSprite(normal, selected, disabled, callback)) {
        item->autorelease();
        return item;
    }
    delete item;
    return nullptr;
}

MenuItemSprite* MenuItemSprite::create(Node* normal, Node* selected, const MenuCallback& callback) {
    return create(normal, selected, nullptr, callback);
}

bool MenuItemSprite::initWithNormalSprite(Node* normal, Node* selected, Node* disabled,
                                          const MenuCallback& callback) {
    // Must come first: it sets the enabled and selected flags that updateImagesVisibility() reads
    // each time an image is put in.
    if (!initWithCallback(callback)) return false;
    if (!normal) ENG_WARN("MenuItemSprite: no normal image; the item has no touch area");
    setNormalImage(normal);
    setSelectedImage(selected);
    setDisabledImage(disabled);
    return true;
}

// Swaps the child held in one of the three image slots; a null image empties the slot. An image
// that already has a parent is refused and the slot keeps its old picture, so one node cannot
// serve as both the normal and the selected image.
void MenuItemSprite::replaceImage(Node*& slot, Node* image, int tag) {
    if (slot == image) return;
    if (image && image->getParent()) {
        ENG_ERROR("MenuItemSprite: an image already has a parent; image ignored");
        return;
    }
    if (slot) removeChild(slot, true);
    slot = image;
    // A picture whose file failed shows the placeholder: the item stays visible and pressable.
    if (auto* sprite = dynamic_cast<Sprite*>(image)) sprite->usePlaceholderIfMissing();
    if (image) {
        // Lower-left corner at the item's origin; the caller's position and scale stay.
        image->setAnchorPoint({0.f, 0.f});
        addChild(image, 0, tag);
    }
    // Also needed when a slot is emptied: if the picture on show was removed, the normal one has
    // to become visible again.
    updateImagesVisibility();
}

void MenuItemSprite::setNormalImage(Node* image) {
    replaceImage(m_normalImage, image, kNormalTag);
    // Only the normal image sets the item's size, and with it the touch area; a larger selected or
    // disabled picture does not widen it. The size is read back from the slot, so after a refused
    // image it still fits the old one.
    setContentSize(m_normalImage ? m_normalImage->getContentSize() : Size());
}

void MenuItemSprite::setSelectedImage(Node* image) {
    replaceImage(m_selectedImage, image, kSelectedTag);
}

void MenuItemSprite::setDisabledImage(Node* image) {
    replaceImage(m_disabledImage, image, kDisabledTag);
}

void MenuItemSprite::selected() {
    // The base call changes the flag first, because the visibility update reads it.
    MenuItem::selected();
    updateImagesVisibility();
}

void MenuItemSprite::unselected() {
    MenuItem::unselected();
    updateImagesVisibility();
}

void MenuItemSprite::setEnabled(bool enabled) {
    MenuItem::setEnabled(enabled);
    updateImagesVisibility();
}

// Leaves at most one image visible. A disabled item shows its disabled image, or the normal one if
// it has none, and never the selected one, even while m_selected is true. A pressed item without a
// selected image also keeps the normal one. With no normal image to fall back on, all the images
// are hidden.
void MenuItemSprite::updateImagesVisibility() {
    Node* shown = m_normalImage;
    if (!m_enabled && m_disabledImage)
        shown = m_disabledImage;
    else if (m_enabled && m_selected && m_selectedImage)
        shown = m_selectedImage;
    for (Node* image : {m_normalImage, m_selectedImage, m_disabledImage})
        if (image) image->setVisible(image == shown);
}

// --- MenuItemImage ---

MenuItemImage* MenuItemImage::create(const std::string& normalFile, const std::string& selectedFile,
                                     const MenuCallback& callback) {
    return create(normalFile, selectedFile, "", callback);
}

MenuItemImage* MenuItemImage::create(const std::string& normalFile, const std::string& selectedFile,
                                     const std::string& disabledFile,
                                     const MenuCallback& callback) {
    auto* item = new MenuItemImage();
    if (item->initWithFiles(normalFile, selectedFile, disabledFile, callback)) {
        item->autorelease();
        return item;
    }
    delete item;
    return nullptr;
}

bool MenuItemImage::initWithFiles(const std::string& normalFile, const std::string& selectedFile,
                                  const std::string& disabledFile, const MenuCallback& callback) {
    // A missing file gives the placeholder square (and log lines): the item can be pressed.
    Node* normal = normalFile.empty() ? nullptr : Sprite::createOrPlaceholder(normalFile);
    // An empty name means the item has no such image; only a named file that cannot be loaded
    // gives a placeholder.
    Node* selected = selectedFile.empty() ? nullptr : Sprite::createOrPlaceholder(selectedFile);
    Node* disabled = disabledFile.empty() ? nullptr : Sprite::createOrPlaceholder(disabledFile);
    return initWithNormalSprite(normal, selected, disabled, callback);
}

// --- Menu ---

Menu* Menu::create() {
    return createWithArray({});
}

Menu* Menu::createWithArray(const std::vector<MenuItem*>& items) {
    auto* menu = new Menu();
    if (menu->initWithArray(items)) {
        menu->autorelease();
        return menu;
    }
    delete menu;
    return nullptr;
}

bool Menu::init() {
    return initWithArray({});
}

// Builds the menu, adds the items in the order given (null entries are skipped) and registers the
// touch listener. A touch then runs from onTouchBegan(), which stores the item in m_pressedItem,
// through moves that switch its highlight, to an end or cancel that clears m_pressedItem.
bool Menu::initWithArray(const std::vector<MenuItem*>& items) {
    if (!Layer::init()) return false;
    setPosition(0.f, 0.f);
    m_enabled = true;
    for (MenuItem* item : items)
        if (item) addChild(item);

    m_listener = EventListenerTouchOneByOne::create();
    m_listener->setSwallowTouches(true);
    // The callbacks hold a plain pointer to the menu, so the listener does not keep the menu
    // alive.
    m_listener->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
    m_listener->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
    m_listener->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
    m_listener->onTouchCancelled = [this](Touch* t, Event* e) { onTouchCancelled(t, e); };
    // Uses the same test as onTouchBegan(), so asking who would take a point and really touching
    // it give the same answer. It presses nothing.
    m_listener->wouldClaim = [this](const Vec2& point) -> Node* { return itemToPressAt(point); };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(
        m_listener.get(), this);
    return true;
}

// An item removed while pressed is first unselected and forgotten, so it does not stay highlighted
// and the rest of the touch finds nothing to activate.
void Menu::removeChild(Node* child, bool cleanup) {
    if (child && m_pressedItem.get() == child) {
        m_pressedItem->unselected();
        m_pressedItem.reset();
    }
    Layer::removeChild(child, cleanup);
}

void Menu::setEnabled(bool enabled) {
    if (m_enabled == enabled) return;
    m_enabled = enabled;
    // Disabling the menu during a touch drops the press. Enabling it again before the finger lifts
    // does not bring the press back; a new touch is needed.
    if (!enabled) releasePressedItem();
}

// Registers the listener again if it was dropped while the menu was off the scene. The check keeps
// the first entry after initWithArray() from adding it twice.
void Menu::onEnter() {
    Layer::onEnter();
    if (m_listener && !m_listener->isRegistered())
        Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(
            m_listener.get(), this);
}

void Menu::onExit() {
    // A menu that leaves the scene during a touch may not get that touch's end, so the press is
    // dropped here. Otherwise m_pressedItem would stay set and itemToPressAt() would refuse every
    // later touch.
    releasePressedItem();
    Layer::onExit();
}

void Menu::releasePressedItem() {
    if (!m_pressedItem) return;
    // m_pressedItem is emptied before unselected() runs, while the local reference keeps the item
    // alive for that call.
    RefPtr<MenuItem> item = std::move(m_pressedItem);
    item->unselected();
}

MenuItem* Menu::getItemForTouch(const Vec2& worldPoint) const {
    const std::vector<Node*>& children = getChildren();
    // Children are kept in draw order: the last one drawn is the one the finger sees.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        // Children that are not menu items, and items that are hidden or disabled, are passed
        // over, so they do not shield a usable item beneath them.
        auto* item = dynamic_cast<MenuItem*>(*it);
        if (item && item->isVisible() && item->isEnabled() && item->containsWorldPoint(worldPoint))
            return item;
    }
    return nullptr;
}

MenuItem* Menu::itemToPressAt(const Vec2& worldPoint) {
    // One press at a time: while an item is held, a second finger gets nothing from this menu.
    if (m_pressedItem || !m_enabled) return nullptr;
    for (const Node* n = this; n; n = n->getParent())
        if (!n->isVisible()) return nullptr;
    // getItemForTouch() trusts the order of the children, so any pending reordering has to be done
    // before it looks.
    sortAllChildren();
    return getItemForTouch(worldPoint);
}

bool Menu::onTouchBegan(Touch* touch, Event* event) {
    (void)event;
    MenuItem* item = itemToPressAt(touch->getLocation());
    // Returning false leaves the touch unclaimed, so a tap between the items is not taken by the
    // menu.
    if (!item) return false;
    m_pressedItem = item;
    item->selected();
    return true;
}

void Menu::onTouchMoved(Touch* touch, Event* event) {
    (void)event;
    if (!m_pressedItem) return;
    // The press stays with the item it began on: sliding off removes the highlight, sliding back
    // restores it, and sliding onto a neighbour does not select that one. The parent is checked
    // because the item may have been moved elsewhere during the touch.
    bool on = m_pressedItem->getParent() == this && m_pressedItem->isEnabled() &&
              m_pressedItem->containsWorldPoint(touch->getLocation());
    // Acts only when the state changes, so selected() and unselected() are not repeated for every
    // move.
    if (on && !m_pressedItem->isSelected())
        m_pressedItem->selected();
    else if (!on && m_pressedItem->isSelected())
        m_pressedItem->unselected();
}

void Menu::onTouchEnded(Touch* touch, Event* event) {
    (void)event;
    if (!m_pressedItem) return;
    // Clearing m_pressedItem before the callback means that a callback which disables the menu or
    // takes it off the scene finds no press left to release.
    RefPtr<MenuItem> item = std::move(m_pressedItem);
    RefPtr<Menu> keep(this);  // activation may remove the menu with its screen
    // Decided before unselected() and the callback run, as both may change the item. Lifting the
    // finger outside the item, or after it was disabled, releases it without activating it.
    bool on = item->getParent() == this && item->isEnabled() &&
              item->containsWorldPoint(touch->getLocation());
    // The highlight goes before activation, so the callback sees the item in its normal state and
    // may change it freely.
    item->unselected();
    if (on) item->activate();
}

void Menu::onTouchCancelled(Touch* touch, Event* event) {
    (void)touch;
    (void)event;
    // A cancelled touch ends like one lifted outside the item: the highlight goes and no callback
    // runs.
    releasePressedItem();
}

}  // namespace eng
