/*
 * Formats the line that reports a failed mixer call and writes it to the audio service's log,
 * falling back to stderr when writing to the log throws.
 */
#include "audio/errorreport.h"

#include "audio/audio.h"

#include "base/stringtstream.h"
#include "base/textio.h"

#include <cstdio>

namespace vek {

void write_bass_error(TStream& log, const std::string& call, int code)
{
    if (code == 0)
        return;
    log << "Bass error in function " << call << ", code: " << code << t_io::endl;
}

void report_bass_error(const std::string& call) noexcept
{
    Audio* audio = Audio::instance();
    if (!audio)
        return;
    const int code = audio->mixer().last_error();
    try {
        // The function is noexcept, so any throw from the log must be caught here; one escaping
        // would terminate the program.
        write_bass_error(audio->log(), call, code);
    } catch (...) {
        try {
            StringTStream line;
            write_bass_error(line, call, code);
            std::fputs(line.str().c_str(), stderr);
        } catch (...) {
            // Not even the line could be made: nothing is left to tell.
        }
    }
}

} // namespace vek
