// ObjectKind: what the play field throws. Kinds 1 to 8 are the fruits (each with its own
// picture, halves and juice colour), 9 the bomb of the classic mode and 10 the bomb of the level
// mode. Every kind above the fruits is a bomb; the play field, the state dump, the autoplayer
// and the tests all ask isBomb().
#pragma once

enum ObjectKind : int {
    kFirstFruit = 1,
    kLastFruit = 8,
    kClassicBomb = 9,
    kLevelBomb = 10,
};

constexpr bool isBomb(int kind) {
    return kind > kLastFruit;
}
