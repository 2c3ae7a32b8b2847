/*
 * Plays a sample when the sprite is started, active and visible, choosing at random among the
 * variants when there are any. Setting the sample or a playback flag replays it, and hiding or
 * deactivating the sprite stops the sound unless it is perpetual. A panoramic sound takes its pan
 * from the sprite's world x and is panned again whenever the transform changes. The binary form
 * gained fields with each version, and read supplies defaults for older data; the skin form and
 * the Sample and Volume properties are handled too.
 */
#include "sprite/soundsprite.h"

#include "sprite/spritetypes.h"

#include "sprite/spriterandom.h"

#include "audio/audio.h"

#include "skin/skinreaders.h"

#include "base/bstream.h"
#include "base/filepath.h"
#include "base/stringtstream.h"
#include "base/textio.h"
#include "base/typedesc.h"

#include <string>
#include <vector>

namespace vek {

// While this is above zero, only looping samples start.
int sound_sprite_silence = 0;

namespace {

constexpr int k_soundsprite_version = 2;
// The smallest handle form: version bytes of the handle and its id, an
// empty name's length and the number.
constexpr unsigned k_min_handle_bytes = 10;

} // namespace

// --- Setters.

void SoundSprite::set_sample(const ResHandle<Sample>& sample)
{
    if (m_sample == sample)
        return;
    m_sample = sample;
    // Only a real change restarts playback, so setting the same handle again does not cut the
    // sound.
    play_sample();
}

void SoundSprite::change_and_play(bool& field, bool value)
{
    if (field == value)
        return;
    field = value;
    play_sample();
}

void SoundSprite::set_loop(bool loop)
{
    change_and_play(m_loop, loop);
}

void SoundSprite::set_panoramic(bool panoramic)
{
    change_and_play(m_panoramic, panoramic);
}

void SoundSprite::set_random_start(bool random_start)
{
    change_and_play(m_random_start, random_start);
}

void SoundSprite::set_volume(float volume)
{
    m_volume = volume;
    // Applied to the current sound at once, without a restart.
    m_sound.set_volume(volume);
}

// --- Playing.

float SoundSprite::pan()
{
    const Audio* audio = Audio::instance();
    // Without an audio instance the pan is 0.
    return audio ? audio->pan_for_x(world_position().x) : 0.0f;
}

void SoundSprite::play_sample()
{
    if (sound_sprite_silence > 0 && !m_loop)
        return;
    if (!is_active(true) || !is_visible(true) || !started())
        return;
    ResHandle<Sample>* handle = &m_sample;
    if (!m_variant_sample.empty()) {
        const std::size_t n = m_variant_sample.size();
        // With variants present the main sample is never played: 3 variants and a random value of
        // 20000 give index 60000 / 32768 = 1.
        handle = &m_variant_sample[n * std::size_t(sprite_random()) / 32768];
    }
    const Sample* sample = handle->get();
    if (!sample)
        return;
    m_sound.set_tag(m_tag);
    m_sound.play(sample, m_loop, m_panoramic ? pan() : 0.0f, m_volume, m_random_start ? -1 : 0);
}

void SoundSprite::start()
{
    // The base start runs first, since play_sample refuses to play until started() holds.
    Sprite::start();
    play_sample();
}

void SoundSprite::activity_changed(bool active)
{
    Sprite::activity_changed(active);
    // Becoming active again does not replay; only visibility changes and setters start the sound.
    if (!active && !m_perpetual)
        m_sound.stop();
}

void SoundSprite::visibility_changed(bool visible)
{
    Sprite::visibility_changed(visible);
    if (visible)
        play_sample();
    else if (!m_perpetual)
        m_sound.stop();
}

void SoundSprite::recompute(int mask)
{
    Sprite::recompute(mask);
    // A moving panoramic sound follows the sprite across the screen.
    if ((mask & valid_transform) && m_panoramic)
        m_sound.set_pan(pan());
}

void SoundSprite::collect_resources(const Collector& collector)
{
    Sprite::collect_resources(collector);
    collector(m_sample);
}

// --- Forms.

void SoundSprite::write(BStream& stream) const
{
    write_version(stream, k_soundsprite_version);
    Sprite::write(stream);
    m_sample.write(stream);
    stream.write_uint(unsigned(m_variant_sample.size()));
    for (const ResHandle<Sample>& variant : m_variant_sample)
        variant.write(stream);
    stream.write_float(m_volume);
    stream.write_bool(m_panoramic);
    stream.write_bool(m_loop);
    stream.write_bool(m_random_start);
    stream.write_bool(m_perpetual);
    stream.write_int(m_tag);
}

void SoundSprite::read(BStream& stream)
{
    // Versions 0 to 2 are accepted; fields added later get defaults below, so the order must
    // follow write.
    const int version = stream.read_version(k_soundsprite_version, 0);
    Sprite::read(stream);
    m_sample.read(stream);
    const unsigned count = stream.require_left(stream.read_uint(), k_min_handle_bytes);
    // The count was capped using the smallest handle size, and the new list replaces the old one
    // whole.
    std::vector<ResHandle<Sample>> variants(count);
    for (ResHandle<Sample>& variant : variants)
        variant.read(stream);
    m_variant_sample.swap(variants);
    m_volume = stream.read_float();
    m_panoramic = stream.read_bool();
    m_loop = stream.read_bool();
    m_random_start = stream.read_bool();
    m_perpetual = version >= 1 ? stream.read_bool() : false;
    m_tag = version >= 2 ? stream.read_int() : 100;
}

namespace {

// "{", handles as name and number, "}".
void read_variants(SkinPath& path, std::vector<ResHandle<Sample>>& out)
{
    std::string text;
    read_skin_key(path, StrCache("variant_sample"), text);
    StringTStream stream(text.c_str());
    std::vector<ResHandle<Sample>> variants;
    stream.expect("{");
    while (!stream.eof() && !stream.peek_is("}")) {
        variants.emplace_back();
        variants.back().read_text(stream);
    }
    stream.expect("}");
    out.swap(variants);
}

} // namespace

void SoundSprite::read_skin(const SkinPath& path)
{
    Sprite::read_skin(path);
    SkinPath at(path);
    std::string name;
    read_skin_key(at, StrCache("sample"), name);
    // The name goes through FilePath before it is stored.
    m_sample.set_name(FilePath(name).str());
    read_variants(at, m_variant_sample);
    read_skin_key(at, StrCache("volume"), m_volume);
    read_skin_key(at, StrCache("panoramic"), m_panoramic);
    read_skin_key(at, StrCache("loop"), m_loop);
    read_skin_key(at, StrCache("random_start"), m_random_start);
    read_skin_key(at, StrCache("perpetual"), m_perpetual);
}

// --- Properties.

int SoundSprite::property(unsigned operation, int id, void* data)
{
    if (operation == op_list && id == k_all) {
        auto& ids = *static_cast<std::vector<int>*>(data);
        ids.push_back(SP_SAMPLE);
        ids.push_back(SP_VOLUME);
        return Sprite::property(operation, id, data);
    }
    if (id != SP_SAMPLE && id != SP_VOLUME)
        return Sprite::property(operation, id, data);
    const bool is_sample = id == SP_SAMPLE;
    switch (operation) {
    case op_get:
        if (is_sample)
            *static_cast<ResHandle<Sample>*>(data) = m_sample;
        else
            *static_cast<float*>(data) = m_volume;
        break;
    case op_set:
        if (is_sample)
            set_sample(*static_cast<const ResHandle<Sample>*>(data));
        else
            set_volume(*static_cast<const float*>(data));
        break;
    // The data pointer must be of the type reported here: a sample handle or a float.
    case op_type: *static_cast<Type*>(data) = is_sample ? type_of<ResHandle<Sample>>() : type_of<float>(); break;
    case op_name: *static_cast<std::string*>(data) = is_sample ? "Sample" : "Volume"; break;
    case op_count: *static_cast<int*>(data) = 1; break;
    case op_list: static_cast<std::vector<int>*>(data)->push_back(id); break;
    case op_attribute: *static_cast<bool*>(data) = true; break;
    default: return Sprite::property(operation, id, data);
    }
    return 0;
}

void sound_sprite_anchor()
{
    sprite_types_anchor();
}

} // namespace vek
