#include "audio/errorreport.h"

#include "audio/audio.h"

#include "base/textio.h"

namespace vek {

void write_bass_error(TStream& log, const std::string& call, int code)
{
    if (code == 0)
        return;
    log << "Bass error in function " << call << ", code: " << code << t_io::endl;
}

void report_bass_error(const std::string& call)
{
    if (Audio* audio = Audio::instance())
        write_bass_error(audio->log(), call, audio->mixer().last_error());
}

} // namespace vek
