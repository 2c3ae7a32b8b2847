// The game data fixture with the board's art made of probe sprites that say
// which variant was copied and log every draw, items of the skin to build,
// and a field built in code.
#pragma once

#include "../gamedatafixture.h"

#include "Game/field/field.h"
#include "Game/pieces/cell.h"
#include "Game/pieces/item.h"
#include "Game/pieces/piecetypes.h"

#include "sprite/sprite.h"

#include "base/typedesc.h"

#include <string>
#include <vector>

namespace vek {
namespace testing {

// A sprite that logs its name when it is drawn.
class ProbeSprite : public Sprite {
public:
    ProbeSprite() = default;
    explicit ProbeSprite(const std::string& name) { set_name(StrCache(name)); }
    ProbeSprite(const ProbeSprite& other) = default;

    void draw_self(Artist&) override { drawn().push_back(name().c_str()); }

    static std::vector<std::string>& drawn()
    {
        static std::vector<std::string> s_drawn;
        return s_drawn;
    }
};

inline SharedPtr<Sprite> probe(const std::string& name)
{
    return SharedPtr<Sprite>(new ProbeSprite(name));
}

inline std::vector<SharedPtr<Sprite>> probes(const std::string& prefix, int count)
{
    std::vector<SharedPtr<Sprite>> list;
    for (int i = 0; i < count; ++i)
        list.push_back(probe(prefix + std::to_string(i)));
    return list;
}

// The name of a sprite, "" for none.
inline std::string name_of(const Sprite* sprite)
{
    return sprite ? sprite->name().c_str() : "";
}

class PieceFixture : public GameDataFixture {
protected:
    PieceFixture()
    {
        piece_types_anchor();
        static const bool s_registered = (rtti::register_class<ProbeSprite, Sprite>(), true);
        (void)s_registered;
        // The pieces' own nodes, over the fixture's.
        m_skin.add_text(SkinPath(), game_data_file("pieces.sdt"));
        GameData::create();
        use_probe_art();
    }

    // The game data's board art becomes probes.
    static void use_probe_art()
    {
        GameData& data = *GameData::instance();
        // Levels 0 to 3 of plates with 1, 5, 1 and 1 variants; level 1 shines.
        data.m_plates.assign(4, PlateData());
        data.m_plates[0].icons = probes("plain", 1);
        data.m_plates[1].icons = probes("plate1.", 5);
        data.m_plates[1].shine = probe("shine");
        data.m_plates[2].icons = probes("plate2.", 1);
        data.m_plates[3].icons = probes("plate3.", 1);
        // Ice 0 has none, 1 three variants, 2 one, 3 one.
        data.m_ices = {{nullptr}, probes("chain.", 3), probes("double.", 1), probes("liana.", 1)};
        data.m_gloom = probes("gloom.", 2);
        data.m_roads = {{0, nullptr}, {1, probe("road1")}, {GameData::k_fallback_road, probe("road16")}};
        ProbeSprite::drawn().clear();
    }

    // A board of w x h cells, every one placed at its point.
    void make_board(int w, int h)
    {
        m_field.make_board(Vector2<int>(w, h));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                m_field.create_cell(Vector2<int>(x, y));
    }

    Field m_field;
};

} // namespace testing
} // namespace vek
