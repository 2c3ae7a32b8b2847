#include "audio/errorreport.h"

#include "base/textio.h"

namespace vek {

void write_bass_error(TStream& log, const std::string& call, int code)
{
    if (code == 0)
        return;
    log << "Bass error in function " << call << ", code: " << code << t_io::endl;
}

} // namespace vek
