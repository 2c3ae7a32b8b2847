/*
 * Keeps the current host pointer, set by make_current and cleared only when that same host is
 * destroyed.
 */
#include "Game/data/gamehost.h"

namespace vek {

namespace {

GameHost* s_host = nullptr;

} // namespace

GameHost* GameHost::current()
{
    return s_host;
}

GameHost::~GameHost()
{
    if (s_host == this)
        s_host = nullptr;
}

void GameHost::make_current(GameHost* host)
{
    s_host = host;
}

} // namespace vek
