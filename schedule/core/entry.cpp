/*
 * Turns a timed entry into its one line of text and back. Reading goes through the line from left
 * to right: first the numbers and frequency letter that both forms share, then, in the full form,
 * the command, directory, print flag and description, found by the markers between them. The
 * readers give views into the caller's line, and ParseEntryLine copies these into strings.
 * AppendEntryLine writes the same markers in the same order, so both sides must change together.
 * The remaining functions derive a description or directory from a command and fit a clock reading
 * into 32 bits.
 */
#include "schedule/core/entry.h"

#include <algorithm>
#include <charconv>
#include <limits>

namespace schedule {
namespace {

bool IsFolderSeparator(char c) {
    return c == '\\' || c == '/' || c == ':';
}

/// A read position within one line; every read stops at the line's end.
class LineReader {
  public:
    explicit LineReader(std::string_view line) : m_line(line) {}

    std::int32_t Number() {
        std::int64_t value = 0;
        while (m_pos < m_line.size() && m_line[m_pos] >= '0' && m_line[m_pos] <= '9') {
            value = value * 10 + (m_line[m_pos] - '0');
            // Capping at every digit keeps the next multiplication far inside 64 bits, and the
            // digits left over are still stepped over: 99999999999 gives 2147483647 with the
            // position after the whole run.
            if (value > std::numeric_limits<std::int32_t>::max())
                value = std::numeric_limits<std::int32_t>::max();
            ++m_pos;
        }
        return static_cast<std::int32_t>(value);
    }

    void SkipBlanks() {
        while (m_pos < m_line.size() && m_line[m_pos] == ' ') ++m_pos;
    }

    char Letter(char missing) { return m_pos < m_line.size() ? m_line[m_pos++] : missing; }

    /// The text up to the first occurrence of `mark`, stepping past the mark;
    /// without one, the rest of the line (and `found` is false).
    std::string_view UpTo(std::string_view mark, bool& found) {
        const auto at = m_line.find(mark, m_pos);
        found = at != std::string_view::npos;
        const auto end = found ? at : m_line.size();
        auto text = m_line.substr(m_pos, end - m_pos);
        m_pos = found ? at + mark.size() : m_line.size();
        return text;
    }

    /// UpTo for a blank followed by `mark`, a character rarer than blanks:
    /// the mark is searched for and the blank checked before it.
    std::string_view UpToBlankAnd(char mark, bool& found) {
        std::size_t at = m_pos;
        for (;;) {
            at = m_line.find(mark, at);
            // The blank must lie at or after the starting position, so that the length taken below
            // cannot wrap under zero. A mark without such a blank belongs to the text, and the
            // search goes on behind it.
            if (at == std::string_view::npos || (at > m_pos && m_line[at - 1] == ' ')) break;
            ++at;
        }
        found = at != std::string_view::npos;
        const auto end = found ? at - 1 : m_line.size();
        auto text = m_line.substr(m_pos, end - m_pos);
        m_pos = found ? at + 1 : m_line.size();
        return text;
    }

    std::size_t Position() const { return m_pos; }

    std::string_view Rest() {
        auto text = m_line.substr(m_pos);
        m_pos = m_line.size();
        return text;
    }

  private:
    std::string_view m_line;
    // Stays at or below m_line.size(), since substr throws for a start beyond the end.
    std::size_t m_pos = 0;
};

/// The fields before the command, the same in both forms.
template <class Fields>
void ReadLeadingFields(LineReader& reader, Fields& fields) {
    // Number does not move past a character that is no digit, so damaged fields shift: "abc" gives
    // 0, 0, 'a' and 0, and leaves "bc" as the command.
    fields.tNextRun = reader.Number();
    reader.SkipBlanks();
    fields.tEnd = reader.Number();
    reader.SkipBlanks();
    fields.chFrequency = reader.Letter('O');
    reader.SkipBlanks();
    // 65537 becomes 1, and a number capped at 2147483647 becomes 65535.
    fields.wRunMode = static_cast<std::uint16_t>(reader.Number() & 0xFFFF);
    reader.SkipBlanks();
}

/// DescriptionFromCommand as a part of the command.
std::string_view DescriptionViewFromCommand(std::string_view command) {
    if (command.find(' ') != std::string_view::npos) return command;
    std::size_t end = command.size();
    const auto dot = command.rfind('.');
    if (dot != std::string_view::npos && dot != 0) end = dot;
    std::size_t start = 0;
    // Searching backwards from the dot keeps start from passing end: "C:\WINDOWS\NOTEPAD.EXE" has
    // end 18 and start 11. A separator at index 0 does not count, so "/prog.exe" gives "/prog".
    for (std::size_t i = end; i > 0; --i) {
        if (IsFolderSeparator(command[i - 1]) && i - 1 != 0) {
            start = i;
            break;
        }
    }
    return command.substr(start, end - start);
}

/// Appends a number as an unsigned decimal.
void AppendNumber(std::string& line, std::uint32_t value) {
    // The largest value, 4294967295, has ten digits, so to_chars cannot run out of room and its
    // error code needs no check.
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    line.append(digits, end);
}

}  // namespace

void AppendEntryLine(std::string& line, const EntryLineView& entry) {
    // Times are written as unsigned decimals.
    AppendNumber(line, static_cast<std::uint32_t>(entry.tNextRun));
    line += ' ';
    AppendNumber(line, static_cast<std::uint32_t>(entry.tEnd));
    line += ' ';
    line += entry.chFrequency;
    line += ' ';
    AppendNumber(line, entry.wRunMode);
    line += ' ';
    line += entry.szCommand;
    line += ' ';
    line += kDirectoryMark;
    line += entry.szDirectory;
    line += " p";
    line += entry.chPrint;
    line += " d";
    line += entry.szDescription;
}

std::string FormatEntryLine(const TimedEntry& entry) {
    std::string line;
    // The 32 is an estimate, not a limit: with the longest numbers the fixed parts take 37 bytes
    // and the string grows by itself.
    line.reserve(32 + entry.szCommand.size() + entry.szDirectory.size() +
                 entry.szDescription.size());
    AppendEntryLine(line, {entry.tNextRun, entry.tEnd, entry.chFrequency, entry.wRunMode,
                           entry.szCommand, entry.szDirectory, entry.chPrint, entry.szDescription});
    return line;
}

// The views are valid only as long as the text behind `line`.
EntryLineView ReadEntryLine(std::string_view line) {
    EntryLineView view;
    LineReader reader(line);
    ReadLeadingFields(reader, view);

    bool found = false;
    view.szCommand = reader.UpToBlankAnd(kDirectoryMark, found);
    view.chPrint = '0';
    if (found) {
        // The first " p" ends the directory, even one inside a folder name: "C:\my progs" reads as
        // "C:\my" with print flag 'r'.
        view.szDirectory = reader.UpTo(" p", found);
        if (found) {
            // The description starts after the first "d" from the print flag on.
            const auto flagAt = reader.Position();
            view.chPrint = reader.Letter('0');
            // Position indexes `line` directly because the reader was built on that same text.
            // After "p0 dJob" the search starts at the '0' and leaves "Job".
            const auto d = line.find('d', flagAt);
            if (d != std::string_view::npos) view.szDescription = line.substr(d + 1);
        }
    }
    if (view.szDescription.empty()) view.szDescription = DescriptionViewFromCommand(view.szCommand);
    return view;
}

EntryLineView ReadShortEntryLine(std::string_view line) {
    EntryLineView view;
    LineReader reader(line);
    ReadLeadingFields(reader, view);
    view.szCommand = reader.Rest();
    return view;
}

TimedEntry ParseEntryLine(std::string_view line, LineForm form) {
    const EntryLineView view =
        form == LineForm::Short ? ReadShortEntryLine(line) : ReadEntryLine(line);
    return {view.tNextRun,
            view.tEnd,
            view.chFrequency,
            view.wRunMode,
            std::string(view.szCommand),
            std::string(view.szDirectory),
            view.chPrint,
            std::string(view.szDescription)};
}

std::string DescriptionFromCommand(std::string_view command) {
    return std::string(DescriptionViewFromCommand(command));
}

std::string_view DefaultDirectoryOf(std::string_view command) {
    // Cutting at the first blank keeps separators in the parameters out of the search: "edit
    // C:\a.txt" has no folder.
    const auto program = command.substr(0, command.find(' '));
    std::size_t separator = std::string_view::npos;
    for (std::size_t i = program.size(); i > 0; --i) {
        if (IsFolderSeparator(program[i - 1])) {
            separator = i - 1;
            break;
        }
    }
    if (separator == std::string_view::npos) return {};
    auto result = command.substr(0, separator + 1);
    // "C:\app.exe" keeps "C:\", three characters long, while "C:\WIN\app.exe" gives "C:\WIN".
    if (result.size() != 3 && result != "/") result.remove_suffix(1);
    return result;
}

void DefaultWorkingDirectory(std::string_view command, std::string& directory) {
    if (!directory.empty()) return;
    directory = DefaultDirectoryOf(command);
}

std::int32_t ScheduleTime(std::int64_t now) {
    constexpr std::int64_t kLowest = std::numeric_limits<std::int32_t>::min();
    constexpr std::int64_t kHighest = std::numeric_limits<std::int32_t>::max();
    // Both ends are bounded before the cast: 2147483648 and -3000000000 each give -2147483648.
    return static_cast<std::int32_t>(now > kHighest ? kLowest : std::max(now, kLowest));
}

}  // namespace schedule
