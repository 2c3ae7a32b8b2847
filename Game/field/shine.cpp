// The diagonal shine that sweeps the board once a minute, and the jitter
// that shows which tokens a selected power-up would hit.
#include "Game/field/field.h"

#include "Game/data/gamedata.h"
#include "Game/pieces/cell.h"
#include "Game/pieces/token.h"
#include "Game/profile/profile.h"

#include "sprite/spriterandom.h"

#include "mainframe/config.h"
#include "mainframe/selectors.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace vek {

namespace {

// The board shines once this long after the last sweep ended; the sweep
// moves a diagonal this often.
const int k_shine_rest = 60000;
const int k_shine_step = 200;

// The power-ups whose aim shows: the hammer, the bomb, the shocker.
const int k_hammer = 1;
const int k_bomb = 2;
const int k_shocker = 4;

float jitter_amplitude()
{
    return config_value(config_device.name()) == config_device_iphone.value() ? 12.0f : 6.0f;
}

void jitter(Token* token, float amplitude)
{
    if (!token)
        return;
    const float angle = static_cast<float>(sprite_random() % 32768) * 2.0f * 3.14159265f / 32768.0f;
    token->set_offset_target(Vector2<float>(std::cos(angle), std::sin(angle)) * amplitude);
}

} // namespace

void Field::step_shine(int dt)
{
    // A saved field may hold any time.
    m_shine_time = m_shine_time > INT_MAX - dt ? INT_MAX : m_shine_time + dt;
    if (m_shine_index == -1) {
        if (m_shine_time < k_shine_rest)
            return;
        m_shine_time = 0;
        m_shine_index = 0;
        shine_diagonal(0);
        return;
    }
    if (m_shine_time < k_shine_step)
        return;
    // A step's surplus is dropped.
    m_shine_time = 0;
    if (static_cast<long long>(m_shine_index) + 1 > static_cast<long long>(m_size.x) + m_size.y - 2) {
        m_shine_index = -1;
        return;
    }
    ++m_shine_index;
    shine_diagonal(m_shine_index);
}

void Field::shine_diagonal(int index)
{
    for (int x = std::min(index, m_size.x - 1); x >= 0 && index - x < m_size.y; --x) {
        Cell* cell = cell_at(Vector2<int>(x, index - x));
        if (!cell)
            continue;
        cell->shine();
        if (Token* token = cell->token())
            token->set_shine(true);
    }
}

void Field::update_aim_jitter()
{
    Token* hovered = hovered_token();
    if (!hovered || hovered->is_dead())
        return;
    const float amplitude = jitter_amplitude();
    const Vector2<int> at = hovered->cell();
    switch (m_selection) {
    case k_hammer:
        jitter(hovered, amplitude);
        break;
    case k_bomb: {
        const Profile* profile = Profile::current();
        const int shape = profile ? profile->powerup_level_data(k_bomb).param2 : 0;
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx)
                if (in_bomb_blast(shape, dx, dy))
                    jitter(token_at(at + Vector2<int>(dx, dy)), amplitude);
        break;
    }
    case k_shocker:
        if (hovered->kind() == -1)
            break;
        for_each_cell_in(active_rect(), [&](const Vector2<int>& p) {
            const Cell* cell = cell_at(p);
            Token* token = cell->token();
            if (token && token->kind() == hovered->kind() && !cell->gloom())
                jitter(token, amplitude);
        });
        break;
    default:
        break;
    }
}

} // namespace vek
