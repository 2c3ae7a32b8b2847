// A sprite tree with a logic: a root picture (or a bare node), its logic's
// variables, pictures laid on it that show in some states only, and events
// the root sends a while after a state begins. The map's picture and its
// marks, the map screen's badge and the story's slides are such trees.
#include "tools/bake/bakers.h"

#include "sprite/controllers/eventcontroller.h"
#include "sprite/imagesprite.h"
#include "sprite/spritelogic.h"
#include "sprite/spritetimer.h"

#include "base/bstream.h"
#include "base/membuffer.h"
#include "base/ptrio.h"

#include <cstdlib>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace bake {

namespace {

// The inherit bits each part gets, and the root's default for "inherit".
constexpr int k_part_inherit = vek::IF_TRANSFORMATION | vek::IF_STATE;

std::vector<std::string> split(const std::string& text, char separator)
{
    std::vector<std::string> out;
    std::string::size_type from = 0;
    while (true) {
        const std::string::size_type at = text.find(separator, from);
        // Empty fields are kept: "a::b" gives "a", "" and "b", and an empty text gives one empty
        // field.
        out.push_back(text.substr(from, at == std::string::npos ? std::string::npos : at - from));
        if (at == std::string::npos)
            return out;
        from = at + 1;
    }
}

std::vector<std::string> words_of(const Entry& entry, const std::string& key)
{
    // Whitespace-separated words; a missing key gives none.
    std::istringstream in(entry.text(key, std::string()));
    std::vector<std::string> out;
    for (std::string word; in >> word;)
        out.push_back(word);
    return out;
}

// A whole decimal number in low..high, else the entry fails naming `what`.
int whole(const Entry& entry, const std::string& text, int low, int high, const std::string& what)
{
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    // The whole text must be digits: "12x" stops strtol at 'x' and is refused like an empty text.
    if (text.empty() || *end != '\0' || value < low || value > high)
        entry.fail(what + ": \"" + text + "\" is no number in " + std::to_string(low) + ".." + std::to_string(high));
    return static_cast<int>(value);
}

class Tree {
public:
    explicit Tree(const Entry& entry) : m_entry(entry) {}

    // root() must come first, as the later steps hang onto m_root, and variables() before parts()
    // and events(), whose conditions look up m_states.
    std::string bytes()
    {
        root();
        variables();
        parts();
        events();
        vek::MemBuffer buffer(vek::Buffer::READ | vek::Buffer::WRITE);
        vek::BStream stream(&buffer);
        // The root is written with all its children and controllers into the memory buffer, whose
        // bytes are returned.
        stream.write_shared(m_root);
        return std::string(buffer.data(), static_cast<std::size_t>(buffer.size()));
    }

private:
    void root()
    {
        const Size size = m_entry.size("size", Size());
        m_pivot = m_entry.point("pivot", {0, 0});
        const std::string texture = m_entry.text("texture", std::string());
        if (texture.empty()) {
            // With no texture the root is a bare node that only holds the parts and the logic.
            m_root = vek::SharedPtr<vek::Sprite>(new vek::Sprite);
        } else {
            auto* image = new vek::ImageSprite;
            image->set_texture_name(texture);
            image->set_full();
            m_root = vek::SharedPtr<vek::Sprite>(image);
        }
        m_root->set_size({static_cast<float>(size.w), static_cast<float>(size.h)});
        m_root->set_pivot({m_pivot.x, m_pivot.y});
        const Point at = m_entry.point("position", {0, 0});
        m_root->set_position({at.x, at.y});
        // The default "childs" matches the fallback arm of the choice below.
        const std::string click = m_entry.choice("click", {"none", "childs", "full"}, "childs");
        m_root->set_clickability(click == "none"     ? vek::Sprite::Clickability::none
                                 : click == "full"   ? vek::Sprite::Clickability::full
                                                     : vek::Sprite::Clickability::childs);
        // The entry's "inherit" number, 0..511, defaults to the same bits the parts get.
        m_root->set_inherit_bits(~0, m_entry.number("inherit", k_part_inherit, 0, 511));
    }

    // "name:states" or "name:states:first,second,...", a name per value.
    void variables()
    {
        vek::SpriteLogic& logic = m_root->get_logic();
        // Above the bits the sprite's owner sets, such as a token's own.
        logic.set_base_bit(m_entry.number("base_bit", 0, 0, 31));
        for (const std::string& word : words_of(m_entry, "vars")) {
            const std::vector<std::string> fields = split(word, ':');
            if (fields.size() < 2 || fields.size() > 3 || fields[0].empty())
                m_entry.fail("variable \"" + word + "\" is no name:states[:names]");
            vek::SpriteLogic::Variable variable;
            variable.name = vek::StrCache(fields[0].c_str());
            const int states = whole(m_entry, fields[1], 2, 256, "variable \"" + fields[0] + "\" states");
            variable.width = 1;
            // The fewest bits that hold the states: 2 states take 1 bit, 3 take 2, 5 take 3, 256
            // take 8.
            while ((1 << variable.width) < states)
                ++variable.width;
            if (fields.size() == 3) {
                const std::vector<std::string> names = split(fields[2], ',');
                // Names, when given, must cover every state exactly: "door:3:shut,ajar,open".
                if (static_cast<int>(names.size()) != states)
                    m_entry.fail("variable \"" + fields[0] + "\" names " + std::to_string(names.size()) +
                                 " values of its " + std::to_string(states));
                for (const std::string& name : names)
                    variable.value_names.push_back(vek::StrCache(name.c_str()));
            }
            if (logic.find_variable(variable.name) >= 0)
                m_entry.fail("variable \"" + fields[0] + "\" comes twice");
            logic.add_variable(variable);
            // Kept so that conditions can check their values against the count.
            m_states[fields[0]] = states;
        }
        // Checked once all variables are laid out from the base bit.
        if (logic.end_bit() > 32)
            m_entry.fail("the variables need more than 32 bits");
    }

    // "-" always, else "var=value,var=value": all must hold.
    void set_when(vek::SpriteBase& node, const std::string& when)
    {
        if (when == "-")
            return;
        for (const std::string& term : split(when, ',')) {
            // Anything but exactly one '=' is treated like an unknown variable, so "a=b=c" fails.
            const std::vector<std::string> sides = split(term, '=');
            const auto found = sides.size() == 2 ? m_states.find(sides[0]) : m_states.end();
            if (found == m_states.end())
                m_entry.fail("condition \"" + term + "\" names no variable of the logic");
            node.set_var_condition(vek::StrCache(sides[0].c_str()),
                                   whole(m_entry, sides[1], 0, found->second - 1, "condition \"" + term + "\""));
        }
    }

    // "name:texture:x:y:w:h:when", centred on (x, y) from the root's top left.
    // A name "parent/name" hangs the part under an earlier one, so that it is
    // hidden with it.
    void parts()
    {
        // Each name is struck from this set as its part is made; any left over name no part.
        const std::vector<std::string> click = words_of(m_entry, "clickable");
        std::set<std::string> clickable(click.begin(), click.end());
        struct Hung {
            // The sprite later parts can hang under, and its centre in the root's coordinates.
            vek::Sprite* sprite;
            Point centre;
        };
        std::map<std::string, Hung> names;
        for (const std::string& word : words_of(m_entry, "parts")) {
            std::vector<std::string> f = split(word, ':');
            if (f.size() != 7 || f[0].empty() || f[1].empty())
                m_entry.fail("part \"" + word + "\" is no name:texture:x:y:w:h:when");
            // Without a slash a part hangs on the root, whose pivot stands for the parent's
            // centre.
            Hung parent{m_root.get(), m_pivot};
            const std::size_t slash = f[0].find('/');
            if (slash != std::string::npos) {
                const auto found = names.find(f[0].substr(0, slash));
                if (found == names.end())
                    m_entry.fail("part \"" + f[0] + "\" hangs under no earlier part");
                parent = found->second;
                // Only the text after the slash names the part, and names are unique across the
                // whole tree, not per parent.
                f[0] = f[0].substr(slash + 1);
            }
            if (f[0].empty() || names.count(f[0]))
                m_entry.fail("part \"" + f[0] + "\" comes twice");
            const float x = static_cast<float>(whole(m_entry, f[2], -4096, 4096, "part \"" + f[0] + "\" x"));
            const float y = static_cast<float>(whole(m_entry, f[3], -4096, 4096, "part \"" + f[0] + "\" y"));
            const float w = static_cast<float>(whole(m_entry, f[4], 1, 4096, "part \"" + f[0] + "\" width"));
            const float h = static_cast<float>(whole(m_entry, f[5], 1, 4096, "part \"" + f[0] + "\" height"));
            vek::SharedPtr<vek::ImageSprite> part(new vek::ImageSprite);
            part->set_texture_name(f[1]);
            part->set_full();
            part->set_name(vek::StrCache(f[0].c_str()));
            part->set_size({w, h});
            part->set_pivot({w / 2, h / 2});
            // A child stands where its parent's pivot is its origin.
            part->set_position({x - parent.centre.x, y - parent.centre.y});
            // Placed on the root and shown by its logic.
            part->set_inherit_bits(~0, k_part_inherit);
            const bool hit = clickable.erase(f[0]) > 0;
            part->set_clickability(hit ? vek::Sprite::Clickability::full : vek::Sprite::Clickability::none);
            // The centre stored is in root coordinates, so a child's child subtracts its direct
            // parent's centre too.
            names.emplace(f[0], Hung{part.get(), Point{x, y}});
            parent.sprite->add_child(vek::SharedPtr<vek::Sprite>(part));
            set_when(*part, f[6]);
        }
        if (!clickable.empty())
            m_entry.fail("clickable \"" + *clickable.begin() + "\" is no part");
    }

    // "when:name:value:ms": the root sends the event `ms` after `when` begins.
    void events()
    {
        for (const std::string& word : words_of(m_entry, "events")) {
            const std::vector<std::string> f = split(word, ':');
            // "when" may be "-" for an event sent in every state.
            if (f.size() != 4 || f[1].empty())
                m_entry.fail("event \"" + word + "\" is no when:name:value:ms");
            vek::SharedPtr<vek::EventController> sender(new vek::EventController);
            sender->set_event_name(vek::StrCache(f[1].c_str()));
            sender->set_event(1.0f, whole(m_entry, f[2], -1000000, 1000000, "event \"" + word + "\" value"));
            const int ms = whole(m_entry, f[3], 1, 600000, "event \"" + word + "\" ms");
            auto* timer = new vek::SpriteTimer;
            // The period comes straight from the entry's "ms" field, 1 ms to 600000 ms.
            timer->set_period(ms);
            sender->set_timer(timer);
            m_root->add_controller(vek::SharedPtr<vek::SpriteBase>(sender));
            // The condition goes on the sender, so it runs only while those variable values hold.
            set_when(*sender, f[0]);
        }
    }

    // Held by reference, so the Tree is used only during the call that builds it.
    const Entry& m_entry;
    vek::SharedPtr<vek::Sprite> m_root;
    // The root's pivot, the default parent centre for parts.
    Point m_pivot;
    // Variable name to its number of states, filled by variables() and read by set_when().
    std::map<std::string, int> m_states;
};

} // namespace

std::string tree_bytes(const Entry& entry)
{
    return Tree(entry).bytes();
}

} // namespace bake
