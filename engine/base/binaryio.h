// The interface of every binary-serialisable object.
#pragma once

namespace vek {

class BStream;

class BinaryIO {
public:
    virtual ~BinaryIO() = default;
    virtual void write(BStream& stream) const = 0;
    virtual void read(BStream& stream) = 0;

    static void write_version(BStream& stream, int version);
    // The version byte if oldest <= byte <= current, else "unsupported version".
    static unsigned char read_version(BStream& stream, int current, int oldest);
};

} // namespace vek
