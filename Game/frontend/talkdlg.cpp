/*
 * Shows a talk page by page in a speech balloon beside an optional portrait. Pages wait in
 * m_pages, and m_page_pictures runs beside it with exactly one entry per page; both always lose
 * their front together. run lays out the front page, unhides the dialog, hooks the UI's key signal
 * and, when asked to wait, may sit in a nested main loop. next_page drops the front page, then
 * either lays out the next one or hides the dialog. The shared m_alive flag lets the nested loop
 * and deferred reply clicks notice that the dialog has been destroyed.
 */
#include "Game/frontend/talkdlg.h"

#include "Game/data/gamehost.h"
#include "Game/data/options.h"
#include "Game/frontend/focuspaths.h"

#include "UI/button.h"
#include "UI/framemanager.h"
#include "UI/shell.h"
#include "UI/ui.h"

#include "sprite/canvassprite.h"
#include "sprite/controllers/sckspline.h"
#include "sprite/sprite.h"
#include "sprite/spritepath.h"
#include "sprite/textsprite.h"

#include "window/window.h"

#include "skin/skin.h"
#include "skin/skinreaders.h"

#include "mainframe/mainframe.h"
#include "mainframe/selectors.h"

#include "res/resrecord.h"

#include "Math/bezier.h"

#include "base/clone.h"
#include "base/exceptions.h"
#include "base/log.h"
#include "base/platform.h"

#include <algorithm>
#include <cmath>

namespace vek {

namespace {

// Source name that report_assertion gets for faults on a page, such as an unloadable picture or a
// bad focus path.
const char* const k_talkdlg_source = "Game/frontend/talkdlg";

const StrCache k_face("face");
const StrCache k_balloon("balloon");
const StrCache k_canvas("canvas");
const StrCache k_picture_container("picture_container");
const StrCache k_talkdlg_picture("picture");
const StrCache k_talkdlg_text("text");
const StrCache k_mouse("mouse");
const StrCache k_prompt_words("prompt");
const StrCache k_button("button");
const StrCache k_head("head");
const StrCache k_tail("tail");
const SkinPath k_arrow_node("effects.arrow");

// Shape factors of the text's fit, with and without a picture beside it.
constexpr float k_shape_with_picture = 7.0f;
// Passed to TextSprite::fit_to_text together with the width budget.
constexpr float k_shape_plain = 9.0f;
// Room under the text for the reply buttons, and for the touch prompt.
constexpr int k_reply_room = 64;
// Height added under the content box for the reply buttons, or on touch controls for the prompt.
constexpr int k_reply_room_iphone = 92;
constexpr int k_touch_room = 5;
constexpr int k_touch_room_iphone = 10;
// The arrow's path is sampled once: a straight line needs no more.
constexpr float k_arrow_step = 1000.0f;

// lround rounds halves away from zero: 2.5 gives 3 and -2.5 gives -3.
int round_away(float value)
{
    return static_cast<int>(std::lround(value));
}

Vector2<float> talkdlg_to_float(const Vector2<int>& v)
{
    return Vector2<float>(static_cast<float>(v.x), static_cast<float>(v.y));
}

// The share of a width an anchor sits at: 0 for left, 1 for right, and 0.5 for anything else.
float fraction_of(XSnap snap)
{
    return snap == XSnap::left ? 0.0f : snap == XSnap::right ? 1.0f : 0.5f;
}

float fraction_of(YSnap snap)
{
    return snap == YSnap::top ? 0.0f : snap == YSnap::bottom ? 1.0f : 0.5f;
}

// Gives null for a null root rather than dereferencing it.
Sprite* named(const SharedPtr<Sprite>& root, const StrCache& name)
{
    return root ? root->find(name, false) : nullptr;
}

bool talkdlg_touch_control()
{
    return option_on(config_control_touch);
}

bool iphone()
{
    return option_on(config_device_iphone);
}

} // namespace

// --- Balloon.

Balloon::Balloon(ControlIniter& initer) : Control(initer) {}

// Detaches the reply buttons while the balloon can still drop its children.
Balloon::~Balloon()
{
    drop_buttons();
}

bool Balloon::appeared() const
{
    const SpriteTimer* timer = m_sprite ? m_sprite->timer() : nullptr;
    return !timer || timer->is_finished();
}

bool Balloon::on_key(Key key, KeyState state)
{
    // Any key press turns the page, but only when the parent is a TalkDlg and the appearing is
    // over; anything else goes to the base control.
    auto* dialog = dynamic_cast<TalkDlg*>(m_parent);
    if (state == state_down && dialog && appeared()) {
        dialog->next_page();
        return true;
    }
    return Control::on_key(key, state);
}

Control* Balloon::hit_test(const Vector2<int>& point)
{
    if (Control* hit = Control::hit_test(point))
        return hit;
    // Child controls, such as the reply buttons, win first; after them only the visible, active
    // prompt sprite counts, even outside the balloon's rectangle.
    if (!is_attached() || !is_shown() || (m_flags & (flag_transparent_self | flag_transparent_inherited)))
        return nullptr;
    Sprite* prompt = named(m_sprite, k_mouse);
    if (!prompt || !prompt->is_visible(true) || !prompt->is_active(true))
        return nullptr;
    // The balloon's sprite is drawn in the balloon's own coordinates.
    const Vector2<float> local(static_cast<float>(point.x - m_x), static_cast<float>(point.y - m_y));
    // For example, a point at (120, 90) on a balloon at (100, 50) is tested at (20, 40).
    return prompt->hit_test(local) ? this : nullptr;
}

void Balloon::drop_buttons()
{
    while (!m_buttons.empty()) {
        // The button is detached before its SharedPtr is popped, so it is still alive while
        // drop_child runs.
        drop_child(m_buttons.back().get());
        m_buttons.pop_back();
    }
}

// --- Talk dialog.

TalkDlg::TalkDlg(ControlIniter& initer)
    : Dialog(initer), m_face(child_initer(k_face).self()), m_balloon(child_initer(k_balloon).self())
{
}

TalkDlg::~TalkDlg()
{
    *m_alive = false;
    disconnect_hook();
    m_balloon.drop_buttons();
    drop_child(&m_balloon);
    drop_child(&m_face);
}

void TalkDlg::set_replies(const std::vector<Talk::Reply>& replies)
{
    m_replies = replies;
}

void TalkDlg::add_page(const Talk::Phrase& page)
{
    m_pages.push_back(page);
    Talk::Phrase& copy = m_pages.back();
    // Stays null unless the pending picture is wrapped here; the page's picture refers to it only
    // weakly, so this entry is what keeps it alive.
    SharedPtr<ResRecord> held;
    // Names are loaded when the page shows; only a page that names none
    // takes the pending picture.
    if (copy.picture.id().empty() && !copy.picture.record() && m_pending_picture) {
        held = ResRecord::from_resource(SharedPtr<Resource>(m_pending_picture));
        copy.picture.assign(WeakPtr<ResRecord>(held), ResID());
    }
    m_page_pictures.push_back(held);
    m_pending_picture = nullptr;
}

StrCache TalkDlg::run(bool wait)
{
    m_reply = StrCache();
    // An empty queue returns the empty id without showing anything.
    if (m_pages.empty())
        return m_reply;
    // show_page returns at once if this page is already laid out, so calling run again only
    // continues the talk.
    show_page(m_pages.front());
    if (is_hidden()) {
        set_hidden(false);
        connect_hook();
    }
    update_modal(wait);
    return m_reply;
}

void TalkDlg::update_modal(bool wait)
{
    // Modal only when waiting and there is more than one page, or a single page of a complete talk
    // or of one with replies. With wait set, one page, no replies and an incomplete talk, run
    // returns at once and leaves the page on screen.
    const bool modal =
        wait && (m_pages.size() > 1 || (m_pages.size() == 1 && (m_complete || !m_replies.empty())));
    if (!modal) {
        if (exclusive())
            set_exclusive(false);
        return;
    }
    if (exclusive())
        return;
    set_exclusive(true);
    set_transparency(Transparency::none);
    if (Mainframe* mainframe = Mainframe::instance()) {
        // The loop's predicate and the check after it read the copied flag, because `this` may
        // already be destroyed when run_while returns.
        const std::shared_ptr<bool> alive = m_alive;
        mainframe->run_while([this, alive] { return *alive && exclusive(); });
        if (!*alive)
            return;
    }
    // Reached once the nested loop ends with the dialog still alive, or at once when there is no
    // Mainframe.
    set_transparency(Transparency::self);
}

void TalkDlg::drop_front_page()
{
    m_pages.pop_front();
    m_page_pictures.pop_front();
    // Clearing m_page_shown lets show_page lay out the new front page.
    m_page_shown = false;
    m_reply_open = false;
}

void TalkDlg::next_page()
{
    if (m_pages.empty())
        return;
    // The last page of a talk with replies stays until choose sets m_reply.
    if (m_pages.size() == 1 && !m_replies.empty() && m_reply.empty())
        return;
    drop_front_page();
    if (!m_pages.empty()) {
        show_page(m_pages.front());
        // The next page keeps whatever modality is in force now.
        update_modal(exclusive());
        return;
    }
    if (is_hidden())
        return;
    // Ends the exclusive state so that a waiting run returns; a talk that never qualified as modal
    // skips this.
    if (m_complete || !m_replies.empty())
        update_modal(false);
    disconnect_hook();
    set_hidden(true);
    // The cloned picture leaves the balloon's container with the page.
    if (Sprite* container = named(m_balloon.sprite(), k_picture_container))
        if (Sprite* picture = container->find(k_talkdlg_picture, false))
            picture->parent_sprite()->remove_child(picture);
}

void TalkDlg::close()
{
    // Keeps only the front page, so next_page either ends the talk or keeps a last page that is
    // waiting for a reply.
    while (m_pages.size() > 1) {
        m_pages.pop_back();
        m_page_pictures.pop_back();
    }
    next_page();
    // Ends any nested loop, even when the reply page stays on screen.
    set_exclusive(false);
}

void TalkDlg::set_picture(SharedPtr<Sprite> picture)
{
    m_pending_picture = std::move(picture);
}

void TalkDlg::connect_hook()
{
    // Connects at most once; m_hooked remembers which UI to disconnect from later.
    if (m_hooked || !ui())
        return;
    m_hooked = ui();
    m_hooked->key_event.connect([this](Key key, KeyState state) { on_global_key(key, state); }, this);
}

void TalkDlg::disconnect_hook()
{
    if (!m_hooked)
        return;
    m_hooked->key_event.disconnect(this);
    m_hooked = nullptr;
}

void TalkDlg::on_global_key(Key, KeyState state)
{
    if (state != state_down)
        return;
    Control* holder = parent();
    // The pointer is read in the parent's coordinates, the space hit_test expects.
    const Vector2<int> point = holder ? holder->pointer_position() : Vector2<int>(0, 0);
    // Over the dialog, its own controls take the press.
    if (hit_test(point) || !m_balloon.appeared())
        return;
    next_page();
}

bool TalkDlg::on_key(Key key, KeyState state)
{
    if (state == state_down) {
        // Any key press turns the page.
        next_page();
        return true;
    }
    return Dialog::on_key(key, state);
}

void TalkDlg::on_attached() {}

void TalkDlg::on_detach()
{
    // The UI goes with the tree: no hook may outlive it.
    disconnect_hook();
    Dialog::on_detach();
}

void TalkDlg::on_end(const StrCache&) {}

void TalkDlg::draw(Artist& artist)
{
    // Arrows are ticked with the current time and drawn before, and so beneath, the dialog's own
    // controls.
    SpriteTick tick;
    tick.parameter = -1;
    tick.value = static_cast<int>(api::time_ms());
    for (const SharedPtr<Sprite>& arrow : m_arrows) {
        arrow->tick(tick);
        arrow->draw(artist);
    }
    Dialog::draw(artist);
}

// --- Layout of one page.

void TalkDlg::show_page(Talk::Phrase& page)
{
    // Each front page is laid out only once until drop_front_page clears the flag.
    if (m_page_shown)
        return;
    m_page_shown = true;
    // A new serial makes any reply still pending from an earlier page stale.
    ++m_page_serial;
    m_reply_open = false;

    const Vector2<int> layout = ui() && ui()->window() ? ui()->window()->layout_size() : Vector2<int>(0, 0);
    const int half = layout.y / 2;
    // A page in the upper half snaps the balloon to the top at page.y; otherwise it snaps to the
    // bottom. For example, with a height of 768, page.y 600 puts the balloon 168 above the bottom
    // edge.
    const bool upper = page.y < half;
    m_balloon.set_x_snap(page.align);
    m_balloon.set_y_snap(upper ? YSnap::top : YSnap::bottom);
    int balloon_x = 0;
    const int balloon_y = upper ? page.y : layout.y - page.y;

    const SharedPtr<Sprite>& look = m_balloon.sprite();
    auto* canvas = dynamic_cast<CanvasSprite*>(named(look, k_canvas));
    Sprite* container = named(look, k_picture_container);
    auto* text = dynamic_cast<TextSprite*>(named(look, k_talkdlg_text));

    int inset_left = 0;
    int inset_right = 0;
    int inset_top = 0;
    int inset_bottom = 0;
    if (canvas)
        canvas->content_insets(inset_left, inset_right, inset_top, inset_bottom);
    // Width left for the text: the layout width minus 20 and the canvas insets. The face offset
    // and the picture's room are taken off later.
    float budget = static_cast<float>(layout.x - 20 - (inset_left + inset_right));

    // The face.
    if (page.sprite && page.align != XSnap::center) {
        m_face.set_shown(true);
        m_face.set_x_snap(page.align);
        // A clone, so that resetting the pivot leaves the page's own sprite untouched.
        SharedPtr<Sprite> portrait(clone<Sprite>(page.sprite.get()));
        const Vector2<float> pivot = page.sprite->pivot();
        portrait->set_pivot(Vector2<float>(0, 0));
        m_face.set_sprite(portrait);
        const Vector2<float> size = page.sprite->size();
        m_face.set_size(Vector2<int>(round_away(size.x), round_away(size.y)));
        m_face.set_position(Vector2<int>(0, page.y - round_away(pivot.y)));
        // The balloon starts at the face's pivot. For example, a face 120 wide with pivot x 30.7
        // gives a tip of 30, so the offset is 30 for left alignment and 90 for right.
        const int tip = static_cast<int>(std::trunc(pivot.x));
        balloon_x = page.align == XSnap::left ? tip : round_away(size.x) - tip;
        budget -= static_cast<float>(balloon_x);
    } else {
        m_face.set_hidden(true);
        m_balloon.set_x_snap(XSnap::center);
    }

    // The picture.
    if (container)
        if (Sprite* old = container->find(k_talkdlg_picture, false))
            old->parent_sprite()->remove_child(old);
    Sprite* source = nullptr;
    try {
        source = page.picture.get();
    } catch (const Exception& e) {
        // The page goes on without it.
        report_assertion(k_talkdlg_source, __LINE__, (std::string("Talk picture: ") + e.what()).c_str());
    }
    SharedPtr<Sprite> picture;
    if (source && container)
        picture = SharedPtr<Sprite>(clone<Sprite>(source));
    Vector2<float> picture_scale(1, 1);
    float picture_room = 0;
    // The combined scale converts the picture's size into balloon units; its room includes the gap
    // to the text.
    if (picture) {
        picture_scale = Vector2<float>(container->scale().x * picture->scale().x,
                                       container->scale().y * picture->scale().y);
        picture_room = picture->size().x * picture_scale.x + k_picture_gap;
        budget -= picture_room;
        picture->set_name(k_talkdlg_picture);
        picture->add_inherit(IF_TRANSFORMATION | IF_COLOR);
        container->add_child(picture);
    }

    // The text and the content box.
    Vector2<float> text_size(0, 0);
    Vector2<float> text_scale(1, 1);
    if (text) {
        text->set_text(page.text);
        // The budget is kept at least 1, even when the face and picture use up the width.
        text->fit_to_text(std::max(budget, 1.0f), picture ? k_shape_with_picture : k_shape_plain);
        text_scale = text->scale();
        text_size = Vector2<float>(text->size().x * text_scale.x, text->size().y * text_scale.y);
    }
    float content_width = text_size.x + picture_room;
    float content_height = text_size.y;
    if (picture)
        content_height = std::max(content_height, picture->size().y * picture_scale.y);

    // Replies belong only to the last page.
    const bool with_replies = !m_replies.empty() && m_pages.size() == 1;
    int extra = 0;
    if (with_replies)
        extra = iphone() ? k_reply_room_iphone : k_reply_room;
    else if (talkdlg_touch_control())
        extra = iphone() ? k_touch_room_iphone : k_touch_room;

    Vector2<float> canvas_size(0, 0);
    if (canvas) {
        canvas->set_content_size(Vector2<float>(content_width, content_height + static_cast<float>(extra)));
        canvas_size = canvas->size();
    }
    m_balloon.set_position(Vector2<int>(balloon_x, balloon_y));
    m_balloon.set_size(Vector2<int>(round_away(canvas_size.x), round_away(canvas_size.y)));
    // Restarting replays the appearing, and appeared() waits for it to finish.
    if (look)
        look->restart(true);

    // Buttons are rebuilt after the balloon is sized, because their spacing uses its width.
    m_balloon.drop_buttons();
    if (with_replies)
        make_reply_buttons();

    // Anchors: the content box keeps to the balloon's snapped corner.
    const float ax = fraction_of(m_balloon.x_snap);
    const float ay = fraction_of(m_balloon.y_snap);
    // With right and bottom snaps (1, 1), the canvas pivots on its bottom-right corner and keeps
    // that corner in place as it grows.
    const Vector2<float> anchor(ax * canvas_size.x, ay * canvas_size.y);
    if (canvas) {
        canvas->set_pivot(anchor);
        canvas->set_position(anchor);
    }
    const Vector2<float> corner(ax * content_width, ay * content_height);
    if (text) {
        // Centres the text vertically in the content box. For example, with content height 100,
        // text height 60 and a top snap, the pivot y is -20, so the text sits 20 lower.
        text->set_pivot(Vector2<float>(corner.x / text_scale.x,
                                       (corner.y - (content_height - text_size.y) / 2) / text_scale.y));
        text->set_position(corner - anchor);
    }
    if (picture) {
        const float gap = static_cast<float>(k_picture_gap);
        // The picture column starts after the text and the gap; the picture itself is centred in
        // it, both ways.
        container->set_pivot(Vector2<float>((corner.x - (text_size.x + gap)) / picture_scale.x,
                                            corner.y / picture_scale.y));
        container->set_position(corner - anchor);
        picture->set_position(
            Vector2<float>((picture->size().x * picture_scale.x / 2 + text_size.x + gap - corner.x) / picture_scale.x,
                           (content_height / 2 - corner.y) / picture_scale.y));
    }

    // The prompt.
    if (Sprite* prompt = named(look, k_mouse)) {
        // With the mouse, the prompt shows only in game, when the page asks for it, with more
        // pages to come, or for a complete talk, and it sits at the canvas's bottom-left. On touch
        // it sits at the bottom-right and is hidden while replies are offered.
        if (!talkdlg_touch_control()) {
            prompt->set_hidden(!(m_in_game || page.mouseprompt || m_pages.size() > 1 || m_complete));
            prompt->set_position(Vector2<float>(0, canvas_size.y));
        } else {
            // The prompt is its words, or a plate holding them.
            auto* words = dynamic_cast<TextSprite*>(prompt);
            if (!words)
                words = dynamic_cast<TextSprite*>(prompt->find(k_prompt_words, false));
            if (words)
                words->set_text(m_pages.size() > 1 ? "{#ui.tap_to_continue}" : "{#ui.tap_to_close}");
            prompt->set_hidden(with_replies);
            prompt->set_position(canvas_size);
        }
    }

    show_arrows(page.focus);

    if (!page.sound.empty())
        if (GameHost* game = GameHost::current())
            game->play_sound(page.sound);
}

void TalkDlg::make_reply_buttons()
{
    const SkinPath node = m_balloon.skin_path().join_name(k_button);
    const int count = static_cast<int>(m_replies.size());
    const int page = m_page_serial;
    m_reply_open = true;
    for (int i = 0; i < count; ++i) {
        SharedPtr<Control> button(new Button);
        button->load_skin(node);
        const int width = button->sx;
        // Spaces the buttons evenly. For example, a balloon 300 wide with 2 buttons 100 wide gives
        // a gap of 33, so they sit at x 33 and 166.
        const int gap = std::max(0, m_balloon.size().x - count * width) / (count + 1);
        button->set_x(i * width + (i + 1) * gap);
        button->set_data("caption", m_replies[static_cast<std::size_t>(i)].text);
        const StrCache id = m_replies[static_cast<std::size_t>(i)].id;
        const std::weak_ptr<bool> alive = m_alive;
        // The deferred call carries the page serial and a weak alive flag, so a click that lands
        // after the page has changed or the dialog is gone does nothing.
        button->clicked.connect_deferred(
            [this, alive, page, id] {
                const std::shared_ptr<bool> live = alive.lock();
                if (live && *live)
                    choose(page, id);
            },
            button.get());
        m_balloon.m_buttons.push_back(button);
        m_balloon.attach(button.get());
    }
}

void TalkDlg::choose(int page, const StrCache& id)
{
    // Two clicks before the first call has run: the first one counts.
    if (page != m_page_serial || !m_reply_open)
        return;
    // Closed before next_page, so a second click on the same page is ignored.
    m_reply_open = false;
    m_reply = id;
    next_page();
}

// --- Focus arrows.

void TalkDlg::show_arrows(const std::string& focus)
{
    m_arrows.clear();
    if (focus.empty())
        return;
    GameHost* game = GameHost::current();
    // Arrows need a top frame that is a FocusPaths, which turns the focus text into points.
    auto* frame = dynamic_cast<FocusPaths*>(game ? game->shell().frame_manager().top() : nullptr);
    if (!frame)
        return;
    std::vector<Vector2<int>> points;
    // A malformed text costs the arrows, never the talk.
    try {
        frame->parse_hint_path(focus, points);
    } catch (const Exception& e) {
        report_assertion(k_talkdlg_source, __LINE__, (std::string("Bad focus path: ") + e.what()).c_str());
        return;
    }
    if (points.empty())
        return;
    if (!skin_has_node(k_arrow_node, false)) {
        report_assertion(k_talkdlg_source, __LINE__, "No arrow sprite for the focus.");
        return;
    }
    const Vector2<int> balloon_at = m_balloon.position();
    const Vector2<int> balloon_size = m_balloon.size();
    // Arrows start at the balloon's centre.
    const Vector2<float> start = talkdlg_to_float(Vector2<int>(balloon_at.x + (balloon_size.x - 1) / 2,
                                                       balloon_at.y + (balloon_size.y - 1) / 2));
    for (Vector2<int> point : points) {
        // Each target point is converted from screen coordinates to the dialog's own.
        screen_to_local(point);
        const Vector2<float> target = talkdlg_to_float(point);
        const Vector2<float> d = target - start;
        const float length = std::sqrt(d.x * d.x + d.y * d.y);
        SharedPtr<Sprite> arrow;
        read_skin_value(k_arrow_node, arrow);
        if (!arrow)
            continue;
        // The arrow is rotated to face its target.
        arrow->set_rotation(std::atan2(d.y, d.x));
        Sprite* head = arrow->find(k_head, false);
        Sprite* tail = arrow->find(k_tail, false);
        // Over the flight, the tail's width grows linearly from minus the head's width to the full
        // length minus the head's width, and its pivot slides from 0 to the full length at
        // mid-height.
        if (tail) {
            const float head_width = head ? head->size().x : 0.0f;
            const float tail_height = tail->size().y;
            SharedPtr<SCKSpline> size(new SCKSpline);
            size->set_spline_type(static_cast<int>(SCKSpline::SplineType::linear));
            size->set_property(SP_SIZE);
            size->set_key(0.0f, VectorD<float>{-head_width, tail_height}, -1);
            size->set_key(1.0f, VectorD<float>{length - head_width, tail_height}, -1);
            tail->add_controller(size);
            SharedPtr<SCKSpline> pivot(new SCKSpline);
            pivot->set_spline_type(static_cast<int>(SCKSpline::SplineType::linear));
            pivot->set_property(SP_PIVOT);
            pivot->set_key(0.0f, VectorD<float>{0.0f, tail_height / 2}, -1);
            pivot->set_key(1.0f, VectorD<float>{length, tail_height / 2}, -1);
            tail->add_controller(pivot);
        }
        // Control points at one and two thirds of the way make the cubic a straight line, which
        // k_arrow_step samples once.
        const Vector2<float> third = d / 3.0f;
        animate_sprite_along_curves(arrow.get(), {CubicBezier(start, start + third, target - third, target)},
                                    k_arrow_speed, k_arrow_min_ms, SpriteTimer::CoeffLaw::sin, k_arrow_step,
                                    nullptr);
        m_arrows.push_back(arrow);
    }
}

} // namespace vek
