/*
 * Streams a node tree depth first into a rapidjson buffer, with no document built in between. Both
 * write overloads end in writeNode, which finds the transform above the starting node;
 * writeSubtree then recurses, handing each node's world transform to its children so that no node
 * climbs its ancestors again. The walk asks for each child list to be sorted before reading it.
 */
#include "automation/tree_dump.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "automation/class_name.h"
#include "automation/state_dump.h"
#include "engine/base/log.h"
#include "engine/core/director.h"
#include "engine/scene/label_atlas.h"
#include "engine/scene/node.h"
#include "engine/scene/scene.h"
#include "engine/scene/sprite.h"
#include "engine/ui/pressables.h"

namespace pelmora {

namespace {

// Names and pictures may come from data files and be anything; JSON strings must be UTF-8.
void writeString(eng::JsonWriter& writer, const std::string& raw) {
    const std::string text = eng::utf8Escaped(raw);
    // The explicit length keeps text after an embedded NUL, which a plain C string would cut off.
    writer.String(text.c_str(), static_cast<rapidjson::SizeType>(text.size()));
}

}  // namespace

std::string TreeDump::write() {
    return write(eng::Director::getInstance()->getRunningScene());
}

std::string TreeDump::write(eng::Node* node) {
    rapidjson::StringBuffer buffer;
    eng::JsonWriter writer(buffer);
    if (node)
        writeNode(writer, node);
    else
        writer.Null();
    return std::string(buffer.GetString(), buffer.GetSize());
}

std::string TreeDump::imageOf(const eng::Node& node) {
    // The first matching type decides: a sprite with an empty resource name returns that empty
    // name and the later cases aren't tried.
    if (const auto* sprite = dynamic_cast<const eng::Sprite*>(&node))
        return sprite->getResourceName();
    if (const auto* label = dynamic_cast<const eng::LabelAtlas*>(&node))
        return label->getCharMapFile();
    return eng::Pressables::normalImageOf(&node);
}

void TreeDump::writeNode(eng::JsonWriter& writer, eng::Node* node) {
    const eng::Node* parent = node->getParent();
    // Starting from the parent's world transform gives a subtree dumped alone the same boxes as in
    // a dump of the whole tree.
    writeSubtree(writer, node,
                 parent ? parent->getNodeToWorldTransform() : eng::AffineTransform::identity());
}

void TreeDump::writeSubtree(eng::JsonWriter& writer, eng::Node* node,
                            const eng::AffineTransform& parentToWorld) {
    // Must come before the child list is copied below, or children with a pending reorder would be
    // written out of draw order.
    node->sortAllChildren();
    writer.StartObject();
    writer.Key("class");
    writeString(writer, nodeClassName(*node));
    writer.Key("tag");
    writer.Int(node->getTag());
    writer.Key("name");
    writeString(writer, node->getName());
    writer.Key("position");
    writer.StartObject();
    writer.Key("x");
    StateDump::writeFloat(writer, node->getPositionX());
    writer.Key("y");
    StateDump::writeFloat(writer, node->getPositionY());
    writer.EndObject();
    writer.Key("z");
    writer.Int(node->getLocalZOrder());
    writer.Key("visible");
    writer.Bool(node->isVisible());

    writer.Key("image");
    if (const std::string image = imageOf(*node); !image.empty())
        writeString(writer, image);
    else
        writer.Null();

    // The node's own transform applies first, then the parent's: with translations only, a node at
    // 10,20 under a parent at 100,50 gets its box origin at 110,70.
    const eng::AffineTransform toWorld = parentToWorld.concat(node->getNodeToParentTransform());
    const eng::Size content = node->getContentSize();
    // Bounds grow or swap under rotation: 30 by 40 content turned 90 degrees is written as 40 by
    // 30.
    const eng::Rect box = toWorld.applyToRect({0.f, 0.f, content.width, content.height});
    writer.Key("box");
    writer.StartObject();
    StateDump::writeRect(writer, box.origin.x, box.origin.y, box.size.width, box.size.height);
    writer.EndObject();

    writer.Key("children");
    writer.StartArray();
    // A copy: nothing here changes the tree, but a node's list must never be walked while a
    // sort could reorder it.
    const std::vector<eng::Node*> children = node->getChildren();
    for (eng::Node* child : children) writeSubtree(writer, child, toWorld);
    writer.EndArray();
    writer.EndObject();
}

}  // namespace pelmora
