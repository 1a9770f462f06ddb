// CItemManage: the item bar of the play scene. It raises its no-item flag when an item is pressed
// with none in stock; the play scene turns that into a gift and then asks for a refresh.
#pragma once

#include "engine/scene/layer.h"

class CItemManage : public eng::Layer {
public:
    // The item bar of the current game, made on first use and held until DelItem().
    static CItemManage* getInstance();
    // Forgets the current item bar without destroying it; the next getInstance() makes a new one.
    static void DelItem();
    static CItemManage* create();

    // A fresh bar also puts the score multiplier back to 1.
    bool init() override;

    void setNoItem(bool on) { m_bNoItem = on; }
    bool getNoItem() const { return m_bNoItem; }
    int getItemTag() const { return m_iItemTag; }
    void setUpdateItem(bool on) { m_bUpdateItem = on; }

    const char* getDescription() const override { return "CItemManage"; }

private:
    static CItemManage* s_pItem;  // held (retained) from getInstance() until DelItem()

    bool m_bNoItem = false;      // an item was pressed with none in stock; cleared from outside
    int m_iItemTag = 0;          // item number (1 to 6) of the last pressed button
    bool m_bUpdateItem = false;  // refresh the button counts on the next frame
};
