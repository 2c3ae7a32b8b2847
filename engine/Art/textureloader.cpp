#include "Art/textureloader.h"

#include "Art/atlasrules.h"
#include "Art/subtexture.h"
#include "Art/textureatlas.h"

#include "res/res.h"

namespace vek {

namespace {

// Requests with any of these bits in their number (atlas pages among them)
// never look in an atlas.
const int k_no_atlas_bits = 0x1F;

SharedPtr<ResRecord> make_record(const SharedPtr<Resource>& resource, int time, const WeakPtr<ResSource>& source,
                                 ResLoader* loader)
{
    SharedPtr<ResRecord> record(new ResRecord);
    record->m_resource = resource;
    record->m_time = time;
    record->m_source = source;
    record->m_loader = WeakPtr<ResLoader>(loader);
    return record;
}

} // namespace

SharedPtr<ResRecord> TextureLoader::load(ResDesc& desc)
{
    if (!Res::instance())
        return nullptr;
    if (SharedPtr<ResRecord> record = load_file(desc))
        return record;
    if (desc.m_id.m_number & k_no_atlas_bits)
        return nullptr;
    return load_sprite(desc);
}

bool TextureLoader::store(ResRecord*, const ResDesc&)
{
    return false;
}

SharedPtr<ResRecord> TextureLoader::load_file(ResDesc& desc)
{
    Res& res = *Res::instance();
    std::string name = desc.m_id.m_name.str();
    SharedPtr<ResImage> image = res.open(name, Buffer::READ);
    if (!image && desc.m_id.m_name.extension() != "dds") {
        FilePath variant = desc.m_id.m_name;
        variant.replace_extension("dds");
        name = variant.str();
        image = res.open(name, Buffer::READ);
    }
    if (!image)
        return nullptr;
    // Under the name found, so that a "dds" variant is decoded as one.
    ResDesc found = desc;
    found.m_id.m_name = name;
    const SharedPtr<Resource> resource = create(found, image);
    if (!resource)
        return nullptr;
    // Filed under the name asked for, with the search prefix it was found under.
    FilePath filed(name);
    filed.replace_extension(desc.m_id.m_name.extension());
    desc.m_id.m_name = filed;
    return make_record(resource, image->m_time, WeakPtr<ResSource>(image->m_source), this);
}

SharedPtr<ResRecord> TextureLoader::load_sprite(ResDesc& desc)
{
    Res& res = *Res::instance();
    std::string tah = FilePath(desc.m_id.m_name.directory() + "default.tah").str();
    const SharedPtr<ResImage> rules_image = res.open(tah, Buffer::READ);
    if (!rules_image || !rules_image->m_buffer)
        return nullptr;
    // Under the folder "default.tah" was found in, search prefix included.
    const FilePath dir(FilePath(tah).directory());
    const FilePath file(dir.str() + desc.m_id.m_name.file_name());

    // Read afresh at every lookup: the records made are what is kept.
    AtlasRules rules;
    rules.read(rules_image->m_buffer.get());
    std::string atlas_name;
    if (!rules.find(dir, file.str(), atlas_name))
        return nullptr;

    ResDesc atlas_desc(type_of<TextureAtlas>(), ResID(atlas_name, 0));
    const SharedPtr<ResRecord> atlas_record = res.load(atlas_desc, Res::TRY);
    const TextureAtlas* atlas =
        atlas_record ? dynamic_cast<const TextureAtlas*>(atlas_record->m_resource.get()) : nullptr;
    if (!atlas)
        return nullptr;

    ResHandle<Texture> page(TextureAtlas::k_page_number);
    RectI rect;
    if (!atlas->find_sprite(file.str(), page, rect))
        return nullptr;
    SharedPtr<SubTexture> piece(new SubTexture);
    piece->set(page, rect);
    desc.m_id.m_name = file;
    return make_record(SharedPtr<Resource>(piece), atlas_record->m_time, atlas_record->m_source, this);
}

} // namespace vek
