// One position of the match-3 grid: the token standing on it, its obstacles
// (plate, ice, road, gloom), the editor's clean mark, and the art of those
// obstacles, built from the game data by level and by the cell's own random
// variant, placed with the cell and ticked with the field clock.
#pragma once

#include "Math/vector2.h"

#include "base/binaryio.h"
#include "base/sharedobject.h"

namespace vek {

class Artist;
class BStream;
class Field;
class Sprite;
class Token;

class Cell : public BinaryIO {
public:
    // The layers a cell draws in.
    static constexpr int k_layer_plate = 1;
    static constexpr int k_layer_top_plate = 2;
    static constexpr int k_layer_road = 3;
    static constexpr int k_layer_ice = 9;
    // Plate level 3 is one layer drawn above the others.
    static constexpr int k_top_plate = 3;
    // Ice level 3 is a liana.
    static constexpr int k_liana = 3;
    // The highest plate and ice level.
    static constexpr int k_max_level = 3;
    // The road of an end piece, or of a road cell without road neighbours.
    static constexpr int k_road_end = 16;

    Cell();
    // Shares the token and the sprites.
    Cell(const Cell& other);
    Cell& operator=(const Cell&) = delete;
    ~Cell() override;

    void write(BStream& stream) const override;
    void read(BStream& stream) override;

    // A plate and a road exclude each other: setting one clears the other.
    void set_plate(int level);
    void set_road(int road);
    void set_ice(int level);
    void set_gloom(bool gloom);
    // Plays the gloom's disappearance on its sprite and tells the field.
    void clear_gloom(Field& field);
    void set_clean(int clean) { m_clean = clean; }
    void set_position(const Vector2<float>& position);
    void set_scale(float scale);
    void set_rotation(float rotation);

    // Reports a token put into an occupied or clean cell, then takes it.
    void set_token(Token* token);
    // Only when it is this cell's token.
    void release_token(Token* token);

    // 0 without ice art.
    float ice_rotation() const;
    void shine();
    void tick(int clock);
    void draw(Artist& artist, int layer);

    // The falling-away animation at the end of a game.
    void set_fall_delay(float delay) { m_fall_delay = delay; }
    void fall(int dt);

    int clean() const { return m_clean; }
    Token* token() const { return m_token.get(); }
    int plate() const { return m_plate; }
    int ice() const { return m_ice; }
    int road() const { return m_road; }
    bool gloom() const { return m_gloom; }
    const Vector2<float>& position() const { return m_position; }
    float scale() const { return m_scale; }
    float rotation() const { return m_rotation; }
    bool falling() const { return m_falling; }
    const Vector2<float>& fall_velocity() const { return m_fall_velocity; }
    float spin() const { return m_spin; }
    float fall_delay() const { return m_fall_delay; }
    int variant() const { return m_variant; }
    Sprite* plate_sprite() const { return m_plate_sprite.get(); }
    Sprite* ice_sprite() const { return m_ice_sprite.get(); }
    Sprite* gloom_sprite() const { return m_gloom_sprite.get(); }
    Sprite* road_sprite() const { return m_road_sprite.get(); }

private:
    // Builds the art that is missing and places all of it.
    void rebuild_sprites();
    void place(Sprite& sprite, float rotation) const;

    int m_clean = 0;
    SharedPtr<Token> m_token;
    int m_plate = 0;
    int m_ice = 0;
    int m_road = 0;
    bool m_gloom = false;
    Vector2<float> m_position{0, 0};
    float m_scale = 1.0f;
    float m_rotation = 0.0f;
    float m_spin = 0.0f;
    bool m_falling = false;
    Vector2<float> m_fall_velocity{0, 0};
    float m_fall_delay = 0.0f;
    SharedPtr<Sprite> m_plate_sprite;
    SharedPtr<Sprite> m_ice_sprite;
    SharedPtr<Sprite> m_gloom_sprite;
    SharedPtr<Sprite> m_road_sprite;
    int m_variant = 0;
};

} // namespace vek
