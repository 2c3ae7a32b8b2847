/*
 * Spreads the sprites of named shares across the control's width, each in proportion to its part
 * of a total, reading the total from the skin key "total_share" and the shares from the node's
 * "share" children. Loading rebuilds the list and gives each sprite a data resolver. Changing a
 * value or the total, or resizing, lays the shares out again.
 */
#include "UI/sharebox.h"

#include "Art/artist.h"

#include "skin/skin.h"
#include "skin/skinreaders.h"

#include <string>

namespace vek {

namespace {

// Skin keys built once, on first use, and shared by every load.
struct ShareKeys {
    StrCache total_share{"total_share"}, name{"name"}, sprite{"sprite"}, share{"share"};
};

const ShareKeys& sharebox_keys()
{
    static const ShareKeys s_keys;
    return s_keys;
}

// Registers the skin macro SN_COMMON in the UI variables slot, deferred, as the text "common",
// which is also the name share_common returns.
const register_skin_init s_share_macros(SkinInitSlot::ui_variables,
                                        skin_define_macro_deferred(StrCache("SN_COMMON"), "common"));

} // namespace

const StrCache& share_common()
{
    static const StrCache s_common("common");
    return s_common;
}

ShareBox::ShareBox(ControlIniter& initer) : Control(initer) {}

void ShareBox::set_share(int value, const StrCache& name)
{
    if (Share* share = find_share(name)) {
        share->share = value;
        layout_shares();
    }
    if (m_sprite)
        m_sprite->resolver_changed();
}

void ShareBox::set_total(int total)
{
    m_total_share = total;
    layout_shares();
}

ShareBox::Share* ShareBox::find_share(const StrCache& name)
{
    for (Share& share : m_shares)
        if (share.name == name)
            return &share;
    return nullptr;
}

void ShareBox::layout_shares()
{
    // A total of nothing has no scale: the sprites stay where they are.
    if (m_shares.empty() || m_total_share <= 0)
        return;
    // A width of 200 and a total of 100 give a scale of 2, so shares 30 and 70 start at 0 and 60
    // and are 60 and 140 wide. Shares that add up past the total run beyond the width, and fewer
    // leave a gap at the right.
    const float scale = float(m_width) / float(m_total_share);
    float left = 0.0f;
    for (Share& share : m_shares) {
        const float right = float(share.share) * scale + left;
        if (Sprite* sprite = share.sprite.get()) {
            sprite->set_position(Vector2<float>(left, 0.0f));
            // Only a sprite that inherits its rectangle is resized; any other one is only moved.
            if (sprite->inherit() & IF_RECT)
                sprite->set_size(Vector2<float>(right - left, float(m_height)));
            sprite->resolver_changed();
        }
        left = right;
    }
}

void ShareBox::draw(Artist& artist)
{
    Control::draw(artist);
    for (Share& share : m_shares) {
        Sprite* sprite = share.sprite.get();
        if (!sprite)
            continue;
        unsigned mask = 0;
        unsigned flags = 0;
        // Each share's sprite takes the control's view state before it is drawn over the control.
        view_flags(sprite, mask, flags);
        sprite->set_state_bits(static_cast<int>(mask), static_cast<int>(flags));
        sprite->draw(artist);
    }
}

bool ShareBox::get_data(const std::string& key, std::string& value) const
{
    if (key == "total") {
        value = std::to_string(m_total_share);
        return true;
    }
    for (const Share& share : m_shares) {
        // This is checked after "total", so a share named "total" is never answered here.
        // Unmatched keys fall through to the control's data.
        if (key == share.name.c_str()) {
            value = std::to_string(share.share);
            return true;
        }
    }
    return Control::get_data(key, value);
}

void ShareBox::refresh_sprite()
{
    Control::refresh_sprite();
    for (Share& share : m_shares)
        if (share.sprite)
            share.sprite->resolver_changed();
}

void ShareBox::on_resize()
{
    Control::on_resize();
    layout_shares();
}

void ShareBox::load()
{
    Control::load();
    const ShareKeys& k = sharebox_keys();
    SkinPath at(skin_path());
    read_skin_key(at, k.total_share, m_total_share);
    m_shares.clear();
    for (SkinNodeIterator child(at, k.share.c_str()); child.valid(); child.next()) {
        Share share;
        read_skin_key(child.path(), k.name, share.name);
        read_skin_key(child.path(), k.sprite, share.sprite);
        m_shares.push_back(share);
    }
    for (std::size_t index = 0; index < m_shares.size(); ++index) {
        if (!m_shares[index].sprite)
            continue;
        // The resolver captures the index, not a pointer, so it reads the share's current value.
        // Every other key goes to get_data, so the sprite also sees the total and the other
        // shares.
        m_shares[index].sprite->set_resolver([this, index](const std::string& key, std::string& value) {
            if (key == "share") {
                value = std::to_string(m_shares[index].share);
                return true;
            }
            return get_data(key, value);
        });
    }
}

} // namespace vek
