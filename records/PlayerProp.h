// PlayerProp: the player's stock of the six items, loaded from the settings store at start-up.
// Every change made through addProp or ReduceProp is written to the store at once.
#pragma once

#include <string>
#include <vector>

#include "engine/base/ref.h"
#include "records/Prop.h"

class PlayerProp : public eng::Ref {
public:
    static constexpr int kItemCount = 6;  // items 1 to 6

    // The one inventory of the process, made on first use and never destroyed.
    static PlayerProp* getInstance();
    // Forgets the instance, so that the next getInstance() starts from nothing (tests start
    // each case fresh; the game never calls it).
    static void ResetInstance();

    // The settings key of item `id`'s count: "Item_%d".
    static std::string PropKey(int id);

    // Loads the counts of items 1 to 6 from the store; start-up calls it once.
    void ReadProp();
    // The count of item `id`; 0 for an item number without an entry.
    int FindPropNum(int id) const;
    // Adds `num` to item `id` and stores the new count; an unknown item changes nothing.
    void addProp(int id, int num);
    // Takes `num` from item `id` and stores the new count, with no lower bound: the caller
    // spends only what FindPropNum showed. An unknown item changes nothing.
    void ReduceProp(int id, int num);
    // A new array holding the same entries (not copies): a count changed through it is the
    // stock's count. Whoever changes one stores it (the gift grant does).
    std::vector<eng::RefPtr<Prop>> getPlayerProp() const { return m_pPropArr; }

private:
    PlayerProp() = default;
    Prop* findEntry(int id) const;  // the first entry of item `id`, or null

    static PlayerProp* s_pPlayProp;

    std::vector<eng::RefPtr<Prop>> m_pPropArr;  // items 1 to 6 in order, after ReadProp
};
