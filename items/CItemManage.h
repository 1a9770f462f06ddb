// CItemManage: the item bar of the play scene. It raises its no-item flag when an item is pressed
// with none in stock; the play scene turns that into a gift and then asks for a refresh.
#pragma once

#include "app/PlayComponent.h"
#include "engine/scene/layer.h"

class CItemManage : public eng::Layer, public PlayComponent<CItemManage> {
public:
    // getInstance() and peek() come from PlayComponent; DelItem forgets the instance.
    static void DelItem() { forget(); }
    static CItemManage* create();

    // A fresh bar also puts the score multiplier back to 1.
    bool init() override;

    void setNoItem(bool on) { m_bNoItem = on; }
    bool getNoItem() const { return m_bNoItem; }
    int getItemTag() const { return m_iItemTag; }
    void setUpdateItem(bool on) { m_bUpdateItem = on; }

    const char* getDescription() const override { return "CItemManage"; }

private:
    bool m_bNoItem = false;      // an item was pressed with none in stock; cleared from outside
    int m_iItemTag = 0;          // item number (1 to 6) of the last pressed button
    bool m_bUpdateItem = false;  // refresh the button counts on the next frame
};
