#include "levels/GameHint.h"

GameHint* GameHint::create() {
    return eng::createWith<GameHint>();
}

void GameHint::BeginHint(int level) {
    (void)level;
}
