#pragma once
// A timed entry and its one-line text form. Every entry lives as an EntryLine
// (in the run list, in schedule files, in the clip line); these functions are
// the only conversions between the line and the fields.

#include <cstdint>
#include <string>
#include <string_view>

namespace schedule {

/// Separates the command line from the working directory in an EntryLine.
inline constexpr char kDirectoryMark = '\x12';

/// Longest text field and longest line, in bytes, that the dialog and the
/// file writer take.
inline constexpr std::size_t kMaxFieldBytes = 253;
inline constexpr std::size_t kMaxLineBytes = 495;

/// One scheduled job: what to start or print, where and how, when it is next
/// due, until when it recurs and how often.
struct TimedEntry {
    std::int32_t tNextRun = 0;   ///< seconds since 1970-01-01 00:00 UTC
    std::int32_t tEnd = 0;       ///< last time the entry may be booked for
    char chFrequency = 'O';      ///< a FrequencyCode letter
    std::uint16_t wRunMode = 1;  ///< show command: 1, 2, 3, 4 or 7
    std::string szCommand;       ///< program or document, then parameters
    std::string szDirectory;     ///< working directory, may be empty
    char chPrint = '0';          ///< '1': print the document instead of opening it
    std::string szDescription;   ///< shown in the display list; may be empty

    friend bool operator==(const TimedEntry&, const TimedEntry&) = default;
};

/// The clock reading as the scheduler compares it with entry times, which are
/// signed 32-bit. A reading past 2147483647 (2038-01-19 03:14:07 UTC) lies
/// beyond every time an entry can hold; it is taken as the smallest 32-bit
/// time instead, before every entry, as a 32-bit clock reads once it has
/// wrapped. So with the clock past the limit nothing comes due and a file
/// loaded keeps every entry as it stands (no Once entry is dropped, no end is
/// passed, no time moved): nothing runs and nothing is lost until the clock is
/// back in range. At 2147483647 itself an entry due then is due as usual.
std::int32_t ScheduleTime(std::int64_t now);

/// Full: "%lu %lu %c %u %s \x12%s p%c d%s", the form of the run list and of
/// files with a version header. Short: "%lu %lu %c %u %s", older files.
enum class LineForm { Full, Short };

/// Reads an entry from a line in either form. Never fails and never reads past
/// the line. Ordinary lines read exactly as the format wrote them. Damaged
/// lines read as follows:
///  - a number is the run of digits at the position, however long, with no
///    blanks skipped before it; no digits give 0, and a value above
///    2147483647 is taken as 2147483647 (times cannot go beyond it);
///    `wRunMode` keeps the low 16 bits of that value;
///  - a line that ends before the frequency letter gives 'O';
///  - no directory mark: the command runs to the end of the line, the
///    directory is empty and the print flag '0';
///  - no " p" after the directory: the directory runs to the end of the line
///    and the print flag is '0'; a " p" at the very end also gives '0';
///  - no "d" after the print flag: the description is empty.
/// An empty description becomes DescriptionFromCommand(szCommand) in the full
/// form; the short form leaves directory, print flag and description to the
/// caller.
TimedEntry ParseEntryLine(std::string_view line, LineForm form);

/// The fields of a line in the full form as parts of the line itself, read
/// by the rules of ParseEntryLine (an empty description already made from the
/// command): ParseEntryLine(line, LineForm::Full) holds these very fields.
/// Costs no copy, for reading many lines that are only shown.
struct EntryLineView {
    std::int32_t tNextRun = 0;
    std::int32_t tEnd = 0;
    char chFrequency = 'O';
    std::uint16_t wRunMode = 0;
    std::string_view szCommand;
    std::string_view szDirectory;
    char chPrint = '0';
    std::string_view szDescription;
};
EntryLineView ReadEntryLine(std::string_view line);
/// A line in the short form as parts of the line: the leading fields and the
/// command (the rest of the line), as ParseEntryLine(line, LineForm::Short)
/// reads them; directory and description empty, print flag '0'.
EntryLineView ReadShortEntryLine(std::string_view line);

/// Gives the full line form of an entry. Never fails; fields are written as
/// they are, so a field holding a marker gives a line that reads back
/// differently (the dialog refuses such fields).
std::string FormatEntryLine(const TimedEntry& entry);
/// Appends the full line form of an entry given by its parts to `line`, as
/// FormatEntryLine writes it.
void AppendEntryLine(std::string& line, const EntryLineView& entry);

/// The description shown for an entry without one: the whole command when it
/// holds a blank, else the file name without folder and extension
/// ("C:\WINDOWS\NOTEPAD.EXE" and "/usr/bin/notepad.exe" give "NOTEPAD" and
/// "notepad").
std::string DescriptionFromCommand(std::string_view command);

/// Fills an empty `directory` with the folder of the command's program (the
/// text up to the first blank): everything up to its last "\", "/" or ":",
/// that separator included only where the result is then "/" or three
/// characters long, as "C:\" is (so "/a/prog" gives "/a/" as well). Leaves a
/// non-empty directory, and a program without a folder, alone.
void DefaultWorkingDirectory(std::string_view command, std::string& directory);
/// The folder DefaultWorkingDirectory takes from a command: a part of it,
/// empty for a program without a folder.
std::string_view DefaultDirectoryOf(std::string_view command);

}  // namespace schedule
