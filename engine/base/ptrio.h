// Pointers in binary streams: every object is written once, led by the name
// of its class so that the reader can create it, and named by its id after;
// count blocks are written the same way, so that sharing survives a save and
// load, and cycles load because an object is recorded before its body is read.
#pragma once

#include "base/bstream.h"
#include "base/exceptions.h"
#include "base/intrusive.h"
#include "base/sharedobject.h"
#include "base/type.h"

#include <list>
#include <string>
#include <type_traits>

namespace vek {

class TStream;

namespace errors {
// A stream names a class that is not the one the pointer expects.
VEK_ERROR(ObjectTypeMismatch, RTTI, "object of type {0} read where type {1} is expected", Type, Type);
} // namespace errors

// Pointers have no text form: writing one reports the gap and writes nothing.
void report_pointer_text();

template <class T, class = std::enable_if_t<std::is_class_v<T>>>
TStream& operator<<(TStream& stream, const T*)
{
    report_pointer_text();
    return stream;
}

template <class T>
TStream& operator<<(TStream& stream, const SharedPtr<T>&)
{
    report_pointer_text();
    return stream;
}

template <class T, class = std::enable_if_t<std::is_class_v<T>>>
void write_error_arg(std::string&, const T*)
{
    report_pointer_text();
}

template <class T>
void write_error_arg(std::string&, const SharedPtr<T>&)
{
    report_pointer_text();
}

// Keeps what the objects being read need alive until the outermost read of
// an object reference ends.
class BStream::ReadScope {
public:
    explicit ReadScope(BStream& stream);
    ~ReadScope();
    ReadScope(const ReadScope&) = delete;
    ReadScope& operator=(const ReadScope&) = delete;

private:
    // Shared, so that a reset of the stream inside a read leaves it valid.
    std::shared_ptr<ObjectTable> m_table;
};

// What the untyped reader needs to know of the pointer's type T.
struct BStream::ObjectKind {
    const Type* type;
    // The object (seen as a T) as a shared object, null when it is none.
    const SharedObject* (*shared)(void* object);
    // Its intrusive count, when T has one: the reader holds the object by it
    // from its creation until the stream ends, so that intrusive pointers
    // taken and dropped inside a body cannot delete what the stream may still
    // name.
    IntrusiveTarget* (*intrusive)(void* object);
    // Deletes a T through its virtual destructor.
    void (*deleter)(void* object);
};

namespace detail {

template <class T>
const SharedObject* shared_of(void* object)
{
    return dynamic_cast<const SharedObject*>(static_cast<T*>(object));
}

template <class T>
IntrusiveTarget* intrusive_of(void* object)
{
    if constexpr (std::is_base_of_v<IntrusiveTarget, T>)
        return static_cast<T*>(object);
    else
        return nullptr;
}

} // namespace detail

template <class T>
const BStream::ObjectKind& BStream::kind_of()
{
    static_assert(std::is_base_of_v<BinaryIO, T>, "objects in streams are BinaryIO");
    static const ObjectKind kind{&type_of<T>(), &detail::shared_of<T>, &detail::intrusive_of<T>,
                                 &detail::delete_plain<T>};
    return kind;
}

template <class T>
void BStream::write_object(const T* object)
{
    static_assert(std::is_base_of_v<BinaryIO, T>, "objects in streams are BinaryIO");
    if (!object) {
        write_int(-1);
        return;
    }
    // Keyed by the complete object, so pointers typed as different bases
    // find one id.
    if (write_object_ref(dynamic_cast<const void*>(object), typeid(*object)))
        static_cast<const BinaryIO*>(object)->write(*this);
}

template <class T>
void BStream::read_object(T*& object)
{
    ReadScope scope(*this);
    int id = -1;
    bool created = false;
    object = static_cast<T*>(read_object_ref(kind_of<T>(), id, created));
}

template <class T>
void BStream::read_known_object(T*& object)
{
    ReadScope scope(*this);
    object = static_cast<T*>(read_known_object_ref(kind_of<T>()));
}

template <class T>
void BStream::add_object(const T* object, int id)
{
    static_assert(std::is_base_of_v<BinaryIO, T>, "objects in streams are BinaryIO");
    enter_object(dynamic_cast<const void*>(object), typeid(*object), id);
}

template <class T>
void BStream::write_shared(const SharedPtr<T>& pointer)
{
    write_object(pointer.get());
    if (pointer) {
        write_ref_counter(pointer.block());
        hold_written(pointer.block());
    }
}

template <class T>
void BStream::read_shared(SharedPtr<T>& pointer)
{
    // Bound inside the scope: until it ends, the reader holds the object.
    ReadScope scope(*this);
    RefCounter* block = nullptr;
    if (T* object = static_cast<T*>(read_shared_ref(kind_of<T>(), block)))
        pointer.assign(block, object);
    else
        pointer.reset();
}

template <class T>
void BStream::read_intrusive(IntrusivePtr<T>& pointer)
{
    pointer.reset();
    T* object = nullptr;
    read_object(object);
    pointer.reset(object);
}

template <class T>
void BStream::write_shared_list(const std::list<SharedPtr<T>>& list)
{
    write_uint(static_cast<unsigned>(list.size()));
    for (const SharedPtr<T>& pointer : list)
        write_shared(pointer);
}

template <class T>
void BStream::read_shared_list(std::list<SharedPtr<T>>& list)
{
    ReadScope scope(*this);
    list.clear();
    // Each element takes at least its 4-byte id.
    const unsigned count = require_left(read_uint(), 4);
    for (unsigned i = 0; i < count; ++i) {
        list.emplace_back();
        read_shared(list.back());
    }
}

} // namespace vek
