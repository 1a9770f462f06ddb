/*
 * Turns a node tree into JSON text by depth-first recursion, with every node appending its object
 * to the one writer that the outermost call set up over a local buffer.
 */
#include "main/tree_dump.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "engine/core/director.h"
#include "engine/scene/node.h"
#include "engine/scene/scene.h"
#include "main/class_name.h"
#include "main/state_dump.h"

namespace pelmora {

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
    // Copied out because GetString points into the local buffer, which is gone once this returns.
    return std::string(buffer.GetString(), buffer.GetSize());
}

void TreeDump::writeNode(eng::JsonWriter& writer, eng::Node* node) {
    // Must come before the child list is read below, or the children would be written in a stale
    // order.
    node->sortAllChildren();
    writer.StartObject();
    std::string className = nodeClassName(*node);
    writer.Key("class");
    writer.String(className.c_str(), static_cast<rapidjson::SizeType>(className.size()));
    writer.Key("tag");
    writer.Int(node->getTag());
    writer.Key("name");
    // The explicit length keeps a name holding a zero byte whole instead of ending it there.
    writer.String(node->getName().c_str(),
                  static_cast<rapidjson::SizeType>(node->getName().size()));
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
    writer.Key("children");
    writer.StartArray();
    // A copy: nothing here changes the tree, but a node's list must never be walked while a
    // sort could reorder it.
    const std::vector<eng::Node*> children = node->getChildren();
    // Each call sorts its own node's children on entry, and stack use grows with the tree's depth;
    // a leaf skips the loop and leaves an empty array.
    for (eng::Node* child : children) writeNode(writer, child);
    writer.EndArray();
    writer.EndObject();
}

}  // namespace pelmora
