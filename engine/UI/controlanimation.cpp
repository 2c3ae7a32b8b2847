// The tint fade and the slide any control offers without a sprite
// controller. Each is one UI timer of period 0 holding its ends by value.
#include "UI/control.h"

#include "mainframe/mainframe.h"

#include "Math/intround.h"

#include <cmath>

namespace vek {

void Control::animate_color(const Color& from, const Color& to, int ms, bool wait)
{
    if (!is_attached())
        return;
    set_color(from);
    create_timer(0, [this, from, to, ms](int t) {
        if (t >= ms) {
            set_color(to);
            return false;
        }
        const float s = std::sin(float(t) * 0.001f * 1.5707964f / (float(ms) * 0.001f));
        set_color(Color(from.r + (to.r - from.r) * s, from.g + (to.g - from.g) * s, from.b + (to.b - from.b) * s,
                        from.a + (to.a - from.a) * s));
        return true;
    });
    if (wait)
        if (Mainframe* mainframe = Mainframe::instance())
            mainframe->run_for(ms);
}

void Control::animate_position(const Vector2<int>& from, const Vector2<int>& to, int ms)
{
    set_position(from);
    create_timer(0, [this, from, to, ms](int t) {
        // Without a duration t / ms has no value: the slide is over at once.
        if (t > ms || ms <= 0) {
            set_position(to);
            return false;
        }
        const double s = std::sin(std::sqrt(double(float(t) / float(ms))) * 1.5707963705062866);
        const float k = float(s);
        const float x = float(from.x) + (float(to.x) - float(from.x)) * k;
        const float y = float(from.y) + (float(to.y) - float(from.y)) * k;
        set_position(Vector2<int>(trunc_int(x), trunc_int(y)));
        return true;
    });
}

} // namespace vek
