// A horizontal strip of named shares of a total: each share's sprite covers
// the part of the control's width that its share takes of the total, left
// to right. The sprites can show the numbers through their data queries.
#pragma once

#include "UI/control.h"

#include "sprite/sprite.h"

#include "base/sharedobject.h"
#include "base/strcache.h"

#include <string>
#include <vector>

namespace vek {

class ShareBox : public Control {
public:
    struct Share {
        StrCache name;
        int share = 0;
        // May be empty.
        SharedPtr<Sprite> sprite;
    };

    explicit ShareBox(ControlIniter& initer);

    // Sets the first share of that name (an unknown name changes nothing)
    // and lays the shares out; the control's sprite reads its data again
    // either way.
    void set_share(int value, const StrCache& name);
    void set_total(int total);
    // Null when no share has the name.
    Share* find_share(const StrCache& name);

    int total_share() const { return m_total_share; }
    const std::vector<Share>& shares() const { return m_shares; }

    void draw(Artist& artist) override;
    // "total", then the shares' names, then the control's data.
    bool get_data(const std::string& key, std::string& value) const override;
    void refresh_sprite() override;
    void on_resize() override;
    void load() override;

private:
    void layout_shares();

    int m_total_share = 100;
    std::vector<Share> m_shares;
};

// The share the load frame fills; skins name it with the macro SN_COMMON.
const StrCache& share_common();

} // namespace vek
