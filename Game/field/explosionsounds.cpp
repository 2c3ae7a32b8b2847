// The sounds that sum up what a tick destroyed, and the field's way of
// playing the game's sounds and its samples.
#include "Game/data/gamehost.h"
#include "Game/field/field.h"

#include "audio/sample.h"
#include "audio/sound.h"

#include <algorithm>

namespace vek {

namespace {

// The tags the explosion sounds are made with.
const int k_token_tag = 50;
const int k_tone_tag = 40;
const int k_blast_tag = 60;
// A sound made without a tag of its own has this one.
const int k_default_tag = 100;

// The token sample group of a destroyed token's cargo type: plain, gold,
// power-up, heal and mana, attack.
int sample_group(int cargo_type)
{
    switch (cargo_type) {
    case -1:
        return 0;
    case 0:
        return 1;
    case 1:
    case 3:
    case 4:
        return 2;
    case 2:
        return 3;
    default:
        return -1;
    }
}

} // namespace

void Field::play_explosion_sounds()
{
    ExplosionLog& log = m_explosions;
    bool played = false;
    for (int group = 0; group < 4; ++group) {
        std::vector<ResHandle<Sample>>& samples = m_explode_token_samples[group];
        const bool hit = std::any_of(log.kinds.begin(), log.kinds.end(),
                                     [group](int kind) { return sample_group(kind) == group; });
        if (!hit || samples.empty())
            continue;
        play_tagged(random_sample(samples), k_token_tag);
        played = true;
    }
    if (played && !m_explode_tones.empty()) {
        const int last = static_cast<int>(m_explode_tones.size()) - 1;
        const int index = std::max(0, std::min(last, log.cascade));
        play_tagged(m_explode_tones[static_cast<std::size_t>(index)], k_tone_tag);
    }
    const bool any = !log.kinds.empty() || !log.plates.empty() || !log.chains.empty();
    if (any && !m_explode_samples.empty())
        play_tagged(random_sample(m_explode_samples), k_blast_tag);
    if (!log.plates.empty())
        play_tagged(m_single_samples[k_explode_plate_sample], k_blast_tag);
    if (log.chains.count(1) || log.chains.count(2))
        play_tagged(m_single_samples[k_explode_chain_sample], k_blast_tag);
    if (log.chains.count(3))
        play_tagged(m_single_samples[k_explode_liana_sample], k_blast_tag);
    if (log.gloom)
        play_tagged(m_single_samples[k_explode_gloom_sample], k_blast_tag);
    log.kinds.clear();
    log.plates.clear();
    log.chains.clear();
    log.gloom = false;
}

ResHandle<Sample>& Field::random_sample(std::vector<ResHandle<Sample>>& list)
{
    return list[random_index(list.size())];
}

void Field::play_tagged(ResHandle<Sample>& sample, int tag)
{
    if (m_sound_observer)
        m_sound_observer(sample.id().m_name.str(), tag);
    Sound sound(tag);
    sound.play(sample.get(), false, 0.0f, 1.0f, 0);
}

void Field::play_sample(int index)
{
    play_tagged(m_single_samples[static_cast<std::size_t>(index)], k_default_tag);
}

void Field::play_game_sound(const char* id)
{
    if (m_sound_observer)
        m_sound_observer(id, k_default_tag);
    if (GameHost* game = GameHost::current())
        game->play_sound(StrCache(id));
}

} // namespace vek
