// Scene: the root of a node tree that the director runs. Fills the design size.
#pragma once

#include "engine/scene/node.h"

namespace eng {

class Scene : public Node {
public:
    static Scene* create();
    bool init() override;
    const char* getDescription() const override { return "Scene"; }
    // Transition scenes answer true; the automation dump reports them as "transition".
    virtual bool isTransition() const { return false; }
};

}  // namespace eng
