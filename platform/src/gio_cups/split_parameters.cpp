// A program's parameters split into its arguments as a shell would split them,
// with nothing expanded.

#include <string>
#include <string_view>
#include <vector>

#include "platform/gio_cups/desktop_shell.h"

namespace platform {

bool SplitParameters(const std::string& parameters, std::vector<std::string>& arguments) {
    // The shell's quoting without anything else: blanks separate words;
    // '...' is literal; "..." is literal but for \" \\ \$ \` and \newline;
    // a backslash outside quotes takes the next character as it is (one at the
    // very end stays). Nothing
    // is expanded, and "#" is an ordinary character (a shell's comment would
    // silently drop the rest of the parameters).
    std::string word;
    bool inWord = false;
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        const char c = parameters[i];
        if (c == ' ' || c == '\t' || c == '\n') {
            if (inWord) arguments.push_back(std::move(word));
            word.clear();
            inWord = false;
            continue;
        }
        inWord = true;
        if (c == '\\') {
            if (++i == parameters.size()) {
                word += c;  // a backslash at the very end stays as it is
                break;
            }
            if (parameters[i] != '\n') word += parameters[i];
        } else if (c == '\'') {
            const auto close = parameters.find('\'', i + 1);
            if (close == std::string::npos) return false;
            word.append(parameters, i + 1, close - i - 1);
            i = close;
        } else if (c == '"') {
            for (++i;; ++i) {
                if (i == parameters.size()) return false;
                const char d = parameters[i];
                if (d == '"') break;
                if (d == '\\' && i + 1 < parameters.size() &&
                    std::string_view("\"\\$`\n").find(parameters[i + 1]) !=
                        std::string_view::npos) {
                    if (parameters[++i] != '\n') word += parameters[i];
                } else {
                    word += d;
                }
            }
        } else {
            word += c;
        }
    }
    if (inWord) arguments.push_back(std::move(word));
    return true;
}

}  // namespace platform
