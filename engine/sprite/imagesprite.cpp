/*
 * Draws a textured rectangle, optionally split into a grid of quads, with a primary texture and an
 * optional secondary one. Each texture's uv rectangle comes from its placement and region. Setters
 * invalidate either uv alone or everything. rebuild_geometry fills the parts the mask names, and
 * recompute then overwrites uv per vertex for projective placement. on_invalidate links moves and
 * resizes to uv refresh, hit_test checks the texel under a point, and property maps the eight
 * table ids onto these fields.
 */
#include "sprite/imagesprite.h"

#include "Art/artist.h"
#include "Art/draw.h"
#include "sprite/spritecontroller.h"

#include "Math/intround.h"

#include "skin/skin.h"
#include "skin/skinreaders.h"


#include "base/bstream.h"
#include "base/typedesc.h"

#include <cmath>
#include <string>
#include <vector>

namespace vek {

namespace {

// read accepts older streams: version 1 adds the grid, 2 adds the secondary placement and region,
// and 3 adds the secondary colour.
constexpr int k_imagesprite_version = 3;

ArtTexturePlacement read_placement(BStream& stream)
{
    return static_cast<ArtTexturePlacement>(stream.read_int());
}

// Turns the two floats of a property value into integer texel coordinates.
Vector2<int> round_vector(const float* floats)
{
    return {round_int(floats[0]), round_int(floats[1])};
}

// Keeps secondary alpha in range: -0.5 gives 0 and 1.7 gives 1.
float imagesprite_clamp01(float v)
{
    return v < 0 ? 0 : (v > 1 ? 1 : v);
}

// A grid has at least one column and one row: (0, 3) becomes (1, 3), so columns times rows is
// never zero.
Vector2<int> at_least_one(const Vector2<int>& v)
{
    return {v.x < 1 ? 1 : v.x, v.y < 1 ? 1 : v.y};
}

// Corner i of a uv rectangle: top-left, top-right, bottom-right,
// bottom-left.
void corner_uv(const RectF& r, int i, float& u, float& v)
{
    // Uses the same corner order as the single-quad positions in rebuild_geometry, so each vertex
    // gets the uv of its own corner.
    u = r.x + ((i == 1 || i == 2) ? r.width : 0);
    v = r.y + ((i == 2 || i == 3) ? r.height : 0);
}

// One row per editor property: kind picks the type that op_type reports, and count is the value
// op_count reports.
struct ImagespritePropertyInfo {
    int id;
    const char* name;
    int kind; // 0 float, 1 int, 2 texture handle
    int count;
};

// The full listing pushes the ids in this order.
const ImagespritePropertyInfo k_imagesprite_properties[] = {
    {SP_TEXTURE, "Texture", 2, 1},
    {SP_TBEGIN, "Texture Position(X,Y)", 0, 2},
    {SP_TSIZE, "Texture Size(X,Y)", 0, 2},
    {SP_SEC_TEXTURE, "Secondary Texture", 2, 1},
    {SP_SEC_TBEGIN, "Secondary Texture Position(X,Y)", 0, 2},
    {SP_SEC_TSIZE, "Secondary Texture Size(X,Y)", 0, 2},
    {SP_SEC_ALPHA, "Secondary Alpha", 0, 1},
    {SP_SEC_BLEND, "Secondary Blend", 1, 1},
};

// Linear search over the table; an id not found here is passed to Sprite::property.
const ImagespritePropertyInfo* imagesprite_find_property(int id)
{
    for (const ImagespritePropertyInfo& info : k_imagesprite_properties)
        if (info.id == id)
            return &info;
    return nullptr;
}

} // namespace

// --- Setters.

void ImageSprite::set_handle(ResHandle<Texture>& field, const ResHandle<Texture>& value)
{
    // An equal handle keeps uv valid. A new one invalidates only uv, because uv come from the
    // texture's placement_uv.
    if (field == value)
        return;
    field = value;
    invalidate(valid_texcoords);
}

void ImageSprite::set_handle_name(ResHandle<Texture>& field, const std::string& name)
{
    // Only the name is compared, so setting the same name again keeps the uv.
    if (field.id().m_name.str() == name)
        return;
    field.set_name(name);
    invalidate(valid_texcoords);
}

void ImageSprite::set_texture(const ResHandle<Texture>& texture)
{
    set_handle(m_texture, texture);
}

void ImageSprite::set_texture_name(const std::string& name)
{
    set_handle_name(m_texture, name);
}

void ImageSprite::set_secondary_texture(const ResHandle<Texture>& texture)
{
    set_handle(m_secondary_texture, texture);
}

void ImageSprite::set_secondary_texture_name(const std::string& name)
{
    set_handle_name(m_secondary_texture, name);
}

void ImageSprite::set_region(ArtTexturePlacement placement, const Vector2<int>& begin, const Vector2<int>& size)
{
    // An unchanged region skips invalidation.
    if (placement == m_placement && begin == m_tbegin && size == m_tsize)
        return;
    m_placement = placement;
    m_tbegin = begin;
    m_tsize = size;
    invalidate(valid_texcoords);
}

void ImageSprite::set_secondary_color(const Color& color)
{
    // Only the stored colour changes and nothing is invalidated; draw_self reads it each time it
    // draws.
    if (!(color == m_secondary_color))
        m_secondary_color = color;
}

void ImageSprite::set_grid(const Vector2<int>& columns_rows)
{
    // The grid is clamped before comparing, so (0, 0) on a 1 by 1 sprite is no change. A new grid
    // changes the quad count, so everything is invalidated.
    const Vector2<int> grid = at_least_one(columns_rows);
    if (grid == m_grid)
        return;
    m_grid = grid;
    invalidate(valid_all);
}

// --- Binary form.

void ImageSprite::write(BStream& stream) const
{
    // Writes every field of version 3. read takes them back in this exact order.
    write_version(stream, k_imagesprite_version);
    Sprite::write(stream);
    m_texture.write(stream);
    m_secondary_texture.write(stream);
    stream.write_int(m_placement);
    write_vector2i(stream, m_tbegin);
    write_vector2i(stream, m_tsize);
    write_vector2i(stream, m_grid);
    stream.write_int(m_secondary_placement);
    write_vector2i(stream, m_secondary_tbegin);
    write_vector2i(stream, m_secondary_tsize);
    for (float channel : {m_secondary_color.r, m_secondary_color.g, m_secondary_color.b, m_secondary_color.a})
        stream.write_float(channel);
}

void ImageSprite::read(BStream& stream)
{
    const int version = stream.read_version(k_imagesprite_version, 0);
    Sprite::read(stream);
    m_texture.read(stream);
    m_secondary_texture.read(stream);
    m_placement = read_placement(stream);
    m_tbegin = read_vector2i(stream);
    m_tsize = read_vector2i(stream);
    // Reset first, so a version 0 stream, which has no grid, gives one quad instead of keeping the
    // previous grid.
    m_grid = {1, 1};
    if (version >= 1) {
        const Vector2<int> grid = at_least_one(read_vector2i(stream));
        // The product is taken in 64 bits so that two large counts cannot overflow int. A grid
        // above k_max_grid_quads flags the stream and leaves the grid at 1 by 1.
        if (std::int64_t(grid.x) * grid.y > k_max_grid_quads)
            stream.error("image sprite grid too large");
        else
            m_grid = grid;
    }
    // A stream older than these versions leaves the secondary placement, region and colour at the
    // values they held before the read.
    if (version >= 2) {
        m_secondary_placement = read_placement(stream);
        m_secondary_tbegin = read_vector2i(stream);
        m_secondary_tsize = read_vector2i(stream);
    }
    if (version >= 3) {
        m_secondary_color.r = stream.read_float();
        m_secondary_color.g = stream.read_float();
        m_secondary_color.b = stream.read_float();
        m_secondary_color.a = stream.read_float();
    }
    // Everything derived from the fields just read is rebuilt.
    invalidate(valid_all);
}

// --- Skin form.

void ImageSprite::read_skin(const SkinPath& path)
{
    Sprite::read_skin(path);
    // The grid and the secondary colour have no skin keys here, so they keep their current values.
    SkinPath at(path);
    read_skin_file_key(at, "texture", m_texture);
    read_skin_key(at, StrCache("placement"), m_placement);
    read_skin_key(at, StrCache("tbegin"), m_tbegin);
    read_skin_key(at, StrCache("tsize"), m_tsize);
    read_skin_file_key(at, "secondary_texture", m_secondary_texture);
    read_skin_key(at, StrCache("secondary_placement"), m_secondary_placement);
    read_skin_key(at, StrCache("secondary_tbegin"), m_secondary_tbegin);
    read_skin_key(at, StrCache("secondary_tsize"), m_secondary_tsize);
    invalidate(valid_all);
}

void ImageSprite::collect_resources(const Collector& collector)
{
    Sprite::collect_resources(collector);
    collector(m_texture);
    collector(m_secondary_texture);
}

// --- Geometry.

void ImageSprite::rebuild_geometry(int& mask)
{
    // The quad count follows the grid. When it changes, the mask is widened so every part of every
    // quad is rewritten, whatever the caller asked for.
    const unsigned columns = unsigned(m_grid.x);
    const unsigned rows = unsigned(m_grid.y);
    SpriteQuads& q = quads();
    if (q.size() != columns * rows) {
        q.resize(columns * rows);
        mask |= valid_geometry | valid_color | valid_texcoords;
    }
    // A texture that is missing leaves its uv rectangle as last computed.
    Texture* primary = m_texture.get();
    Texture* secondary = m_secondary_texture.get();
    // placement_uv is given the sprite size, so the uv depend on the size as well as on the
    // placement and region.
    if (mask & valid_texcoords) {
        if (primary)
            primary->placement_uv(m_uv, size(), m_placement, m_tbegin, m_tsize);
        if (secondary)
            secondary->placement_uv(m_secondary_uv, size(), m_secondary_placement, m_secondary_tbegin,
                                    m_secondary_tsize);
    }
    const RectF r = local_rect();
    const std::uint32_t packed = Draw::pack_current(color());
    // A single quad writes only the parts the mask names, and takes its uv straight from the
    // corners of the uv rectangles.
    if (columns == 1 && rows == 1) {
        for (int i = 0; i < 4; ++i) {
            ArtVertex& vertex = q[0][i];
            if (mask & valid_geometry) {
                vertex.x = r.x + ((i == 1 || i == 2) ? r.width : 0);
                vertex.y = r.y + ((i == 2 || i == 3) ? r.height : 0);
            }
            if (mask & valid_texcoords) {
                corner_uv(m_uv, i, vertex.u0, vertex.v0);
                // Secondary uv are written only while a secondary texture is bound; otherwise u1
                // and v1 keep their earlier values.
                if (secondary)
                    corner_uv(m_secondary_uv, i, vertex.u1, vertex.v1);
            }
            if (mask & valid_color)
                vertex.color = packed;
        }
        return;
    }
    // Each grid point is a corner of up to four quads.
    for (unsigned row = 0; row <= rows; ++row)
        for (unsigned column = 0; column <= columns; ++column) {
            // Example for a 2 by 1 grid: the point at column 1, row 0 has fx 0.5 and fy 0. It
            // becomes corner 0 of quad 1 and corner 1 of quad 0.
            const float fx = float(column) / float(columns);
            const float fy = float(row) / float(rows);
            ArtVertex point;
            point.x = r.x + r.width * fx;
            point.y = r.y + r.height * fy;
            point.u0 = m_uv.x + m_uv.width * fx;
            point.v0 = m_uv.y + m_uv.height * fy;
            if (secondary) {
                point.u1 = m_secondary_uv.x + m_secondary_uv.width * fx;
                point.v1 = m_secondary_uv.y + m_secondary_uv.height * fy;
            }
            point.color = packed;
            // A point on the right edge has no quad to its right, and one on the bottom edge has
            // none below. Quads are indexed column + row * columns.
            const bool right = column < columns;
            const bool below = row < rows;
            if (right && below)
                q[column + row * columns][0] = point;
            if (column > 0 && below)
                q[column - 1 + row * columns][1] = point;
            if (column > 0 && row > 0)
                q[column - 1 + (row - 1) * columns][2] = point;
            if (right && row > 0)
                q[column + (row - 1) * columns][3] = point;
        }
    // The grid path writes positions, primary uv and colour for every vertex, whatever the mask,
    // so it reports all three as valid.
    mask |= valid_geometry | valid_color | valid_texcoords;
}

// Acts only when uv were invalid and quads exist. For a projective placement, each vertex's uv
// come from its position through projective_uv, overwriting the uv the vertex already holds.
void ImageSprite::recompute(int mask)
{
    Sprite::recompute(mask);
    if (!(mask & valid_texcoords) || quads().size() == 0)
        return;
    Texture* primary = m_placement == placement_projective ? m_texture.get() : nullptr;
    Texture* secondary = m_secondary_placement == placement_projective ? m_secondary_texture.get() : nullptr;
    if (!primary && !secondary)
        return;
    for (SpriteQuads::quad& quad : quads())
        for (ArtVertex& vertex : quad) {
            const Vector2<float> at(vertex.x, vertex.y);
            Vector2<float> uv;
            if (primary) {
                primary->projective_uv(uv, at, m_tbegin, m_tsize);
                vertex.u0 = uv.x;
                vertex.v0 = uv.y;
            }
            if (secondary) {
                secondary->projective_uv(uv, at, m_secondary_tbegin, m_secondary_tsize);
                vertex.u1 = uv.x;
                vertex.v1 = uv.y;
            }
        }
}

// True when either texture uses the given placement.
bool ImageSprite::uses(ArtTexturePlacement placement)
{
    return m_placement == placement || m_secondary_placement == placement;
}

void ImageSprite::on_invalidate(int mask)
{
    // The geometry a move invalidates keeps its size, so texel uv stays.
    const bool was_moving = m_moving;
    m_moving = m_moving || (mask & valid_transform);
    Sprite::on_invalidate(mask);
    m_moving = was_moving;
    // Texel placement refreshes uv only on a geometry change that is not part of a move.
    // Projective placement refreshes on any transform or geometry change, because its uv come from
    // vertex positions.
    if ((uses(placement_texel) && (mask & valid_geometry) && !was_moving) ||
        (uses(placement_projective) && (mask & (valid_transform | valid_geometry))))
        invalidate(valid_texcoords);
}

// --- Drawing and picking.

void ImageSprite::draw_self(Artist& artist)
{
    // The secondary colour is pushed only when the state combines the secondary texture and the
    // artist holds a different colour.
    const int state = render_state();
    if ((state & k_secondary_combine) && !(artist.secondary_color() == m_secondary_color))
        artist.set_secondary_color(m_secondary_color);
    artist.set_render_state(RenderState(state));
    // Both textures are bound in one call, and the secondary may be null.
    artist.set_textures(m_texture.get(), m_secondary_texture.get());
    for (const SpriteQuads::quad& quad : vertices())
        artist.draw_quad(quad.data());
}

// After the base test, only a sprite with the visible shape and a texture checks texels. The point
// is mapped into local space, kept inside the local rect, mapped linearly into the uv rectangle,
// and counts as a hit when the top byte of the texel is non-zero. Example: rect (0,0,100,50) with
// uv (0,0,1,1) maps local (25,10) to uv (0.25,0.2).
bool ImageSprite::hit_test(const Vector2<float>& world_point)
{
    if (Sprite::hit_test(world_point))
        return true;
    if (shape() != SpriteShape::visible)
        return false;
    Texture* texture = m_texture.get();
    if (!texture)
        return false;
    const Matrix3& world = world_transform();
    if (!is_invertible(world))
        return false;
    const Matrix3 inverse = world.inverse();
    // Row-vector convention: the third row of the inverse holds the translation.
    const float x = world_point.x * inverse.m[0][0] + world_point.y * inverse.m[1][0] + inverse.m[2][0];
    const float y = world_point.x * inverse.m[0][1] + world_point.y * inverse.m[1][1] + inverse.m[2][1];
    const RectF r = local_rect();
    if (!(x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height))
        return false;
    // Brings the uv rectangle up to date before it is sampled.
    validate(valid_all);
    const Vector2<float> uv(m_uv.x + (x - r.x) * m_uv.width / r.width, m_uv.y + (y - r.y) * m_uv.height / r.height);
    return (texture->pixel_at_uv(uv) >> 24) != 0;
}

// --- Properties.

int ImageSprite::property(unsigned operation, int id, void* data)
{
    // The table's ids are pushed before the base adds its own.
    if (operation == op_list && id == k_all) {
        auto& ids = *static_cast<std::vector<int>*>(data);
        for (const ImagespritePropertyInfo& info : k_imagesprite_properties)
            ids.push_back(info.id);
        return Sprite::property(operation, id, data);
    }
    const ImagespritePropertyInfo* info = imagesprite_find_property(id);
    if (!info)
        return Sprite::property(operation, id, data);
    // data is read as floats, a handle or an int depending on the id, so the caller must pass the
    // type that op_type reports.
    auto* floats = static_cast<float*>(data);
    auto* handle = static_cast<ResHandle<Texture>*>(data);
    // Region writes through property go straight to the field and invalidate uv, without the
    // equality check that set_region makes.
    const auto store = [&](Vector2<int>& field) {
        field = round_vector(floats);
        invalidate(valid_texcoords);
    };
    switch (operation) {
    case op_get:
        switch (id) {
        case SP_TEXTURE: *handle = m_texture; break;
        case SP_TBEGIN: floats[0] = float(m_tbegin.x); floats[1] = float(m_tbegin.y); break;
        case SP_TSIZE: floats[0] = float(m_tsize.x); floats[1] = float(m_tsize.y); break;
        case SP_SEC_TEXTURE: *handle = m_secondary_texture; break;
        case SP_SEC_TBEGIN:
            floats[0] = float(m_secondary_tbegin.x);
            floats[1] = float(m_secondary_tbegin.y);
            break;
        case SP_SEC_TSIZE:
            floats[0] = float(m_secondary_tsize.x);
            floats[1] = float(m_secondary_tsize.y);
            break;
        case SP_SEC_ALPHA: floats[0] = m_secondary_color.a; break;
        // Blend is a bit of the render state, not a field of its own: the value is 1 when
        // k_secondary_combine is set.
        case SP_SEC_BLEND: *static_cast<int*>(data) = (render_state() & k_secondary_combine) ? 1 : 0; break;
        }
        break;
    case op_set:
        switch (id) {
        case SP_TEXTURE: set_texture(*handle); break;
        case SP_TBEGIN: store(m_tbegin); break;
        case SP_TSIZE: store(m_tsize); break;
        case SP_SEC_TEXTURE: set_secondary_texture(*handle); break;
        case SP_SEC_TBEGIN: store(m_secondary_tbegin); break;
        case SP_SEC_TSIZE: store(m_secondary_tsize); break;
        case SP_SEC_ALPHA: {
            Color c = m_secondary_color;
            // Only alpha changes, clamped to [0,1]; the other channels keep their values.
            c.a = imagesprite_clamp01(floats[0]);
            set_secondary_color(c);
            break;
        }
        case SP_SEC_BLEND:
            // Only the low bit of the int counts: 2 clears the blend and 3 sets it.
            set_render_state((render_state() & ~k_secondary_combine) |
                             ((*static_cast<int*>(data) & 1) ? k_secondary_combine : 0));
            break;
        }
        break;
    case op_type:
        *static_cast<Type*>(data) = info->kind == 0   ? type_of<float>()
                                    : info->kind == 1 ? type_of<int>()
                                                      : type_of<ResHandle<Texture>>();
        break;
    case op_name: *static_cast<std::string*>(data) = info->name; break;
    case op_count: *static_cast<int*>(data) = info->count; break;
    case op_list: static_cast<std::vector<int>*>(data)->push_back(id); break;
    case op_attribute: *static_cast<bool*>(data) = true; break;
    // Any other operation on a table id falls to the base.
    default: return Sprite::property(operation, id, data);
    }
    return 0;
}

// --- Registration.

namespace {

// Each pair is a macro name and its text, defined when the image sprite variables slot runs.
const char* const k_macros[][2] = {{"SP_TEXTURE", "2000"}, {"SP_TBEGIN", "2010"}, {"SP_SEC_TBEGIN", "2110"}};

// The image size of the texture named by the "texture" key beside the
// evaluated node, as "(w,h)"; halved for the centre. A texture that does
// not load gives (0,0).
std::string texture_size_text(const SkinPath& path, int divisor)
{
    SkinPath at(path);
    // Swaps the last path element, the evaluated node, for "texture" to reach the sibling key; an
    // empty path simply gets "texture" added. Example: a 64 by 32 texture gives "(64,32)", and
    // with divisor 2 gives "(32,16)"; integer division makes 65 become 32.
    if (at.size() > 0)
        at.pop_back();
    at.insert(at.size(), StrCache("texture"));
    std::string name;
    skin_get_text(at, name);
    const auto* texture = dynamic_cast<const Texture*>(detail::skin_load_resource(type_of<Texture>(), name));
    const int w = texture ? texture->image_width() / divisor : 0;
    const int h = texture ? texture->image_height() / divisor : 0;
    return "(" + std::to_string(w) + "," + std::to_string(h) + ")";
}

const register_skin_init s_macros(SkinInitSlot::image_sprite_variables, [] {
    // Each deferred definer is called at once inside the init, so the macros are defined when this
    // slot runs.
    for (const auto& macro : k_macros)
        skin_define_macro_deferred(StrCache(macro[0]), macro[1])();
});
// The argument list is ignored: the result depends only on the path of the node being evaluated.
const register_skin_init s_size_function(
    SkinInitSlot::image_sprite_variables,
    skin_define_function_deferred(
        StrCache("image_sprite_texture_size"),
        [](const std::vector<std::string>&, const SkinPath& path) { return texture_size_text(path, 1); }, false));
const register_skin_init s_center_function(
    SkinInitSlot::image_sprite_variables,
    skin_define_function_deferred(
        StrCache("image_sprite_texture_center"),
        [](const std::vector<std::string>&, const SkinPath& path) { return texture_size_text(path, 2); }, false));

} // namespace

void image_sprite_anchor()
{
    sprite_types_anchor();
}

} // namespace vek
