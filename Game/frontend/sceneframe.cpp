#include "Game/frontend/sceneframe.h"

#include "Game/data/gamedata.h"
#include "Game/data/gamehost.h"

#include "UI/framemanager.h"

#include "sprite/sprite.h"

#include "mainframe/mainframe.h"

#include "base/clone.h"
#include "base/exceptions.h"
#include "base/log.h"
#include "base/platform.h"
#include "base/textio.h"

#include <cstdint>

namespace vek {

namespace {

const char* const k_skip_caption = "{#ui.skip}";
const char* const k_continue_caption = "{#ui.continue}";
const StrCache k_sceneframe_state("state");
const StrCache k_phase("phase");
const StrCache k_swap("swap");
const StrCache k_slides("slides");
const StrCache k_blacker("blacker");

// Values of a slide's "state" variable.
constexpr int k_slide_in = 0;
constexpr int k_slide_out = 1;
constexpr int k_slide_reset = 2;
// Values of its "phase" events.
constexpr int k_phase_ready = 1;
constexpr int k_phase_done = 3;

constexpr int k_opening_wait_ms = 1200;
constexpr int k_text_page_delay_ms = 300;
constexpr int k_cap_group = 10000;

void enable_talks(bool on)
{
    if (GameHost* game = GameHost::current())
        game->enable_talks(on);
}

// Set twice, so that the sprite's conditions see the change even when the
// variable already held the value.
void restart_state(Sprite& sprite, int value)
{
    sprite.set_inherit_bits(IF_STATE, 0);
    sprite.set_var(k_sceneframe_state, k_slide_reset);
    sprite.set_var(k_sceneframe_state, value);
}

// A picture that cannot be loaded is reported once and then counts as none.
Sprite* load_sprite(ResHandle<Sprite>& handle)
{
    if (handle.id().empty())
        return nullptr;
    try {
        return handle.get();
    } catch (const Exception& e) {
        log_error() << "Slide picture " << handle.id().m_name.str().c_str() << " not loaded: " << e.what()
                    << t_io::endl;
        handle = ResHandle<Sprite>();
        return nullptr;
    }
}

bool holds(Sprite& root, const Sprite* sprite)
{
    if (&root == sprite)
        return true;
    // Compared only: the event's sprite may be gone.
    bool found = false;
    root.for_each_child([&](Sprite* child) { found = found || child == sprite; }, true);
    return found;
}

} // namespace

SceneFrame::SceneFrame(int scene, ControlIniter& initer)
    : Frame(initer), m_skip(child_initer(StrCache("skip")).self()), m_scene(scene)
{
    m_skip.clicked.connect_deferred([this] { finish(); }, this);
    if (GameData* data = GameData::instance())
        if (scene >= 0 && static_cast<std::size_t>(scene) < data->m_scenes.size()) {
            const SceneData& record = data->m_scenes[static_cast<std::size_t>(scene)];
            m_slides = record.slides;
            m_scene_music.sample = record.music;
        }
    // Kept playing when the track plays already.
    m_scene_music.position_ms = -2;
    set_music(m_scene_music);
    set_data("text", std::string());
}

SceneFrame::~SceneFrame()
{
    // Before the members go: pending deferred calls run here, and find the
    // frame no longer live.
    m_shown = false;
    if (Mainframe* mainframe = Mainframe::instance())
        mainframe->remove_tasks(this);
    m_skip.clicked.disconnect(this);
}

void SceneFrame::load()
{
    Frame::load();
    if (!has_music())
        set_music(m_scene_music);
}

void SceneFrame::on_attached()
{
    Frame::on_attached();
    enable_talks(true);
    m_shown = true;
    set_data("skip", k_skip_caption);
    m_ready = false;
    add_key_listener(0);
    // Drawing, fades and every other task go on meanwhile; the wait ends
    // early when the frame leaves or the program quits, and then shows
    // nothing.
    Mainframe* mainframe = Mainframe::instance();
    if (!mainframe)
        return;
    const std::uint64_t end = api::time_ms() + k_opening_wait_ms;
    mainframe->run_while([this, end] { return live() && api::time_ms() < end; });
    if (mainframe->is_quitting())
        return;
    next_slide();
}

void SceneFrame::on_detach()
{
    m_shown = false;
    remove_key_listener();
    if (m_slide)
        m_slide->get_logic().events.disconnect(this);
    Frame::on_detach();
    enable_talks(false);
}

bool SceneFrame::on_key(Key key, KeyState state)
{
    if (state == state_down && live()) {
        if (m_finished) {
            // Owned by the frame: it dies with the frame instead of acting
            // on one that has gone.
            if (Mainframe* mainframe = Mainframe::instance())
                mainframe->add_task([this] { finish(); }, 0, TASK_ONCE, this);
        } else if (m_ready && (!m_slide || m_phase == k_phase_ready) &&
                   (key == key_mouse_left || key == key_enter || key == key_space)) {
            advance();
        }
    }
    return Control::on_key(key, state);
}

void SceneFrame::next_slide()
{
    if (!live())
        return;
    if (m_next >= m_slides.size()) {
        set_data("skip", k_continue_caption);
        m_finished = true;
        return;
    }
    const SlideData& slide = m_slides[m_next];
    if (!slide.text.empty()) {
        set_data("text", slide.text);
        set_state_bits(k_text_bits, k_text_bits);
    }
    Sprite* picture = picture_of(m_next);
    if (!picture) {
        set_state_bits(k_text_page_bit, k_text_page_bit);
        m_ready = true;
    } else {
        SharedPtr<Sprite> shown(clone(picture));
        restart_state(*shown, k_slide_in);
        const Sprite* key = shown.get();
        shown->get_logic().events.connect_deferred(
            [this, key](const SpriteLogic::Event& event) { on_slide_event(key, event); }, this);
        slides()->add_child(shown);
        shown->set_group(slide.order);
        if (m_slide)
            m_slide->get_logic().events.disconnect(this);
        m_slide = shown;
        m_phase = -1;
        m_cap = nullptr;
        if (Sprite* cap = load_sprite(m_slides[m_next].cap)) {
            m_cap = SharedPtr<Sprite>(clone(cap));
            restart_state(*m_cap, k_slide_out);
        }
        set_state_bits(k_picture_bit, k_picture_bit);
    }
    ++m_next;
}

void SceneFrame::advance()
{
    if (!live())
        return;
    const bool more = m_next < m_slides.size();
    // Without a picture on show nothing would play out and report its end:
    // the next slide follows as a text page does.
    const bool page_next = more && !picture_of(m_next);
    if (page_next || !m_slide) {
        // The picture on show stays under the text page.
        set_state_bits(page_next ? k_text_page_bit : more ? k_text_bits : k_picture_bit, 0);
        if (Mainframe* mainframe = Mainframe::instance())
            mainframe->add_task([this] { next_slide(); }, k_text_page_delay_ms, TASK_ONCE, this);
    } else {
        Sprite* holder = slides();
        if (m_cap && holder) {
            holder->add_child(m_cap, holder->find(k_blacker, false));
            m_cap->set_group(k_cap_group);
        }
        if (m_slide)
            m_slide->set_var(k_sceneframe_state, k_slide_out);
        set_state_bits(more ? k_text_bits : k_picture_bit, 0);
    }
    m_ready = false;
}

void SceneFrame::on_slide_event(const Sprite* slide, const SpriteLogic::Event& event)
{
    if (!live() || !m_slide || slide != m_slide.get() || !holds(*m_slide, event.sprite))
        return;
    if (event.name == k_phase) {
        if (event.value == k_phase_ready) {
            m_ready = true;
            m_phase = k_phase_ready;
        } else if (event.value == k_phase_done) {
            next_slide();
        } else {
            m_phase = event.value;
        }
    } else if (event.name == k_swap) {
        Sprite* parent = m_slide->parent_sprite();
        Sprite* blacker = parent ? parent->find(k_blacker, false) : nullptr;
        if (!blacker || blacker->parent_sprite() != parent)
            return;
        // Behind "blacker", and behind the caps and later slides of a
        // greater group that lie just before it.
        Sprite* before = blacker;
        for (Sprite* prev = parent->previous_child(before); prev && prev != m_slide.get() &&
                                                            prev->group() > m_slide->group();
             prev = parent->previous_child(before))
            before = prev;
        parent->reorder_child(m_slide.get(), before);
    }
}

void SceneFrame::finish()
{
    if (!live())
        return;
    FrameManager* frames = manager();
    // A pop whose target has left the stack would empty the whole stack.
    if (!frames || !frames->contains(this))
        return;
    m_closing = true;
    if (m_scene == 1) {
        if (GameHost* game = GameHost::current())
            game->play_sound(StrCache("demon_alert"));
        frames->pop(this, fade_spline_black(3000, 500));
    } else {
        frames->pop(this, fade_spline_black(1000, 500));
    }
}

Sprite* SceneFrame::picture_of(unsigned index)
{
    SlideData& slide = m_slides[index];
    if (slide.sprite.id().empty())
        return nullptr;
    Sprite* holder = slides();
    if (!holder) {
        if (!m_reported_no_slides)
            log_error() << "Scene frame " << skin_path().dotted().c_str() << " has no sprite \"slides\": its "
                        << "pictures are not shown." << t_io::endl;
        m_reported_no_slides = true;
        return nullptr;
    }
    return load_sprite(slide.sprite);
}

Sprite* SceneFrame::slides()
{
    return m_sprite ? m_sprite->find(k_slides, false) : nullptr;
}

void SceneFrame::set_state_bits(int mask, int value)
{
    if (m_sprite)
        m_sprite->set_state_bits(mask, value);
}

} // namespace vek
