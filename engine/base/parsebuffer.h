// A buffer that passes everything to another and, while forwarding, hands
// each completed line to the console hub.
#pragma once

#include "base/buffer.h"

#include <string>

namespace vek {
namespace debug {

class ParseBuffer : public Buffer {
public:
    ParseBuffer(Buffer* inner, const std::string& channel);

    int write(const void* data, int length) override;
    int read(void* data, int length) override;
    int seek(int offset, const int& origin) override;
    bool eof() const override;
    std::string name() const override;
    int size() const override;
    int remaining() const override;

    void set_forward(bool forward) { m_forward = forward; }
    const std::string& pending() const { return m_pending; }

private:
    Buffer* m_inner;
    bool m_forward = false;
    std::string m_pending;
    std::string m_channel;
};

} // namespace debug
} // namespace vek
