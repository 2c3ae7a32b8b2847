// The task list of the location and map screens: a line "- " + text per
// current task of the player, stacked from the top, squeezed together
// when they would not fit, with effects as tasks come and go and lines
// gliding to their places. On the iPhone it shows no lines; a click shows
// the tasks in a talk instead. The quest panel owns it.
#pragma once

#include "UI/control.h"

#include "Math/vector2.h"

#include "base/sharedobject.h"
#include "base/strcache.h"

#include <cstdint>
#include <set>
#include <vector>

namespace vek {

class TextSprite;

class Notepad : public Control {
public:
    struct Line {
        StrCache task;
        SharedPtr<TextSprite> sprite;
        // Application time of the removal; -1 while it stays.
        std::int64_t remove_at = -1;
    };

    // Lines are this far apart while they fit.
    static constexpr int k_spacing = 16;
    // How long a removed line plays its effect before it goes.
    static constexpr int k_removal_ms = 1000;

    explicit Notepad(ControlIniter& initer);
    ~Notepad() override;

    void draw(Artist& artist) override;
    void on_click() override;
    void load() override;

    // From the current profile's tasks.
    void reload_tasks();
    void add_task(const StrCache& task);
    // The first line of the task; nothing when it has none.
    void remove_task(const StrCache& task);

    Vector2<float> line_position(int index) const;
    const std::vector<Line>& lines() const { return m_lines; }

private:
    int add_line(const StrCache& task);
    void layout();
    void drop_line(std::size_t index);
    // "- " + the task's text, or its key when the game data lacks it; a
    // missing task is reported once.
    std::string line_text(const StrCache& task);

    std::vector<Line> m_lines;
    std::set<StrCache> m_missing;
};

} // namespace vek
