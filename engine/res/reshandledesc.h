// Registers a resource handle type, so that handles travel in typed values
// (property arrays, text forms) by their text form.
#pragma once

#include "res/reshandle.h"

#include "base/typedesc.h"

namespace vek {

template <class T>
class ResHandleDesc : public rtti::ClassDesc<ResHandle<T>> {
public:
    ResHandleDesc() : rtti::ClassDesc<ResHandle<T>>(type_of<ResHandle<T>>()) { this->template add_base<ResHandleBase>(); }

    void write(TStream& stream, const void* value) const override
    {
        static_cast<const ResHandle<T>*>(value)->write_text(stream);
    }
    void read(TStream& stream, void* value) const override { static_cast<ResHandle<T>*>(value)->read_text(stream); }
    using rtti::ClassDesc<ResHandle<T>>::write;
    using rtti::ClassDesc<ResHandle<T>>::read;
};

// Once per program, whichever unit comes first.
template <class T>
void register_res_handle()
{
    if (!TypeRegistry::find_class(type_of<ResHandle<T>>()))
        new ResHandleDesc<T>;
}

} // namespace vek
