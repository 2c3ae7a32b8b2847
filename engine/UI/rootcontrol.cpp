#include "UI/rootcontrol.h"

namespace vek {

RootControl::RootControl(UI* ui)
{
    m_ui = ui;
}

RootControl::~RootControl()
{
    // Its children are members of other objects: they must not keep a
    // parent that is gone.
    for (std::size_t i = m_children.size(); i-- > 0;)
        if (i < m_children.size() && m_children[i])
            detach(m_children[i]);
}

Control* RootControl::hit_test(const Vector2<int>& point)
{
    Control* hit = Control::hit_test(point);
    return hit ? hit : this;
}

} // namespace vek
