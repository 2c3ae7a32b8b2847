/*
 * Runs the audio service. init opens the mixer on a device, either the factory's or an SDL one,
 * and falls back to opening it with no device when that fails. The service also keeps a volume and
 * a set of looping sounds per group, and maps a screen x to a pan. Music changes go through three
 * states (idle, fading out, fading in). A request steps them at once, and a 10 ms periodic
 * Mainframe task keeps stepping them while a ramp runs. The last service constructed is the one
 * instance returns.
 */
#include "audio/audio.h"

#include "audio/errorreport.h"
#include "audio/mixer_sdl.h"

#include "res/res.h"
#include "res/reshandledesc.h"
#include "skin/skin.h"

#include "mainframe/mainframe.h"

#include "base/platform.h"
#include "base/textio.h"
#include "base/typedesc.h"

#include <algorithm>
#include <cmath>

namespace vek {

namespace {

// Set by the constructor; the destructor clears it only if it still points at that service.
Audio* g_audio = nullptr;

struct AudioTypes {
    AudioTypes()
    {
        register_res_handle<Sample>();
    }
};

const AudioTypes s_audio_types;

// The audio settings come from this document, attached when the skin
// service starts.
const register_skin_init s_audio_document(SkinInitSlot::audio, skin_attach_deferred("audio/audio.sdt"));

// Music volumes closer than this count as equal.
const float k_epsilon = 1.1920929e-7f;

std::int64_t now_ms()
{
    return static_cast<std::int64_t>(api::time_ms());
}

} // namespace

void audio_types_anchor() {}

MusicFade make_music_fade(int fade_out_ms, int fade_in_ms)
{
    MusicFade fade;
    fade.fade_out_ms = fade_out_ms;
    fade.fade_in_ms = fade_in_ms;
    return fade;
}

Audio::Audio(const SkinPath&, AudioDeviceFactory device)
    : Service("audio"), m_device_factory(std::move(device)), m_mixer(new Mixer)
{
    g_audio = this;
}

Audio::~Audio()
{
    // The periodic task captures this, so it has to go before the object does.
    start_music_task(false);
    if (g_audio == this)
        g_audio = nullptr;
}

Audio* Audio::instance()
{
    return g_audio;
}

void Audio::init()
{
    // Every init starts with no groups, so each group reads 1.0 until it is set.
    m_groups.clear();
    if (m_device_factory)
        m_device = m_device_factory(*m_mixer);
    else
        m_device.reset(new SdlAudioDevice(*m_mixer));
    // The service is available only if a device exists and the mixer opened on it.
    m_available = m_device && m_mixer->open(m_device.get());
    if (m_available) {
        log() << "BASS audio system init successful" << t_io::endl;
        if (!m_mixer->set_config(MIXER_CONFIG_PAUSE_NOPLAY, 0))
            report_bass_error("BASS_SetConfig(BASS_CONFIG_PAUSE_NOPLAY, FALSE)");
    } else {
        report_bass_error("Initialization");
        log() << "BASS audio system init failed, using no sound" << t_io::endl;
        m_device.reset();
        // Even without sound the mixer is open. Because m_available stays false, set_group_volume
        // and set_muted return early.
        if (!m_mixer->open(nullptr))
            report_bass_error("BASS_Init(0, 44100, 0, null, null)");
    }
    m_mixer->set_config(MIXER_CONFIG_BUFFER, 1500);
    if (Res* res = Res::instance())
        res->add_loader(SharedPtr<ResLoader>(new SampleLoader), type_of<Sample>());
}

void Audio::shutdown()
{
    if (m_music_task) {
        if (Mainframe* mainframe = Mainframe::instance())
            mainframe->remove_tasks(m_music_task);
        m_music_task = nullptr;
    }
    stop_music(MusicFade());
    // A fade-out under way keeps its length even for a zero fade: it ends
    // here, so that no task calls the service after it is gone.
    start_music_task(false);
    m_music.stop();
    // Freed while the library is still open.
    if (Res* res = Res::instance())
        res->drop(res_type_filter(type_of<Sample>()));
    if (m_available) {
        if (!m_mixer->stop())
            report_bass_error("BASS_Stop()");
        if (!m_mixer->close())
            report_bass_error("BASS_Free()");
        m_available = false;
    }
    m_device.reset();
    log() << "Bass audio system shutdown." << t_io::endl;
}

float Audio::group_volume(int group) const
{
    const auto it = m_groups.find(group);
    // A group never set reads 1.0, and no entry is created for it.
    return it == m_groups.end() ? 1.0f : it->second.volume;
}

void Audio::set_group_volume(float volume, int group)
{
    if (!m_available)
        return;
    SoundGroup& entry = m_groups[group];
    entry.volume = volume;
    // A copy: a sound may leave the set while it re-levels.
    const std::set<Sound*> looping = entry.looping;
    for (Sound* sound : looping)
        sound->reapply_volume();
}

void Audio::add_looping(Sound* sound, int group)
{
    // This works even when audio is unavailable; adding the same sound twice keeps one entry.
    m_groups[group].looping.insert(sound);
}

void Audio::remove_looping(Sound* sound, int group)
{
    const auto it = m_groups.find(group);
    if (it != m_groups.end())
        it->second.looping.erase(sound);
}

float Audio::pan_for_x(float x) const
{
    const float half = m_screen_width / 2.0f;
    // With a width of 800, half is 400: x 0 gives -1, x 400 gives 0, and x 1000 gives 1.5, which
    // is clamped to 1.
    return std::min(1.0f, std::max(-1.0f, (x - half) / half));
}

void Audio::set_muted(bool muted)
{
    if (!m_available)
        return;
    // Unmuting sets 10000 whatever level was in force before.
    const int volume = muted ? 0 : 10000;
    if (!m_mixer->set_config(MIXER_CONFIG_GVOL_SAMPLE, volume))
        report_bass_error("BASS_SetConfig(BASS_CONFIG_GVOL_SAMPLE, vol)");
    if (!m_mixer->set_config(MIXER_CONFIG_GVOL_STREAM, volume))
        report_bass_error("BASS_SetConfig(BASS_CONFIG_GVOL_STREAM, vol)");
}

void Audio::apply_music_volume(float volume)
{
    // Skipping near-equal values keeps each ramp step from setting a level that has not changed.
    if (std::fabs(m_music_volume - volume) < k_epsilon)
        return;
    m_music_volume = volume;
    m_music.set_volume(volume);
}

void Audio::play_music(const MusicTrack& track, const MusicFade& fade)
{
    // While a fade-out runs, a request refers to the queued track; otherwise it refers to the one
    // playing.
    MusicTrack& target = m_music_state == music_fading_out ? m_next : m_current;
    // The same sample with position -2 only changes its volume. The level is applied at once only
    // when idle; a running ramp reads it from the track.
    if (track.sample == target.sample && track.position_ms == -2) {
        target.volume = track.volume;
        if (m_music_state == music_idle)
            apply_music_volume(track.volume);
    } else {
        const std::int64_t now = now_ms();
        switch (m_music_state) {
        case music_idle:
            m_fade_start = now;
            m_music_state = music_fading_out;
            m_fade_out_ms = fade.fade_out_ms;
            m_fade_in_ms = fade.fade_in_ms;
            break;
        case music_fading_out:
            // The fade-out under way keeps its start and length.
            m_fade_in_ms = fade.fade_in_ms;
            break;
        default:
            // Down from the volume reached, as long as the way up had run.
            m_music_state = music_fading_out;
            m_current.volume = m_music_volume;
            m_fade_in_ms = fade.fade_in_ms;
            m_fade_out_ms = now - m_fade_start;
            m_fade_start = now;
            break;
        }
        // The latest request always becomes the queued track.
        m_next = track;
    }
    // Stepping at once lets a zero-length fade finish within this call.
    music_step();
}

void Audio::play_music(const ResHandle<Sample>& sample, float volume, int position_ms, const MusicFade& fade)
{
    MusicTrack track;
    track.sample = sample;
    track.position_ms = position_ms;
    track.volume = volume;
    play_music(track, fade);
}

void Audio::stop_music(const MusicFade& fade)
{
    play_music(MusicTrack(), fade);
}

void Audio::current_music(MusicTrack& out) const
{
    out.sample = m_current.sample;
    out.volume = m_current.volume;
    out.position_ms = m_music.position_ms();
}

namespace {

// The part of a ramp done at now, in single precision.
float ramp_done(std::int64_t now, std::int64_t start, std::int64_t length)
{
    // Example: 250 ms into a 1000 ms ramp gives 0.25. Callers only ask while now is before start
    // plus length.
    return static_cast<float>((now - start) * 0.001) / static_cast<float>(length * 0.001);
}

} // namespace

void Audio::music_step()
{
    const std::int64_t now = now_ms();
    bool running = false;
    if (m_music_state == music_fading_out) {
        if (m_current.sample.get() && now < m_fade_start + m_fade_out_ms) {
            apply_music_volume(m_current.volume * (1.0f - ramp_done(now, m_fade_start, m_fade_out_ms)));
            running = true;
        } else {
            Sample* current = m_current.sample.get();
            Sample* next = m_next.sample.get();
            bool start = false;
            if (current != next) {
                if (current)
                    m_positions[m_current.sample.id()] = m_music.position_ms();
                if (next) {
                    // Looked up only when the sample changes.
                    if (m_next.position_ms == -2)
                        m_next.position_ms = m_positions[m_next.sample.id()];
                    start = true;
                } else {
                    m_music.stop();
                    m_music_state = music_idle;
                }
            } else {
                start = next != nullptr;
            }
            if (start) {
                // Playback starts at zero volume, and m_music_volume is set to match so that the
                // first ramp step is not skipped.
                m_music.play(next, true, 0.0f, 0.0f, m_next.position_ms);
                m_music_volume = 0.0f;
                m_music_state = music_fading_in;
                // Timed from when the fade-out was due to end.
                m_fade_start = std::min(now, m_fade_start + m_fade_out_ms);
            }
            m_current = m_next;
        }
    }
    // This is not an else, so a fade-in begun just above gets its first level in the same call.
    if (m_music_state == music_fading_in) {
        if (m_current.sample.get() && now < m_fade_start + m_fade_in_ms) {
            apply_music_volume(ramp_done(now, m_fade_start, m_fade_in_ms) * m_current.volume);
            running = true;
        } else {
            // The ramp ends on the exact target volume.
            apply_music_volume(m_current.volume);
            m_music_state = music_idle;
        }
    }
    // The task exists exactly while a ramp still needs steps.
    start_music_task(running);
}

void Audio::start_music_task(bool running)
{
    Mainframe* mainframe = Mainframe::instance();
    if (!mainframe)
        return;
    if (!m_music_task && running) {
        m_music_task = mainframe->add_task([this] { music_step(); }, 10, TASK_PERIODIC);
    } else if (m_music_task && !running) {
        const void* task = m_music_task;
        m_music_task = nullptr;
        mainframe->remove_tasks(task);
    }
}

Audio* init_audio_service(const SkinPath& node, AudioDeviceFactory device)
{
    audio_types_anchor();
    // Returns null, with no service made, when can_start_service refuses given the resource and
    // skin instances.
    if (!can_start_service("audio", {{Res::instance(), "res"}, {Skin::instance(), "skin"}}))
        return nullptr;
    Audio* audio = new Audio(node, std::move(device));
    Mainframe::instance()->register_service(SharedPtr<Service>(audio));
    return audio;
}

void shutdown_audio_service()
{
    Mainframe* mainframe = Mainframe::instance();
    // Does nothing without both a Mainframe and a live service.
    if (mainframe && g_audio)
        mainframe->unregister_service(SharedPtr<Service>(g_audio));
}

} // namespace vek
