/*
 * Keeps the notepad's task lines in step with the current profile's tasks. reload_tasks rebuilds
 * them all, while add_task and remove_task change one; each goes through add_line and drop_line,
 * which keep m_lines and the notepad sprite's children together. line_position derives every
 * line's place from its index and the line count, so layout snaps lines there and draw glides them
 * toward it. A removed line with an effect keeps its slot until its remove_at time passes, and
 * then draw drops it. With the iPhone device setting the list stays empty, and a click shows the
 * profile's tasks in a talk instead.
 */
#include "Game/screens/notepad.h"

#include "Game/data/gamedata.h"
#include "Game/data/gamehost.h"
#include "Game/profile/profile.h"

#include "sprite/sprite.h"
#include "sprite/textsprite.h"

#include "skin/skinreaders.h"

#include "mainframe/config.h"
#include "mainframe/selectors.h"

#include "base/platform.h"

#include <cmath>

namespace vek {

namespace {

// Share of the remaining gap a line closes on each draw, so lines ease into place instead of
// jumping.
constexpr float k_notepad_glide = 0.1f;

bool notepad_on_iphone()
{
    // Compares the configured device name with the iPhone value; reload_tasks, add_task,
    // remove_task and layout return early when this holds.
    return global_config().get(config_device.name()) == config_device_iphone.value();
}

std::int64_t notepad_now_ms()
{
    return static_cast<std::int64_t>(api::time_ms());
}

// Null for a skin without it: a task's line never stops the quest that
// added the task.
SharedPtr<Sprite> notepad_build_sprite(const SkinPath& path)
{
    // Stays null when the node is absent, so callers fall back to a plain sprite or skip the
    // effect.
    SharedPtr<Sprite> sprite;
    if (skin_has_node(path, false))
        read_skin_value(path, sprite);
    return sprite;
}

SharedPtr<Sprite> notepad_build_effect(const char* path)
{
    return notepad_build_sprite(SkinPath(path));
}

} // namespace

Notepad::Notepad(ControlIniter& initer) : Control(initer) {}

Notepad::~Notepad() = default;

void Notepad::load()
{
    Control::load();
}

Vector2<float> Notepad::line_position(int index) const
{
    const int n = static_cast<int>(m_lines.size());
    const float height = sprite() ? sprite()->size().y : 0.0f;
    float spacing = static_cast<float>(k_spacing);
    if (static_cast<float>(k_spacing * n) > height)
        spacing = std::ceil(height / static_cast<float>(n));
    return {0.0f, static_cast<float>(index) * spacing};
}

std::string Notepad::line_text(const StrCache& task)
{
    // A key found missing once is kept in m_missing, so later lines for it skip the lookup and
    // show the raw key.
    if (m_missing.count(task) == 0) {
        if (const TaskData* data = GameData::instance()->find_task(task))
            return "- " + data->text;
        m_missing.insert(task);
    }
    return std::string("- ") + task.c_str();
}

int Notepad::add_line(const StrCache& task)
{
    const int index = static_cast<int>(m_lines.size());
    // The line's skin node is the notepad's own path with "task" appended.
    SkinPath path(skin_path());
    path.insert(path.size(), StrCache("task"));
    const SharedPtr<Sprite> built = notepad_build_sprite(path);
    // A node that is absent, or that builds something other than a TextSprite, falls back to a
    // plain TextSprite, so every line has a text sprite.
    SharedPtr<TextSprite> text(dynamic_cast<TextSprite*>(built.get()));
    if (!text)
        text = SharedPtr<TextSprite>(new TextSprite);
    text->set_position(line_position(index));
    text->set_text(line_text(task));
    if (sprite())
        sprite()->add_child(text);
    // remove_at -1 keeps the line until remove_task marks it.
    m_lines.push_back(Line{task, text, -1});
    return index;
}

void Notepad::drop_line(std::size_t index)
{
    // The sprite is detached from the notepad before its entry is erased, so nothing keeps drawing
    // a line that is gone.
    if (sprite() && m_lines[index].sprite)
        sprite()->remove_child(m_lines[index].sprite.get());
    m_lines.erase(m_lines.begin() + static_cast<std::ptrdiff_t>(index));
}

void Notepad::layout()
{
    if (notepad_on_iphone())
        return;
    for (std::size_t i = 0; i < m_lines.size(); ++i)
        m_lines[i].sprite->set_position(line_position(static_cast<int>(i)));
}

void Notepad::reload_tasks()
{
    if (notepad_on_iphone())
        return;
    // Dropping from the back means no erase has to shift later entries.
    while (!m_lines.empty())
        drop_line(m_lines.size() - 1);
    if (const Profile* profile = Profile::current())
        for (const StrCache& task : profile->m_tasks)
            add_line(task);
    layout();
}

void Notepad::add_task(const StrCache& task)
{
    if (notepad_on_iphone())
        return;
    const int index = add_line(task);
    // A hidden notepad plays no appear effect; its lines snap straight to their slots.
    if (!is_shown()) {
        layout();
        return;
    }
    // The appear effect is merged into the new line's sprite; without the skin node the line just
    // appears.
    if (const SharedPtr<Sprite> effect = notepad_build_effect("effects.task_appear"))
        m_lines[static_cast<std::size_t>(index)].sprite->merge_from(effect);
}

void Notepad::remove_task(const StrCache& task)
{
    if (notepad_on_iphone())
        return;
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        Line& line = m_lines[i];
        if (line.task != task)
            continue;
        // While the notepad is hidden, or without the skin node, the line goes at once and the
        // others close up.
        const SharedPtr<Sprite> effect = is_shown() ? notepad_build_effect("effects.task_disappear") : SharedPtr<Sprite>();
        if (!effect) {
            drop_line(i);
            layout();
            return;
        }
        // The line dies with the effect's timer.
        line.sprite->set_timer(effect->timer());
        // The timer now drives the line's sprite and is cleared on the effect before the merge, so
        // only the line holds it.
        effect->set_timer(nullptr);
        line.sprite->set_temporary(true);
        line.sprite->merge_from(effect);
        // draw drops the entry once k_removal_ms has passed. For example, a line removed at 5000
        // ms goes at the first draw at or after 6000 ms.
        line.remove_at = notepad_now_ms() + k_removal_ms;
        return;
    }
}

void Notepad::draw(Artist& artist)
{
    Control::draw(artist);
    const std::int64_t now = notepad_now_ms();
    // The loop walks backwards, so dropping entry i leaves the indices still to visit unchanged.
    for (std::size_t i = m_lines.size(); i-- > 0;)
        if (m_lines[i].remove_at != -1 && m_lines[i].remove_at <= now)
            drop_line(i);
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        TextSprite& text = *m_lines[i].sprite;
        const Vector2<float> at = text.position();
        const Vector2<float> target = line_position(static_cast<int>(i));
        // Each draw moves a line a tenth of its gap: from y 0 toward 30 it goes to 3, then 5.7,
        // and so on.
        text.set_position(at + (target - at) * k_notepad_glide);
    }
}

void Notepad::on_click()
{
    Control::on_click();
    // On other devices the click does nothing beyond the base handling.
    if (!notepad_on_iphone())
        return;
    std::string text;
    if (const Profile* profile = Profile::current()) {
        const std::vector<StrCache>& tasks = profile->m_tasks;
        for (std::size_t i = 0; i < tasks.size(); ++i) {
            const TaskData* data = GameData::instance()->find_task(tasks[i]);
            // Tasks missing from the game data are left out of the talk text.
            if (!data)
                continue;
            if (i > 0)
                text += "\n";
            text += "- " + data->text;
        }
    }
    if (GameHost* game = GameHost::current()) {
        // The joined text is set as the talk's "tasks" variable before the talk is shown.
        game->set_talk_var("tasks", text);
        game->show_talk(StrCache("common_notepad_tasks"), false);
    }
}

} // namespace vek
