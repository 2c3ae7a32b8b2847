#include "window/cursor.h"

#include "base/type.h"
#include "res/res.h"
#include "res/resid.h"

namespace vek {

namespace api {

struct NativeCursor {
    int kind;
};

const NativeCursor* arrow_cursor()
{
    static const NativeCursor s_arrow{0};
    return &s_arrow;
}

} // namespace api

SharedPtr<Resource> CursorLoader::create(const ResDesc& desc, const SharedPtr<ResImage>&)
{
    const std::string extension = desc.m_id.m_name.extension();
    if (extension == "cur" || extension == "ani" || extension == "ico")
        return SharedPtr<Resource>(new Cursor(api::arrow_cursor()));
    return nullptr;
}

void register_cursors()
{
    Res* res = Res::instance();
    if (!res)
        return;
    const Type type = type_of<Cursor>();
    res->add_loader(SharedPtr<ResLoader>(new CursorLoader), type);
    res->insert(ResDesc(type, ResID("empty.cur", 0)),
                ResRecord::from_resource(SharedPtr<Resource>(new Cursor)));
    res->insert(ResDesc(type, ResID("default.cur", 0)),
                ResRecord::from_resource(SharedPtr<Resource>(new Cursor(api::arrow_cursor()))));
}

} // namespace vek
