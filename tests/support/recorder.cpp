// A program for the launch tests: records how it was started (its working
// folder, its session and every argument) by appending one record to the file
// named in TK_RECORD_FILE ("recorder.out" in the working folder when unset).
// The record is written with a single write, so records of programs started
// together do not mix. See tests/support/launch_record.h for the reader.

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace {

/// One line's worth of text: backslashes and line breaks escaped.
std::string Escaped(const char* text) {
    std::string out;
    for (; *text; ++text) {
        if (*text == '\\')
            out += "\\\\";
        else if (*text == '\n')
            out += "\\n";
        else
            out += *text;
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    char folder[4096] = {};
    std::string record = "cwd ";
    record += Escaped(getcwd(folder, sizeof folder) ? folder : "?");
    record += "\nsession " + std::to_string(getsid(0)) + "\n";
    for (int i = 1; i < argc; ++i) record += std::string("arg ") + Escaped(argv[i]) + "\n";
    record += "end\n";

    const char* file = std::getenv("TK_RECORD_FILE");
    const int fd = open(file && *file ? file : "recorder.out", O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (fd < 0) return 1;
    const bool written =
        write(fd, record.data(), record.size()) == static_cast<ssize_t>(record.size());
    close(fd);
    return written ? 0 : 1;
}
