#include "Math/vectord.h"

#include "Math/forms.h"
#include "base/bstream.h"
#include "base/textio.h"

namespace vek {

void write_vectord(BStream& stream, const VectorD<float>& value)
{
    stream.write_uint(value.size());
    math_forms::write_floats(stream, value.data(), static_cast<int>(value.size()));
}

void read_vectord(BStream& stream, VectorD<float>& value)
{
    // A count larger than the bytes left is an error before any block is
    // taken for it; handled, the vector holds what the bytes give.
    const unsigned count = stream.require_left(stream.read_uint(), 4);
    value.resize(count);
    math_forms::read_floats(stream, value.data(), static_cast<int>(count));
}

void write_vectord(TStream& stream, const VectorD<float>& value)
{
    stream.write_manip(t_io::open_block);
    for (unsigned i = 0; i < value.size(); ++i) {
        if (i > 0)
            stream.write_char(' ');
        stream.write_float(value[i]);
    }
    stream.write_manip(t_io::close_block);
}

void read_vectord(TStream& stream, VectorD<float>& value)
{
    value.resize(0);
    stream.expect("{");
    while (!stream.eof() && !stream.peek_is_manip(t_io::close_block))
        value.push_back(math_forms::read_float(stream));
    stream.expect("}");
}

} // namespace vek
